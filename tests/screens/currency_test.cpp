// The currency displays: Truncate, the five-character soft-currency form, the labels of a running
// game after a currency change, and the one-shot flash request that exactly one display takes.
#include "screens/currency_container.h"

#include <gtest/gtest.h>

#include "screens/string_ext.h"
#include "tests/screens/screen_test_support.h"

namespace {

using Code::Game::PlayerData;
using Code::Game::UI::CurrencyContainer;
using Code::Game::Util::StringExt;
using namespace screen_test;

// Covers the edges of the cut: text shorter than the limit comes back whole, "abcdef" at 3 becomes
// "abc", and a length of zero or below gives an empty string.
TEST(StringExtTest, TruncateKeepsTheFirstCharacters) {
  const struct {
    const char* value;
    int length;
    const char* expected;
  } table[] = {{"", 3, ""},     {"abc", 3, "abc"}, {"abcdef", 3, "abc"},
               {"ab", 5, "ab"}, {"abc", 0, ""},    {"abc", -1, ""}};
  for (const auto& row : table)
    EXPECT_EQ(StringExt::Truncate(row.value, row.length), row.expected) << row.value;
}

// The short form cuts digits off and never rounds up, so 1999999 reads "1.9 M" and 999999 stays
// "999 K". One decimal appears only while a single digit stands before the M or B: 1234567 gives
// "1.2 M", but 12345678 gives "12 M". From 100000 upwards the K form takes over.
TEST(StringExtTest, SoftAmountsFitFiveCharacters) {
  const struct {
    std::int32_t amount;
    const char* shown;
  } table[] = {
      {0, "0"},           {99999, "99999"},     {100000, "100 K"},     {123456, "123 K"},
      {999999, "999 K"},  {1000000, "1.0 M"},   {1234567, "1.2 M"},    {1999999, "1.9 M"},
      {12345678, "12 M"}, {123456789, "123 M"}, {1234567890, "1.2 B"}, {2147483647, "2.1 B"},
      {-1234, "-1234"},   {-12345, "-12 K"},    {-123456, "-123 K"},   {-2000000, "-2.0 M"}};
  for (const auto& row : table) {
    const std::string shown = StringExt::ShortAmount(row.amount);
    EXPECT_EQ(shown, row.shown) << row.amount;
    // The five-character limit holds for amounts from zero up; a minus sign may add a sixth, as in
    // "-123 K".
    if (row.amount >= 0) {
      EXPECT_LE(shown.size(), 5u) << row.amount;
    }
  }
}

class CurrencyDisplayTest : public ::testing::Test {
 protected:
  // The profile has to be on disk before the game is built on the same folder, so that the game
  // starts from it and not as a new player.
  CurrencyDisplayTest() {
    StoreProfile(dir.Path());
    game = std::make_unique<GameSceneFixture>(dir.Path());
    game->RunFrames(2);
  }
  std::vector<CurrencyContainer*>& Containers() { return Controller(*game).CurrencyContainers; }
  // Declared before the game, so it is destroyed after it and the folder outlives the running
  // game.
  TempDir dir;
  std::unique_ptr<GameSceneFixture> game;
};

TEST_F(CurrencyDisplayTest, EveryDisplayShowsTheSoftAmountShortAndTheHardAmountInFull) {
  Code::Game::GameModel& model = Model(*game);
  ASSERT_EQ(Containers().size(), 5u)
      << "main menu, in-game bar, game over and the character and football menus carry one";
  const struct {
    std::int32_t soft, hard;
    const char *softShown, *hardShown;
  } table[] = {{99999, 0, "99999", "0"},
               {100000, 7, "100 K", "7"},
               {123456, 1234567, "123 K", "1234567"},
               {1234567, 12, "1.2 M", "12"}};
  for (const auto& row : table) {
    // The fields are zeroed directly, so each row's amounts are totals and not sums with the row
    // before. No frame runs between the two Add calls and the checks, so the labels must change
    // within those calls.
    model.PlayerData->Inventory.SoftCurrency = 0;
    model.PlayerData->Inventory.HardCurrency = 0;
    model.AddSoftCurrency(row.soft);
    model.AddHardCurrency(row.hard);
    for (CurrencyContainer* container : Containers()) {
      EXPECT_EQ(container->softCurrency->GetText(), row.softShown);
      EXPECT_EQ(container->hardCurrency->GetText(), row.hardShown);
    }
  }
  // The layout was rebuilt at once: the row is wide enough for both amounts in this frame.
  CurrencyContainer& top = *Containers().front();
  // The last row left 12 in hard currency; the billion added next makes 1000000012, ten digits in
  // place of two and still within 32 bits.
  const float before = top.T->Size().x;
  model.AddHardCurrency(1'000'000'000);
  EXPECT_GT(top.T->Size().x, before);
}

TEST_F(CurrencyDisplayTest, AFlashRequestIsTakenByOneDisplayOnly) {
  Code::Game::GameModel& model = Model(*game);
  // Counts the displays whose soft or hard label is green at this moment, so a request taken twice
  // would show as 2.
  const auto flashing = [&](bool soft) {
    int count = 0;
    for (CurrencyContainer* container : Containers())
      count +=
          (soft ? container->softCurrency : container->hardCurrency)->GetColor() == Color::Green()
              ? 1
              : 0;
    return count;
  };
  model.FlashColor = Color::Green();
  model.FlashSoftCurrency = true;
  model.FlashHardCurrency = true;
  game->RunFrames(1);
  EXPECT_FALSE(model.FlashSoftCurrency) << "taken and cleared in one frame step";
  EXPECT_FALSE(model.FlashHardCurrency);
  game->RunSeconds(0.2f);  // into the first green blink
  EXPECT_EQ(flashing(true), 1);
  EXPECT_EQ(flashing(false), 1);
  EXPECT_EQ(Containers().front()->softCurrency->GetColor(), Color::Green())
      << "the first display to step takes it";

  // A colour change while the flash runs recolours it at its next step.
  game->RunSeconds(0.15f);
  // Set about 0.35 s into the flash and checked about 0.15 s later; both waits must end in a
  // coloured blink, not a white one.
  model.FlashColor = Color::Red();
  game->RunSeconds(0.15f);
  EXPECT_EQ(Containers().front()->softCurrency->GetColor(), Color::Red());
  game->RunSeconds(3);
  EXPECT_EQ(Containers().front()->softCurrency->GetColor(), Color::White()) << "ends white";
}

TEST_F(CurrencyDisplayTest, ADisplayMissingALabelNeitherUpdatesNorTakesRequests) {
  Code::Game::GameModel& model = Model(*game);
  CurrencyContainer& first = *Containers()[0];
  // Kept so that the detached label can still be checked for a stray flash and put back at the
  // end.
  Text* soft = first.softCurrency;
  first.softCurrency = nullptr;
  model.AddHardCurrency(5);
  EXPECT_EQ(first.hardCurrency->GetText(), "0") << "no update with a label missing";
  EXPECT_EQ(Containers()[1]->hardCurrency->GetText(), "5");
  model.FlashColor = Color::Green();
  model.FlashSoftCurrency = true;
  game->RunSeconds(0.2f);
  EXPECT_EQ(Containers()[1]->softCurrency->GetColor(), Color::Green())
      << "the request went to the next display";
  EXPECT_EQ(soft->GetColor(), Color::White());
  first.softCurrency = soft;
}

}  // namespace
