// The stored-settings store: small named values (strings, ints, floats) that outlive the process.
// The application owns one per data folder; game code reads it at any frame step and writes when a
// value changes (the profile, options). Each key is one file in the folder; every write is atomic.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

/// Key-value store kept in one folder, one file per key.
///
/// - Loading: the whole folder is read at construction into an in-memory cache; reads never touch
/// the
///   disk. One store owns a folder: a value written by another process afterwards is not seen.
/// - Writing is write-through and atomic: the value is in a temporary file in the same folder,
/// flushed
///   and synced, renamed over the old file, then the folder is synced; it is on disk when SetX
///   returns. A crash leaves the previous or the new value, never a torn one. Temporary files left
///   by a crash are removed at construction and never read.
/// - Key to file name: [A-Za-z0-9_-] are kept, every other byte becomes %XX (upper-case hex), and
///   ".value" is appended. No key can name a separator, "..", or an absolute path, and the mapping
///   reverses exactly (a file whose name is not in this form is not a key and is left alone).
/// - Write failures (folder cannot be made, disk full, permission) log an error with the key and
/// the
///   OS error text, keep the value in memory and are counted (WriteFailures); nothing throws. A
///   store whose folder cannot be made works in memory only.
/// - Read failures are not missing keys: a key file that cannot be read, or a folder that cannot be
///   listed in full, makes Status() say UNREADABLE for that key (for every key not read, when the
///   listing failed), and the store never writes over or deletes what it could not read.
/// - Typed values are stored as text: ints in decimal, floats with 9 significant digits
/// (round-trips
///   every float). GetInt/GetFloat on a value that is not such a number return the fallback and
///   warn once per key until it is written again.
class StoredSettings {
 public:
  static constexpr const char* MissingServiceHint =
      "the application owns the StoredSettings; register them on the scene (app/game_world.cpp "
      "does)";
  /// What the store knows of a key: it holds a value, it has none, or it could not be read.
  enum class EStatus { FOUND, ABSENT, UNREADABLE };

  /// Opens (creating if missing) `folder` and loads every key in it.
  explicit StoredSettings(std::filesystem::path folder);
  StoredSettings(const StoredSettings&) = delete;
  StoredSettings& operator=(const StoredSettings&) = delete;

  std::string GetString(std::string_view key, std::string_view fallback = "") const;
  /// True when the value reached the disk, or the store was made with no folder (memory only).
  bool SetString(std::string_view key, std::string_view value);
  int GetInt(std::string_view key, int fallback = 0) const;
  bool SetInt(std::string_view key, int value);
  float GetFloat(std::string_view key, float fallback = 0) const;
  bool SetFloat(std::string_view key, float value);
  bool HasKey(std::string_view key) const;
  EStatus Status(std::string_view key) const;
  /// Every key held whose name starts with `prefix`, in name order.
  std::vector<std::string> KeysWithPrefix(std::string_view prefix) const;
  /// Keeps `text` as a numbered copy: "<base>" is the first, then "<base>.2", "<base>.3", ...;
  /// nothing is added when a copy holds the same text already, and
  /// past `bound` copies the oldest is dropped first. Returns the key that holds the text, or none
  /// when it could not be written.
  std::optional<std::string> KeepCopy(std::string_view base, std::string_view text,
                                      int bound = DefaultCopies);
  static constexpr int DefaultCopies = 5;
  /// How many writes or deletions failed to reach the disk since construction.
  int WriteFailures() const { return writeFailures; }
  /// Removes the key from memory and disk; a missing key is no error.
  void DeleteKey(std::string_view key);
  /// Removes every key of this store (files in the folder that are not keys stay).
  void DeleteAll();

  const std::filesystem::path& Folder() const { return folder; }
  /// False when the folder could not be made: values then live in memory only.
  bool IsPersistent() const { return persistent; }
  /// Called after each write or removal that reached the folder (not after a failed one), so a
  /// backend whose folder is a copy of other storage (the browser's) can copy it out at once.
  void SetOnSaved(std::function<void()> listener) { onSaved = std::move(listener); }
  /// True when the folder could not be listed in full: keys not read may exist on disk.
  bool ListingFailed() const { return listingFailed; }

  /// The system calls a write makes, in its order: the value written to the temporary file, the
  /// file synced, then renamed over the old one (POSIX signatures and errno). An empty one is the
  /// system's own. Tests replace one to make it fail as a full disk or a failing device would.
  struct FileCalls {
    std::function<long(int fd, const void* data, std::size_t size)> Write = {};
    std::function<int(int fd)> Sync = {};
    std::function<int(const char* from, const char* to)> Rename = {};
  };
  void SetFileCalls(FileCalls calls) { fileCalls = std::move(calls); }

  /// The file name (no folder) that holds `key`, e.g. "../evil" -> "%2E%2E%2Fevil.value".
  static std::string FileNameForKey(std::string_view key);
  /// The key a file name holds, or nothing when the name is not exactly what FileNameForKey makes.
  static std::optional<std::string> KeyForFileName(std::string_view fileName);

  static constexpr std::string_view ValueExtension = ".value";
  /// A write in progress: "<escaped key>.tmp". Never read; removed at construction.
  static constexpr std::string_view TemporaryExtension = ".tmp";

 private:
  void LoadFolder();
  /// Writes `value` to the key's file atomically; logs and returns false on failure. Every write
  /// of the store goes through here.
  bool WriteFile(std::string_view key, std::string_view value);
  bool RemoveFile(std::string_view key);
  /// A key whose file could not be read (or might exist unread) is never written over or removed.
  bool IsProtected(std::string_view key) const;
  void SyncFolder(std::string_view key);
  void Store(std::string_view key, std::string value);
  /// Logs the "not a number" warning for `key` unless it was logged since the key was last written.
  void WarnNotNumber(std::string_view key, std::string_view value, const char* kind) const;

  std::filesystem::path folder;
  bool persistent = false;
  bool listingFailed = false;
  int writeFailures = 0;
  std::set<std::string, std::less<>> unreadableKeys;
  std::map<std::string, std::string, std::less<>> values;
  mutable std::set<std::string, std::less<>> warnedKeys;
  std::function<void()> onSaved;
  FileCalls fileCalls;
};
