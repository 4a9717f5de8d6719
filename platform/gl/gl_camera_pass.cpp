// The camera pass: one camera's opaque meshes, then the sky where nothing covers it, then blob
// shadows and transparent meshes back to front, into the screen or the camera's render texture.
#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/camera.h"
#include "platform/game_object.h"
#include "platform/gl/gl_state.h"

namespace {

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

/// The fog's start and the reciprocal of its depth (from start to end), as the programs take it.
void SetFogRange(GLint location, const RenderSettings& settings) {
  glUniform2f(location, settings.FogStart,
              1.0f / std::max(settings.FogEnd - settings.FogStart, 0.001f));
}

/// What one camera pass hands every mesh program it draws with.
struct PassUniforms {
  const RenderSettings& Settings;
  Matrix4 ViewProjection;
  Vector3 CameraPosition;
};

void SetPassUniforms(const gl::MeshProgram& p, const PassUniforms& pass) {
  const RenderSettings& settings = pass.Settings;
  const Vector3 toLight = (-settings.Sun.Direction).Normalized();
  const Color& light = settings.Sun.LightColor;
  const float intensity = settings.Sun.Intensity;
  glUniformMatrix4fv(p.ViewProjection, 1, GL_FALSE, pass.ViewProjection.m);
  glUniform3f(p.ToLight, toLight.x, toLight.y, toLight.z);
  glUniform3f(p.LightColor, light.r * intensity, light.g * intensity, light.b * intensity);
  glUniform3f(p.SkyAmbient, settings.Sun.SkyAmbient.r, settings.Sun.SkyAmbient.g,
              settings.Sun.SkyAmbient.b);
  glUniform3f(p.GroundAmbient, settings.Sun.GroundAmbient.r, settings.Sun.GroundAmbient.g,
              settings.Sun.GroundAmbient.b);
  glUniform3f(p.FogColor, settings.FogColor.r, settings.FogColor.g, settings.FogColor.b);
  SetFogRange(p.FogRange, settings);
  glUniform3f(p.CameraPosition, pass.CameraPosition.x, pass.CameraPosition.y,
              pass.CameraPosition.z);
}

/// Mesh drawing within one pass: picks the program of each material's variant (handing it the
/// pass's uniforms the first time the pass uses it), binds a material only when it changes and
/// keeps the winding in step with mirroring model matrices.
class MeshDrawer {
 public:
  MeshDrawer(gl::RendererState& state, const PassUniforms& pass)
      : s(state), pass(pass), fog(pass.Settings.FogEnabled) {}

  void Draw(const DrawItem& item) {
    const gl::MeshSlot* slot = s.resources.Upload(*item.DrawMesh);
    if (!slot) return;
    Bind(*item.DrawMaterial);
    if (!program->Id) return;  // its variant does not build here (logged)
    float normal[9];
    // A mirroring model matrix (a negative scale) turns the winding once more.
    const bool mirrored = NormalMatrixOf(item.Model, normal) < 0;
    if (mirrored != mirroredFront) {
      glFrontFace(mirrored ? GL_CCW : GL_CW);
      mirroredFront = mirrored;
    }
    glUniformMatrix4fv(program->Model, 1, GL_FALSE, item.Model.m);
    glUniformMatrix3fv(program->NormalMatrix, 1, GL_FALSE, normal);
    glBindVertexArray(slot->Buffers.Vao);
    s.Draw(GL_TRIANGLES, slot->IndexCount, nullptr);
  }
  /// Another program ran: the material's program must be made current again.
  void Rebind() {
    bound = nullptr;
    program = nullptr;
  }

 private:
  void Bind(const Material& m) {
    if (bound == &m) return;
    bound = &m;
    const GLuint texture = m.MainTexture ? s.resources.TextureFor(*m.MainTexture) : 0;
    const unsigned variant = (texture ? gl::MESH_TEXTURED : 0u) | (m.Lit ? gl::MESH_LIT : 0u) |
                             (fog && m.Fogged ? gl::MESH_FOGGED : 0u) |
                             (m.Lit && m.DoubleSided ? gl::MESH_TWO_SIDED : 0u);
    const gl::MeshProgram& p = s.programs.Mesh(variant);
    if (program != &p) {
      program = &p;
      if (!p.Id) return;
      glUseProgram(p.Id);
      if (!(passUniformsSet & (1u << variant))) {
        SetPassUniforms(p, pass);
        passUniformsSet |= 1u << variant;
      }
    }
    glUniform4f(p.BaseColor, m.BaseColor.r, m.BaseColor.g, m.BaseColor.b, m.BaseColor.a);
    glUniform1f(p.UseVertexColor, m.UseVertexColor ? 1.0f : 0.0f);
    // Unbound when unused: a render texture left bound from the interface while this pass draws
    // into it is a feedback loop, which WebGL refuses to draw at all.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glUniform2f(p.TextureScale, m.TextureScale.x, m.TextureScale.y);
    if (m.DoubleSided)
      glDisable(GL_CULL_FACE);
    else
      glEnable(GL_CULL_FACE);
  }

  gl::RendererState& s;
  const PassUniforms& pass;
  bool fog;
  const gl::MeshProgram* program = nullptr;
  unsigned passUniformsSet = 0;  // a bit per variant whose program has this pass's uniforms
  const Material* bound = nullptr;
  bool mirroredFront = false;
};

/// The sky goes after opaque geometry, at the far plane with the depth test on, so only pixels
/// that nothing covers are shaded (a software rasteriser feels every pixel).
void DrawSky(gl::RendererState& s, const CameraPass& pass, const RenderSettings& settings) {
  const Quaternion rotation = pass.View->transform().Rotation();
  const float tanY = std::tan(pass.View->FieldOfView * math::Deg2Rad * 0.5f);
  const float tanX = tanY * pass.View->Aspect;
  const Vector3 forward = rotation * Vector3::Forward();
  const Vector3 right = rotation * Vector3::Right() * tanX;
  const Vector3 up = rotation * Vector3::Up() * tanY;
  const gl::SkyProgram& p = s.programs.Sky;
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glUseProgram(p.Id);
  glUniform3f(p.Forward, forward.x, forward.y, forward.z);
  glUniform3f(p.Right, right.x, right.y, right.z);
  glUniform3f(p.Up, up.x, up.y, up.z);
  const Color& top = settings.SkyTopColor;
  const Color& horizon = settings.SkyHorizonColor;
  glUniform3f(p.Top, top.r, top.g, top.b);
  glUniform3f(p.Horizon, horizon.r, horizon.g, horizon.b);
  glBindVertexArray(s.empty.Vao);
  s.DrawArrays(3);
}

/// One quad per blob, lifted a little and pulled forward in depth so it sits on the ground; one
/// draw call for all of them.
void DrawBlobs(gl::RendererState& s, const CameraPass& pass, const RenderSettings& settings,
               const Matrix4& viewProjection, Vector3 cameraPosition) {
  s.blobScratch.clear();
  s.blobIndices.clear();
  for (const BlobShadowItem& blob : pass.Blobs) {
    const auto base = static_cast<std::uint32_t>(s.blobScratch.size() / 6);
    const float y = blob.Center.y + 0.02f;
    for (const auto& [cx, cz] :
         {std::pair{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}})
      s.blobScratch.insert(s.blobScratch.end(),
                           {blob.Center.x + cx * blob.Radius, y, blob.Center.z + cz * blob.Radius,
                            cx, cz, blob.Opacity});
    s.blobIndices.insert(s.blobIndices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
  }
  const gl::BlobProgram& p = s.programs.Blob;
  glUseProgram(p.Id);
  glUniformMatrix4fv(p.ViewProjection, 1, GL_FALSE, viewProjection.m);
  glUniform1f(p.Fogged, settings.FogEnabled ? 1.0f : 0.0f);
  SetFogRange(p.FogRange, settings);
  glUniform3f(p.CameraPosition, cameraPosition.x, cameraPosition.y, cameraPosition.z);
  glBindVertexArray(s.blobs.Vao);
  glBindBuffer(GL_ARRAY_BUFFER, s.blobs.Vbo);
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
}

}  // namespace

void gl::RendererState::DrawCameraPass(const CameraPass& pass, const RenderSettings& settings) {
  GLuint framebuffer = sceneFramebuffer;
  if (pass.Target) {
    gl::TextureSlot& slot = *resources.SlotFor(*pass.Target);
    resources.EnsureRenderTarget(*pass.Target, slot);
    framebuffer = slot.Framebuffer;
    if (!framebuffer) return;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  if (pass.Target)
    glViewport(0, 0, pass.Width, pass.Height);
  else  // the screen's passes may be drawn smaller, under a blur that hides them (sceneWidth)
    glViewport(0, 0, pass.Width * sceneWidth / std::max(screenWidth, 1),
               pass.Height * sceneHeight / std::max(screenHeight, 1));
  const Color& clear = pass.View->ClearColor;
  glClearColor(clear.r, clear.g, clear.b, clear.a);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  const Vector3 cameraPosition = pass.View->transform().Position();
  const Matrix4 viewProjection = pass.ProjectionMatrix * pass.ViewMatrix;
  const PassUniforms uniforms{settings, viewProjection, cameraPosition};
  MeshDrawer meshes(*this, uniforms);

  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  for (const DrawItem& item : pass.Opaque) meshes.Draw(item);
  if (pass.Sky) {
    DrawSky(*this, pass, settings);
    meshes.Rebind();
  }

  glEnable(GL_BLEND);
  glDepthMask(GL_FALSE);
  if (!pass.Blobs.empty()) {
    DrawBlobs(*this, pass, settings, viewProjection, cameraPosition);
    meshes.Rebind();
  }
  for (const DrawItem& item : pass.Transparent) meshes.Draw(item);
  glFrontFace(GL_CW);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}
