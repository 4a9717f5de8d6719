// The merges of downloaded backend values into the profile: statistics by name, currencies read as
// decimal 32-bit integers, unlock strings laid over the local ones; plus the key-chain record.
#include <gtest/gtest.h>

#include "core/backend_merge.h"
#include "core/backend_service.h"

namespace {

using namespace Code::Game;

TEST(BackendMergeTest, KnownStatisticsAreTakenInOrderAndOthersSkipped) {
  PlayerData player;
  player.Statistics.TopDistance = 900;
  MergeStatistics(player, {{"top_distance", 120},
                           {"top_luck", 77},  // a name this game does not know
                           {"level_bounce", 5},
                           {"level_bounce", 6}});
  EXPECT_EQ(player.Statistics.TopDistance, 120) << "the remote value wins, even when smaller";
  EXPECT_EQ(player.Statistics.BounceLevel, 6) << "the last one received";
  EXPECT_EQ(player.Statistics.PowerLevel, 1) << "not in the result: unchanged";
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

  PlayerData player;
  player.Inventory.SoftCurrency = 40;
  player.Inventory.HardCurrency = 3;
  LogCapture log;
  MergeUserData(player, {{"currency_soft", {"-12", 0}}, {"currency_hard", {"lots", 0}}});
  EXPECT_EQ(player.Inventory.SoftCurrency, -12);
  EXPECT_EQ(player.Inventory.HardCurrency, 3);
  EXPECT_TRUE(log.ContainsFragment("\"currency_hard\" from the backend is not a decimal"));
}

TEST(BackendMergeTest, UnlockStringsAreLaidOverTheLocalOnesWithinTheirLength) {
  const struct {
    const char* local;
    const char* remote;
    const char* merged;
  } cases[] = {
      {"1000000000000000", "11", "1100000000000000"},  // shorter: the rest stays
      {"1111", "0", "0111"},                           // a '0' from the backend is taken too
      {"1000", "010111", "0101"},                      // longer: never past the local end
      {"1000", "", "1000"},
      {"1000", "1a", "1000"},  // a character other than '0'/'1': nothing changes
  };
  for (const auto& c : cases) {
    std::string local = c.local;
    OverlayUnlocks(local, c.remote);
    EXPECT_EQ(local, c.merged) << c.local << " + " << c.remote;
  }
  PlayerData player;
  LogCapture log;
  MergeUserData(player, {{"unlocked_faces", {"1x", 0}},
                         {"unlocked_football", {"0101", 0}},
                         {"_ownedCardBackgrounds", {"1", 0}}});
  EXPECT_EQ(player.Inventory.FaceUnlockedData, "1000000000000000");
  EXPECT_EQ(player.Inventory.FootballUnlockedData, "1101000000000000")
      << "the default ball stays owned";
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
  const KeyChainData odd = KeyChainData::CreateFromJSON(R"({"userId":5})");
  EXPECT_EQ(odd.userId, "");
  EXPECT_EQ(KeyChainData::CreateFromJSON("not json").uuid, "");
  EXPECT_TRUE(log.ContainsFragment("KeyChainData: the text is not a JSON object"));
}

}  // namespace
