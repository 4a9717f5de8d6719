// What the game does with a stored profile it cannot take as it is: a read error, a document too
// deep or too large, members that must take their defaults, over-long names, levels out of range,
// unlock strings with other characters, and saves that fail. Nothing the player owns is lost.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/game_model.h"
#include "core/player_data.h"
#include "platform/json.h"
#include "screens/ui_controller.h"
#include "tests/test_support.h"

using Code::Game::GameModel;
using Code::Game::PlayerData;
namespace fs = std::filesystem;

namespace {

// Must be called before the fixture is built, because the game reads the profile during start-up.
void StoreDocument(const fs::path& folder, const std::string& document) {
  StoredSettings store(folder);
  store.SetString(PlayerData::StoreKey, document);
}

// Reads the file itself, past the settings store, so it shows what is on disk and not a value held
// in memory. Binary mode keeps the bytes unchanged; a file that cannot be opened gives an empty
// string.
std::string ReadRaw(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The store decides how a key becomes a file name, so the path is asked of it instead of being
// spelled out here.
const fs::path ProfileFile(const fs::path& folder) {
  return folder / StoredSettings::FileNameForKey(PlayerData::StoreKey);
}

// The text must match a whole notice; a fragment does not count.
bool Shown(std::string_view notice) {
  for (const std::string& text : Code::Game::UI::UIController::Instance().Shown())
    if (text == notice) return true;
  return false;
}

// A read error differs from an absent profile: a good one may still be there. The game therefore
// plays on a temporary profile whose saves are skipped, and does not mark it as new.
TEST(ProfileSafetyTest, AProfileThatCannotBeReadIsPlayedOnATemporaryOneAndNeverWrittenOver) {
  TempDir dir;
  // A key file the store cannot read (a folder stands where the profile's file belongs).
  fs::create_directories(ProfileFile(dir.Path()));
  GameSceneFixture game(dir.Path());
  GameModel& model = *game.refs.Model;
  EXPECT_TRUE(model.PlayerData->IsTemporary());
  EXPECT_FALSE(model.PlayerData->IsNewlyCreated) << "not a first run";
  EXPECT_TRUE(game.log.ContainsFragment(GameModel::ProfileNotLoadedLog));

  // The notice reaches the screen while frames run, so it is looked for only afterwards.
  game.RunFrames(2);
  EXPECT_TRUE(Shown(GameModel::ProfileNotLoadedNotice));
  // Two attempts to save, one made by the currency operation and one explicit; neither may touch
  // the path or count as failed.
  model.AddSoftCurrency(250);
  model.SavePlayerData();
  EXPECT_EQ(model.PlayerData->Inventory.SoftCurrency, 250) << "the run plays on";
  EXPECT_TRUE(fs::is_directory(ProfileFile(dir.Path()))) << "nothing saved over it";
  EXPECT_EQ(model.FailedSaves(), 0) << "a temporary profile is not a failed save";
  EXPECT_EQ(model.Notices().size(), 1u) << "said once";
}

// The depth has to be checked before any recursive work on the document, since running out of
// stack cannot be caught like a parse error. The text then goes the same way as other unreadable
// documents: kept whole under the second key, with a new profile in its place.
TEST(ProfileSafetyTest, ADocumentNestedTooDeepIsKeptAsideAndTheGameStarts) {
  TempDir dir;
  // 200 KB: a name nested 100,000 levels deep overflows a recursive parse or copy.
  const std::string deep =
      "{\"Name\": " + std::string(100'000, '[') + std::string(100'000, ']') + "}";
  StoreDocument(dir.Path(), deep);
  GameSceneFixture game(dir.Path());
  EXPECT_TRUE(game.refs.Model->PlayerData->IsNewlyCreated);
  EXPECT_EQ(game.settings.GetString(PlayerData::UnreadableKey), deep);
  EXPECT_TRUE(game.log.ContainsFragment("nested deeper than 64"));
  EXPECT_TRUE(Json::accept(game.settings.GetString(PlayerData::StoreKey)));
}

// Each pass puts a broken document over the profile that the previous start created. The first
// copy keeps its key and the next gets the suffix ".2", so an older copy is never replaced by a
// newer one.
TEST(ProfileSafetyTest, EachUnreadableDocumentGetsItsOwnCopy) {
  TempDir dir;
  for (const char* broken : {"{ first", "{ second"}) {
    StoreDocument(dir.Path(), broken);
    GameSceneFixture game(dir.Path());
  }
  // Opened after the last game has been destroyed, so the copies are read as the next start would
  // find them.
  StoredSettings store(dir.Path());
  EXPECT_EQ(store.GetString(PlayerData::UnreadableKey), "{ first");
  EXPECT_EQ(store.GetString(std::string(PlayerData::UnreadableKey) + ".2"), "{ second");
}

TEST(ProfileSafetyTest, MembersThatCannotBeTakenAsStoredKeepTheDocumentInABackup) {
  struct Case {
    const char* document;
    bool backup;  // a member had to change, so the document as read is kept
    std::int32_t coins, power;
    const char* name;
  };
  // 500.0 is accepted because its value is whole; 0.5 is not, and 2147483648 is one past the
  // 32-bit range. Currencies that do not fit fall to the default 0, but levels move to the nearest
  // end of 1..100, so 101 gives 100 and 0 gives 1. Names are cut at twelve characters, not bytes:
  // twelve "Å" stay, although they take 24 bytes in UTF-8.
  const Case cases[] = {
      {R"({"Inventory": {"SoftCurrency": 500.0}})", false, 500, 1, "Player name"},
      {R"({"Inventory": {"SoftCurrency": -2147483648}})", false, INT32_MIN, 1, "Player name"},
      {R"({"Inventory": {"SoftCurrency": "5"}})", true, 0, 1, "Player name"},
      {R"({"Inventory": {"SoftCurrency": 2147483648}})", true, 0, 1, "Player name"},
      {R"({"Inventory": {"SoftCurrency": 1e10}})", true, 0, 1, "Player name"},
      {R"({"Inventory": {"SoftCurrency": 0.5}})", true, 0, 1, "Player name"},
      {R"({"Statistics": {"PowerLevel": 100000}})", true, 0, 100, "Player name"},
      {R"({"Statistics": {"PowerLevel": 2147483647}})", true, 0, 100, "Player name"},
      {R"({"Statistics": {"PowerLevel": 101}})", true, 0, 100, "Player name"},
      {R"({"Statistics": {"PowerLevel": 0}})", true, 0, 1, "Player name"},
      {R"({"Statistics": {"PowerLevel": 99.0}})", false, 0, 99, "Player name"},
      {R"({"Statistics": {"PowerLevel": 100}})", false, 0, 100, "Player name"},  // the top level
      {R"({"Name": "Abcdefghijklmnop"})", true, 0, 1, "Abcdefghijkl"},
      {R"({"Name": "ÅÅÅÅÅÅÅÅÅÅÅÅÅÅ"})", true, 0, 1, "ÅÅÅÅÅÅÅÅÅÅÅÅ"},
      {R"({"Name": "Twelve chars"})", false, 0, 1, "Twelve chars"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    StoreDocument(dir.Path(), c.document);
    GameSceneFixture game(dir.Path());
    const PlayerData& data = *game.refs.Model->PlayerData;
    EXPECT_EQ(data.Inventory.SoftCurrency, c.coins) << c.document;
    EXPECT_EQ(data.Statistics.PowerLevel, c.power) << c.document;
    EXPECT_EQ(data.Name, c.name) << c.document;
    // An explicit save, because this is what would replace the document; by then the backup must
    // hold the text as it was read.
    game.refs.Model->SavePlayerData();
    if (c.backup) {
      EXPECT_EQ(game.settings.GetString(PlayerData::BackupKey), c.document)
          << "kept as read before the save";
    } else {
      // The key itself must be absent: a profile taken as stored makes no backup.
      EXPECT_FALSE(game.settings.HasKey(PlayerData::BackupKey)) << c.document;
    }
  }
}

// The 'é' takes two bytes in UTF-8, so "1é0" is four bytes long and becomes "1000". "1x1" becomes
// "101" and is then padded. In "01" the first position is forced to '1', giving "11" before the
// padding.
TEST(ProfileSafetyTest, ABackNumberIsCutAndUnlockStringsKeepOnlyOnesAndZerosAndTheDefaultItem) {
  TempDir dir;
  const std::string document =
      R"({"BackNumber": "12345", "Inventory": {"FaceUnlockedData": "1é0", )"
      R"("ClothingUnlockedData": "1x1", "FootballUnlockedData": "01"}})";
  StoreDocument(dir.Path(), document);
  GameSceneFixture game(dir.Path());
  GameModel& model = *game.refs.Model;
  PlayerData& data = *model.PlayerData;
  EXPECT_EQ(data.BackNumber, "12");
  EXPECT_EQ(data.Inventory.FaceUnlockedData, "1000") << "each byte of 'é' reads as locked";
  EXPECT_EQ(data.Inventory.ClothingUnlockedData, "1010000000000000");
  EXPECT_EQ(data.Inventory.FootballUnlockedData, "1100000000000000") << "the default ball is owned";
  model.UnlockFace(1);  // writes a byte where the multi-byte character stood
  // Parsed with exceptions off, so broken text gives a discarded value that the next line reports
  // as a plain test failure.
  const Json stored = Json::parse(game.settings.GetString(PlayerData::StoreKey), nullptr, false);
  ASSERT_FALSE(stored.is_discarded()) << "the save did not throw and wrote valid JSON";
  EXPECT_EQ(stored["Inventory"]["FaceUnlockedData"], "1100");
  // The save made by UnlockFace must leave the backup as the document that was read, not as the
  // corrected profile.
  EXPECT_EQ(game.settings.GetString(PlayerData::BackupKey), document);
}

TEST(ProfileSafetyTest, TextThatIsNotValidUtf8IsSavedWithReplacementCharacters) {
  PlayerData data;
  // 0xC3 opens a two-byte UTF-8 sequence whose second byte is missing. The JSON library throws on
  // such text by default, so ToJson has to ask for replacement; each broken sequence then becomes
  // U+FFFD, the bytes EF BF BD.
  data.Name = std::string("Ana\xC3", 4);
  data.Inventory.FaceUnlockedData = "1\xE9";
  std::string text;
  ASSERT_NO_THROW(text = data.ToJson());
  const auto back = PlayerData::CreateFromJSON(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Name, "Ana\xEF\xBF\xBD");
}

TEST(ProfileSafetyTest, AFailedSaveIsShownOnceAndTriedAgainAtTheNextSave) {
  TempDir dir;
  StoreDocument(dir.Path(), R"({"Name": "Kim", "Inventory": {"SoftCurrency": 500}})");
  GameSceneFixture game(dir.Path());
  GameModel& model = *game.refs.Model;
  game.settings.Flush();  // the start's own writes are done before the disk fails
  // An injected write error: the temporary file of the profile's atomic save cannot be made.
  const fs::path blocker = dir.Path() / "_playerData.tmp";
  // A folder under the temporary file's name keeps that file from being created, so the save fails
  // before the real profile is touched.
  fs::create_directory(blocker);
  // Each save waited for, so that neither takes the other's place in the writer's queue.
  model.AddSoftCurrency(100);
  game.settings.Flush();
  model.AddSoftCurrency(100);
  game.settings.Flush();
  game.RunFrames(2);
  // Both failures are counted but only one notice is made. The writing happens on another thread,
  // so the count is read after the flush and some frames.
  EXPECT_EQ(model.FailedSaves(), 2);
  EXPECT_TRUE(Shown(GameModel::ProgressNotSavedNotice));
  EXPECT_EQ(model.Notices().size(), 1u) << "shown once";
  EXPECT_NE(ReadRaw(ProfileFile(dir.Path())).find("500"), std::string::npos)
      << "the stored profile is the last good one";

  fs::remove(blocker);
  model.AddSoftCurrency(100);
  game.settings.Flush();
  game.RunFrames(1);
  // The count is a running total: the successful save adds nothing and does not reset it.
  EXPECT_EQ(model.FailedSaves(), 2);
  const Json stored = Json::parse(ReadRaw(ProfileFile(dir.Path())));
  // 500 + 3 × 100 = 800: the two failed saves left their coins in memory, and the next save writes
  // the whole profile, not just the last change.
  EXPECT_EQ(stored["Inventory"]["SoftCurrency"], 800) << "the retry saved every coin";
}

}  // namespace
