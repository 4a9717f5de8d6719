// PNG encoding with stb_image_write (the one place that compiles its implementation), and the
// atomic file write: temporary file in the same folder, flushed and synced, renamed over the old.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/capture.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace {

// Gives back false so a caller can report and leave in one return statement; with a null `error`
// the reason is dropped.
bool Fail(std::string* error, const std::string& reason) {
  if (error) *error = reason;
  return false;
}

// The encoder's output callback: `context` is the vector that WritePng hands over. Appending keeps
// the bytes in order however many pieces they come in.
void AppendBytes(void* context, void* data, int size) {
  auto* bytes = static_cast<std::vector<unsigned char>*>(context);
  const auto* begin = static_cast<const unsigned char*>(data);
  bytes->insert(bytes->end(), begin, begin + size);
}

/// Writes all of `bytes` to `path` atomically. On failure the old file (if any) is untouched.
bool WriteFileAtomically(const std::filesystem::path& path, const std::vector<unsigned char>& bytes,
                         std::string* error) {
  // A bare name such as "shot.png" has an empty parent path, so "." stands in: the folder is
  // opened by name further down. Sharing the target's folder also keeps the rename within one file
  // system, which rename needs.
  const std::filesystem::path folder =
      path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  // The temporary name is this process's own, so two writers never share a temporary file.
  const std::filesystem::path temporary =
      folder / ("." + path.filename().string() + "." + std::to_string(::getpid()) + ".tmp");
  // O_TRUNC drops what an earlier run with the same process id may have left under this name.
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0)
    return Fail(error, "cannot create " + temporary.string() + ": " + std::strerror(errno));
  std::size_t written = 0;
  // One write may take fewer bytes than asked: if 4096 of 10000 go out, the next call starts at
  // 4096 with 5904 left. An interrupted call is repeated from the same place.
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Copied before close and unlink, which may change errno themselves.
      const std::string reason = std::strerror(errno);
      ::close(fd);
      ::unlink(temporary.c_str());
      return Fail(error, "cannot write " + temporary.string() + ": " + reason);
    }
    written += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    const std::string reason = std::strerror(errno);
    ::unlink(temporary.c_str());
    return Fail(error, "cannot flush " + temporary.string() + ": " + reason);
  }
  // Comes after the sync, so the final name never points at data still on its way to the disk;
  // until here the old file keeps its name and contents.
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const std::string reason = std::strerror(errno);
    ::unlink(temporary.c_str());
    return Fail(error, "cannot replace " + path.string() + ": " + reason);
  }
  // Sync the folder so the rename itself survives a crash.
  if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  // The new file is already in place, so the folder's sync has no say in the result.
  return true;
}

}  // namespace

// Checks the picture and path, then encodes in memory, so a refused picture or failed encoding
// never touches the disk.
bool WritePng(const Picture& picture, const std::filesystem::path& path, std::string* error) {
  if (picture.Width <= 0 || picture.Height <= 0)
    return Fail(error, "picture is empty (" + std::to_string(picture.Width) + "x" +
                           std::to_string(picture.Height) + ")");
  const std::size_t rowBytes = static_cast<std::size_t>(picture.Width) * 3;
  // An exact match (2x2 needs 12 bytes) is what lets the copies below index without bounds checks.
  if (picture.Rgb.size() != rowBytes * picture.Height)
    return Fail(error, "picture has " + std::to_string(picture.Rgb.size()) + " bytes, " +
                           std::to_string(picture.Width) + "x" + std::to_string(picture.Height) +
                           " RGB needs " + std::to_string(rowBytes * picture.Height));
  if (path.empty() || !path.has_filename())
    return Fail(error, "no file name in \"" + path.string() + "\"");

  const std::size_t pixels = static_cast<std::size_t>(picture.Width) * picture.Height;
  // Empty alpha means an RGB file; otherwise there must be one byte per pixel.
  if (!picture.Alpha.empty() && picture.Alpha.size() != pixels)
    return Fail(error, "picture has " + std::to_string(picture.Alpha.size()) + " alpha bytes for " +
                           std::to_string(pixels) + " pixels");

  // Pictures are bottom-up (as the screen reads); PNG rows go top-down.
  const int channels = picture.Alpha.empty() ? 3 : 4;
  const std::size_t fileRow = static_cast<std::size_t>(picture.Width) * channels;
  std::vector<unsigned char> topDown(fileRow * picture.Height);
  for (int row = 0; row < picture.Height; ++row) {
    // Counted in pixels, not bytes: in a 4x3 picture, file row 0 starts at pixel 8 and row 2 at
    // pixel 0.
    const std::size_t from = static_cast<std::size_t>(picture.Height - 1 - row) * picture.Width;
    unsigned char* to = &topDown[static_cast<std::size_t>(row) * fileRow];
    if (channels == 3) {
      std::memcpy(to, &picture.Rgb[from * 3], rowBytes);
      continue;
    }
    // Colour and alpha are stored apart but interleaved in the file: x = 1 fills bytes 4 to 6 with
    // colour and 7 with alpha.
    for (int x = 0; x < picture.Width; ++x) {
      std::memcpy(to + 4 * x, &picture.Rgb[(from + x) * 3], 3);
      to[4 * x + 3] = picture.Alpha[from + x];
    }
  }
  std::vector<unsigned char> encoded;
  if (!stbi_write_png_to_func(AppendBytes, &encoded, picture.Width, picture.Height, channels,
                              topDown.data(), static_cast<int>(fileRow)))
    return Fail(error, "PNG encoding failed");
  return WriteFileAtomically(path, encoded, error);
}
