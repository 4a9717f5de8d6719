// Shader sources and their compilation. Every program is GLSL ES 3.00.
#include "platform/gl/gl_programs.h"

#include <string>
#include <vector>

#include "platform/log.h"

namespace gl {
namespace {

// The mesh programs: one vertex and one fragment shader, each compiled per variant with its
// switches defined (TEXTURED, LIT, FOGGED, TWO_SIDED); what a variant leaves out is not in its
// program at all. Light is worked out at the vertices: faceted meshes give each face its own
// vertices and normal, so that is the face's light exactly, and the few smooth ones (dunes) are
// fine-gridded enough for the difference not to show. A pixel then only interpolates one colour.
// Fog stays per pixel: it follows the distance to the eye, which a large face (open sand) spans
// far too much of for its corners to stand for it.
const char* const kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUV;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
uniform vec4 uBaseColor;
uniform float uUseVertexColor;
out vec4 vColor;
#ifdef TEXTURED
uniform vec2 uTextureScale;
out vec2 vUV;
#endif
#ifdef LIT
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
vec3 LightFacing(vec3 n) {
  float direct = max(dot(n, uToLight), 0.0);
  return mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5) + uLightColor * direct;
}
#ifdef TWO_SIDED
out vec4 vBackColor;
#endif
#endif
#ifdef FOGGED
uniform vec3 uCameraPosition;
out vec3 vFromEye;
#endif
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vec4 color = uBaseColor * mix(vec4(1.0), aColor, uUseVertexColor);
#ifdef LIT
  vec3 n = normalize(uNormalMatrix * aNormal);
#ifdef TWO_SIDED
  vBackColor = vec4(color.rgb * LightFacing(-n), color.a);
#endif
  color.rgb *= LightFacing(n);
#endif
  vColor = color;
#ifdef TEXTURED
  vUV = aUV * uTextureScale;
#endif
#ifdef FOGGED
  vFromEye = world.xyz - uCameraPosition;
#endif
  gl_Position = uViewProjection * world;
}
)";

const char* const kMeshFragment = R"(
precision highp float;
in vec4 vColor;
out vec4 fragColor;
#ifdef TEXTURED
in vec2 vUV;
uniform sampler2D uTexture;
#endif
#ifdef TWO_SIDED
in vec4 vBackColor;
#endif
#ifdef FOGGED
in vec3 vFromEye;
uniform vec3 uFogColor;
uniform vec2 uFogRange;  // where fog begins, and 1 / the distance over which it thickens
#endif
void main() {
#ifdef TWO_SIDED
  vec4 color = gl_FrontFacing ? vColor : vBackColor;
#else
  vec4 color = vColor;
#endif
#ifdef TEXTURED
  color *= texture(uTexture, vUV);
#endif
#ifdef FOGGED
  float fog = clamp((length(vFromEye) - uFogRange.x) * uFogRange.y, 0.0, 1.0);
  color.rgb = mix(color.rgb, uFogColor, fog * fog * (3.0 - 2.0 * fog));
#endif
  fragColor = color;
}
)";

/// A mesh shader's source with the switches of `variant` defined.
std::string MeshSource(const char* body, unsigned variant) {
  std::string text = "#version 300 es\n";
  if (variant & MESH_TEXTURED) text += "#define TEXTURED\n";
  if (variant & MESH_LIT) text += "#define LIT\n";
  if (variant & MESH_FOGGED) text += "#define FOGGED\n";
  if (variant & MESH_TWO_SIDED) text += "#define TWO_SIDED\n";
  return text + body;
}

// Position 0 maps to -1 with no flip, so y grows upwards, as glScissor also counts it. On a screen
// 800 wide, x = 200 lands at -0.5. uScreen stays the full screen's size even when drawing into the
// smaller backdrop; the viewport does the scaling.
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
uniform sampler2D uTexture;  // a plain colour reads a white texel
uniform float uAlphaOnly;    // 1: the texture's alpha masks the colour (glyphs), 0: it multiplies
out vec4 fragColor;
void main() {
  // One read and no branch: a software renderer runs both sides of one for every pixel.
  vec4 t = texture(uTexture, vUV);
  fragColor = vColor * vec4(mix(t.rgb, vec3(1.0), uAlphaOnly), t.a);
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

// The gaussian steps and the composite are separate programs: a software renderer runs both sides
// of a branch, and the full-screen composite would pay for the five reads of the gaussian. The last
// step also lays the opacity and the plain colour a dimming backdrop would blend over the copy
// (mixing commutes with the composite's filtering), so the composite at the screen's size is a
// plain copy and the dimming no second pass over it. Premultiplied: the composite is drawn with
// blending (ONE, ONE_MINUS_SRC_ALPHA), or without over a screen that holds nothing yet, where the
// opacity is 1. The first step passes the colour on as it is (opacity 1, no dimming).
const char* const kBlurFragment = R"(#version 300 es
precision mediump float;
in vec2 vUV;
uniform sampler2D uSource;
uniform vec2 uStep;   // texels of the source between taps
uniform float uAlpha; // the opacity the copy is laid back with
uniform vec4 uDim;    // the dimming colour over it, straight alpha; alpha 0: none
out vec4 fragColor;
void main() {
  // 9 taps folded into 5 bilinear fetches (weights of a binomial kernel).
  vec4 c = texture(uSource, vUV) * 0.2270270;
  c += (texture(uSource, vUV + uStep * 1.3846154) + texture(uSource, vUV - uStep * 1.3846154)) * 0.3162162;
  c += (texture(uSource, vUV + uStep * 3.2307692) + texture(uSource, vUV - uStep * 3.2307692)) * 0.0702703;
  fragColor = vec4(c.rgb * (uAlpha * (1.0 - uDim.a)) + uDim.rgb * uDim.a,
                   uAlpha + uDim.a - uAlpha * uDim.a);
}
)";

// Paired with kBlurVertex, so the whole source is stretched over the rectangle in uTarget.
const char* const kCompositeFragment = R"(#version 300 es
precision mediump float;
in vec2 vUV;
uniform sampler2D uSource;
out vec4 fragColor;
void main() {
  fragColor = texture(uSource, vUV);
}
)";

GLuint StartCompile(GLenum kind, const char* source) {
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  return shader;
}

PendingProgram StartLink(GLuint vertex, GLuint fragment, const char* name) {
  PendingProgram p{glCreateProgram(), vertex, fragment, name};
  glAttachShader(p.Program, vertex);
  glAttachShader(p.Program, fragment);
  glLinkProgram(p.Program);
  return p;
}

/// Logs why `shader` did not compile; false when it did not.
bool Compiled(GLuint shader, const char* name) {
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return true;
  GLint kind = 0;
  glGetShaderiv(shader, GL_SHADER_TYPE, &kind);
  char log[2048] = {};
  glGetShaderInfoLog(shader, sizeof log, nullptr, log);
  Debug::LogError(std::string("GL renderer: ") + name +
                  (kind == GL_VERTEX_SHADER ? " vertex" : " fragment") +
                  " shader does not compile: " + log);
  return false;
}

/// The linked program, or 0 with the reason logged (a shader's compile log when one did not
/// compile, else the link's).
GLuint Linked(const PendingProgram& p) {
  GLint ok = GL_FALSE;
  glGetProgramiv(p.Program, GL_LINK_STATUS, &ok);
  if (ok) return p.Program;
  if (Compiled(p.Vertex, p.Name) && Compiled(p.Fragment, p.Name)) {
    char log[2048] = {};
    glGetProgramInfoLog(p.Program, sizeof log, nullptr, log);
    Debug::LogError(std::string("GL renderer: ") + p.Name + " program does not link: " + log);
  }
  glDeleteProgram(p.Program);
  return 0;
}

const char* const kMeshVariantNames[MeshVariantCount] = {
    "mesh (plain)",
    "mesh (textured)",
    "mesh (lit)",
    "mesh (textured, lit)",
    "mesh (fogged)",
    "mesh (textured, fogged)",
    "mesh (lit, fogged)",
    "mesh (textured, lit, fogged)",
    "mesh (two-sided)",  // the switch means nothing unlit: never asked for
    "mesh (textured, two-sided)",
    "mesh (lit, two-sided)",
    "mesh (textured, lit, two-sided)",
    "mesh (fogged, two-sided)",
    "mesh (textured, fogged, two-sided)",
    "mesh (lit, fogged, two-sided)",
    "mesh (textured, lit, fogged, two-sided)"};

void FindMeshUniforms(MeshProgram& m) {
  const auto at = [&](const char* name) { return glGetUniformLocation(m.Id, name); };
  m.Model = at("uModel");
  m.ViewProjection = at("uViewProjection");
  m.NormalMatrix = at("uNormalMatrix");
  m.BaseColor = at("uBaseColor");
  m.UseVertexColor = at("uUseVertexColor");
  m.Texture = at("uTexture");
  m.TextureScale = at("uTextureScale");
  m.ToLight = at("uToLight");
  m.LightColor = at("uLightColor");
  m.SkyAmbient = at("uSkyAmbient");
  m.GroundAmbient = at("uGroundAmbient");
  m.FogColor = at("uFogColor");
  m.FogRange = at("uFogRange");
  m.CameraPosition = at("uCameraPosition");
  if (m.Texture >= 0) {
    glUseProgram(m.Id);
    glUniform1i(m.Texture, 0);
  }
}

}  // namespace

void Programs::Start() {
  Free();
  const auto compile = [&](GLenum kind, const char* source) {
    shaders.push_back(StartCompile(kind, source));
    return shaders.back();
  };
  // In the order Finish takes them: the mesh variants, interface, blur, composite.
  for (unsigned v = 0; v < MeshVariantCount; ++v)
    if (StartMeshVariants & (1u << v))
      pending.push_back(StartLink(compile(GL_VERTEX_SHADER, MeshSource(kMeshVertex, v).c_str()),
                                  compile(GL_FRAGMENT_SHADER, MeshSource(kMeshFragment, v).c_str()),
                                  kMeshVariantNames[v]));
  pending.push_back(StartLink(compile(GL_VERTEX_SHADER, kUIVertex),
                              compile(GL_FRAGMENT_SHADER, kUIFragment), "ui"));
  const GLuint blurVertex = compile(GL_VERTEX_SHADER, kBlurVertex);
  pending.push_back(StartLink(blurVertex, compile(GL_FRAGMENT_SHADER, kBlurFragment), "blur"));
  pending.push_back(
      StartLink(blurVertex, compile(GL_FRAGMENT_SHADER, kCompositeFragment), "blur composite"));
}

bool Programs::Finish() {
  if (pending.empty()) return Interface.Id != 0;
  std::size_t next = 0;
  bool built = true;
  const auto take = [&](GLuint& id) { built &= (id = Linked(pending[next++])) != 0; };
  for (unsigned v = 0; v < MeshVariantCount; ++v)
    if (StartMeshVariants & (1u << v)) take(mesh[v].Id);
  take(Interface.Id);
  take(Blur.Id);
  take(Composite.Id);
  pending.clear();
  for (GLuint shader : shaders) glDeleteShader(shader);  // the programs keep what they need
  shaders.clear();
  // Nothing more is compiled unless a draw needs a variant not built yet: the compiler's own
  // tables can go (about 6 MB of a software driver's), and come back if one is.
  glReleaseShaderCompiler();
  if (!built) return false;

  const auto at = [](GLuint program, const char* name) {
    return glGetUniformLocation(program, name);
  };
  for (MeshProgram& m : mesh)
    if (m.Id) FindMeshUniforms(m);

  Interface.Screen = at(Interface.Id, "uScreen");
  Interface.Texture = at(Interface.Id, "uTexture");
  Interface.AlphaOnly = at(Interface.Id, "uAlphaOnly");
  glUseProgram(Interface.Id);
  glUniform1i(Interface.Texture, 0);

  Blur.Target = at(Blur.Id, "uTarget");
  Blur.Source = at(Blur.Id, "uSource");
  Blur.Step = at(Blur.Id, "uStep");
  Blur.Alpha = at(Blur.Id, "uAlpha");
  Blur.Dim = at(Blur.Id, "uDim");
  glUseProgram(Blur.Id);
  glUniform1i(Blur.Source, 0);
  Composite.Target = at(Composite.Id, "uTarget");
  Composite.Source = at(Composite.Id, "uSource");
  glUseProgram(Composite.Id);
  glUniform1i(Composite.Source, 0);
  glUseProgram(0);
  return true;
}

const MeshProgram& Programs::Mesh(unsigned variant) {
  MeshProgram& m = mesh[variant];
  if (m.Id || (failedMeshVariants & (1u << variant)) || !Finished()) return m;
  const GLuint vertex = StartCompile(GL_VERTEX_SHADER, MeshSource(kMeshVertex, variant).c_str());
  const GLuint fragment =
      StartCompile(GL_FRAGMENT_SHADER, MeshSource(kMeshFragment, variant).c_str());
  m.Id = Linked(StartLink(vertex, fragment, kMeshVariantNames[variant]));
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  glReleaseShaderCompiler();
  if (!m.Id) {
    failedMeshVariants |= 1u << variant;
    Debug::LogError(std::string("GL renderer: meshes drawn with ") + kMeshVariantNames[variant] +
                    " are left out");
    return m;
  }
  FindMeshUniforms(m);
  Debug::Log(std::string("GL renderer: ") + kMeshVariantNames[variant] + " built on first use");
  return m;
}

void Programs::Free() {
  for (const MeshProgram& m : mesh)
    if (m.Id) glDeleteProgram(m.Id);
  for (GLuint program : {Interface.Id, Blur.Id, Composite.Id})
    if (program) glDeleteProgram(program);
  for (const PendingProgram& p : pending) glDeleteProgram(p.Program);
  for (GLuint shader : shaders) glDeleteShader(shader);
  *this = {};
}

}  // namespace gl
