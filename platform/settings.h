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

#include "platform/settings_writer.h"

/// Key-value store kept in one folder, one file per key.
///
/// - Loading: the whole folder is read at construction into an in-memory cache; reads never touch
///   the disk, so a read after a write sees the write at once. One store owns a folder: a value
///   written by another process afterwards is not seen.
/// - Writing is atomic: the value goes to a temporary file in the same folder, flushed and synced,
///   renamed over the old file, then the folder is synced. A crash leaves the previous or the new
///   value, never a torn one. Temporary files left by a crash are removed at construction and
///   never read.
/// - Where writes are done (ESettingsWrites, chosen by the owner): at once, on disk when SetX
///   returns; or on the store's writer thread, in the order they were made (a burst of writes of
///   one key makes one, see SettingsWriter), so the frame that saves never waits on the disk.
///   Destruction and Flush finish every queued write; WaitUntilSaved waits for one key. A process
///   killed (or a power cut) while writes are queued loses those, and only those: the disk holds
///   the values of some moment between two calls, each file whole.
/// - Key to file name: [A-Za-z0-9_-] are kept, every other byte becomes %XX (upper-case hex), and
///   ".value" is appended. No key can name a separator, "..", or an absolute path, and the mapping
///   reverses exactly (a file whose name is not in this form is not a key and is left alone).
/// - Write failures (folder cannot be made, disk full, permission) log an error with the key and
///   the OS error text, keep the value in memory and are counted, in all and per key
///   (WriteFailures; on a worker, once the write has failed); nothing throws. A store whose folder
///   cannot be made works in memory only.
/// - Read failures are not missing keys: a key file that cannot be read, or a folder that cannot be
///   listed in full, makes Status() say UNREADABLE for that key (for every key not read, when the
///   listing failed), and the store never writes over or deletes what it could not read.
/// - Typed values are stored as text: ints in decimal, floats with 9 significant digits
///   (round-trips every float). GetInt/GetFloat on a value that is not such a number return the
///   fallback and warn once per key until it is written again.
/// - Main thread only, but for what the writer's thread does for it (the disk and onSaved).
class StoredSettings {
 public:
  static constexpr const char* MissingServiceHint =
      "the application owns the StoredSettings; register them on the scene (app/game_world.cpp "
      "does)";
  /// What the store knows of a key: it holds a value, it has none, or it could not be read.
  enum class EStatus { FOUND, ABSENT, UNREADABLE };

  /// Opens (creating if missing) `folder` and loads every key in it; its writes are done where
  /// `writes` says.
  explicit StoredSettings(std::filesystem::path folder,
                          ESettingsWrites writes = ESettingsWrites::AT_ONCE);
  /// Finishes every queued write.
  ~StoredSettings() = default;
  StoredSettings(const StoredSettings&) = delete;
  StoredSettings& operator=(const StoredSettings&) = delete;

  std::string GetString(std::string_view key, std::string_view fallback = "") const;
  /// False when the value will not reach the disk: a key that could not be read, a folder that
  /// could not be made, or (writing at once) a failed write. True when it reached the disk, is
  /// queued for it, or the store was made with no folder (memory only).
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
  /// when it could not be written. Waits until the copy is on disk: what it keeps is about to be
  /// written over.
  std::optional<std::string> KeepCopy(std::string_view base, std::string_view text,
                                      int bound = DefaultCopies);
  static constexpr int DefaultCopies = 5;
  /// How many writes or deletions failed to reach the disk since construction (those the writer's
  /// thread has finished so far): of every key, or of `key`.
  int WriteFailures() const { return writer.Failures(); }
  int WriteFailures(std::string_view key) const { return writer.Failures(key); }
  /// Waits until every write and removal asked for so far is done.
  void Flush() { writer.Flush(); }
  /// Waits until the last write or removal of `key` is done; true when it reached the disk (or
  /// none was made), false when it failed or was refused. For a step that must not be taken
  /// before the value is stored.
  bool WaitUntilSaved(std::string_view key) { return writer.WaitFor(key); }
  /// Removes the key from memory and disk; a missing key is no error.
  void DeleteKey(std::string_view key);
  /// Removes every key of this store (files in the folder that are not keys stay).
  void DeleteAll();

  const std::filesystem::path& Folder() const { return folder; }
  /// False when the folder could not be made: values then live in memory only.
  bool IsPersistent() const { return persistent; }
  /// Called after each write or removal that reached the folder (not after a failed one), so a
  /// backend whose folder is a copy of other storage (the browser's) can copy it out at once. Runs
  /// where the writes are done (on the writer's thread, when they are done there); it must not
  /// write to the store.
  void SetOnSaved(std::function<void()> listener) {
    writer.Flush();
    onSaved = std::move(listener);
  }
  /// True when the folder could not be listed in full: keys not read may exist on disk.
  bool ListingFailed() const { return listingFailed; }

  /// The system calls a write makes, in its order: the value written to the temporary file, the
  /// file synced, then renamed over the old one (POSIX signatures and errno). An empty one is the
  /// system's own. Tests replace one to make it fail as a full disk or a failing device would (the
  /// writes queued before take the calls they were made with).
  struct FileCalls {
    std::function<long(int fd, const void* data, std::size_t size)> Write = {};
    std::function<int(int fd)> Sync = {};
    std::function<int(const char* from, const char* to)> Rename = {};
  };
  void SetFileCalls(FileCalls calls) {
    writer.Flush();
    fileCalls = std::move(calls);
  }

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

  /// Does one of the writer's jobs: the key's file written, or removed.
  bool Perform(const SettingsWriter::Job& job);
  /// Counts a write the store will not make as a failure of `key`.
  void Refuse(std::string_view key) { writer.Refuse(key); }

  // Read by the writer's thread too: set at construction (folder, persistent), or changed only
  // after a Flush (onSaved, fileCalls).
  std::filesystem::path folder;
  bool persistent = false;
  bool listingFailed = false;
  std::set<std::string, std::less<>> unreadableKeys;
  std::map<std::string, std::string, std::less<>> values;
  mutable std::set<std::string, std::less<>> warnedKeys;
  std::function<void()> onSaved;
  FileCalls fileCalls;
  SettingsWriter writer;  // last: its destruction finishes the writes while the rest is alive
};
