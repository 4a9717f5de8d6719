/*
 * Checks a key-value store that keeps each key in a file of its own, from plain reads and writes
 * through failing system calls to writes queued on a worker thread. The tests that use the disk
 * work in a fresh folder; many write with one store and read back with a second one, or look at
 * the raw files. Failures are provoked by putting folders or pipes where files belong, by running
 * out of descriptors, or by replacing system calls through SetFileCalls. With a worker, a
 * successful Set call means queued, so a test has to flush, wait for the key or destroy the store
 * before the disk is sure to show the result.
 */
#include "platform/settings.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cfloat>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "platform/log.h"

namespace fs = std::filesystem;

namespace {
// A fresh, empty folder per test, removed afterwards.
class StoredSettingsTest : public ::testing::Test {
 protected:
  // The process id and the test's name in the path keep runs at the same time apart. Whatever an
  // aborted run left under that name is removed first.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root = fs::temp_directory_path() /
           ("longshot_settings_" + std::to_string(::getpid()) + "_" + info->name());
    fs::remove_all(root);
    fs::create_directories(root);
    // Named but not created, because making the folder is the store's job.
    folder = root / "data";
  }
  void TearDown() override { fs::remove_all(root); }

  // Binary mode keeps line ends as given, and the stream closes on return, so the text is in the
  // file before the next statement.
  static void WriteRaw(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
  }
  // A file that does not exist reads as an empty string, which some checks use to show that
  // nothing has been written yet.
  static std::string ReadRaw(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The set makes the comparison independent of the order in which the system lists the folder.
  std::set<std::string> FilesIn(const fs::path& dir) const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
      names.insert(entry.path().filename().string());
    return names;
  }

  fs::path root;
  fs::path folder;
};

TEST_F(StoredSettingsTest, ValuesPersistAcrossInstancesBitForBit) {
  // These values break a format with too few digits, and the largest, smallest and subnormal ones
  // sit at the ends of the range. The literal 16777217 is already rounded to 16777216 as a float.
  const float floats[] = {
      0.1f,        -3.40282347e38f, FLT_MIN,    1.40129846e-45f /* smallest subnormal */,
      16777217.0f, -0.0f,           1.0f / 3.0f};
  {
    StoredSettings settings(folder);
    EXPECT_TRUE(settings.IsPersistent());
    settings.SetString("name", "Ana \"the boot\"\nline two");
    settings.SetInt("min", INT_MIN);
    settings.SetInt("max", INT_MAX);
    for (size_t i = 0; i < std::size(floats); ++i)
      settings.SetFloat("f" + std::to_string(i), floats[i]);
  }
  EXPECT_TRUE(fs::is_directory(folder)) << "the store makes its folder";

  StoredSettings reopened(folder);
  EXPECT_EQ(reopened.GetString("name"), "Ana \"the boot\"\nline two");
  EXPECT_EQ(reopened.GetInt("min"), INT_MIN);
  EXPECT_EQ(reopened.GetInt("max"), INT_MAX);
  for (size_t i = 0; i < std::size(floats); ++i) {
    const float back = reopened.GetFloat("f" + std::to_string(i));
    // Compares bytes because == holds -0.0f and 0.0f for equal and would miss a lost sign.
    EXPECT_EQ(std::memcmp(&back, &floats[i], sizeof back), 0)
        << "float " << floats[i] << " read back as " << back;
  }
}

TEST_F(StoredSettingsTest, MissingKeysGiveTheFallbackSilently) {
  StoredSettings settings(folder);
  // The capture starts once the store is open, so it hears nothing but the lookups.
  LogCapture log;
  EXPECT_EQ(settings.GetString("nothing", "dflt"), "dflt");
  EXPECT_EQ(settings.GetInt("nothing", 7), 7);
  EXPECT_EQ(settings.GetFloat("nothing", 2.5f), 2.5f);
  EXPECT_FALSE(settings.HasKey("nothing"));
  EXPECT_TRUE(log.Lines().empty());
}

TEST(StoredSettingsFileNames, EscapingKeepsEveryKeyInsideTheFolderAndReverses) {
  // A byte that may not stand in a file name becomes "%" and two upper-case hex digits, so "a/b"
  // gives "a%2Fb". The dot is escaped as well: ".." cannot form, and a key that ends in ".value"
  // or ".tmp" cannot be taken for the store's own suffix. The key with a zero byte needs its
  // length, since a C string would end there.
  const struct {
    std::string key;
    std::string fileName;
  } cases[] = {
      {"../evil", "%2E%2E%2Fevil.value"},
      {"a/b", "a%2Fb.value"},
      {"", ".value"},
      {"_playerData", "_playerData.value"},
      {"..", "%2E%2E.value"},
      {"/etc/passwd", "%2Fetc%2Fpasswd.value"},
      {"C:\\x", "C%3A%5Cx.value"},
      {"a.value", "a%2Evalue.value"},
      {"x.tmp", "x%2Etmp.value"},
      {"100%", "100%25.value"},
      {std::string("nul\0byte", 8), "nul%00byte.value"},
      {"caf\xC3\xA9", "caf%C3%A9.value"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StoredSettings::FileNameForKey(c.key), c.fileName);
    // The way back must be exact, because the names in the folder are how a reopened store learns
    // its keys.
    EXPECT_EQ(StoredSettings::KeyForFileName(c.fileName), c.key) << c.fileName;
  }
}

// "%41" would decode to "A", a key the store writes as "A.value". If both names were accepted, one
// key could have two files with different values, so names are valid just in the spelling
// FileNameForKey gives.
TEST(StoredSettingsFileNames, NamesTheStoreWouldNotWriteAreNotKeys) {
  // Each would either be a second spelling of some key or is not a value file at all.
  for (const char* name : {"%41.value", "%2e.value", "%2.value", "%.value", "a%2.value",
                           "a.b.value", "notes.txt", "key.tmp", "value", "%ZZ.value"})
    EXPECT_FALSE(StoredSettings::KeyForFileName(name).has_value()) << name;
}

TEST_F(StoredSettingsTest, HostileKeysWriteOnlyTheirOwnFileInTheFolder) {
  const char* keys[] = {"../evil", "a/b", "", "_playerData", "/abs", "..\\win"};
  {
    StoredSettings settings(folder);
    for (const char* key : keys) settings.SetString(key, std::string("value of ") + key);
  }
  std::set<std::string> expected;
  // Builds the expected names with the store's own function, whose results the file name tests pin
  // down separately.
  for (const char* key : keys) expected.insert(StoredSettings::FileNameForKey(key));
  EXPECT_EQ(FilesIn(folder), expected) << "no temporary file, nothing else";
  // Used as a plain path, "../evil" would land here, next to the data folder.
  EXPECT_EQ(FilesIn(root), std::set<std::string>{"data"}) << "nothing escaped the folder";

  StoredSettings reopened(folder);
  for (const char* key : keys)
    EXPECT_EQ(reopened.GetString(key), std::string("value of ") + key) << key;
}

// A save writes "score.tmp" and then renames it to "score.value". A crash in between leaves the
// old value in place and a stray temporary file, which the next store to open the folder removes.
TEST_F(StoredSettingsTest, AnUnfinishedWriteFromACrashIsIgnoredAndCleanedUp) {
  { StoredSettings(folder).SetInt("score", 10); }
  // A crash after the temporary file was (partly) written but before its rename.
  WriteRaw(folder / "score.tmp", "9");
  WriteRaw(folder / "fresh.tmp", "half a val");  // a first write of a key that never finished
  WriteRaw(folder / "notes.txt", "someone else's file");

  StoredSettings reopened(folder);
  EXPECT_EQ(reopened.GetInt("score"), 10) << "the previous value stays";
  // The contents of a temporary file must not turn into a value, since nothing tells whether they
  // are complete.
  EXPECT_FALSE(reopened.HasKey("fresh"));
  EXPECT_FALSE(fs::exists(folder / "score.tmp"));
  EXPECT_FALSE(fs::exists(folder / "fresh.tmp"));
  EXPECT_EQ(ReadRaw(folder / "notes.txt"), "someone else's file") << "files that are not ours stay";
}

TEST_F(StoredSettingsTest, AFailedWriteLogsAndKeepsThePreviousValueOnDisk) {
  StoredSettings settings(folder);
  settings.SetInt("score", 10);
  // Block the temporary file's path so the next save of "score" cannot even start.
  fs::create_directory(folder / "score.tmp");

  // Started after the first save and the folder made in the way, so the single line expected below
  // belongs to the failing save.
  LogCapture log;
  settings.SetInt("score", 20);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].level, ELogLevel::ERROR);
  EXPECT_TRUE(log.ContainsFragment("\"score\"")) << log.Lines()[0].text;
  // Opening a folder for writing fails with EISDIR, and the message must pass on that reason.
  EXPECT_TRUE(log.ContainsFragment(std::strerror(EISDIR))) << log.Lines()[0].text;
  EXPECT_EQ(settings.GetInt("score"), 20) << "the new value lives on in memory";
  // From here on memory and disk differ, and a restart would bring back the 10.
  EXPECT_EQ(ReadRaw(folder / "score.value"), "10") << "the file still holds the previous value";
}

TEST_F(StoredSettingsTest, TheSavedListenerHearsEveryChangeThatReachedTheFolderAndNoFailure) {
  StoredSettings settings(folder);
  int saves = 0;
  // Counts the changes that reached the disk: two saves and one deletion make 3. Deleting an
  // unknown key and the blocked save add nothing.
  settings.SetOnSaved([&] { ++saves; });
  settings.SetInt("score", 10);
  settings.SetString("name", "Kim");
  EXPECT_EQ(saves, 2);
  settings.DeleteKey("name");
  settings.DeleteKey("never-written");  // nothing on disk changed
  EXPECT_EQ(saves, 3);
  fs::create_directory(folder / "score.tmp");  // the next save of "score" cannot start
  LogCapture log;
  settings.SetInt("score", 20);
  EXPECT_EQ(saves, 3) << "a failed write must not be reported as saved";
}

TEST_F(StoredSettingsTest, NonNumbersGiveTheFallbackAndWarnOncePerKey) {
  StoredSettings settings(folder);
  // The whole text must be one decimal int: "12abc" and "3.5" leave something over, "0x10" stops
  // after the 0, and 99999999999 is beyond the range of an int.
  for (const char* text : {"abc", "12abc", "", "3.5", "99999999999", "0x10", " "}) {
    // Setting the key again lets it warn again, which is why every text in the loop gives a
    // warning although the key stays the same.
    settings.SetString("n", text);
    LogCapture log;
    EXPECT_EQ(settings.GetInt("n", -4), -4) << '"' << text << '"';
    // The second read must give the same fallback without adding a line to the log.
    EXPECT_EQ(settings.GetInt("n", -4), -4);
    ASSERT_EQ(log.Lines().size(), 1u)
        << "one warning for \"" << text << "\", however often it is read";
    EXPECT_EQ(log.Lines()[0].level, ELogLevel::WARNING);
  }
  // 1e999 is too large for a float and counts as no number, rather than becoming infinity.
  for (const char* text : {"abc", "1e999", "1.5f", ""}) {
    settings.SetString("x", text);
    LogCapture log;
    EXPECT_EQ(settings.GetFloat("x", 0.25f), 0.25f) << '"' << text << '"';
    EXPECT_EQ(log.Lines().size(), 1u);
  }
}

TEST_F(StoredSettingsTest, NumbersWrittenByHandAreRead) {
  StoredSettings settings(folder);
  // White space on either side is skipped for numbers, while GetString still returns the text as
  // stored.
  settings.SetString("i", " 42\n");  // a hand-edited file with a newline
  settings.SetString("f", "3");
  settings.SetString("g", "-2.5e3");
  LogCapture log;
  EXPECT_EQ(settings.GetInt("i"), 42);
  EXPECT_EQ(settings.GetFloat("f"), 3.0f);
  EXPECT_EQ(settings.GetFloat("g"), -2500.0f);
  EXPECT_EQ(settings.GetString("i"), " 42\n") << "the string itself is untouched";
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(StoredSettingsTest, DeleteKeyAndDeleteAllRemoveFromMemoryAndDisk) {
  {
    StoredSettings settings(folder);
    settings.SetString("a", "1");
    settings.SetString("b", "2");
    settings.SetString("c", "3");
    EXPECT_TRUE(settings.HasKey("a"));
    settings.DeleteKey("a");
    EXPECT_FALSE(settings.HasKey("a"));
    // The fallback proves that the value has left memory as well. The second store below shows the
    // same for the disk.
    EXPECT_EQ(settings.GetString("a", "gone"), "gone");
    LogCapture log;
    settings.DeleteKey("never-set");
    EXPECT_TRUE(log.Lines().empty()) << "deleting a missing key is no error";
  }
  WriteRaw(folder / "notes.txt", "keep me");
  {
    StoredSettings reopened(folder);
    EXPECT_FALSE(reopened.HasKey("a"));
    EXPECT_EQ(reopened.GetString("b"), "2");
    // Removes the store's own value files and leaves the foreign one, so it must not simply empty
    // the folder.
    reopened.DeleteAll();
    EXPECT_FALSE(reopened.HasKey("b"));
    EXPECT_FALSE(reopened.HasKey("c"));
  }
  EXPECT_EQ(FilesIn(folder), std::set<std::string>{"notes.txt"});
  // A store opened on a folder without value files starts out empty, with nothing brought back
  // from the deleted keys.
  StoredSettings empty(folder);
  EXPECT_FALSE(empty.HasKey("b"));
}

TEST_F(StoredSettingsTest, AnUnusableFolderFallsBackToMemoryWithOneError) {
  WriteRaw(root / "file", "a regular file");
  const fs::path impossible = root / "file" / "sub";  // a folder cannot live under a regular file

  LogCapture log;
  // The failure is found and logged when the store is built. After that the store works from
  // memory and does not try the disk again, so no further errors follow.
  StoredSettings settings(impossible);
  EXPECT_FALSE(settings.IsPersistent());
  // Still names the folder asked for, although it cannot be used.
  EXPECT_EQ(settings.Folder(), impossible);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].level, ELogLevel::ERROR);
  EXPECT_TRUE(log.ContainsFragment(impossible.string()));

  settings.SetInt("score", 5);
  settings.SetString("name", "Ana");
  EXPECT_EQ(settings.GetInt("score"), 5);
  EXPECT_TRUE(settings.HasKey("name"));
  settings.DeleteKey("name");
  EXPECT_FALSE(settings.HasKey("name"));
  settings.DeleteAll();
  EXPECT_FALSE(settings.HasKey("score"));
  EXPECT_EQ(log.Lines().size(), 1u) << "memory-only use logs nothing more";
  EXPECT_EQ(FilesIn(root), std::set<std::string>{"file"});
}
TEST_F(StoredSettingsTest, AKeyThatCannotBeReadIsUnreadableNotMissingAndIsNeverWrittenOver) {
  {
    StoredSettings settings(folder);
    settings.SetString("kept", "safe");
  }
  // A folder and a FIFO where key files belong: reading either fails (neither may block).
  fs::create_directory(folder / "profile.value");
  // Opening a pipe for reading normally waits for a writer, and there is none here, so a plain
  // open would hang the test.
  ASSERT_EQ(::mkfifo((folder / "pipe.value").c_str(), 0600), 0);

  LogCapture log;
  StoredSettings settings(folder);
  // UNREADABLE differs from ABSENT so that a caller does not take a value it cannot see for a new
  // player's empty slot and save over it.
  EXPECT_EQ(settings.Status("profile"), StoredSettings::EStatus::UNREADABLE);
  EXPECT_EQ(settings.Status("pipe"), StoredSettings::EStatus::UNREADABLE);
  EXPECT_EQ(settings.Status("kept"), StoredSettings::EStatus::FOUND);
  EXPECT_EQ(settings.Status("never"), StoredSettings::EStatus::ABSENT);
  EXPECT_TRUE(log.ContainsFragment("\"profile\""));

  // Refused on disk because something is there whose contents are unknown.
  EXPECT_FALSE(settings.SetString("profile", "a new value"));
  EXPECT_FALSE(settings.SetString("profile", "again")) << "still protected after a memory write";
  // Deleting is held back for the same reason as writing, and it does not add to the two failures
  // counted below.
  settings.DeleteKey("pipe");
  EXPECT_TRUE(fs::is_directory(folder / "profile.value")) << "not written over";
  EXPECT_TRUE(fs::is_fifo(folder / "pipe.value")) << "not deleted";
  EXPECT_EQ(settings.WriteFailures(), 2);
  // The protection goes by key, so the readable ones stay writable.
  EXPECT_TRUE(settings.SetString("kept", "still writable"));
}

TEST_F(StoredSettingsTest, AFolderThatCannotBeListedMakesEveryKeyUnreadable) {
  {
    StoredSettings settings(folder);
    settings.SetInt("coins", 500);
  }
  // No file descriptor left for the folder: as under a tight open-files limit.
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  // New descriptors take the lowest free number. A limit equal to that number therefore blocks the
  // next open, while the files already open go on working.
  int lowest = 0;
  while (::fcntl(lowest, F_GETFD) != -1) ++lowest;  // the first free descriptor
  // Error texts once beforehand, so that a sanitizer's first check of their classes (which needs
  // descriptors of its own) is not made under the limit.
  (void)std::make_error_code(std::errc::too_many_files_open).message();
  (void)std::error_code(EMFILE, std::system_category()).message();
  // Empty at first, so that the store can be built while the limit is tight and still be used
  // after the block.
  std::optional<StoredSettings> settings;
  {
    LogCapture log;
    rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(lowest);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    settings.emplace(folder);
    // Put back straight after the constructor, before the checks, which may need descriptors
    // themselves.
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    EXPECT_TRUE(log.ContainsFragment(folder.string()));
  }
  EXPECT_TRUE(settings->ListingFailed());
  EXPECT_EQ(settings->Status("coins"), StoredSettings::EStatus::UNREADABLE);
  // Without the listing the store cannot tell which keys exist, so even a name that was not saved
  // before counts as unreadable, not absent.
  EXPECT_EQ(settings->Status("anything"), StoredSettings::EStatus::UNREADABLE);
  // If "coins" passed for missing, this would replace the 500 with 0. That is the loss the state
  // exists to prevent.
  EXPECT_FALSE(settings->SetInt("coins", 0));
  settings->DeleteAll();
  EXPECT_EQ(ReadRaw(folder / "coins.value"), "500") << "what could not be read is left alone";
}

TEST_F(StoredSettingsTest, AFailedWriteIsReportedAndCounted) {
  StoredSettings settings(folder);
  EXPECT_TRUE(settings.SetInt("score", 10));
  fs::create_directory(folder / "score.tmp");
  LogCapture log;
  // The result tells the caller of this one write, while WriteFailures adds up over the life of
  // the store.
  EXPECT_FALSE(settings.SetInt("score", 20));
  EXPECT_EQ(settings.WriteFailures(), 1);
  // Clears the way for the temporary file. The store keeps no block on the key after a failed
  // write, so the next one succeeds.
  fs::remove(folder / "score.tmp");
  EXPECT_TRUE(settings.SetInt("score", 30)) << "the next write tries again";
  EXPECT_EQ(ReadRaw(folder / "score.value"), "30");
}

TEST_F(StoredSettingsTest, AWriteThatFailsAtAnyStepLeavesThePreviousValueAndNoTemporaryFile) {
  // Each of the write's system calls fails in turn, as a full disk (write), a failing device
  // (the file's sync before the rename) or a folder gone read-only (rename) would make it.
  const struct {
    const char* step;
    // Each row replaces one call and leaves the others at their defaults. A replacement has to set
    // errno as the real call would, since the message is made from it.
    StoredSettings::FileCalls calls;
    int error;
  } cases[] = {
      {"write",
       {.Write = [](int, const void*, std::size_t) -> long {
         errno = ENOSPC;
         return -1;
       }},
       ENOSPC},
      {"sync",
       {.Sync =
            [](int) {
              errno = EIO;
              return -1;
            }},
       EIO},
      {"rename",
       {.Rename =
            [](const char*, const char*) {
              errno = EROFS;
              return -1;
            }},
       EROFS},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    // Every case starts from an empty folder, so a leftover of one step cannot hide or cause a
    // failure in the next.
    fs::remove_all(folder);
    StoredSettings settings(folder);
    // Saved with the real calls, so that there is a previous value to lose. The failing call goes
    // in afterwards.
    ASSERT_TRUE(settings.SetString("profile", "old"));
    settings.SetFileCalls(c.calls);
    LogCapture log;
    EXPECT_FALSE(settings.SetString("profile", "new")) << "reported as failed";
    EXPECT_EQ(settings.WriteFailures(), 1);
    // The message names the step and the system's reason, as in "(sync: " followed by the text for
    // EIO.
    EXPECT_TRUE(log.ContainsFragment(std::string("(") + c.step + ": " + std::strerror(c.error)))
        << (log.Lines().empty() ? "" : log.Lines()[0].text);
    EXPECT_EQ(ReadRaw(folder / "profile.value"), "old") << "the previous value stays whole";
    // The failing steps come at different points after the temporary file is made, and it has to
    // be cleaned up after each of them.
    EXPECT_FALSE(fs::exists(folder / "profile.tmp"));
    // An empty set of calls brings the real ones back.
    settings.SetFileCalls({});
    EXPECT_TRUE(settings.SetString("profile", "new")) << "the next write tries again";
    EXPECT_EQ(StoredSettings(folder).GetString("profile"), "new");
  }
}

TEST_F(StoredSettingsTest, CopiesAreNumberedDeduplicatedAndTheOldestDroppedFirst) {
  StoredSettings settings(folder);
  // The result is the key the copy is stored under: the plain name for the first, then ".2", ".3"
  // and so on.
  EXPECT_EQ(settings.KeepCopy("doc.bad", "one", 3), "doc.bad");
  EXPECT_EQ(settings.KeepCopy("doc.bad", "one", 3), "doc.bad") << "the same text is kept once";
  EXPECT_EQ(settings.KeepCopy("doc.bad", "two", 3), "doc.bad.2");
  EXPECT_EQ(settings.KeepCopy("doc.bad", "three", 3), "doc.bad.3");
  // The limit of 3 is reached, so a place is freed by dropping "doc.bad", the first one. The new
  // copy gets number 4 and not the name that became free, so the numbers keep telling the age.
  EXPECT_EQ(settings.KeepCopy("doc.bad", "four", 3), "doc.bad.4");
  EXPECT_FALSE(settings.HasKey("doc.bad")) << "the oldest went first";
  EXPECT_EQ(settings.KeysWithPrefix("doc.bad"),
            (std::vector<std::string>{"doc.bad.2", "doc.bad.3", "doc.bad.4"}));
  EXPECT_EQ(settings.GetString("doc.bad.4"), "four");
  StoredSettings reopened(folder);
  // The new store has just the files to go by: the highest number left is 4, so this copy becomes
  // 5, and ".2" goes to stay within the limit.
  EXPECT_EQ(reopened.KeepCopy("doc.bad", "five", 3), "doc.bad.5")
      << "numbers go on after a restart";
  EXPECT_EQ(reopened.KeysWithPrefix("doc.bad").size(), 3u);
}

// --- writes on the writer's thread ---------------------------------------------------------------

/// The disk as the writer's thread sees it: the first write is held until the test opens it (the
/// later ones queue up behind it), and the files renamed into place are recorded in order.
class HeldDisk {
 public:
  // The functions returned hold a pointer to this object, so it must outlive the store that uses
  // them. The tests declare it before the store for that reason.
  StoredSettings::FileCalls Calls() {
    return {.Write = [this](int fd, const void* data, std::size_t size) -> long {
              std::unique_lock<std::mutex> lock(mutex);
              // Just the first write waits. Later ones pass straight through, since the gate stays
              // open once opened.
              if (writes++ == 0) {
                held = true;
                changed.notify_all();
                // Waiting releases the mutex, so the test's thread can still call Open() or read
                // the lists meanwhile.
                changed.wait(lock, [&] { return open; });
              }
              // Noted after the wait, so Written() does not show the held text before the gate is
              // open.
              written.emplace_back(static_cast<const char*>(data), size);
              return ::write(fd, data, size);
            },
            .Rename =
                [this](const char* from, const char* to) {
                  {
                    // The lock ends with this block, so it is not held during the rename itself.
                    std::lock_guard<std::mutex> lock(mutex);
                    renamed.push_back(fs::path(to).filename().string());
                  }
                  return ::rename(from, to);
                }};
  }
  /// True once the writer's thread is held in its first write (within 30 s).
  bool WaitUntilHeld() {
    std::unique_lock<std::mutex> lock(mutex);
    // The condition is checked before waiting too, so a write that was already held by then is not
    // missed. On a timeout this gives false, and the test stops instead of hanging.
    return changed.wait_for(lock, std::chrono::seconds(30), [&] { return held; });
  }
  void Open() {
    std::lock_guard<std::mutex> lock(mutex);
    open = true;
    changed.notify_all();
  }
  std::vector<std::string> Renamed() {
    // Returns a copy made under the lock, because the writer's thread may add to the list at the
    // same time.
    std::lock_guard<std::mutex> lock(mutex);
    return renamed;
  }
  std::vector<std::string> Written() {
    std::lock_guard<std::mutex> lock(mutex);
    return written;
  }

 private:
  // Guards all the fields below, which the test's thread and the writer's thread share.
  std::mutex mutex;
  std::condition_variable changed;
  int writes = 0;
  bool held = false, open = false;
  std::vector<std::string> renamed, written;
};

TEST_F(StoredSettingsTest, OnAWorkerWritesReachTheDiskInTheirOrderAndABurstOfOneKeyIsOneWrite) {
  HeldDisk disk;
  StoredSettings settings(folder, ESettingsWrites::ON_A_WORKER);
  settings.SetFileCalls(disk.Calls());
  EXPECT_TRUE(settings.SetString("a", "a1"));
  // Once "a1" is held in its write it is out of the queue, so the calls below line up behind it in
  // a known order. Without the wait, what gets merged would depend on timing.
  ASSERT_TRUE(disk.WaitUntilHeld());
  // The disk is stuck on "a": every call below returns at once and reads see it at once.
  settings.SetString("b", "b1");
  settings.SetString("a", "a2");
  settings.SetString("b", "b2");  // not in place of "b1": "a2" was made between them
  settings.SetString("c", "c1");
  // A new value takes the place of a queued one when that is the latest entry and has the same
  // key: "c1" gives way to "c2" and then to "c3".
  settings.SetString("c", "c2");
  EXPECT_TRUE(settings.SetString("c", "c3"));
  // The deletion is queued like a write. Both values of "b" still reach the disk first, and its
  // file is gone at the end.
  settings.DeleteKey("b");
  settings.SetString("d", "d1");
  EXPECT_EQ(settings.GetString("c"), "c3");
  EXPECT_FALSE(settings.HasKey("b"));
  // The first write is held before its rename, so "a.value" does not exist and reads as empty.
  EXPECT_EQ(ReadRaw(folder / "a.value"), "") << "nothing is on the disk yet";

  disk.Open();
  // Blocks until the queue is empty, so the gate has to be opened first or this would not return.
  settings.Flush();
  EXPECT_EQ(disk.Renamed(), (std::vector<std::string>{"a.value", "b.value", "a.value", "b.value",
                                                      "c.value", "d.value"}))
      << "in the order made; the three writes of \"c\" in a row made one";
  EXPECT_EQ(disk.Written(), (std::vector<std::string>{"a1", "b1", "a2", "b2", "c3", "d1"}));
  // "b.value" was renamed into place twice and is missing here, which shows that the deletion ran
  // after both.
  EXPECT_EQ(FilesIn(folder), (std::set<std::string>{"a.value", "c.value", "d.value"}));
  EXPECT_EQ(ReadRaw(folder / "a.value"), "a2");
  EXPECT_EQ(ReadRaw(folder / "c.value"), "c3");
  EXPECT_EQ(settings.WriteFailures(), 0);
}

TEST_F(StoredSettingsTest, OnAWorkerAFailedWriteIsCountedForItsKeyAndTheNextOneTriesAgain) {
  StoredSettings settings(folder, ESettingsWrites::ON_A_WORKER);
  settings.SetString("profile", "old");
  settings.SetString("board", "kept");
  // Makes sure "old" is on the disk before the sync call is replaced, so that the failing write
  // has a previous value to leave alone.
  EXPECT_TRUE(settings.WaitUntilSaved("profile"));
  settings.SetFileCalls({.Sync = [](int) {
    errno = EIO;
    return -1;
  }});
  LogCapture log;
  EXPECT_TRUE(settings.SetString("profile", "new")) << "queued: the outcome comes later";
  // Waits for the worker to finish with the key and then tells how its latest write went.
  EXPECT_FALSE(settings.WaitUntilSaved("profile"));
  // Failures are counted by key as well as in total, so a caller can ask about one value without
  // hearing of others.
  EXPECT_EQ(settings.WriteFailures("profile"), 1);
  EXPECT_EQ(settings.WriteFailures("board"), 0);
  EXPECT_EQ(settings.WriteFailures(), 1);
  EXPECT_TRUE(log.ContainsFragment(std::string("(sync: ") + std::strerror(EIO)));
  EXPECT_EQ(settings.GetString("profile"), "new") << "kept in memory";
  EXPECT_EQ(ReadRaw(folder / "profile.value"), "old") << "the previous value stays whole";
  EXPECT_FALSE(fs::exists(folder / "profile.tmp"));

  settings.SetFileCalls({});
  settings.SetString("profile", "newer");
  EXPECT_TRUE(settings.WaitUntilSaved("profile")) << "the next write tries again";
  // A later success does not take back the earlier failure: the count covers the life of the
  // store.
  EXPECT_EQ(settings.WriteFailures(), 1);
  EXPECT_EQ(StoredSettings(folder).GetString("profile"), "newer");
}

TEST_F(StoredSettingsTest, OnAWorkerRefusedWritesAreFailuresAtOnceAndCopiesWaitForTheDisk) {
  {
    StoredSettings settings(folder);
    settings.SetString("kept", "safe");
  }
  fs::create_directory(folder / "profile.value");  // unreadable: never written over
  StoredSettings settings(folder, ESettingsWrites::ON_A_WORKER);
  LogCapture log;
  // The store has known since it opened the folder that this key is unreadable, so it can refuse
  // at once without asking the worker.
  EXPECT_FALSE(settings.SetString("profile", "new"));
  EXPECT_EQ(settings.WriteFailures("profile"), 1) << "counted before anything is queued";
  EXPECT_FALSE(settings.WaitUntilSaved("profile"));
  // A key with no write behind it has nothing that could have failed, so the answer is true.
  EXPECT_TRUE(settings.WaitUntilSaved("never-written"));

  // A copy is on the disk when KeepCopy returns, and one that cannot be written is none.
  EXPECT_EQ(settings.KeepCopy("kept.bad", "text"), "kept.bad");
  EXPECT_EQ(ReadRaw(folder / StoredSettings::FileNameForKey("kept.bad")), "text");
  // The dots of "kept.bad.2" are escaped in its file name, so this folder blocks exactly the
  // temporary file of the next copy.
  fs::create_directory(folder / "kept%2Ebad%2E2.tmp");  // the next copy's temporary file
  // Memory alone is not enough for a copy: the caller may be about to replace the original, so it
  // gets no key unless the text is on the disk.
  EXPECT_EQ(settings.KeepCopy("kept.bad", "other"), std::nullopt);
}

TEST_F(StoredSettingsTest, DestroyingAStoreOnAWorkerFinishesEveryQueuedWrite) {
  HeldDisk disk;
  // Held by a pointer so that the test can choose the moment of destruction and inspect the folder
  // afterwards.
  auto settings = std::make_unique<StoredSettings>(folder, ESettingsWrites::ON_A_WORKER);
  settings->SetFileCalls(disk.Calls());
  // 20 different keys, so none of the writes can be merged: one is held and the rest wait behind
  // it.
  for (int i = 0; i < 20; ++i) settings->SetInt("k" + std::to_string(i), i);
  ASSERT_TRUE(disk.WaitUntilHeld());
  // Opened while the store is being destroyed (as a process ends with saves still queued).
  std::thread opener([&] { disk.Open(); });
  // Returns once the queue is written out. The gate is opened by the other thread because this one
  // is blocked in the destructor.
  settings.reset();
  opener.join();
  StoredSettings reopened(folder);
  // The fallback of -1 tells a lost write from the stored 0 of "k0".
  for (int i = 0; i < 20; ++i) EXPECT_EQ(reopened.GetInt("k" + std::to_string(i), -1), i) << i;
}
}  // namespace
