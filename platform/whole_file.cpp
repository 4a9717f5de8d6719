/*
 * Opens the path and checks type and size on the open descriptor, so the checks apply to the very
 * file that is read, then appends it to the output in pieces until read returns 0.
 */
#include "platform/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

int ReadWholeFile(const std::filesystem::path& path, std::string& out, std::size_t maxBytes) {
  // O_NONBLOCK keeps open from waiting for a FIFO's writer, so the type check below gets to refuse
  // it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno;
  struct stat info {};
  int error = ::fstat(fd, &info) != 0 ? errno : 0;
  if (!error && S_ISDIR(info.st_mode)) error = EISDIR;
  if (!error && !S_ISREG(info.st_mode)) error = EINVAL;  // a FIFO, socket or device
  if (!error && static_cast<std::size_t>(info.st_size) > maxBytes) error = EFBIG;
  if (error) {
    ::close(fd);
    return error;
  }
  out.clear();
  out.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      const int failure = errno;
      ::close(fd);
      return failure;
    }
    if (got == 0) break;
    // The file may grow after fstat, so the cap is checked again before each append.
    if (out.size() + static_cast<std::size_t>(got) > maxBytes) {
      ::close(fd);
      return EFBIG;
    }
    out.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return 0;
}
