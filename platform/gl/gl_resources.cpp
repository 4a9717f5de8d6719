// GPU copies of meshes and textures, the blur targets, and the one helper that sets up a vertex
// array; what the passes draw with.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/gl/gl_state.h"
#include "platform/log.h"

namespace gl {
namespace {

// Adding 0.5 before the cast, which truncates, rounds to the nearest step: 0.5 gives 127.5 + 0.5 =
// 128. Values outside 0..1 are clamped first, so the cast never wraps.
std::uint8_t ToByte(float v) {
  return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

/// A unit normal as GL_INT_2_10_10_10_REV: x, y, z in 10 signed bits each (-511..511), w 0.
std::uint32_t PackNormal(Vector3 n) {
  const auto bits = [](float v) {
    // The mask keeps the low 10 bits of the two's complement value, so a negative component cannot
    // spill its sign bits into its neighbours: -1 becomes -511, stored as 0x201.
    const auto q = static_cast<std::int32_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 511.0f));
    return static_cast<std::uint32_t>(q) & 0x3FFu;
  };
  return bits(n.x) | bits(n.y) << 10 | bits(n.z) << 20;
}

/// Vertices and indices go to the GPU in pieces of about this many bytes, so no copy of a whole
/// mesh is kept beside the driver's.
constexpr std::size_t UploadPieceBytes = 64 * 1024;

/// The vertex array of a mesh slot (see MeshVertexBytes).
VertexArray MakeMeshArray(bool withUV) {
  const GLsizei stride = withUV ? MeshVertexBytesWithUV : MeshVertexBytes;
  // The order of the list sets the shader locations: position 0, normal 1, colour 2, coordinates
  // 3. Offsets and stride must match the bytes CopyMesh writes.
  if (withUV)
    return MakeVertexArray({{3, GL_FLOAT, 0},
                            {4, GL_INT_2_10_10_10_REV, 12},
                            {4, GL_UNSIGNED_BYTE, 16},
                            {2, GL_FLOAT, 20}},
                           stride, true);
  return MakeVertexArray(
      {{3, GL_FLOAT, 0}, {4, GL_INT_2_10_10_10_REV, 12}, {4, GL_UNSIGNED_BYTE, 16}}, stride, true);
}

/// The next mipmap level of an RGBA8 image: each texel the mean of the 2x2 block above it (the
/// last row or column repeated where a side is odd).
void HalveInto(const std::uint8_t* from, int width, int height, std::vector<std::uint8_t>& to) {
  // A side never falls below 1, so a long thin image goes on halving its longer side alone: 4x1
  // becomes 2x1, then 1x1.
  const int w = std::max(width / 2, 1), h = std::max(height / 2, 1);
  to.resize(static_cast<std::size_t>(w) * h * 4);
  // The clamp keeps reads inside the image once a side is down to 1: at height 1 the block's
  // second row, 2 * 0 + 1 = 1, falls back to row 0.
  const auto at = [&](int x, int y) {
    return from +
           (static_cast<std::size_t>(std::min(y, height - 1)) * width + std::min(x, width - 1)) * 4;
  };
  std::uint8_t* out = to.data();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint8_t *a = at(2 * x, 2 * y), *b = at(2 * x + 1, 2 * y),
                         *c = at(2 * x, 2 * y + 1), *d = at(2 * x + 1, 2 * y + 1);
      // Each channel is averaged on its own. The sum is done in int (at most 4 * 255 + 2), and the
      // 2 added before dividing rounds to nearest: 0, 0, 0, 2 gives 4 / 4 = 1 rather than 0.
      for (int k = 0; k < 4; ++k)
        *out++ = static_cast<std::uint8_t>((a[k] + b[k] + c[k] + d[k] + 2) / 4);
    }
}

}  // namespace

// Resetting the names to 0 makes a second call harmless and lets Upload see from Vao that the slot
// needs a new array.
void VertexArray::Free() {
  if (Vao) glDeleteVertexArrays(1, &Vao);
  if (Vbo) glDeleteBuffers(1, &Vbo);
  if (Ibo) glDeleteBuffers(1, &Ibo);
  *this = {};
}

// The caller owns the result and releases it with Free; the struct has no destructor. The buffers
// are created without storage, which the caller allocates afterwards, as CopyMesh does for meshes.
VertexArray MakeVertexArray(std::initializer_list<VertexAttribute> attributes, GLsizei stride,
                            bool indexed) {
  VertexArray array;
  glGenVertexArrays(1, &array.Vao);
  glBindVertexArray(array.Vao);
  if (attributes.size() > 0) {
    glGenBuffers(1, &array.Vbo);
    glBindBuffer(GL_ARRAY_BUFFER, array.Vbo);
  }
  // The index buffer binding is part of the vertex array's state, so it has to be made while the
  // array is bound; a draw then needs only the array.
  if (indexed) {
    glGenBuffers(1, &array.Ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, array.Ibo);
  }
  GLuint location = 0;
  for (const VertexAttribute& a : attributes) {
    glEnableVertexAttribArray(location);
    // This call records the buffer bound to GL_ARRAY_BUFFER at this moment, which is why the
    // vertex buffer is bound before the loop. Types other than float are normalised, so a colour
    // byte of 255 reads as 1.0. The offset is passed as a pointer only because the GL signature
    // asks for one.
    glVertexAttribPointer(location, a.Components, a.Type, a.Type == GL_FLOAT ? GL_FALSE : GL_TRUE,
                          stride, reinterpret_cast<const void*>(a.Offset));
    ++location;
  }
  // Unbinding keeps a later index buffer binding from replacing the one stored in this array.
  glBindVertexArray(0);
  return array;
}

// Finds or claims the mesh's slot, then copies the data only if the slot's version differs from
// the mesh's. The pointer returned points into the slot table, so it holds only until a later call
// grows or clears that table.
const MeshSlot* Resources::Upload(const Mesh& m) {
  std::size_t slot = m.BackendId;
  // BackendId is the slot's index plus one, with 0 for none. An id alone proves nothing, since the
  // slot may have been freed and given to another mesh, so the owner must match as well.
  if (slot == 0 || slot > meshes.size() || meshes[slot - 1].Owner.Get() != &m) {
    slot = 0;
    for (std::size_t i = 0; i < meshes.size(); ++i)
      if (!meshes[i].Owner.Get() && meshes[i].Buffers.Vao == 0) {
        // Only a slot with neither owner nor GPU objects is reused. One whose mesh is gone but
        // whose buffers remain waits until Sweep has freed them.
        slot = i + 1;
        break;
      }
    if (slot == 0) {
      meshes.emplace_back();
      slot = meshes.size();
    }
    // The reference is taken after the table may have grown, because emplace_back can move the
    // slots.
    MeshSlot& s = meshes[slot - 1];
    s.Owner = Handle<const Mesh>(&m);
    m.BackendId = static_cast<std::uint32_t>(slot);
    m.BackendVersion = 0;
    s.Version = 0;
  }
  MeshSlot& s = meshes[slot - 1];
  if (s.Version != m.Version()) {
    // A render-only mesh met by a new slot (its GPU copy went with a lost context) is made again
    // from its source.
    if (m.DataReleased()) const_cast<Mesh&>(m).RemakeReleasedData();
    std::string why;
    if (!m.IsValid(&why)) {
      if (!reportedBadMesh)
        Debug::LogError("GL renderer: a mesh is not drawn, it is invalid (" + why + ")");
      reportedBadMesh = true;
      // Recording the version even for a bad mesh stops it from being validated again on every
      // call. With a count of 0 the following calls return null, until the mesh's version changes.
      s.Version = m.Version();
      s.IndexCount = 0;
      return nullptr;
    }
    const bool withUV = !m.UVs.empty();
    // Gaining or losing texture coordinates changes the stride and the attributes, so the array is
    // rebuilt. Otherwise the existing buffers are kept and CopyMesh gives them new storage.
    if (!s.Buffers.Vao || s.WithUV != withUV) {
      s.Buffers.Free();
      s.Buffers = MakeMeshArray(withUV);
      s.WithUV = withUV;
    }
    // CopyMesh reads the slot's buffers and WithUV, so both must be settled before it, and it
    // needs the mesh's arrays, so any release of them comes after.
    CopyMesh(m, s);
    s.IndexCount = static_cast<GLsizei>(m.Indices.size());
    s.Version = m.Version();
    m.BackendVersion = m.Version();
    // Its owner made it editable and marked it render-only: the GPU copy is all that is used now.
    if (m.ReleaseDataAfterUpload) const_cast<Mesh&>(m).ReleaseData();
  }
  // An empty mesh keeps an up-to-date slot but yields null, so callers have nothing to draw.
  return s.IndexCount > 0 ? &s : nullptr;
}

void Resources::CopyMesh(const Mesh& m, MeshSlot& s) {
  static_assert(sizeof(Vector3) == 12 && sizeof(Vector2) == 8, "copied as 3 and 2 floats");
  // With no vertex array bound, the index buffer binding further down cannot alter whichever array
  // was in use before.
  glBindVertexArray(0);
  const std::size_t n = m.Positions.size();
  const std::size_t stride = s.WithUV ? MeshVertexBytesWithUV : MeshVertexBytes;
  uploadScratch.resize(UploadPieceBytes);
  glBindBuffer(GL_ARRAY_BUFFER, s.Buffers.Vbo);
  // Passing null allocates the full size, replacing any earlier storage; the loop then fills it
  // piece by piece.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(n * stride), nullptr, GL_STATIC_DRAW);
  // Rounding down keeps whole vertices in a piece: 65536 / 20 = 3276 vertices, or 65536 / 28 =
  // 2340 with coordinates, both 65520 bytes.
  const std::size_t perPiece = UploadPieceBytes / stride;
  for (std::size_t first = 0; first < n; first += perPiece) {
    const std::size_t end = std::min(n, first + perPiece);
    std::uint8_t* out = uploadScratch.data();
    for (std::size_t i = first; i < end; ++i, out += stride) {
      std::memcpy(out, &m.Positions[i], 12);
      const std::uint32_t normal = PackNormal(m.Normals[i]);
      std::memcpy(out + 12, &normal, 4);
      // The layout always has a colour, so a mesh without any gets white at each vertex.
      const Color c = m.Colors.empty() ? Color::White() : m.Colors[i];
      out[16] = ToByte(c.r), out[17] = ToByte(c.g), out[18] = ToByte(c.b), out[19] = ToByte(c.a);
      if (s.WithUV) std::memcpy(out + 20, &m.UVs[i], 8);
    }
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(first * stride),
                    static_cast<GLsizeiptr>((end - first) * stride), uploadScratch.data());
  }

  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.Buffers.Ibo);
  const std::size_t count = m.Indices.size();
  // 65535 itself stays out of 16-bit indices: WebGL always restarts the primitive at it.
  s.IndexType = n < 65536 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
  // The mesh's own indices are already 32 bits wide, so they go up in one call with no conversion.
  if (s.IndexType == GL_UNSIGNED_INT) {
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * 4), m.Indices.data(),
                 GL_STATIC_DRAW);
    return;
  }
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * 2), nullptr,
               GL_STATIC_DRAW);
  const std::size_t indicesPerPiece = UploadPieceBytes / 2;
  // The scratch buffer can be reused for the indices because glBufferSubData has copied the vertex
  // pieces by the time it returns. A piece holds 32768 indices of 2 bytes.
  auto* shorts = reinterpret_cast<std::uint16_t*>(uploadScratch.data());
  for (std::size_t first = 0; first < count; first += indicesPerPiece) {
    const std::size_t end = std::min(count, first + indicesPerPiece);
    for (std::size_t i = first; i < end; ++i)
      shorts[i - first] = static_cast<std::uint16_t>(m.Indices[i]);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(first * 2),
                    static_cast<GLsizeiptr>((end - first) * 2), shorts);
  }
}

// Works like the slot search in Upload, except that the texture name is generated as soon as a
// slot is claimed, so a nonzero Id marks a slot in use. The pointer holds only until the table
// grows or is cleared.
TextureSlot* Resources::SlotFor(const Texture& t) {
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
    // Clearing the slot sets its size to 0, so the first upload in TextureFor allocates storage
    // instead of updating storage that does not exist.
    s = {};
    s.Owner = Handle<const Texture>(&t);
    glGenTextures(1, &s.Id);
    t.BackendId = static_cast<std::uint32_t>(slot);
    t.BackendVersion = 0;
  }
  return &textures[slot - 1];
}

GLuint Resources::TextureFor(const Texture& t) {
  TextureSlot& s = *SlotFor(t);
  // Render textures get their content from drawing, not from pixels, so the version check and
  // upload below are skipped and only their size matters.
  if (t.IsRenderTarget()) {
    EnsureRenderTarget(static_cast<const RenderTexture&>(t), s);
    return s.Id;
  }
  // A width of 0 at the current version means the last attempt was rejected; it stays rejected,
  // without another log line, until the version changes.
  if (s.Version == t.Version()) return s.Width > 0 ? s.Id : 0;
  s.Version = t.Version();
  t.BackendVersion = t.Version();
  // Negative sides are raised to 0 before the multiplication, as a negative int converted to
  // size_t would become huge.
  const std::size_t expected =
      static_cast<std::size_t>(std::max(t.Width(), 0)) * std::max(t.Height(), 0) * 4;
  if (t.Width() <= 0 || t.Height() <= 0 || t.Pixels().size() != expected) {
    if (!reportedBadTexture)
      Debug::LogError("GL renderer: a texture is not drawn: " + std::to_string(t.Width()) + "x" +
                      std::to_string(t.Height()) + " with " + std::to_string(t.Pixels().size()) +
                      " bytes");
    reportedBadTexture = true;
    // Dropping the size forces a full allocation once the texture becomes usable.
    s.Width = s.Height = 0;
    return 0;
  }
  int firstRow = 0, endRow = 0;
  t.TakeChangedRows(firstRow, endRow);
  glBindTexture(GL_TEXTURE_2D, s.Id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const bool nearest = t.Filter == ETextureFilter::NEAREST;
  // Nearest filtering never reads smaller levels, so the chain is not built for it.
  const bool mipmaps = t.Mipmaps && !nearest;
  if (s.Width == t.Width() && s.Height == t.Height()) {
    // Only the rows that changed (a new glyph touches a few rows of a page).
    if (endRow <= firstRow) firstRow = 0, endRow = t.Height();
    // For a page 256 wide with rows 10 to 13 changed, firstRow is 10 and endRow 14: four rows are
    // sent, starting 10 * 1024 bytes in. An empty range was widened to the whole image above.
    const std::size_t rowBytes = static_cast<std::size_t>(t.Width()) * 4;
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, firstRow, t.Width(), endRow - firstRow, GL_RGBA,
                    GL_UNSIGNED_BYTE, t.Pixels().data() + rowBytes * firstRow);
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.Width(), t.Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 t.Pixels().data());
  }
  // A mipmap filter makes the texture incomplete unless each level down to 1x1 exists, so this
  // choice and the UploadMipmaps call depend on the same flag.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                  nearest ? GL_NEAREST : (mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
  s.Width = t.Width();
  s.Height = t.Height();
  if (mipmaps) UploadMipmaps(t);  // distant and scaled-down use stays smooth
  const GLint wrap = t.Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  return s.Id;
}

void Resources::UploadMipmaps(const Texture& t) {
  // Made here rather than by glGenerateMipmap: a software renderer does that with a blit whose
  // shaders it compiles at the first use (tens of milliseconds), where halving on the CPU takes
  // well under one for the game's textures.
  const std::uint8_t* level = t.Pixels().data();
  int width = t.Width(), height = t.Height();
  // Runs until both sides are 1: 256x64 gives 128x32, 64x16, 32x8, 16x4, 8x2, 4x1, 2x1 and 1x1,
  // eight levels. A 1x1 texture has none to add.
  for (GLint index = 1; width > 1 || height > 1; ++index) {
    // The two buffers alternate so that a level is never written over the one it is read from:
    // level 1 goes to buffer 1 from the texture's pixels, level 2 to buffer 0 from buffer 1.
    std::vector<std::uint8_t>& next = mipScratch[index % 2];
    HalveInto(level, width, height, next);
    width = std::max(width / 2, 1), height = std::max(height / 2, 1);
    glTexImage2D(GL_TEXTURE_2D, index, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 next.data());
    level = next.data();
  }
}

void Resources::EnsureRenderTarget(const RenderTexture& t, TextureSlot& s) {
  // A target that already has the right size keeps its content; a resize replaces the storage and
  // clears it, while the GL names stay the same.
  if (s.Framebuffer && s.Width == t.Width() && s.Height == t.Height()) return;
  if (t.Width() <= 0 || t.Height() <= 0) return;
  if (!s.Framebuffer) glGenFramebuffers(1, &s.Framebuffer);
  if (!s.Depth) glGenRenderbuffers(1, &s.Depth);
  glBindTexture(GL_TEXTURE_2D, s.Id);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.Width(), t.Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
               nullptr);
  // Only level 0 exists, and GL's default minifying filter expects mipmaps, so a plain filter must
  // be set for the texture to be sampled.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindRenderbuffer(GL_RENDERBUFFER, s.Depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, t.Width(), t.Height());
  glBindFramebuffer(GL_FRAMEBUFFER, s.Framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s.Id, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, s.Depth);
  // TargetComplete queries whichever framebuffer is bound, so this one has to be bound with both
  // attachments in place.
  if (!TargetComplete(s.Framebuffer))
    Debug::LogError("GL renderer: a render texture's framebuffer is incomplete (" +
                    std::to_string(t.Width()) + "x" + std::to_string(t.Height()) + ")");
  // A new target starts transparent black rather than with whatever memory held.
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // Framebuffer 0 is left bound whenever a target was made or resized, so a caller in the middle
  // of drawing elsewhere must bind its own again.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  s.Width = t.Width();
  s.Height = t.Height();
  t.BackendFramebuffer = s.Framebuffer;
  t.BackendDepth = s.Depth;
}

bool Resources::TargetComplete(GLuint framebuffer) {
  if (targetKindComplete) return true;
  // Once a trusted target has failed, nothing more is put off: later targets are queried at once,
  // until one is found complete and clears the failure.
  if (DeferQuestions && !targetKindFailed) {
    // One pending target is enough, since the answer stands for the whole kind.
    if (!deferredTarget) deferredTarget = framebuffer;
    return true;
  }
  targetKindComplete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (targetKindComplete) targetKindFailed = false;
  return targetKindComplete;
}

bool Resources::CheckDeferredTarget() {
  // With nothing pending, the result is the standing verdict: true unless a trusted target has
  // failed.
  if (!deferredTarget) return !targetKindFailed;
  glBindFramebuffer(GL_FRAMEBUFFER, deferredTarget);
  targetKindComplete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  deferredTarget = 0;
  if (!targetKindComplete) {
    targetKindFailed = true;
    Debug::LogError("GL renderer: render textures' framebuffers are incomplete here");
  }
  return targetKindComplete;
}

void Resources::TargetFreed(GLuint framebuffer) {
  // The driver may hand a deleted name to another framebuffer, so a pending question must not
  // outlive its target.
  if (framebuffer && framebuffer == deferredTarget) deferredTarget = 0;
}

namespace {

/// The mesh or texture of a slot no longer has a GPU copy: it uploads anew when next drawn.
void Disown(const MeshSlot& s) {
  // The handle gives null once the mesh is gone, and then there is nothing to reset.
  if (const Mesh* m = s.Owner.Get()) m->BackendId = m->BackendVersion = 0;
}

void Disown(const TextureSlot& s) {
  const Texture* t = s.Owner.Get();
  if (!t) return;
  t->BackendId = t->BackendVersion = 0;
  // Render textures also carry copies of the framebuffer and depth names, which would otherwise go
  // on naming deleted objects.
  if (t->IsRenderTarget()) {
    const auto* rt = static_cast<const RenderTexture*>(t);
    rt->BackendFramebuffer = rt->BackendDepth = 0;
  }
}

}  // namespace

void Resources::FreeMeshSlot(MeshSlot& s) {
  s.Buffers.Free();
  // Must come before the slot is cleared, as it reaches the mesh through the slot's owner.
  Disown(s);
  s = {};
}

void Resources::FreeTextureSlot(TextureSlot& s) {
  TargetFreed(s.Framebuffer);
  if (s.Id) glDeleteTextures(1, &s.Id);
  if (s.Framebuffer) glDeleteFramebuffers(1, &s.Framebuffer);
  if (s.Depth) glDeleteRenderbuffers(1, &s.Depth);
  Disown(s);
  s = {};
}

// Freed slots are emptied but stay in the table, because removing one would shift the others and
// break the BackendIds that index them.
void Resources::Sweep() {
  for (MeshSlot& s : meshes)
    if (s.Buffers.Vao && !s.Owner.Get()) FreeMeshSlot(s);
  for (TextureSlot& s : textures)
    if (s.Id && !s.Owner.Get()) FreeTextureSlot(s);
}

void Resources::FreeAll() {
  for (MeshSlot& slot : meshes) FreeMeshSlot(slot);
  for (TextureSlot& slot : textures) FreeTextureSlot(slot);
}

void Resources::ForgetAll() {
  // Owners are reset before the tables are cleared; afterwards there would be no way to reach
  // them.
  for (const MeshSlot& slot : meshes) Disown(slot);
  for (const TextureSlot& slot : textures) Disown(slot);
  meshes.clear();
  textures.clear();
  targetKindComplete = targetKindFailed = false;  // a new context is asked again
  deferredTarget = 0;
}

void EnsureTarget(Target& t, int width, int height, bool withFramebuffer, GLenum format) {
  // Only the size is compared, so a given target has to be asked for with the same format and
  // framebuffer choice each time; changing either takes effect only with a new size or after
  // FreeTarget.
  if (t.Texture && t.Width == width && t.Height == height) return;
  if (!t.Texture) glGenTextures(1, &t.Texture);
  glBindTexture(GL_TEXTURE_2D, t.Texture);
  // GL ES requires the pixel format to agree with the internal one even when no data is passed,
  // hence GL_RGB for GL_RGB8 and GL_RGBA otherwise.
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

// The zeroed target can be passed to EnsureTarget again, which then makes new objects.
void FreeTarget(Target& t) {
  if (t.Texture) glDeleteTextures(1, &t.Texture);
  if (t.Framebuffer) glDeleteFramebuffers(1, &t.Framebuffer);
  t = {};
}

}  // namespace gl
