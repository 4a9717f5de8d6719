/*
 * Checks the device's identifier, flags and paths on top of settings stored in a folder. A later
 * run of the program is imitated by letting one settings object go out of scope and opening
 * another on the same folder, so what the second sees must have come from storage. Each test works
 * under its own temporary root.
 */
#include "platform/device.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/log.h"

namespace fs = std::filesystem;

namespace {
// The form an identifier must have: exactly 32 characters, digits or lower-case a to f.
bool IsLowerHex32(const std::string& text) {
  return text.size() == 32 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Two empty data folders per test, removed afterwards.
class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and the test's name keep tests that run side by side out of each other's
    // folders.
    root = fs::temp_directory_path() /
           ("longshot_device_" + std::to_string(::getpid()) + "_" + info->name());
    // Clears what an interrupted run with the same name may have left behind.
    fs::remove_all(root);
  }
  void TearDown() override { fs::remove_all(root); }

  fs::path root;
  fs::path folder() const { return root / "one"; }
  fs::path otherFolder() const { return root / "two"; }
};

TEST_F(DeviceTest, IdentifierIsMadeOnceAndReadBackByLaterRuns) {
  std::string first;
  {
    StoredSettings settings(folder());
    Device device(settings);
    first = device.UniqueIdentifier();
    EXPECT_TRUE(IsLowerHex32(first)) << first;
    EXPECT_EQ(device.UniqueIdentifier(), first);
    EXPECT_EQ(settings.GetString(Device::UniqueIdentifierKey), first);
  }
  StoredSettings settings(folder());  // a later run on the same installation
  Device later(settings);
  LogCapture log;
  EXPECT_EQ(later.UniqueIdentifier(), first);
  // Reading a valid stored identifier back is silent; a warning is for replacements.
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(DeviceTest, TwoInstallationsGetDifferentIdentifiers) {
  StoredSettings one(folder());
  StoredSettings two(otherFolder());
  Device a(one), b(two);
  EXPECT_TRUE(IsLowerHex32(b.UniqueIdentifier()));
  EXPECT_NE(a.UniqueIdentifier(), b.UniqueIdentifier());
}

TEST_F(DeviceTest, AMalformedStoredIdentifierIsReplacedWithAWarning) {
  // Among these are texts of 31 and 33 characters, one in upper case, and one of the right length
  // with a space in the middle.
  for (const char* stored :
       {"", "not-an-id", "0123456789abcdef0123456789abcde", "0123456789abcdef0123456789abcdef0",
        "0123456789ABCDEF0123456789ABCDEF", "0123456789abcdef 123456789abcdef"}) {
    std::string replaced;
    {
      StoredSettings settings(folder());
      settings.SetString(Device::UniqueIdentifierKey, stored);
      Device device(settings);
      LogCapture log;
      replaced = device.UniqueIdentifier();
      EXPECT_TRUE(IsLowerHex32(replaced)) << "for stored \"" << stored << "\": " << replaced;
      ASSERT_EQ(log.Lines().size(), 1u) << stored;
      EXPECT_EQ(log.Lines()[0].level, ELogLevel::WARNING);
    }
    StoredSettings settings(folder());
    // A fresh settings object on the same folder proves the replacement was saved and not just
    // returned.
    EXPECT_EQ(Device(settings).UniqueIdentifier(), replaced) << "the replacement is the one stored";
  }
}

TEST_F(DeviceTest, PlatformFlagsAndFramePacingDefaults) {
  StoredSettings settings(folder());
  Device native(settings);
  EXPECT_EQ(native.Platform(), ERuntimePlatform::LINUX_PLAYER) << "the tests are a native build";
  EXPECT_FALSE(native.IsMobile());
  EXPECT_TRUE(native.IsPlaying());
  native.SetPlaying(false);
  EXPECT_FALSE(native.IsPlaying());
  EXPECT_EQ(native.VSyncCount, 1);
  EXPECT_EQ(native.TargetFrameRate, -1);

  // The platform can be passed in, so the mobile answers are testable on a native build.
  EXPECT_TRUE(Device(settings, ERuntimePlatform::ANDROID).IsMobile());
  EXPECT_TRUE(Device(settings, ERuntimePlatform::IPHONE).IsMobile());
  EXPECT_FALSE(Device(settings, ERuntimePlatform::WEB_PLAYER).IsMobile());
}

TEST_F(DeviceTest, DataPathsAreTheSettingsFolderAndItsCache) {
  StoredSettings settings(folder());
  Device device(settings);
  EXPECT_EQ(device.PersistentDataPath(), folder());
  // Must come before the next check, because asking for the cache path creates the folder.
  EXPECT_FALSE(fs::exists(folder() / "cache")) << "made on demand only";
  EXPECT_EQ(device.TemporaryCachePath(), folder() / "cache");
  EXPECT_TRUE(fs::is_directory(folder() / "cache"));
}
}  // namespace
