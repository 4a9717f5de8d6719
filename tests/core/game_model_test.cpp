// The model's currency operations and level-ups.
#include "core/game_model.h"

#include <gtest/gtest.h>

#include "tests/test_support.h"

using namespace Code::Game;

namespace {

// The folder comes before the game that stores into it, and the references come last because they
// point into the built scene. `profile` is bound once, to the profile object the model holds after
// start-up.
class GameModelTest : public ::testing::Test {
 protected:
  TempDir dir;
  GameSceneFixture game{dir.Path()};
  GameModel& model = *game.refs.Model;
  PlayerData& profile = *model.PlayerData;
};

// Starting from 0, 300 - 500 leaves -200 and 2 - 5 leaves -3: a subtraction is neither refused nor
// stopped at zero.
TEST_F(GameModelTest, CurrencyOperationsSaveAndAllowNegativeBalances) {
  model.AddSoftCurrency(300);
  model.SubtractSoftCurrency(500);
  EXPECT_EQ(profile.Inventory.SoftCurrency, -200);
  model.AddHardCurrency(2);
  model.SubtractHardCurrency(5);
  EXPECT_EQ(profile.Inventory.HardCurrency, -3);
  // The stored document is read back without any call to SavePlayerData, so the currency
  // operations must have saved on their own.
  const auto stored = PlayerData::CreateFromJSON(game.settings.GetString(PlayerData::StoreKey));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->Inventory.SoftCurrency, -200);
  EXPECT_EQ(stored->Inventory.HardCurrency, -3);

  // Signed overflow is undefined in C++, so the model needs an addition whose wrap-around is
  // defined to give this result.
  profile.Inventory.SoftCurrency = INT32_MAX;
  model.AddSoftCurrency(1);
  EXPECT_EQ(profile.Inventory.SoftCurrency, INT32_MIN) << "32-bit two's-complement arithmetic";
}

// The result is not whether the level rose: 99 becomes 100 and still returns false, as does 100,
// which stays. True means that the new level is below the top, as with 98 to 99.
TEST_F(GameModelTest, LevelUpsStopAtOneHundredWithoutSaving) {
  struct Case {
    int before;
    bool result;
    int after;
  };
  for (const Case c :
       {Case{98, true, 99}, Case{99, false, 100}, Case{100, false, 100}, Case{1, true, 2}}) {
    // The level is set directly in memory, so each case is independent of the one before.
    profile.Statistics.PowerLevel = c.before;
    EXPECT_EQ(model.IncreasePowerLevel(), c.result) << c.before;
    EXPECT_EQ(profile.Statistics.PowerLevel, c.after);
    profile.Statistics.BounceLevel = c.before;
    EXPECT_EQ(model.IncreaseBounceLevel(), c.result) << c.before;
    EXPECT_EQ(profile.Statistics.BounceLevel, c.after);
  }
  // The stored document still holds the level 1 from start-up, although the loop has left 2 in
  // memory.
  const auto stored = PlayerData::CreateFromJSON(game.settings.GetString(PlayerData::StoreKey));
  EXPECT_EQ(stored->Statistics.PowerLevel, 1) << "level-ups change memory only";
}

}  // namespace
