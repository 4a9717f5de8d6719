// The merges of downloaded backend values into the profile, which lose nothing the player earned
// since the fresh start: records and levels keep the larger, currencies add what the server held
// to what was earned locally, unlock strings unite; downloaded values are checked as a stored
// profile's are; plus the key-chain record.
#include <gtest/gtest.h>

#include "core/backend_merge.h"
#include "core/backend_service.h"

namespace {

using namespace Code::Game;

TEST(BackendMergeTest, RecordsAndLevelsKeepTheLargerOfTheServersAndTheLocalOne) {
  PlayerData player;  // played on since a fresh start whose restore did not finish
  PlayerStatistics& local = player.Statistics;
  local.TopDistance = 321;
  local.TopSpeed = 40;
  local.PowerLevel = 5;
  local.Level = LevelFor(5, 1);
  MergeStatistics(player, {{"top_distance", 10},
                           {"top_speed", 55},
                           {"top_luck", 77},  // a name this game does not know
                           {"level_power", 2},
                           {"level_bounce", 7},
                           {"level_player", 90}});
  EXPECT_EQ(local.TopDistance, 321) << "the local record is larger";
  EXPECT_EQ(local.TopSpeed, 55) << "the server's record is larger";
  EXPECT_EQ(local.PowerLevel, 5);
  EXPECT_EQ(local.BounceLevel, 7);
  EXPECT_EQ(local.Level, LevelFor(5, 7)) << "the player level follows the merged levels";
  EXPECT_EQ(local.Accuracy, 0) << "not in the result: unchanged";
}

TEST(BackendMergeTest, CurrenciesMustBeDecimal32BitIntegers) {
  const struct {
    const char* text;
    std::optional<std::int32_t> value;
  } cases[] = {{"0", 0},
               {"-250", -250},
               {"2147483647", 2147483647},
               {"-2147483648", std::numeric_limits<std::int32_t>::min()},
               {"2147483648", {}},
               {"", {}},
               {"12x", {}},
               {" 5", {}},
               {"+5", {}},
               {"1.5", {}},
               {"0x10", {}}};
  for (const auto& c : cases) EXPECT_EQ(ParseDecimalInt32(c.text), c.value) << c.text;

  // What the server held plus what was earned locally since the fresh start (which began at 0),
  // never less than either alone.
  const struct {
    std::int32_t local;
    const char* remote;
    std::int32_t merged;
  } merges[] = {{3000, "5234", 8234},
                {0, "-12", 0},         // the server's overdraft takes nothing local away
                {-200, "1000", 1000},  // nor a local one the server's coins
                {5, "2147483647", INT32_MAX},
                {0, "-2147483648", 0},
                {7, "lots", 7}};  // not a number: the local amount stays
  LogCapture log;
  for (const auto& m : merges) {
    PlayerData player;
    player.Inventory.SoftCurrency = m.local;
    player.Inventory.HardCurrency = m.local;
    MergeUserData(player, {{"currency_soft", {m.remote, 0}}, {"currency_hard", {m.remote, 0}}});
    EXPECT_EQ(player.Inventory.SoftCurrency, m.merged) << m.local << " + " << m.remote;
    EXPECT_EQ(player.Inventory.HardCurrency, m.merged) << m.local << " + " << m.remote;
  }
  EXPECT_TRUE(log.ContainsFragment("\"currency_hard\" from the backend is not a decimal"));
}

TEST(BackendMergeTest, UnlockStringsUniteWithinTheLocalLength) {
  const struct {
    const char* local;
    const char* remote;
    const char* merged;
  } cases[] = {
      {"1000000000000000", "11", "1100000000000000"},  // shorter: the rest stays
      {"1011", "0101", "1111"},                        // unlocked on either side stays unlocked
      {"1000", "010111", "1101"},                      // longer: never past the local end
      {"1000", "", "1000"},
      {"1000", "1a", "1000"},  // a character other than '0'/'1': nothing changes
  };
  for (const auto& c : cases) {
    std::string local = c.local;
    UniteUnlocks(local, c.remote);
    EXPECT_EQ(local, c.merged) << c.local << " + " << c.remote;
  }
  PlayerData player;
  LogCapture log;
  MergeUserData(player, {{"unlocked_faces", {"1x", 0}},
                         {"unlocked_football", {"0101", 0}},
                         {"_ownedCardBackgrounds", {"1", 0}}});
  EXPECT_EQ(player.Inventory.FaceUnlockedData, "1000000000000000");
  EXPECT_EQ(player.Inventory.FootballUnlockedData, "1101000000000000");
  EXPECT_TRUE(log.ContainsFragment("\"unlocked_faces\" from the backend holds characters"));
}

TEST(BackendMergeTest, DownloadedValuesPassTheChecksOfAStoredProfile) {
  PlayerData player;
  LogCapture log;
  MergeStatistics(player, {{"level_power", 2147483647}, {"level_bounce", 0}});
  EXPECT_EQ(player.Statistics.PowerLevel, 100) << "levels run 1..100";
  EXPECT_EQ(player.Statistics.BounceLevel, 1);
  EXPECT_TRUE(log.ContainsFragment("\"level_power\" from the backend = 2147483647 is outside"));
  MergeUserData(player, {{"unlocked_faces", {"000", 0}}, {"unlocked_football", {"", 0}}});
  EXPECT_EQ(player.Inventory.FaceUnlockedData, "1000000000000000") << "the default face is owned";
  EXPECT_EQ(player.Inventory.FootballUnlockedData, "1000000000000000");
}

TEST(BackendMergeTest, KeyChainDataReadsItsTwoMembers) {
  const KeyChainData data = KeyChainData::CreateFromJSON(R"({"userId":"u1","uuid":"x-2"})");
  EXPECT_EQ(data.userId, "u1");
  EXPECT_EQ(data.uuid, "x-2");
  LogCapture log;
  // A number where a string belongs reads as an empty string instead of throwing, and so does a
  // member of a text that is no JSON at all.
  const KeyChainData odd = KeyChainData::CreateFromJSON(R"({"userId":5})");
  EXPECT_EQ(odd.userId, "");
  EXPECT_EQ(KeyChainData::CreateFromJSON("not json").uuid, "");
  EXPECT_TRUE(log.ContainsFragment("KeyChainData: the text is not a JSON object"));
}

}  // namespace
