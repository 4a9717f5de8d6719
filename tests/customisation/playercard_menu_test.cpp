// The player card and its menu on the real headless game, played with taps through the script
// player: the cards drawn from the profile (and a country no catalogue entry carries; the small
// card's flag sampled as the interface is, in the flag's colours), the swap
// of the two cards and its no-op, the selectors' interactable rules, a carousel refilled while it
// is open, choosing a country (both cards' flags, the carousel closes), and the layout restored
// when the menu is opened again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "customisation/playercard.h"
#include "customisation/playercard_menu_ui_controller.h"
#include "customisation/unlockable_card_bg_button.h"
#include "customisation/unlockable_coach_button.h"
#include "customisation/unlockable_country_button.h"
#include "screens/main_menu_ui_controller.h"
#include "tests/screens/screen_test_support.h"

namespace {

using Code::Game::ECountry;
using Code::Game::GameController;
using Code::Game::UI::Playercard;
using Code::Game::UI::PlayercardMenuUIController;
using namespace screen_test;

/// The mean colour of all of `t`'s pixels.
Color MeanColour(const Texture& t) {
  float sum[4] = {};
  for (int y = 0; y < t.Height(); ++y)
    for (int x = 0; x < t.Width(); ++x) {
      const Color c = t.GetPixel(x, y);
      sum[0] += c.r, sum[1] += c.g, sum[2] += c.b, sum[3] += c.a;
    }
  const float n = static_cast<float>(t.Width() * t.Height());
  return Color(sum[0] / n, sum[1] / n, sum[2] / n, sum[3] / n);
}

bool PowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

/// The main menu card's flag is `country`'s, in a texture sampled as the interface's atlas is
/// (no mipmaps, sides of powers of two: no program variant of its own at a first start), painted
/// in the colours of the country's own flag.
void ExpectSmallFlagOf(const Playercard& small, const Code::Game::Country& country) {
  const std::shared_ptr<Texture>& flag = small.Country->GetTexture();
  ASSERT_NE(flag, nullptr);
  EXPECT_EQ(flag, country.SmallTexture);
  EXPECT_FALSE(flag->Mipmaps);
  EXPECT_TRUE(PowerOfTwo(flag->Width()) && PowerOfTwo(flag->Height()))
      << flag->Width() << "x" << flag->Height();
  const Color a = MeanColour(*flag), b = MeanColour(*country.Texture);
  EXPECT_LT(std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)}), 0.03f)
      << "the small flag in the big one's colours";
}

class PlayercardMenuTest : public ::testing::Test {
 protected:
  void Start(const std::function<void(Code::Game::PlayerData&)>& edit = {}) {
    StoreProfile(dir.Path(), edit);
    game = std::make_unique<GameSceneFixture>(dir.Path());
    game->RunFrames(2);
  }
  GameController& Game() { return Controller(*game); }
  Code::Game::GameModel& Model() { return screen_test::Model(*game); }
  PlayercardMenuUIController& Menu() { return *Game().PlayercardMenuUIController; }

  void TapAt(const RectTransform& rect, float fx = 0.5f, float fy = 0.5f) {
    ASSERT_TRUE(TapOn(*game, rect, fx, fy));
  }
  void Tap(const Button* button) { ASSERT_TRUE(TapOn(*game, button)); }
  void OpenMenu() {
    Tap(Game().MainMenuUIController->playerCard);

    ASSERT_GE(RunUntil(
                  *game, [&] { return Menu().IsOpen(); }, 3),
              0)
        << "the menu opens";
  }
  float CoachScale() { return Menu().CoachCardSelect->transform().LocalScale().x; }
  float PlayerScale() { return Menu().PlayerCardSelect->transform().LocalScale().x; }
  Vector2 CoachAt() {
    return Menu().CoachCardSelect->GetComponent<RectTransform>()->AnchoredPosition();
  }
  Vector2 PlayerAt() { return Menu().playercardHolder->AnchoredPosition(); }
  void ExpectPlayerInFront() {
    EXPECT_TRUE(Menu().PlayerSelected());
    EXPECT_FLOAT_EQ(CoachScale(), 1);
    EXPECT_FLOAT_EQ(PlayerScale(), 1);
    EXPECT_EQ(CoachAt(), Menu().uppercardPos->AnchoredPosition());
    EXPECT_EQ(PlayerAt(), Menu().lowercardPos->AnchoredPosition());
    EXPECT_TRUE(Menu().CountrySelect->gameObject().ActiveSelf());
    EXPECT_FALSE(Menu().CoachSelect->gameObject().ActiveSelf());
  }
  /// The item buttons of the carousel (destroyed ones left out).
  template <class ItemButton>
  int CarouselCount() {
    int count = 0;
    Transform& row = *Menu().scrollViewContentHolder;
    for (int i = 0; i < row.ChildCount(); ++i)
      if (row.GetChild(i).gameObject().GetComponent<ItemButton>()) ++count;
    return count;
  }
  float CarouselY() { return Menu().ScrollViewContainer->AnchoredPosition().y; }

  TempDir dir;
  std::unique_ptr<GameSceneFixture> game;
};

TEST_F(PlayercardMenuTest, BothCardsShowTheProfileAndAnUnknownCountryLeavesTheFlag) {
  Start([](Code::Game::PlayerData& data) {
    data.Name = "Robin";
    data.Statistics.PowerLevel = 12;  // the level is worked out from the upgrades: 6 + 6
    data.Statistics.BounceLevel = 12;
    data.Statistics.TopDistance = 250;
    data.Statistics.TopHeight = 30;
    data.Statistics.TopSpeed = 80;
    data.Statistics.Accuracy = 4;
    data.Country = ECountry::SWE;
  });
  const Playercard& big = *Game().bigPlayerCard;
  const Playercard& small = *Game().mainMenuCard;
  EXPECT_EQ(big.PlayerName->GetText(), "Robin");
  EXPECT_EQ(big.PlayerLevel->GetText(), "12");
  EXPECT_EQ(big.TopDistance->GetText(), "250");
  EXPECT_EQ(big.TopHeight->GetText(), "30");
  EXPECT_EQ(big.TopSpeed->GetText(), "80");
  EXPECT_EQ(big.Goals->GetText(), "4");
  EXPECT_EQ(small.PlayerLevel->GetText(), "12");
  EXPECT_EQ(small.TopDistance->GetText(), "250");
  std::shared_ptr<Code::Game::Country> sweden;
  for (const auto& country : Model().Countries)
    if (country->CountryCode == ECountry::SWE) sweden = country;
  ASSERT_NE(sweden, nullptr);
  EXPECT_EQ(big.Country->GetTexture(), sweden->Texture);
  ExpectSmallFlagOf(small, *sweden);

  // A country that no catalogue entry carries (a newer version's, say): the flag stays.
  Model().PlayerData->Country = static_cast<ECountry>(77);
  Model().PlayerData->Statistics.TopDistance = 260;
  Game().UpdatePlayerCards();
  EXPECT_EQ(big.Country->GetTexture(), sweden->Texture);
  EXPECT_EQ(small.Country->GetTexture(), sweden->SmallTexture);
  for (const Playercard* card : {&big, &small})
    EXPECT_EQ(card->TopDistance->GetText(), "260") << "the rest is drawn";
}

TEST_F(PlayercardMenuTest, TappingTheCardAtTheBackSwapsThemAndTappingTheFrontOneDoesNothing) {
  Start();
  OpenMenu();
  ExpectPlayerInFront();
  // The coach card peeks out above the player card: tap its visible top.
  TapAt(*Menu().CoachCardSelect->GetComponent<RectTransform>(), 0.3f, 0.92f);
  // The selection and the selectors change with the tap itself; only the movement of the cards
  // takes time.
  EXPECT_FALSE(Menu().PlayerSelected());
  EXPECT_TRUE(Menu().CoachSelect->gameObject().ActiveSelf());
  EXPECT_FALSE(Menu().CountrySelect->gameObject().ActiveSelf());
  // A look in the middle of the swap: a scale between 1.05 and 1.45 shows that the card grows
  // gradually and does not jump.
  game->RunSeconds(0.45f);
  EXPECT_GT(CoachScale(), 1.05f) << "half way";
  EXPECT_LT(CoachScale(), 1.45f);
  // Together with the 0.45 seconds before, this makes a little over a second, by which time the
  // swap must have settled.
  game->RunSeconds(0.6f);
  EXPECT_FLOAT_EQ(CoachScale(), PlayercardMenuUIController::CoachInFrontScale);
  EXPECT_FLOAT_EQ(PlayerScale(), PlayercardMenuUIController::PlayerBehindScale);
  EXPECT_EQ(CoachAt(), Menu().lowercardPos->AnchoredPosition());
  EXPECT_EQ(PlayerAt(), Menu().uppercardPos->AnchoredPosition());

  // The centre of the coach card can be tapped now that it lies in front. A second after it,
  // everything must still be where the swap left it.
  TapAt(*Menu().CoachCardSelect->GetComponent<RectTransform>());  // now the front card
  game->RunSeconds(1);
  EXPECT_FALSE(Menu().PlayerSelected()) << "no change";
  EXPECT_FLOAT_EQ(CoachScale(), PlayercardMenuUIController::CoachInFrontScale);
  EXPECT_EQ(CoachAt(), Menu().lowercardPos->AnchoredPosition());

  // The player card, at the back now.
  TapAt(*Menu().PlayerCardSelect->GetComponent<RectTransform>(), 0.3f, 0.92f);
  game->RunSeconds(1.1f);
  ExpectPlayerInFront();
}

// Mended fault: a refilled carousel opened scrolled to where the last one had been left.
TEST_F(PlayercardMenuTest, ARefilledCarouselStartsAtItsFirstItem) {
  Start();
  OpenMenu();
  Tap(Menu().CountrySelect);
  game->RunSeconds(1.1f);
  // The scroll component sits on the parent of the row that holds the items.
  ScrollRect& scroll =
      *Menu().scrollViewContentHolder->Parent()->gameObject().GetComponent<ScrollRect>();
  scroll.SetHorizontalNormalizedPosition(1);  // the player scrolled the countries to the end
  game->RunFrames(2);
  // Makes sure the scroll really reached the end, otherwise finding it at 0 later would prove
  // nothing.
  ASSERT_NEAR(scroll.HorizontalNormalizedPosition(), 1, 0.01f);
  Tap(Menu().PlayercardBGSelect);
  // Long enough for the open carousel to slide down, be refilled and come up again, at about a
  // second each way.
  game->RunSeconds(2.2f);
  EXPECT_NEAR(scroll.HorizontalNormalizedPosition(), 0, 0.01f)
      << "the backgrounds start at the first";
}

TEST_F(PlayercardMenuTest, SelectorsOpenCarouselsAndAnotherSelectorRefillsTheOpenOne) {
  Start();
  OpenMenu();
  EXPECT_FALSE(Menu().ScrollViewContainer->gameObject().ActiveSelf()) << "no carousel at first";
  Tap(Menu().CountrySelect);
  EXPECT_FALSE(Menu().CountrySelect->Interactable) << "a second tap is impossible";
  EXPECT_FALSE(Menu().CoachCardSelect->gameObject().ActiveSelf()) << "the coach card goes";
  EXPECT_FALSE(Click(*game, "CountrySelect"));
  game->RunSeconds(1.1f);
  EXPECT_TRUE(Menu().ScrollviewContainerOpen());
  EXPECT_FLOAT_EQ(CarouselY(), PlayercardMenuUIController::OpenCarouselY);
  EXPECT_EQ(Menu().carousselTitle->GetText(), "Countries");
  EXPECT_EQ(CarouselCount<Code::Game::UI::UnlockableCountryButton>(),
            static_cast<int>(Model().Countries.size()));

  Tap(Menu().PlayercardBGSelect);
  EXPECT_TRUE(Menu().CountrySelect->Interactable) << "free again";
  EXPECT_EQ(Menu().carousselTitle->GetText(), "Card Backgrounds");
  game->RunSeconds(0.5f);
  EXPECT_LT(CarouselY(), PlayercardMenuUIController::OpenCarouselY - 50) << "sliding down";
  EXPECT_GT(CarouselCount<Code::Game::UI::UnlockableCountryButton>(), 0) << "not refilled yet";
  game->RunSeconds(0.6f);
  EXPECT_EQ(CarouselCount<Code::Game::UI::UnlockableCountryButton>(), 0);
  EXPECT_EQ(CarouselCount<Code::Game::UI::UnlockableCardBGButton>(),
            static_cast<int>(Model().PlayercardBackgrounds.size()));
  game->RunSeconds(1);
  EXPECT_FLOAT_EQ(CarouselY(), PlayercardMenuUIController::OpenCarouselY) << "up again";

  TapAt(*Menu().bgPannel->GetComponent<RectTransform>(), 0.5f, 0.9f);  // beside the cards
  EXPECT_FALSE(Menu().ScrollviewContainerOpen());
  EXPECT_TRUE(Menu().CoachCardSelect->gameObject().ActiveSelf()) << "back with the carousel gone";
  game->RunSeconds(1.1f);
  EXPECT_FLOAT_EQ(CarouselY(), Menu().ScrollViewStartPos());

  // With the coach card in front: the coaches, which hide the player card until closed.
  TapAt(*Menu().CoachCardSelect->GetComponent<RectTransform>(), 0.3f, 0.92f);
  game->RunSeconds(1.1f);
  Tap(Menu().CoachSelect);
  EXPECT_FALSE(Menu().CoachSelect->Interactable);
  EXPECT_FALSE(Menu().playercardHolder->gameObject().ActiveSelf());
  game->RunSeconds(1.1f);
  EXPECT_EQ(Menu().carousselTitle->GetText(), "Coaches");
  EXPECT_EQ(CarouselCount<Code::Game::UI::UnlockableCoachButton>(),
            static_cast<int>(Model().Coaches.size()));
  Menu().CloseScrollView();
  EXPECT_TRUE(Menu().playercardHolder->gameObject().ActiveSelf());
  EXPECT_TRUE(Menu().CoachSelect->Interactable);
}

TEST_F(PlayercardMenuTest, ChoosingACountryUpdatesBothFlagsAndClosesTheCarousel) {
  Start([](Code::Game::PlayerData& data) { data.Country = ECountry::NL; });
  OpenMenu();
  Tap(Menu().CountrySelect);
  game->RunSeconds(1.1f);
  // Belgium is the third country: on screen without scrolling.
  Code::Game::UI::UnlockableCountryButton* belgium = nullptr;
  Transform& row = *Menu().scrollViewContentHolder;
  for (int i = 0; i < row.ChildCount(); ++i)
    if (auto* b =
            row.GetChild(i).gameObject().GetComponent<Code::Game::UI::UnlockableCountryButton>())
      if (b->Item()->CountryCode == ECountry::BE) belgium = b;
  ASSERT_NE(belgium, nullptr);
  Tap(belgium->button);
  ASSERT_GE(RunUntil(
                *game, [&] { return Click(*game, "buyButton"); }, 3),
            0)
      << "the confirmation asks first";
  EXPECT_EQ(Model().PlayerData->Country, ECountry::BE);
  EXPECT_EQ(Game().bigPlayerCard->Country->GetTexture(), belgium->Item()->Texture);
  ExpectSmallFlagOf(*Game().mainMenuCard, *belgium->Item());
  EXPECT_FALSE(Menu().ScrollviewContainerOpen());
  EXPECT_TRUE(Menu().CoachCardSelect->gameObject().ActiveSelf());
  EXPECT_EQ(StoredProfile(*game)["Country"], static_cast<int>(ECountry::BE)) << "saved";
}

TEST_F(PlayercardMenuTest, ClosingAndReopeningRestoresThePlayerInFrontWithNoCarousel) {
  Start();
  OpenMenu();
  // Brings the menu as far from its opening layout as the test can: coach card in front, coaches
  // open, player card hidden.
  TapAt(*Menu().CoachCardSelect->GetComponent<RectTransform>(), 0.3f, 0.92f);
  game->RunSeconds(1.1f);
  Tap(Menu().CoachSelect);
  game->RunSeconds(1.1f);
  ASSERT_TRUE(Menu().ScrollviewContainerOpen());
  Tap(Menu().mainMenu);
  ASSERT_GE(RunUntil(
                *game, [&] { return Game().MainMenuUIController->IsOpen(); }, 3),
            0);
  // The main menu may report itself open before the card menu's own slides are over, so they are
  // given time to finish.
  game->RunSeconds(1.5f);
  EXPECT_FALSE(Menu().ScrollviewContainerOpen());
  EXPECT_FLOAT_EQ(CarouselY(), Menu().ScrollViewStartPos());
  OpenMenu();
  // The swap must have been undone while the menu was away: OpenMenu returns as soon as the menu
  // is open and leaves no time for one.
  ExpectPlayerInFront();
  EXPECT_FALSE(Menu().ScrollViewContainer->gameObject().ActiveSelf());
  EXPECT_TRUE(Menu().playercardHolder->gameObject().ActiveSelf());
  EXPECT_TRUE(Menu().CoachCardSelect->gameObject().ActiveSelf());
  // Both selectors are checked, since the coach one was blocked by its open carousel when the menu
  // was left.
  EXPECT_TRUE(Menu().CountrySelect->Interactable);
  EXPECT_TRUE(Menu().CoachSelect->Interactable);
}

}  // namespace

TEST_F(PlayercardMenuTest, FlagsAndCardBackgroundsArePaintedWhileTheMenuOpensNotAtStartUp) {
  Start();
  std::vector<std::shared_ptr<Texture>> pictures;
  for (const auto& country : Model().Countries) pictures.push_back(country->Texture);
  for (const auto& background : Model().PlayercardBackgrounds)
    pictures.push_back(background->Texture);
  const auto painted = [&] {
    return std::count_if(pictures.begin(), pictures.end(),
                         [](const auto& picture) { return picture->IsPainted(); });
  };
  // Nothing here draws the main menu's card (no renderer reads its pixels), and nothing else asks.
  EXPECT_EQ(painted(), 0);
  game->RunFrames(30);
  EXPECT_EQ(painted(), 0) << "the main menu pays for no picture";

  OpenMenu();
  ASSERT_GE(RunUntil(
                *game, [&] { return painted() == static_cast<long>(pictures.size()); }, 1),
            0)
      << "every picture is ready within a second of the menu starting to open";
  Tap(Menu().CountrySelect);
  EXPECT_EQ(CarouselCount<Code::Game::UI::UnlockableCountryButton>(),
            static_cast<int>(Model().Countries.size()));
}
