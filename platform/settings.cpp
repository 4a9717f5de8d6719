/*
 * Keeps a map of text values in memory and mirrors each change to one file per key. Construction
 * settles two separate questions, whether the folder can be written (persistent) and whether
 * something in it may have gone unread (listingFailed, unreadableKeys), and later writes and
 * deletions are checked against both. A setter changes the map first, then hands a job to writer,
 * which comes back through Perform to WriteFile or RemoveFile. Those may run on another thread, so
 * they work from the job and leave the map and the warned keys alone. The int and float accessors
 * only parse and format text on top of this.
 */
#include "platform/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <utility>

#include "platform/log.h"
#include "platform/whole_file.h"

namespace fs = std::filesystem;

namespace {
// Neither '.' nor '%' is kept, so the only raw dot in a file name starts its extension and a raw
// percent sign always starts an escape. Both directions of the mapping ask here: changing the set
// would make files already stored stop matching their keys.
bool IsKeptByte(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;  // lower-case hex is never written, so it never names a key
}

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The result is a view into the caller's text. For "  42\n" the first kept index is 2 and the last
// is 3, so it takes 3 - 2 + 1 = 2 characters, "42".
std::string_view TrimSpace(std::string_view text) {
  const char* space = " \t\r\n\f\v";
  const size_t first = text.find_first_not_of(space);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(space) - first + 1);
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string ErrorText(int error) { return std::strerror(error); }

/// Larger files are not taken as values: reading them whole could exhaust memory.
constexpr std::size_t MaxFileBytes = 16 << 20;

/// Writes every byte, retrying partial writes and interruptions; returns the errno value or 0.
int WriteAll(int fd, std::string_view data,
             const std::function<long(int, const void*, std::size_t)>& write) {
  // A write may take only part of the data: if 4 of 10 bytes go out, the next turn offers the
  // remaining 6. An empty value makes no call at all and leaves an empty file.
  while (!data.empty()) {
    const long wrote =
        write ? write(fd, data.data(), data.size()) : ::write(fd, data.data(), data.size());
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data.remove_prefix(static_cast<size_t>(wrote));
  }
  return 0;
}
}  // namespace

// The key "a b" becomes "a%20b.value": the space is byte 0x20, whose high half gives '2' and low
// half '0'.
std::string StoredSettings::FileNameForKey(std::string_view key) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string name;
  name.reserve(key.size() + ValueExtension.size());
  for (const char c : key) {
    // Bytes above 127 can be negative as a plain char, and the shift below would then index
    // outside the hex table.
    const auto byte = static_cast<unsigned char>(c);
    if (IsKeptByte(byte)) {
      name += c;
    } else {
      name += '%';
      name += hex[byte >> 4];
      name += hex[byte & 0xF];
    }
  }
  name += ValueExtension;
  return name;
}

// Undoes FileNameForKey and refuses whatever it could not have produced, which is how LoadFolder
// tells the store's files from others.
std::optional<std::string> StoredSettings::KeyForFileName(std::string_view fileName) {
  if (!EndsWith(fileName, ValueExtension)) return std::nullopt;
  const std::string_view escaped = fileName.substr(0, fileName.size() - ValueExtension.size());
  std::string key;
  for (size_t i = 0; i < escaped.size(); ++i) {
    const auto byte = static_cast<unsigned char>(escaped[i]);
    if (IsKeptByte(byte)) {
      key += escaped[i];
      continue;
    }
    // Both digits must lie inside the name, so one ending in "%4" is refused. A raw byte outside
    // the kept set, such as a dot or a space, is refused here too.
    if (byte != '%' || i + 2 >= escaped.size()) return std::nullopt;
    const int high = HexDigitValue(escaped[i + 1]);
    const int low = HexDigitValue(escaped[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    // For "%2F" this is 2 * 16 + 15 = 47, the slash.
    const auto decoded = static_cast<unsigned char>(high * 16 + low);
    // A kept byte written as %XX is not a name this store makes; accepting it would let two files
    // hold one key.
    if (IsKeptByte(decoded)) return std::nullopt;
    key += static_cast<char>(decoded);
    i += 2;
  }
  return key;
}

// The callback given to writer uses the other members, which are already built because writer is
// declared last.
StoredSettings::StoredSettings(fs::path folder_, ESettingsWrites writes)
    : folder(std::move(folder_)),
      writer(writes, [this](const SettingsWriter::Job& job) { return Perform(job); }) {
  if (folder.empty()) {
    Debug::LogError("Settings: no data folder was given; settings are kept in memory only");
    return;
  }
  std::error_code error;
  fs::create_directories(folder, error);
  if (!error && !fs::is_directory(folder, error))
    error = std::make_error_code(std::errc::not_a_directory);
  if (error) {
    // Nothing can be stored in a path that does not exist or names a file; any other failure
    // (permission, too many open files) may hide values that are there.
    std::error_code existsError;
    const fs::file_status status = fs::status(folder, existsError);
    // If the path names a plain file, status succeeds and nothing can be hidden there, so keys
    // count as ABSENT. If permission is denied, values may exist out of sight, so listingFailed
    // makes them UNREADABLE.
    const bool nothingThere = !existsError ? !fs::is_directory(status)
                                           : existsError == std::errc::no_such_file_or_directory ||
                                                 existsError == std::errc::not_a_directory;
    listingFailed = !nothingThere;
    Debug::LogError("Settings: cannot use the folder " + folder.string() + " (" + error.message() +
                    "); settings are kept in memory only");
    return;
  }
  // This stays true even if the listing then fails; from there IsProtected is what holds back
  // writes.
  persistent = true;
  LoadFolder();
}

// Runs once, before any write can be queued, so a temporary file found here is never one this
// store is still writing.
void StoredSettings::LoadFolder() {
  std::error_code error;
  fs::directory_iterator it(folder, error);
  if (error) {
    listingFailed = true;
    Debug::LogError("Settings: cannot list the folder " + folder.string() + " (" + error.message() +
                    "); stored values cannot be read and will not be written over");
    return;
  }
  for (const fs::directory_iterator end; it != end; it.increment(error)) {
    if (error) {
      listingFailed = true;
      Debug::LogError("Settings: listing " + folder.string() + " stopped (" + error.message() +
                      "); values not read will not be written over");
      break;
    }
    const std::string name = it->path().filename().string();

    if (EndsWith(name, TemporaryExtension)) {
      std::error_code typeError;
      if (!it->is_regular_file(typeError)) continue;
      // A write that never reached its rename: the key's own file still holds the previous value.
      const std::string asValue =
          name.substr(0, name.size() - TemporaryExtension.size()) + std::string(ValueExtension);
      if (!KeyForFileName(asValue)) continue;  // not one of ours
      std::error_code removeError;
      fs::remove(it->path(), removeError);
      if (removeError)
        Debug::LogWarning("Settings: cannot remove the unfinished write " + it->path().string() +
                          " (" + removeError.message() + ")");
      continue;
    }

    std::optional<std::string> key = KeyForFileName(name);
    if (!key) continue;  // a file that is not a key, left alone
    std::string value;
    // A key that fails to read goes into unreadableKeys and not into values, so Status can tell it
    // from a missing one.
    if (const int readError = ReadWholeFile(it->path(), value, MaxFileBytes)) {
      Debug::LogError("Settings: cannot read " + Quoted(*key) + " from " + it->path().string() +
                      " (" + ErrorText(readError) +
                      "); the key is treated as unreadable and will not be written over");
      unreadableKeys.emplace(std::move(*key));
      continue;
    }
    values.emplace(std::move(*key), std::move(value));
  }
}

// After a failed listing every key is protected, since the store cannot know which names have a
// file it did not see.
bool StoredSettings::IsProtected(std::string_view key) const {
  return listingFailed || unreadableKeys.find(key) != unreadableKeys.end();
}

// Memory is asked first: an unreadable key that was set during this run answers FOUND, although
// its file is still protected.
StoredSettings::EStatus StoredSettings::Status(std::string_view key) const {
  if (values.find(key) != values.end()) return EStatus::FOUND;
  return IsProtected(key) ? EStatus::UNREADABLE : EStatus::ABSENT;
}

// The map is sorted, so matching keys stand together: the scan starts at the first key not below
// the prefix and stops at the first mismatch. An empty prefix gives every key.
std::vector<std::string> StoredSettings::KeysWithPrefix(std::string_view prefix) const {
  std::vector<std::string> keys;
  for (auto it = values.lower_bound(prefix);
       it != values.end() && std::string_view(it->first).substr(0, prefix.size()) == prefix; ++it)
    keys.push_back(it->first);
  return keys;
}

// The temporary file sits in the same folder because a rename is atomic only within one file
// system. Until that rename, the key's own file is untouched, so a failed step loses nothing
// already stored.
bool StoredSettings::WriteFile(std::string_view key, std::string_view value) {
  const std::string fileName = FileNameForKey(key);
  const fs::path finalPath = folder / fileName;
  const fs::path tempPath = folder / (fileName.substr(0, fileName.size() - ValueExtension.size()) +
                                      std::string(TemporaryExtension));

  // The error arrives as a value, so the unlink here cannot replace it by setting errno.
  auto fail = [&](const char* step, int error) {
    ::unlink(tempPath.c_str());
    Debug::LogError("Settings: could not save " + Quoted(key) + " to " + finalPath.string() + " (" +
                    step + ": " + ErrorText(error) + "); the value is kept in memory only");
    return false;
  };

  const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail("open", errno);
  if (const int error = WriteAll(fd, value, fileCalls.Write)) {
    ::close(fd);
    return fail("write", error);
  }
  // On disk before the rename: else a crash could leave the new name over an empty file.
  if ((fileCalls.Sync ? fileCalls.Sync(fd) : ::fsync(fd)) != 0) {
    // Saved before the close, which may overwrite errno.
    const int error = errno;
    ::close(fd);
    return fail("sync", error);
  }
  // Some file systems report a failed write only at close, so the rename must wait for its result.
  if (::close(fd) != 0) return fail("close", errno);
  if ((fileCalls.Rename ? fileCalls.Rename(tempPath.c_str(), finalPath.c_str())
                        : ::rename(tempPath.c_str(), finalPath.c_str())) != 0)
    return fail("rename", errno);
  SyncFolder(key);
  if (onSaved) onSaved();
  return true;
}

void StoredSettings::SyncFolder(std::string_view key) {
  // Makes the rename itself durable; without it a power cut could bring back the old directory
  // entry.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  int error = fd < 0 ? errno : 0;
  if (fd >= 0) {
    if (::fsync(fd) != 0) error = errno;
    ::close(fd);
  }
  // Some file systems cannot sync a folder at all (EINVAL); the rename is still atomic there.
  if (error != 0 && error != EINVAL)
    Debug::LogError("Settings: could not sync the folder " + folder.string() + " after writing " +
                    Quoted(key) + " (" + ErrorText(error) + ")");
}

bool StoredSettings::RemoveFile(std::string_view key) {
  const fs::path path = folder / FileNameForKey(key);
  if (::unlink(path.c_str()) != 0) {
    // A key whose file was never made is already gone, so this is a success, with no folder sync
    // and no onSaved call.
    if (errno == ENOENT) return true;
    Debug::LogError("Settings: could not delete " + Quoted(key) + " at " + path.string() + " (" +
                    ErrorText(errno) + ")");
    return false;
  }
  SyncFolder(key);
  if (onSaved) onSaved();
  return true;
}

void StoredSettings::Store(std::string_view key, std::string value) {
  if (auto found = values.find(key); found != values.end())
    found->second = std::move(value);
  else
    values.emplace(std::string(key), std::move(value));
  // Forgetting the earlier warning lets a new value that is not a number be reported once again.
  if (auto warned = warnedKeys.find(key); warned != warnedKeys.end()) warnedKeys.erase(warned);
}

void StoredSettings::WarnNotNumber(std::string_view key, std::string_view value,
                                   const char* kind) const {
  if (warnedKeys.find(key) != warnedKeys.end()) return;
  warnedKeys.emplace(key);
  Debug::LogWarning("Settings: " + Quoted(key) + " holds " + Quoted(value) + ", which is not " +
                    kind + "; using the fallback");
}

std::string StoredSettings::GetString(std::string_view key, std::string_view fallback) const {
  const auto found = values.find(key);
  return found != values.end() ? found->second : std::string(fallback);
}

bool StoredSettings::Perform(const SettingsWriter::Job& job) {
  // A job without a Value is a removal; an empty string is still a value and gets a file.
  return job.Value ? WriteFile(job.Key, *job.Value) : RemoveFile(job.Key);
}

bool StoredSettings::SetString(std::string_view key, std::string_view value) {
  // Memory changes before any refusal, so reads return the new value even when this returns false.
  Store(key, std::string(value));
  if (IsProtected(key)) {
    Refuse(key);
    Debug::LogError("Settings: " + Quoted(key) +
                    " is not saved: what is stored under it could not be read, so it is not "
                    "written over; the value is kept in memory only");
    return false;
  }
  if (!persistent) {
    // Memory-only by choice (no folder given) is no failure; a folder that could not be made is.
    if (folder.empty()) return true;
    Refuse(key);
    return false;
  }
  // The job owns copies, because the caller's views may be gone by the time the writer's thread
  // uses them.
  return writer.Queue({std::string(key), std::string(value)});
}

int StoredSettings::GetInt(std::string_view key, int fallback) const {
  const auto found = values.find(key);
  if (found == values.end()) return fallback;
  // A copy: strtol needs a terminated string and the stored text may carry a hand-edited newline.
  const std::string text(TrimSpace(found->second));
  char* end = nullptr;
  // strtol sets errno on a range error but never clears it, so an old ERANGE would otherwise
  // reject a good number.
  errno = 0;
  const long parsed = text.empty() ? 0 : std::strtol(text.c_str(), &end, 10);
  // "12x" fails because parsing stops before the end. "3000000000" fits a 64-bit long but exceeds
  // INT_MAX, 2147483647, so it fails as well.
  if (text.empty() || end != text.c_str() + text.size() || errno == ERANGE || parsed < INT_MIN ||
      parsed > INT_MAX) {
    WarnNotNumber(key, found->second, "an int");
    return fallback;
  }
  return static_cast<int>(parsed);
}

bool StoredSettings::SetInt(std::string_view key, int value) {
  return SetString(key, std::to_string(value));
}

float StoredSettings::GetFloat(std::string_view key, float fallback) const {
  const auto found = values.find(key);
  if (found == values.end()) return fallback;
  const std::string text(TrimSpace(found->second));
  char* end = nullptr;
  errno = 0;
  // "1e50" overflows to infinity with ERANGE and yields the fallback, while "1e-50" also sets
  // ERANGE but is returned as the tiny or zero result.
  const float parsed = text.empty() ? 0.0f : std::strtof(text.c_str(), &end);
  // ERANGE on underflow still gives the nearest float (subnormals round-trip); only overflow fails.
  const bool overflow = errno == ERANGE && std::isinf(parsed);
  if (text.empty() || end != text.c_str() + text.size() || overflow) {
    WarnNotNumber(key, found->second, "a float");
    return fallback;
  }
  return parsed;
}

bool StoredSettings::SetFloat(std::string_view key, float value) {
  // The buffer has room to spare: a long case such as "-1.17549435e-38" takes 15 characters. The
  // float 0.1f is stored as "0.100000001".
  char text[32];
  // 9 significant digits are enough for every float to read back bit for bit.
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  return SetString(key, text);
}

// With base "p" and bound 5, copies "p" and "p.2" to "p.5" make a new text go to "p.6" after "p"
// is dropped.
std::optional<std::string> StoredSettings::KeepCopy(std::string_view base, std::string_view text,
                                                    int bound) {
  // The copies present, oldest first: the bare key, then by number.
  std::vector<std::pair<long, std::string>> copies;
  if (HasKey(base)) copies.emplace_back(1, std::string(base));
  // The dot keeps unrelated keys out: base "p" must not pick up "profile".
  const std::string prefix = std::string(base) + ".";
  for (std::string& key : KeysWithPrefix(prefix)) {
    const std::string_view suffix = std::string_view(key).substr(prefix.size());
    // At most nine digits keeps std::stol in range even for a 32-bit long. Names such as "p.02" or
    // "p.old" are not copies and are neither counted nor dropped.
    if (suffix.empty() || suffix.size() > 9 ||
        suffix.find_first_not_of("0123456789") != std::string_view::npos || suffix[0] == '0')
      continue;
    copies.emplace_back(std::stol(std::string(suffix)), std::move(key));
  }
  // Name order would put "p.10" before "p.2" and drop the wrong one, so the copies are sorted by
  // number.
  std::sort(copies.begin(), copies.end());
  for (const auto& copy : copies)
    if (GetString(copy.second) == text) return copy.second;
  // Counting on from the highest number, not filling gaps, keeps the numbers in order of age.
  const long number = copies.empty() ? 1 : copies.back().first + 1;
  // Leaves room for the new copy: with 5 held and bound 5, one goes and 4 stay. A bound below 1
  // counts as 1.
  for (std::size_t i = 0; copies.size() - i >= static_cast<std::size_t>(std::max(bound, 1)); ++i)
    DeleteKey(copies[i].second);
  std::string key = number == 1 ? std::string(base) : prefix + std::to_string(number);
  // SetString may return true for a write that is only queued, so the wait is what confirms it.
  if (!SetString(key, text) || !WaitUntilSaved(key)) return std::nullopt;
  return key;
}

bool StoredSettings::HasKey(std::string_view key) const { return values.find(key) != values.end(); }

void StoredSettings::DeleteKey(std::string_view key) {
  if (auto found = values.find(key); found != values.end()) values.erase(found);
  if (auto warned = warnedKeys.find(key); warned != warnedKeys.end()) warnedKeys.erase(warned);
  // A protected key is dropped from memory only; its file stays and Status then says UNREADABLE.
  if (!persistent || IsProtected(key)) return;
  writer.Queue({std::string(key), std::nullopt});
}

void StoredSettings::DeleteAll() {
  // The old map is moved aside because its names are still needed for the removal jobs; the clear
  // then gives the moved-from map a known, empty state.
  const auto keys = std::move(values);
  values.clear();
  warnedKeys.clear();
  if (!persistent) return;
  for (const auto& entry : keys)
    if (!IsProtected(entry.first)) writer.Queue({entry.first, std::nullopt});
}
