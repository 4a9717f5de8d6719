// Reading a whole file into memory in one go, with a cap on its size: the stored settings' values,
// the content files, the font and a script. Plain system calls rather than file streams, which
// would bring the whole locale machinery into the browser's download for these few reads.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

/// Reads the whole regular file at `path` into `out` (replacing what it held); returns 0, or the
/// errno value of what failed: EFBIG when it holds more than `maxBytes`, EISDIR for a folder,
/// EINVAL for a FIFO, socket or device (never waited on).
int ReadWholeFile(const std::filesystem::path& path, std::string& out, std::size_t maxBytes);
