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
    s.Draw(GL_TRIANGLES, slot->IndexCount, nullptr, slot->IndexType);
  }
  /// Draws `mesh`, whose positions are in clip space already (no model or camera transform),
  /// with `material`'s program and state as any mesh of it.
  void DrawInClipSpace(const Mesh& mesh, const Material& material) {
    const gl::MeshSlot* slot = s.resources.Upload(mesh);
    if (!slot) return;
    Bind(material);
    if (!program->Id) return;
    static const Matrix4 identity;
    static const float normal[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    glUniformMatrix4fv(program->ViewProjection, 1, GL_FALSE, identity.m);
    glUniformMatrix4fv(program->Model, 1, GL_FALSE, identity.m);
    glUniformMatrix3fv(program->NormalMatrix, 1, GL_FALSE, normal);
    glBindVertexArray(slot->Buffers.Vao);
    s.Draw(GL_TRIANGLES, slot->IndexCount, nullptr, slot->IndexType);
    // The next mesh of this variant hands its program the pass's camera again.
    passUniformsSet &= ~(1u << boundVariant);
    Rebind();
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
    boundVariant = variant;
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
  unsigned boundVariant = 0;
  bool mirroredFront = false;
};

/// The sky's colour in view direction `dir` (not normalised): a quick rise off the horizon, then a
/// long deep blue.
Color SkyColour(Vector3 dir, const RenderSettings& settings) {
  float t = std::clamp(dir.Normalized().y / 0.6f, 0.0f, 1.0f);
  t = 1 - (1 - t) * (1 - t);
  return Color::Lerp(settings.SkyHorizonColor, settings.SkyTopColor, t);
}

/// The sky goes after opaque geometry, at the far plane with the depth test on, so only pixels
/// that nothing covers are shaded (a software rasteriser feels every pixel). It is a grid over the
/// screen whose corners carry the sky's colour in their direction, drawn as an opaque unlit mesh:
/// the rows are close enough for the colour between them to be the gradient's (one lies on the
/// horizon, where the gradient turns), and the sky needs no program or draw state of its own (a
/// software driver compiles code for each combination it meets).
void DrawSky(gl::RendererState& s, MeshDrawer& meshes, const CameraPass& pass,
             const RenderSettings& settings) {
  constexpr int Columns = 8, Rows = 24;
  const Quaternion rotation = pass.View->transform().Rotation();
  const float tanY = std::tan(pass.View->FieldOfView * math::Deg2Rad * 0.5f);
  const float tanX = tanY * pass.View->Aspect;
  const Vector3 forward = rotation * Vector3::Forward();
  const Vector3 right = rotation * Vector3::Right() * tanX;
  const Vector3 up = rotation * Vector3::Up() * tanY;
  // Level (no roll), the horizon is one screen row: forward.y + y * up.y = 0.
  const bool level = std::fabs(right.y) < 1e-4f && std::fabs(up.y) > 1e-6f;
  const float horizon = level ? -forward.y / up.y : 2;  // 2: off the screen
  std::vector<float>& rows = s.skyRows;
  rows.clear();
  for (int r = 0; r <= Rows; ++r) {
    const float y = -1 + 2.0f * r / Rows;
    if (r > 0 && horizon > rows.back() && horizon < y) rows.push_back(horizon);
    rows.push_back(y);
  }
  Mesh& grid = s.sky;
  grid.Positions.clear();
  grid.Colors.clear();
  grid.Indices.clear();
  for (const float y : rows)
    for (int c = 0; c <= Columns; ++c) {
      const float x = -1 + 2.0f * c / Columns;
      grid.Positions.push_back({x, y, 1});  // z = w: on the far plane
      grid.Colors.push_back(SkyColour(forward + right * x + up * y, settings));
    }
  grid.Normals.assign(grid.Positions.size(), Vector3::Up());
  const auto at = [](std::size_t row, int column) {
    return static_cast<std::uint32_t>(row * (Columns + 1) + column);
  };
  for (std::size_t r = 0; r + 1 < rows.size(); ++r)
    for (int c = 0; c < Columns; ++c)
      grid.Indices.insert(grid.Indices.end(), {at(r, c), at(r, c + 1), at(r + 1, c + 1), at(r, c),
                                               at(r + 1, c + 1), at(r + 1, c)});
  grid.Apply();
  meshes.DrawInClipSpace(grid, s.skyMaterial);
}

/// The darkness of a blob shadow at `r` of its radius from its centre, 0..1 of its opacity.
float BlobFalloff(float r) {
  const float t = std::clamp((r - 0.35f) / 0.65f, 0.0f, 1.0f);
  return 1 - t * t * (3 - 2 * t);
}

/// One disc per blob, lifted a little so it sits on the ground (2 cm: thousands of depth steps
/// at the distances blobs are seen, so no depth offset is needed, which would be a draw state of
/// its own), its darkness fading outwards ring by ring; one draw for all of them, as a
/// transparent unlit mesh (fogged like the ground under it), so blobs need no program or draw
/// state of their own.
void DrawBlobs(gl::RendererState& s, MeshDrawer& meshes, const CameraPass& pass) {
  constexpr int Sides = 16;
  constexpr float Rings[] = {0.35f, 0.5f, 0.63f, 0.76f, 0.88f, 1.0f};
  constexpr int RingCount = static_cast<int>(std::size(Rings));
  Mesh& discs = s.blobs;
  discs.Positions.clear();
  discs.Colors.clear();
  discs.Indices.clear();
  for (const BlobShadowItem& blob : pass.Blobs) {
    const auto centre = static_cast<std::uint32_t>(discs.Positions.size());
    const Vector3 middle{blob.Center.x, blob.Center.y + 0.02f, blob.Center.z};
    discs.Positions.push_back(middle);
    discs.Colors.push_back(Color(1, 1, 1, blob.Opacity));
    for (int k = 0; k < RingCount; ++k)
      for (int side = 0; side < Sides; ++side) {
        const float angle = 2 * math::Pi * side / Sides;
        const float r = Rings[k] * blob.Radius;
        discs.Positions.push_back(middle + Vector3{std::cos(angle) * r, 0, std::sin(angle) * r});
        discs.Colors.push_back(Color(1, 1, 1, blob.Opacity * BlobFalloff(Rings[k])));
      }
    const auto ring = [&](int k, int side) {
      return centre + 1 + static_cast<std::uint32_t>(k * Sides + side % Sides);
    };
    for (int side = 0; side < Sides; ++side) {
      discs.Indices.insert(discs.Indices.end(), {centre, ring(0, side), ring(0, side + 1)});
      for (int k = 0; k + 1 < RingCount; ++k)
        discs.Indices.insert(discs.Indices.end(),
                             {ring(k, side), ring(k + 1, side), ring(k + 1, side + 1),
                              ring(k, side), ring(k + 1, side + 1), ring(k, side + 1)});
    }
  }
  discs.Normals.assign(discs.Positions.size(), Vector3::Up());
  discs.Apply();
  DrawItem item;
  item.DrawMesh = &discs;
  item.DrawMaterial = &s.blobMaterial;
  meshes.Draw(item);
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
  if (pass.Sky) DrawSky(*this, meshes, pass, settings);

  glEnable(GL_BLEND);
  glDepthMask(GL_FALSE);
  if (!pass.Blobs.empty()) DrawBlobs(*this, meshes, pass);
  for (const DrawItem& item : pass.Transparent) meshes.Draw(item);
  glFrontFace(GL_CW);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}
