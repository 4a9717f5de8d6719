// Shader sources and their compilation. Every program is GLSL ES 3.00.
#include "platform/gl/gl_programs.h"

#include <string>

#include "platform/log.h"

namespace gl {
namespace {

// Locations 0 to 3 are fixed here, so the vertex array a mesh is drawn with must feed its
// attributes in this order. The world position is kept as an output because the fragment stage
// measures fog distance from it. The normal goes through its own matrix and is not normalised
// here: interpolation would shorten it again, so the fragment stage does it per pixel.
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

// Light is applied before fog, so distant surfaces reach the fog colour whatever their lighting;
// neither changes alpha. Back faces flip their normal, which relies on the winding set by
// glFrontFace. uToLight is used as it comes, so it must be unit length. Ambient runs from ground
// (normal straight down) to sky (straight up), half of each for a wall. With a fog range of 10 to
// 50, a distance of 20 gives 0.25, eased to about 0.16; the 0.001 floor avoids dividing by zero on
// an empty range.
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

// The direction is normalised per pixel, since the interpolated sum is longer towards the screen's
// edges. Anything at or below the horizon takes uHorizon, and from dir.y = 0.6 up it is pure uTop.
// In between, dir.y = 0.3 gives t = 0.5, which the curve lifts to 0.75.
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

// Positions arrive already in world space, so there is no model matrix. The two attributes match
// the six-float layout GlRenderer::Create gives the blobs' vertex array.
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

// The result has straight alpha, which the interface's blending expects. PlainCoverColour works
// out the same modes on the CPU, so a change to this arithmetic must be made there too.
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

// Returns a shader the caller must delete, or 0 once the failure is logged.
GLuint Compile(GLenum kind, const char* source, const char* name) {
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    // Zero-filled, so it is a valid string even if the driver writes nothing; longer logs are cut
    // to fit.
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

// Returns a program the caller owns, or 0 after logging. Both stages are compiled before either is
// checked, so one run reports the errors of both.
GLuint Link(const char* vertex, const char* fragment, const char* name) {
  const GLuint vs = Compile(GL_VERTEX_SHADER, vertex, name);
  const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, name);
  // One stage may have compiled while the other failed, and it would leak if not deleted here.
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return 0;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // Deleting an attached shader only marks it; GL frees it when the program goes. Doing it before
  // the status check covers both outcomes.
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

}  // namespace

// Needs a current context. All six programs are attempted before the check, so one run logs every
// one that fails.
bool Programs::Create() {
  Mesh.Id = Link(kMeshVertex, kMeshFragment, "mesh");
  Sky.Id = Link(kSkyVertex, kSkyFragment, "sky");
  Blob.Id = Link(kBlobVertex, kBlobFragment, "blob shadow");
  Interface.Id = Link(kUIVertex, kUIFragment, "ui");
  Blur.Id = Link(kBlurVertex, kBlurFragment, "blur");
  Composite.Id = Link(kBlurVertex, kCompositeFragment, "blur composite");
  if (!Mesh.Id || !Sky.Id || !Blob.Id || !Interface.Id || !Blur.Id || !Composite.Id) return false;

  // GL answers -1 for a name that is misspelt or that the linker dropped as unused, and setting a
  // uniform at -1 is silently ignored. A renamed uniform therefore shows up as wrong drawing, not
  // as an error.
  const auto at = [](GLuint program, const char* name) {
    return glGetUniformLocation(program, name);
  };
  MeshProgram& m = Mesh;
  m.Model = at(m.Id, "uModel");
  m.ViewProjection = at(m.Id, "uViewProjection");
  m.NormalMatrix = at(m.Id, "uNormalMatrix");
  m.BaseColor = at(m.Id, "uBaseColor");
  m.UseVertexColor = at(m.Id, "uUseVertexColor");
  m.UseTexture = at(m.Id, "uUseTexture");
  m.Texture = at(m.Id, "uTexture");
  m.TextureScale = at(m.Id, "uTextureScale");
  m.Lit = at(m.Id, "uLit");
  m.ToLight = at(m.Id, "uToLight");
  m.LightColor = at(m.Id, "uLightColor");
  m.SkyAmbient = at(m.Id, "uSkyAmbient");
  m.GroundAmbient = at(m.Id, "uGroundAmbient");
  m.Fogged = at(m.Id, "uFogged");
  m.FogColor = at(m.Id, "uFogColor");
  m.FogRange = at(m.Id, "uFogRange");
  m.CameraPosition = at(m.Id, "uCameraPosition");
  // glUniform1i acts on the program in use, so it must be bound first. The value stays with the
  // program, so passes need not set the sampler again, but they must bind their texture to unit 0.
  glUseProgram(m.Id);
  glUniform1i(m.Texture, 0);

  Sky.Forward = at(Sky.Id, "uForward");
  Sky.Right = at(Sky.Id, "uRight");
  Sky.Up = at(Sky.Id, "uUp");
  Sky.Top = at(Sky.Id, "uTop");
  Sky.Horizon = at(Sky.Id, "uHorizon");

  Blob.ViewProjection = at(Blob.Id, "uViewProjection");
  Blob.Fogged = at(Blob.Id, "uFogged");
  Blob.FogRange = at(Blob.Id, "uFogRange");
  Blob.CameraPosition = at(Blob.Id, "uCameraPosition");

  Interface.Screen = at(Interface.Id, "uScreen");
  Interface.Texture = at(Interface.Id, "uTexture");
  Interface.Mode = at(Interface.Id, "uMode");
  glUseProgram(Interface.Id);
  glUniform1i(Interface.Texture, 0);

  Blur.Target = at(Blur.Id, "uTarget");
  Blur.Source = at(Blur.Id, "uSource");
  Blur.Step = at(Blur.Id, "uStep");
  Blur.Alpha = at(Blur.Id, "uAlpha");
  Blur.Dim = at(Blur.Id, "uDim");
  glUseProgram(Blur.Id);
  glUniform1i(Blur.Source, 0);
  // Looked up afresh although the vertex shader is the blur's: locations belong to a linked
  // program and may differ between the two.
  Composite.Target = at(Composite.Id, "uTarget");
  Composite.Source = at(Composite.Id, "uSource");
  glUseProgram(Composite.Id);
  glUniform1i(Composite.Source, 0);
  // Leaves no program bound, so each pass has to bind its own before setting uniforms.
  glUseProgram(0);
  return true;
}

// Needs the context current. Zero ids are skipped, and the reset puts ids back to 0 and locations
// to -1, so a second call does nothing.
void Programs::Free() {
  for (GLuint program : {Mesh.Id, Sky.Id, Blob.Id, Interface.Id, Blur.Id, Composite.Id})
    if (program) glDeleteProgram(program);
  *this = {};
}

}  // namespace gl
