// OpenGL ES 3.0 (GLSL ES 3.00) renderer. GPU copies of meshes and textures live in slot tables
// indexed by the objects' BackendId; a slot remembers its owner through a handle, so a mesh or
// texture that is gone is noticed and its GPU objects are freed.
#include "platform/gl/gl_renderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/camera.h"
#include "platform/game_object.h"
#include "platform/log.h"

namespace {

// --- Shaders -------------------------------------------------------------------------------------

const char* const kMeshVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUV;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec2 vUV;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = uNormalMatrix * aNormal;
  vColor = aColor;
  vUV = aUV;
  gl_Position = uViewProjection * world;
}
)";

const char* const kMeshFragment = R"(#version 300 es
precision highp float;
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec2 vUV;
uniform vec4 uBaseColor;
uniform float uUseVertexColor;
uniform float uUseTexture;
uniform sampler2D uTexture;
uniform vec2 uTextureScale;
uniform float uLit;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform float uFogged;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
uniform vec3 uCameraPosition;
out vec4 fragColor;
void main() {
  vec4 color = uBaseColor * mix(vec4(1.0), vColor, uUseVertexColor);
  if (uUseTexture > 0.5) color *= texture(uTexture, vUV * uTextureScale);
  if (uLit > 0.5) {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    float direct = max(dot(n, uToLight), 0.0);
    vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
    color.rgb *= ambient + uLightColor * direct;
  }
  if (uFogged > 0.5) {
    float d = distance(vWorld, uCameraPosition);
    float fog = clamp((d - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0);
    color.rgb = mix(color.rgb, uFogColor, fog * fog * (3.0 - 2.0 * fog));
  }
  fragColor = color;
}
)";

// A full-screen triangle; the fragment shader turns its position into a view direction.
const char* const kSkyVertex = R"(#version 300 es
out vec2 vNdc;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);  // on the far plane: drawn only where nothing else is
}
)";

const char* const kSkyFragment = R"(#version 300 es
precision highp float;
in vec2 vNdc;
uniform vec3 uForward;
uniform vec3 uRight;  // scaled by tan(half the horizontal field of view)
uniform vec3 uUp;     // scaled by tan(half the vertical field of view)
uniform vec3 uTop;
uniform vec3 uHorizon;
out vec4 fragColor;
void main() {
  vec3 dir = normalize(uForward + vNdc.x * uRight + vNdc.y * uUp);
  float t = clamp(dir.y / 0.6, 0.0, 1.0);
  t = 1.0 - (1.0 - t) * (1.0 - t);  // a quick rise off the horizon, then a long deep blue
  fragColor = vec4(mix(uHorizon, uTop, t), 1.0);
}
)";

const char* const kBlobVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aCorner;  // xy: -1..1 across the disc, z: opacity
uniform mat4 uViewProjection;
out vec3 vCorner;
out vec3 vWorld;
void main() {
  vCorner = aCorner;
  vWorld = aPosition;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

const char* const kBlobFragment = R"(#version 300 es
precision highp float;
in vec3 vCorner;
in vec3 vWorld;
uniform float uFogged;
uniform vec2 uFogRange;
uniform vec3 uCameraPosition;
out vec4 fragColor;
void main() {
  float r = length(vCorner.xy);
  float a = vCorner.z * (1.0 - smoothstep(0.35, 1.0, r));
  if (uFogged > 0.5) {
    float d = distance(vWorld, uCameraPosition);
    a *= 1.0 - clamp((d - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0);
  }
  fragColor = vec4(0.08, 0.12, 0.05, a);
}
)";

const char* const kUIVertex = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUV;
out vec4 vColor;
void main() {
  vUV = aUV;
  vColor = aColor;
  gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kUIFragment = R"(#version 300 es
precision mediump float;
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTexture;
uniform int uMode;  // 0 plain colour, 1 texture times colour, 2 texture alpha masks colour
out vec4 fragColor;
void main() {
  vec4 c = vColor;
  if (uMode == 1) c *= texture(uTexture, vUV);
  else if (uMode == 2) c.a *= texture(uTexture, vUV).a;
  fragColor = c;
}
)";

// Blur: a quad over the target; uRect maps it onto the part of the source texture to read.
const char* const kBlurVertex = R"(#version 300 es
layout(location = 0) in vec2 aPosition;  // 0..1
uniform vec4 uTarget;  // where in clip space: x0, y0, x1, y1
out vec2 vUV;
void main() {
  vUV = aPosition;
  gl_Position = vec4(mix(uTarget.xy, uTarget.zw, aPosition), 0.0, 1.0);
}
)";

const char* const kBlurFragment = R"(#version 300 es
precision mediump float;
in vec2 vUV;
uniform sampler2D uSource;
uniform vec2 uStep;   // texels of the source between taps
uniform int uMode;    // 0 box downsample (4 taps), 1 gaussian along uStep, 2 copy
uniform float uAlpha;
out vec4 fragColor;
void main() {
  if (uMode == 0) {
    vec4 c = texture(uSource, vUV + vec2(-uStep.x, -uStep.y)) + texture(uSource, vUV + vec2(uStep.x, -uStep.y)) +
             texture(uSource, vUV + vec2(-uStep.x, uStep.y)) + texture(uSource, vUV + vec2(uStep.x, uStep.y));
    fragColor = vec4(c.rgb * 0.25, 1.0);
  } else if (uMode == 1) {
    // 9 taps folded into 5 bilinear fetches (weights of a binomial kernel).
    vec4 c = texture(uSource, vUV) * 0.2270270;
    c += (texture(uSource, vUV + uStep * 1.3846154) + texture(uSource, vUV - uStep * 1.3846154)) * 0.3162162;
    c += (texture(uSource, vUV + uStep * 3.2307692) + texture(uSource, vUV - uStep * 3.2307692)) * 0.0702703;
    fragColor = vec4(c.rgb, 1.0);
  } else {
    fragColor = vec4(texture(uSource, vUV).rgb, uAlpha);
  }
}
)";

GLuint Compile(GLenum kind, const char* source, const char* name) {
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    Debug::LogError(std::string("GL renderer: ") + name +
                    (kind == GL_VERTEX_SHADER ? " vertex" : " fragment") +
                    " shader does not compile: " + log);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

GLuint Link(const char* vertex, const char* fragment, const char* name) {
  const GLuint vs = Compile(GL_VERTEX_SHADER, vertex, name);
  const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, name);
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return 0;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    Debug::LogError(std::string("GL renderer: ") + name + " program does not link: " + log);
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

struct MeshProgram {
  GLuint id = 0;
  GLint model, viewProjection, normalMatrix, baseColor, useVertexColor, useTexture, texture,
      textureScale, lit, toLight, lightColor, skyAmbient, groundAmbient, fogged, fogColor, fogRange,
      cameraPosition;
  void Locate() {
    const auto at = [&](const char* n) { return glGetUniformLocation(id, n); };
    model = at("uModel");
    viewProjection = at("uViewProjection");
    normalMatrix = at("uNormalMatrix");
    baseColor = at("uBaseColor");
    useVertexColor = at("uUseVertexColor");
    useTexture = at("uUseTexture");
    texture = at("uTexture");
    textureScale = at("uTextureScale");
    lit = at("uLit");
    toLight = at("uToLight");
    lightColor = at("uLightColor");
    skyAmbient = at("uSkyAmbient");
    groundAmbient = at("uGroundAmbient");
    fogged = at("uFogged");
    fogColor = at("uFogColor");
    fogRange = at("uFogRange");
    cameraPosition = at("uCameraPosition");
  }
};

/// Interleaved vertex as the mesh program reads it (36 bytes).
struct GpuVertex {
  float Position[3];
  float Normal[3];
  std::uint8_t Color[4];
  float UV[2];
};

std::uint8_t ToByte(float v) {
  return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

/// Inverse transpose of the upper 3x3 (column-major for glUniformMatrix3fv), for normals; returns
/// the determinant (negative for a mirroring matrix).
float NormalMatrixOf(const Matrix4& m, float out[9]) {
  const float a = m.m[0], b = m.m[4], c = m.m[8], d = m.m[1], e = m.m[5], f = m.m[9], g = m.m[2],
              h = m.m[6], i = m.m[10];
  const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
  const float D = -(b * i - c * h), E = a * i - c * g, F = -(a * h - b * g);
  const float G = b * f - c * e, H = -(a * f - c * d), I = a * e - b * d;
  const float det = a * A + b * B + c * C;
  const float s = std::fabs(det) > 1e-20f ? 1.0f / det : 1.0f;
  // The inverse transpose is the cofactor matrix (rows A B C / D E F / G H I) over the determinant.
  out[0] = A * s, out[1] = D * s, out[2] = G * s;
  out[3] = B * s, out[4] = E * s, out[5] = H * s;
  out[6] = C * s, out[7] = F * s, out[8] = I * s;
  return det;
}

struct MeshSlot {
  Handle<const Mesh> Owner;
  GLuint Vao = 0, Vbo = 0, Ibo = 0;
  GLsizei IndexCount = 0;
  std::uint32_t Version = 0;
};

struct TextureSlot {
  Handle<const Texture> Owner;
  GLuint Id = 0;
  GLuint Framebuffer = 0, Depth = 0;  // render textures
  int Width = 0, Height = 0;
  std::uint32_t Version = 0;
};

/// A colour texture and, when asked, a framebuffer drawing into it (for blur steps).
struct Target {
  GLuint Texture = 0, Framebuffer = 0;
  int Width = 0, Height = 0;
};

}  // namespace

struct GlRenderer::State {
  bool created = false;
  MeshProgram mesh;
  GLuint skyProgram = 0, blobProgram = 0, uiProgram = 0, blurProgram = 0;
  GLint skyForward = -1, skyRight = -1, skyUp = -1, skyTop = -1, skyHorizon = -1;
  GLint blobViewProjection = -1, blobFogged = -1, blobFogRange = -1, blobCamera = -1;
  GLint uiScreen = -1, uiTexture = -1, uiMode = -1;
  GLint blurTarget = -1, blurSource = -1, blurStep = -1, blurMode = -1, blurAlpha = -1;
  GLuint emptyVao = 0;
  GLuint blobVao = 0, blobVbo = 0, blobIbo = 0;
  GLuint uiVao = 0, uiVbo = 0, uiIbo = 0;
  GLuint quadVao = 0, quadVbo = 0;
  std::vector<MeshSlot> meshes;
  std::vector<TextureSlot> textures;
  std::vector<GpuVertex> vertexScratch;
  std::vector<float> blobScratch;
  std::vector<std::uint32_t> blobIndices;
  std::vector<std::uint8_t> readScratch;
  Target blurCopy, blurA, blurB;
  int drawCalls = 0;
  bool frameDrawn = false;
  bool sizeFromViewport = true;
  std::int64_t frames = 0;
  bool reportedBadMesh = false, reportedBadTexture = false, reportedGlError = false;

  void Draw(GLenum mode, GLsizei count, const void* offset) {
    glDrawElements(mode, count, GL_UNSIGNED_INT, offset);
    ++drawCalls;
  }

  // --- GPU copies ---

  const MeshSlot* Upload(const Mesh& m) {
    std::size_t slot = m.BackendId;
    if (slot == 0 || slot > meshes.size() || meshes[slot - 1].Owner.Get() != &m) {
      slot = 0;
      for (std::size_t i = 0; i < meshes.size(); ++i)
        if (!meshes[i].Owner.Get() && meshes[i].Vao == 0) {
          slot = i + 1;
          break;
        }
      if (slot == 0) {
        meshes.emplace_back();
        slot = meshes.size();
      }
      MeshSlot& s = meshes[slot - 1];
      s.Owner = Handle<const Mesh>(&m);
      glGenVertexArrays(1, &s.Vao);
      glGenBuffers(1, &s.Vbo);
      glGenBuffers(1, &s.Ibo);
      glBindVertexArray(s.Vao);
      glBindBuffer(GL_ARRAY_BUFFER, s.Vbo);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.Ibo);
      const auto stride = static_cast<GLsizei>(sizeof(GpuVertex));
      glEnableVertexAttribArray(0);
      glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(offsetof(GpuVertex, Position)));
      glEnableVertexAttribArray(1);
      glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(offsetof(GpuVertex, Normal)));
      glEnableVertexAttribArray(2);
      glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                            reinterpret_cast<void*>(offsetof(GpuVertex, Color)));
      glEnableVertexAttribArray(3);
      glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(offsetof(GpuVertex, UV)));
      glBindVertexArray(0);
      m.BackendId = static_cast<std::uint32_t>(slot);
      m.BackendVersion = 0;
      s.Version = 0;
    }
    MeshSlot& s = meshes[slot - 1];
    if (s.Version != m.Version()) {
      std::string why;
      if (!m.IsValid(&why)) {
        if (!reportedBadMesh)
          Debug::LogError("GL renderer: a mesh is not drawn, it is invalid (" + why + ")");
        reportedBadMesh = true;
        s.Version = m.Version();
        s.IndexCount = 0;
        return nullptr;
      }
      const std::size_t n = m.Positions.size();
      vertexScratch.resize(n);
      for (std::size_t i = 0; i < n; ++i) {
        GpuVertex& v = vertexScratch[i];
        v.Position[0] = m.Positions[i].x, v.Position[1] = m.Positions[i].y,
        v.Position[2] = m.Positions[i].z;
        v.Normal[0] = m.Normals[i].x, v.Normal[1] = m.Normals[i].y, v.Normal[2] = m.Normals[i].z;
        const Color c = m.Colors.empty() ? Color::White() : m.Colors[i];
        v.Color[0] = ToByte(c.r), v.Color[1] = ToByte(c.g), v.Color[2] = ToByte(c.b),
        v.Color[3] = ToByte(c.a);
        const Vector2 uv = m.UVs.empty() ? Vector2{} : m.UVs[i];
        v.UV[0] = uv.x, v.UV[1] = uv.y;
      }
      glBindVertexArray(0);
      glBindBuffer(GL_ARRAY_BUFFER, s.Vbo);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(n * sizeof(GpuVertex)),
                   vertexScratch.data(), GL_STATIC_DRAW);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.Ibo);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                   static_cast<GLsizeiptr>(m.Indices.size() * sizeof(std::uint32_t)),
                   m.Indices.data(), GL_STATIC_DRAW);
      s.IndexCount = static_cast<GLsizei>(m.Indices.size());
      s.Version = m.Version();
      m.BackendVersion = m.Version();
    }
    return s.IndexCount > 0 ? &s : nullptr;
  }

  TextureSlot* SlotFor(const Texture& t) {
    std::size_t slot = t.BackendId;
    if (slot == 0 || slot > textures.size() || textures[slot - 1].Owner.Get() != &t) {
      slot = 0;
      for (std::size_t i = 0; i < textures.size(); ++i)
        if (!textures[i].Owner.Get() && textures[i].Id == 0) {
          slot = i + 1;
          break;
        }
      if (slot == 0) {
        textures.emplace_back();
        slot = textures.size();
      }
      TextureSlot& s = textures[slot - 1];
      s = {};
      s.Owner = Handle<const Texture>(&t);
      glGenTextures(1, &s.Id);
      t.BackendId = static_cast<std::uint32_t>(slot);
      t.BackendVersion = 0;
    }
    return &textures[slot - 1];
  }

  /// The GL texture for `t`, uploaded if its pixels changed; 0 when it cannot be used.
  GLuint TextureFor(const Texture& t) {
    TextureSlot& s = *SlotFor(t);
    if (t.IsRenderTarget()) {
      EnsureRenderTarget(static_cast<const RenderTexture&>(t), s);
      return s.Id;
    }
    if (s.Version == t.Version()) return s.Width > 0 ? s.Id : 0;
    s.Version = t.Version();
    t.BackendVersion = t.Version();
    const std::size_t expected =
        static_cast<std::size_t>(std::max(t.Width(), 0)) * std::max(t.Height(), 0) * 4;
    if (t.Width() <= 0 || t.Height() <= 0 || t.Pixels().size() != expected) {
      if (!reportedBadTexture)
        Debug::LogError("GL renderer: a texture is not drawn: " + std::to_string(t.Width()) + "x" +
                        std::to_string(t.Height()) + " with " + std::to_string(t.Pixels().size()) +
                        " bytes");
      reportedBadTexture = true;
      s.Width = s.Height = 0;
      return 0;
    }
    glBindTexture(GL_TEXTURE_2D, s.Id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (s.Width == t.Width() && s.Height == t.Height())
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t.Width(), t.Height(), GL_RGBA, GL_UNSIGNED_BYTE,
                      t.Pixels().data());
    else
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.Width(), t.Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   t.Pixels().data());
    s.Width = t.Width();
    s.Height = t.Height();
    const bool nearest = t.Filter == ETextureFilter::NEAREST;
    if (!nearest) glGenerateMipmap(GL_TEXTURE_2D);  // distant and scaled-down use stays smooth
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    nearest ? GL_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
    const GLint wrap = t.Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return s.Id;
  }

  void EnsureRenderTarget(const RenderTexture& t, TextureSlot& s) {
    if (s.Framebuffer && s.Width == t.Width() && s.Height == t.Height()) return;
    if (t.Width() <= 0 || t.Height() <= 0) return;
    if (!s.Framebuffer) glGenFramebuffers(1, &s.Framebuffer);
    if (!s.Depth) glGenRenderbuffers(1, &s.Depth);
    glBindTexture(GL_TEXTURE_2D, s.Id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.Width(), t.Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindRenderbuffer(GL_RENDERBUFFER, s.Depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, t.Width(), t.Height());
    glBindFramebuffer(GL_FRAMEBUFFER, s.Framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s.Id, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, s.Depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
      Debug::LogError("GL renderer: a render texture's framebuffer is incomplete (" +
                      std::to_string(t.Width()) + "x" + std::to_string(t.Height()) + ")");
    // A new target starts transparent black rather than with whatever memory held.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    s.Width = t.Width();
    s.Height = t.Height();
    t.BackendFramebuffer = s.Framebuffer;
    t.BackendDepth = s.Depth;
  }

  void FreeMeshSlot(MeshSlot& s) {
    if (s.Vao) glDeleteVertexArrays(1, &s.Vao);
    if (s.Vbo) glDeleteBuffers(1, &s.Vbo);
    if (s.Ibo) glDeleteBuffers(1, &s.Ibo);
    if (const Mesh* m = s.Owner.Get()) m->BackendId = m->BackendVersion = 0;
    s = {};
  }

  void FreeTextureSlot(TextureSlot& s) {
    if (s.Id) glDeleteTextures(1, &s.Id);
    if (s.Framebuffer) glDeleteFramebuffers(1, &s.Framebuffer);
    if (s.Depth) glDeleteRenderbuffers(1, &s.Depth);
    if (const Texture* t = s.Owner.Get()) {
      t->BackendId = t->BackendVersion = 0;
      if (t->IsRenderTarget()) {
        const auto* rt = static_cast<const RenderTexture*>(t);
        rt->BackendFramebuffer = rt->BackendDepth = 0;
      }
    }
    s = {};
  }

  /// Frees the GPU copies of meshes and textures that no longer exist.
  void Sweep() {
    for (MeshSlot& s : meshes)
      if (s.Vao && !s.Owner.Get()) FreeMeshSlot(s);
    for (TextureSlot& s : textures)
      if (s.Id && !s.Owner.Get()) FreeTextureSlot(s);
  }

  void EnsureTarget(Target& t, int width, int height, bool withFramebuffer, GLenum format) {
    if (t.Texture && t.Width == width && t.Height == height) return;
    if (!t.Texture) glGenTextures(1, &t.Texture);
    glBindTexture(GL_TEXTURE_2D, t.Texture);
    glTexImage2D(GL_TEXTURE_2D, 0, format, width, height, 0, format == GL_RGB8 ? GL_RGB : GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (withFramebuffer) {
      if (!t.Framebuffer) glGenFramebuffers(1, &t.Framebuffer);
      glBindFramebuffer(GL_FRAMEBUFFER, t.Framebuffer);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.Texture, 0);
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    t.Width = width;
    t.Height = height;
  }

  void FreeTarget(Target& t) {
    if (t.Texture) glDeleteTextures(1, &t.Texture);
    if (t.Framebuffer) glDeleteFramebuffers(1, &t.Framebuffer);
    t = {};
  }
};

GlRenderer::GlRenderer() : state(std::make_unique<State>()) {}

GlRenderer::~GlRenderer() {
  State& s = *state;
  if (!s.created) return;
  // With the window (and its context) already gone there is nothing left to free; GL calls now
  // would go nowhere. The dispatch layer answers null without a current context.
  if (!glGetString(GL_VERSION)) return;
  for (MeshSlot& slot : s.meshes) s.FreeMeshSlot(slot);
  for (TextureSlot& slot : s.textures) s.FreeTextureSlot(slot);
  s.FreeTarget(s.blurCopy);
  s.FreeTarget(s.blurA);
  s.FreeTarget(s.blurB);
  const GLuint vaos[] = {s.emptyVao, s.blobVao, s.uiVao, s.quadVao};
  glDeleteVertexArrays(4, vaos);
  const GLuint buffers[] = {s.blobVbo, s.blobIbo, s.uiVbo, s.uiIbo, s.quadVbo};
  glDeleteBuffers(5, buffers);
  for (GLuint program : {s.mesh.id, s.skyProgram, s.blobProgram, s.uiProgram, s.blurProgram})
    glDeleteProgram(program);
}

bool GlRenderer::IsCreated() const { return state->created; }

bool GlRenderer::Create() {
  State& s = *state;
  if (s.created) return true;
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (!version) {
    Debug::LogError("GL renderer: no current OpenGL ES context; create the window first");
    return false;
  }
  s.mesh.id = Link(kMeshVertex, kMeshFragment, "mesh");
  s.skyProgram = Link(kSkyVertex, kSkyFragment, "sky");
  s.blobProgram = Link(kBlobVertex, kBlobFragment, "blob shadow");
  s.uiProgram = Link(kUIVertex, kUIFragment, "ui");
  s.blurProgram = Link(kBlurVertex, kBlurFragment, "blur");
  if (!s.mesh.id || !s.skyProgram || !s.blobProgram || !s.uiProgram || !s.blurProgram) return false;
  s.mesh.Locate();
  glUseProgram(s.mesh.id);
  glUniform1i(s.mesh.texture, 0);
  const auto at = [](GLuint p, const char* n) { return glGetUniformLocation(p, n); };
  s.skyForward = at(s.skyProgram, "uForward");
  s.skyRight = at(s.skyProgram, "uRight");
  s.skyUp = at(s.skyProgram, "uUp");
  s.skyTop = at(s.skyProgram, "uTop");
  s.skyHorizon = at(s.skyProgram, "uHorizon");
  s.blobViewProjection = at(s.blobProgram, "uViewProjection");
  s.blobFogged = at(s.blobProgram, "uFogged");
  s.blobFogRange = at(s.blobProgram, "uFogRange");
  s.blobCamera = at(s.blobProgram, "uCameraPosition");
  s.uiScreen = at(s.uiProgram, "uScreen");
  s.uiTexture = at(s.uiProgram, "uTexture");
  s.uiMode = at(s.uiProgram, "uMode");
  glUseProgram(s.uiProgram);
  glUniform1i(s.uiTexture, 0);
  s.blurTarget = at(s.blurProgram, "uTarget");
  s.blurSource = at(s.blurProgram, "uSource");
  s.blurStep = at(s.blurProgram, "uStep");
  s.blurMode = at(s.blurProgram, "uMode");
  s.blurAlpha = at(s.blurProgram, "uAlpha");
  glUseProgram(s.blurProgram);
  glUniform1i(s.blurSource, 0);
  glUseProgram(0);

  glGenVertexArrays(1, &s.emptyVao);

  glGenVertexArrays(1, &s.blobVao);
  glGenBuffers(1, &s.blobVbo);
  glGenBuffers(1, &s.blobIbo);
  glBindVertexArray(s.blobVao);
  glBindBuffer(GL_ARRAY_BUFFER, s.blobVbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.blobIbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                        reinterpret_cast<void*>(3 * sizeof(float)));

  glGenVertexArrays(1, &s.uiVao);
  glGenBuffers(1, &s.uiVbo);
  glGenBuffers(1, &s.uiIbo);
  glBindVertexArray(s.uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, s.uiVbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.uiIbo);
  const auto stride = static_cast<GLsizei>(sizeof(UIVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(UIVertex, Position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(UIVertex, UV)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(UIVertex, Tint)));

  glGenVertexArrays(1, &s.quadVao);
  glGenBuffers(1, &s.quadVbo);
  glBindVertexArray(s.quadVao);
  glBindBuffer(GL_ARRAY_BUFFER, s.quadVbo);
  const float quad[] = {0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1};
  glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  glBindVertexArray(0);

  // Until the window reports a size, draw to the whole default framebuffer as GL first saw it.
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  if (viewport[2] > 0 && viewport[3] > 0) SetScreenSize(viewport[2], viewport[3]);

  if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
    Debug::LogError("GL renderer: set-up failed with GL error " + std::to_string(error));
    return false;
  }
  s.created = true;
  Debug::Log(std::string("GL renderer: ") + version + " on " +
             reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  return true;
}

void GlRenderer::RunStage(Scene& scene, float) {
  State& s = *state;
  if (!s.created) return;
  s.drawCalls = 0;
  PlanFrame(scene, Settings, screenWidth, screenHeight, uiDrawList, plan);
  const RenderSettings& settings = Settings;
  const Vector3 toLight = (-settings.Sun.Direction).Normalized();
  const Color& light = settings.Sun.LightColor;
  const float intensity = settings.Sun.Intensity;

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // Meshes wind counter-clockwise about their outward normal; the camera's view mirrors z (see
  // Camera::ViewMatrix), so on screen a front face turns clockwise.
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);
  glDisable(GL_SCISSOR_TEST);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

  if (!plan.ScreenCleared) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, screenWidth, screenHeight);
    const Color& c = settings.SkyHorizonColor;
    glClearColor(c.r, c.g, c.b, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }

  for (const CameraPass& pass : plan.Passes) {
    GLuint framebuffer = 0;
    if (pass.Target) {
      TextureSlot& slot = *s.SlotFor(*pass.Target);
      s.EnsureRenderTarget(*pass.Target, slot);
      framebuffer = slot.Framebuffer;
      if (!framebuffer) continue;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, pass.Width, pass.Height);
    const Color& clear = pass.View->ClearColor;
    glClearColor(clear.r, clear.g, clear.b, clear.a);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    const Transform& eye = pass.View->transform();
    const Vector3 cameraPosition = eye.Position();
    const Matrix4 viewProjection = pass.ProjectionMatrix * pass.ViewMatrix;
    const bool fog = settings.FogEnabled;

    glUseProgram(s.mesh.id);
    const MeshProgram& p = s.mesh;
    glUniformMatrix4fv(p.viewProjection, 1, GL_FALSE, viewProjection.m);
    glUniform3f(p.toLight, toLight.x, toLight.y, toLight.z);
    glUniform3f(p.lightColor, light.r * intensity, light.g * intensity, light.b * intensity);
    glUniform3f(p.skyAmbient, settings.Sun.SkyAmbient.r, settings.Sun.SkyAmbient.g,
                settings.Sun.SkyAmbient.b);
    glUniform3f(p.groundAmbient, settings.Sun.GroundAmbient.r, settings.Sun.GroundAmbient.g,
                settings.Sun.GroundAmbient.b);
    glUniform3f(p.fogColor, settings.FogColor.r, settings.FogColor.g, settings.FogColor.b);
    glUniform2f(p.fogRange, settings.FogStart, settings.FogEnd);
    glUniform3f(p.cameraPosition, cameraPosition.x, cameraPosition.y, cameraPosition.z);

    const Material* bound = nullptr;
    const auto bindMaterial = [&](const Material& m) {
      if (bound == &m) return;
      bound = &m;
      glUniform4f(p.baseColor, m.BaseColor.r, m.BaseColor.g, m.BaseColor.b, m.BaseColor.a);
      glUniform1f(p.useVertexColor, m.UseVertexColor ? 1.0f : 0.0f);
      GLuint texture = m.MainTexture ? s.TextureFor(*m.MainTexture) : 0;
      glUniform1f(p.useTexture, texture ? 1.0f : 0.0f);
      // Unbound when unused: a render texture left bound from the UI while this pass draws into
      // it is a feedback loop, which WebGL refuses to draw at all.
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, texture);
      glUniform2f(p.textureScale, m.TextureScale.x, m.TextureScale.y);
      glUniform1f(p.lit, m.Lit ? 1.0f : 0.0f);
      glUniform1f(p.fogged, fog && m.Fogged ? 1.0f : 0.0f);
      if (m.DoubleSided)
        glDisable(GL_CULL_FACE);
      else
        glEnable(GL_CULL_FACE);
    };
    bool mirroredFront = false;
    const auto drawItem = [&](const DrawItem& item) {
      const MeshSlot* slot = s.Upload(*item.DrawMesh);
      if (!slot) return;
      bindMaterial(*item.DrawMaterial);
      float normal[9];
      // A mirroring model matrix (a negative scale) turns the winding once more.
      const bool mirrored = NormalMatrixOf(item.Model, normal) < 0;
      if (mirrored != mirroredFront) {
        glFrontFace(mirrored ? GL_CCW : GL_CW);
        mirroredFront = mirrored;
      }
      glUniformMatrix4fv(p.model, 1, GL_FALSE, item.Model.m);
      glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, normal);
      glBindVertexArray(slot->Vao);
      s.Draw(GL_TRIANGLES, slot->IndexCount, nullptr);
    };

    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    for (const DrawItem& item : pass.Opaque) drawItem(item);

    // The sky goes after opaque geometry, at the far plane with the depth test on, so only pixels
    // that nothing covers are shaded (a software rasteriser feels every pixel).
    if (pass.Sky) {
      const Quaternion rotation = eye.Rotation();
      const float tanY = std::tan(pass.View->FieldOfView * math::Deg2Rad * 0.5f);
      const float tanX = tanY * pass.View->Aspect;
      const Vector3 forward = rotation * Vector3::Forward();
      const Vector3 right = rotation * Vector3::Right() * tanX;
      const Vector3 up = rotation * Vector3::Up() * tanY;
      glDepthMask(GL_FALSE);
      glDisable(GL_BLEND);
      glDisable(GL_CULL_FACE);
      glUseProgram(s.skyProgram);
      glUniform3f(s.skyForward, forward.x, forward.y, forward.z);
      glUniform3f(s.skyRight, right.x, right.y, right.z);
      glUniform3f(s.skyUp, up.x, up.y, up.z);
      const Color& top = settings.SkyTopColor;
      const Color& horizon = settings.SkyHorizonColor;
      glUniform3f(s.skyTop, top.r, top.g, top.b);
      glUniform3f(s.skyHorizon, horizon.r, horizon.g, horizon.b);
      glBindVertexArray(s.emptyVao);
      glDrawArrays(GL_TRIANGLES, 0, 3);
      ++s.drawCalls;
      glUseProgram(s.mesh.id);
      bound = nullptr;
    }

    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    if (!pass.Blobs.empty()) {
      // One quad per blob, lifted a little and pulled forward in depth so it sits on the ground.
      s.blobScratch.clear();
      s.blobIndices.clear();
      for (const BlobShadowItem& blob : pass.Blobs) {
        const auto base = static_cast<std::uint32_t>(s.blobScratch.size() / 6);
        const float y = blob.Center.y + 0.02f;
        for (const auto& [cx, cz] :
             {std::pair{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}})
          s.blobScratch.insert(s.blobScratch.end(),
                               {blob.Center.x + cx * blob.Radius, y,
                                blob.Center.z + cz * blob.Radius, cx, cz, blob.Opacity});
        s.blobIndices.insert(s.blobIndices.end(),
                             {base, base + 2, base + 1, base, base + 3, base + 2});
      }
      glUseProgram(s.blobProgram);
      glUniformMatrix4fv(s.blobViewProjection, 1, GL_FALSE, viewProjection.m);
      glUniform1f(s.blobFogged, fog ? 1.0f : 0.0f);
      glUniform2f(s.blobFogRange, settings.FogStart, settings.FogEnd);
      glUniform3f(s.blobCamera, cameraPosition.x, cameraPosition.y, cameraPosition.z);
      glBindVertexArray(s.blobVao);
      glBindBuffer(GL_ARRAY_BUFFER, s.blobVbo);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.blobScratch.size() * sizeof(float)),
                   s.blobScratch.data(), GL_STREAM_DRAW);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                   static_cast<GLsizeiptr>(s.blobIndices.size() * sizeof(std::uint32_t)),
                   s.blobIndices.data(), GL_STREAM_DRAW);
      glDisable(GL_CULL_FACE);
      glEnable(GL_POLYGON_OFFSET_FILL);
      glPolygonOffset(-2, -2);
      s.Draw(GL_TRIANGLES, static_cast<GLsizei>(s.blobIndices.size()), nullptr);
      glDisable(GL_POLYGON_OFFSET_FILL);
      glUseProgram(s.mesh.id);
      bound = nullptr;
    }
    for (const DrawItem& item : pass.Transparent) drawItem(item);
    glFrontFace(GL_CW);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }

  // --- The interface, over everything ---
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, screenWidth, screenHeight);
  if (!plan.UI.empty() && uiDrawList) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBindVertexArray(s.uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, s.uiVbo);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(uiDrawList->Vertices.size() * sizeof(UIVertex)),
                 uiDrawList->Vertices.data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(uiDrawList->Indices.size() * sizeof(std::uint32_t)),
                 uiDrawList->Indices.data(), GL_STREAM_DRAW);
    const auto scissor = [&](const UIBatch& b) {
      if (!b.Clipped) {
        glDisable(GL_SCISSOR_TEST);
        return;
      }
      glEnable(GL_SCISSOR_TEST);
      const int x0 = static_cast<int>(std::floor(b.Clip.X)),
                y0 = static_cast<int>(std::floor(b.Clip.Y));
      const int x1 = static_cast<int>(std::ceil(b.Clip.X + b.Clip.Width));
      const int y1 = static_cast<int>(std::ceil(b.Clip.Y + b.Clip.Height));
      glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
    };
    for (const UIBatch& batch : plan.UI) {
      if (batch.Kind == UIDrawCommand::EKind::BACKDROP_BLUR) {
        // Region in whole pixels, clamped to the screen.
        int x0 = 0, y0 = 0, x1 = screenWidth, y1 = screenHeight;
        if (batch.Clipped) {
          x0 = std::max(0, static_cast<int>(std::floor(batch.Clip.X)));
          y0 = std::max(0, static_cast<int>(std::floor(batch.Clip.Y)));
          x1 = std::min(screenWidth, static_cast<int>(std::ceil(batch.Clip.X + batch.Clip.Width)));
          y1 =
              std::min(screenHeight, static_cast<int>(std::ceil(batch.Clip.Y + batch.Clip.Height)));
        }
        const int w = x1 - x0, h = y1 - y0;
        if (w < 4 || h < 4) {
          s.drawCalls += FramePlan::BlurDrawCalls;  // the plan counted it; keep the two in step
          continue;
        }
        const int sw = std::max(1, w / 4), sh = std::max(1, h / 4);
        s.EnsureTarget(s.blurCopy, w, h, false, GL_RGB8);
        s.EnsureTarget(s.blurA, sw, sh, true, GL_RGBA8);
        s.EnsureTarget(s.blurB, sw, sh, true, GL_RGBA8);
        glDisable(GL_SCISSOR_TEST);
        glBindTexture(GL_TEXTURE_2D, s.blurCopy.Texture);
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x0, y0, w, h);
        glUseProgram(s.blurProgram);
        glBindVertexArray(s.quadVao);
        glDisable(GL_BLEND);
        glUniform4f(s.blurTarget, -1, -1, 1, 1);
        glUniform1f(s.blurAlpha, 1);
        const auto pass = [&](const Target& from, const Target& to, int mode, float stepX,
                              float stepY) {
          glBindFramebuffer(GL_FRAMEBUFFER, to.Framebuffer);
          glViewport(0, 0, to.Width, to.Height);
          glBindTexture(GL_TEXTURE_2D, from.Texture);
          glUniform1i(s.blurMode, mode);
          glUniform2f(s.blurStep, stepX / from.Width, stepY / from.Height);
          glDrawArrays(GL_TRIANGLES, 0, 6);
          ++s.drawCalls;
        };
        // Strength: the blur radius grows with the factor (up to ~40 screen pixels at 1).
        const float spread = 0.35f + 2.4f * batch.BlurFactor;
        pass(s.blurCopy, s.blurA, 0, 1, 1);
        pass(s.blurA, s.blurB, 1, spread, 0);
        pass(s.blurB, s.blurA, 1, 0, spread);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, screenWidth, screenHeight);
        glEnable(GL_BLEND);
        glBindTexture(GL_TEXTURE_2D, s.blurA.Texture);
        glUniform1i(s.blurMode, 2);
        glUniform1f(s.blurAlpha,
                    std::clamp(batch.BlurFactor * 3.0f, 0.0f, 1.0f));  // fades in from 0
        glUniform4f(s.blurTarget, 2.0f * x0 / screenWidth - 1, 2.0f * y0 / screenHeight - 1,
                    2.0f * x1 / screenWidth - 1, 2.0f * y1 / screenHeight - 1);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        ++s.drawCalls;
        glBindVertexArray(s.uiVao);
        continue;
      }
      glUseProgram(s.uiProgram);
      glUniform2f(s.uiScreen, static_cast<float>(screenWidth), static_cast<float>(screenHeight));
      GLuint texture = batch.Image ? s.TextureFor(*batch.Image) : 0;
      glUniform1i(s.uiMode, texture ? (batch.AlphaOnlyTexture ? 2 : 1) : 0);
      if (texture) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
      }
      scissor(batch);
      s.Draw(GL_TRIANGLES, static_cast<GLsizei>(batch.IndexCount),
             reinterpret_cast<const void*>(static_cast<std::uintptr_t>(batch.FirstIndex) *
                                           sizeof(std::uint32_t)));
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
  }
  glBindVertexArray(0);
  glUseProgram(0);

  if (++s.frames % 120 == 0) s.Sweep();
  if (const GLenum error = glGetError(); error != GL_NO_ERROR && !s.reportedGlError) {
    Debug::LogError("GL renderer: GL error " + std::to_string(error) + " while drawing a frame");
    s.reportedGlError = true;
  }

  s.frameDrawn = true;
  stats = {};
  stats.DrawCalls = s.drawCalls;
  stats.Triangles = plan.TriangleCount();
  stats.Passes = static_cast<int>(plan.Passes.size());
  for (const CameraPass& pass : plan.Passes) {
    stats.ItemsDrawn += static_cast<int>(pass.Opaque.size() + pass.Transparent.size());
    stats.ItemsCulled += pass.Culled;
  }
}

bool GlRenderer::ReadPixels(int x, int y, int width, int height,
                            std::vector<std::uint8_t>& rgbOut) {
  State& s = *state;
  rgbOut.clear();
  if (!s.created || !s.frameDrawn || width <= 0 || height <= 0) return false;
  rgbOut.assign(static_cast<std::size_t>(width) * height * 3, 0);  // outside the screen reads black
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = std::min(x + width, screenWidth), y1 = std::min(y + height, screenHeight);
  if (x1 <= x0 || y1 <= y0) return true;
  const int w = x1 - x0, h = y1 - y0;
  s.readScratch.resize(static_cast<std::size_t>(w) * h * 4);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x0, y0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, s.readScratch.data());
  if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
    Debug::LogError("GL renderer: reading pixels failed with GL error " + std::to_string(error));
    rgbOut.clear();
    return false;
  }
  for (int row = 0; row < h; ++row)
    for (int col = 0; col < w; ++col) {
      const std::uint8_t* from = &s.readScratch[(static_cast<std::size_t>(row) * w + col) * 4];
      std::uint8_t* to =
          &rgbOut[(static_cast<std::size_t>(row + y0 - y) * width + (col + x0 - x)) * 3];
      to[0] = from[0], to[1] = from[1], to[2] = from[2];
    }
  return true;
}
