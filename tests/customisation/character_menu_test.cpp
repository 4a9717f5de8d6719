// The character menu in the running game: opening on the clothing tab with its carousel sliding
// up, the three tabs with their titles, tints, camera moves and hide routines, "FaceZoom", the
// back-number inputs (limits, one save per typed character, the shirt's lettering) and leaving
// for the main menu.
#include "customisation/character_menu_ui_controller.h"

#include <gtest/gtest.h>

#include "customisation/shirt_lettering.h"
#include "customisation/unlockable_body_button.h"
#include "customisation/unlockable_clothing_button.h"
#include "kick/camera_controller.h"
#include "platform/animation.h"
#include "platform/camera_timeline.h"
#include "platform/ui/input_field.h"
#include "screens/main_menu_ui_controller.h"
#include "tests/screens/screen_test_support.h"

namespace {

using namespace Code::Game;
using namespace Code::Game::UI;
using Code::Game::Camera::CameraController;
using Code::Game::Camera::ECameraType;
using namespace screen_test;

class CharacterMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StoreProfile(dir.Path(), [](PlayerData& p) { p.Inventory.SoftCurrency = 50000; });
    game = std::make_unique<GameSceneFixture>(dir.Path());
    game->RunFrames(2);
  }
  CharacterMenuUIController& Menu() { return *Controller(*game).characterMenuUIController; }
  CameraController& Rig() { return CameraController::Instance(); }
  float CarouselY() { return Menu().CarousselContainer->AnchoredPosition().y; }
  /// From the main menu into the character menu, as the KIT button does it, until it is open.
  void OpenMenu() {
    ASSERT_TRUE(Click(*game, "clothing"));
    ASSERT_GE(RunUntil(
                  *game, [&] { return Menu().IsOpen(); }, 5),
              0);
  }
  Color TabColor(Button* tab) { return tab->TargetGraphic->GetColor(); }

  TempDir dir;
  std::unique_ptr<GameSceneFixture> game;
};

TEST_F(CharacterMenuTest, OpeningShowsTheClothingTabWithItsCarouselSlidingUp) {
  const float hidden = CarouselY();
  ASSERT_TRUE(Click(*game, "clothing"));
  EXPECT_EQ(Rig().CurrentActiveCamera, ECameraType::CLOTHING);
  EXPECT_TRUE(Rig().mainToClothingTimeline->IsPlaying());
  ASSERT_GE(RunUntil(
                *game, [&] { return CarouselY() != hidden; }, 3),
            0);
  EXPECT_EQ(Menu().ClothingButtons().size(), Model(*game).Clothes.size());
  EXPECT_FALSE(Menu().backNmbrInputContainer->ActiveSelf());
  game->RunSeconds(1.1f);
  EXPECT_TRUE(Menu().IsOpen());
  EXPECT_EQ(Menu().carousselTitle->GetText(), "Clothing");
  EXPECT_EQ(TabColor(Menu().clothingMenu), Menu().selectedColor);
  EXPECT_EQ(TabColor(Menu().faceMenu), Color::White());
  EXPECT_FLOAT_EQ(CarouselY(), CharacterMenuUIController::OpenCarouselY);

  // Clicking the tab already shown changes nothing and does not refill the carousel.
  const UnlockableClothingButton* first = Menu().ClothingButtons().front();
  ASSERT_TRUE(Click(*game, "clothingMenu"));
  game->RunFrames(2);
  EXPECT_EQ(Menu().ClothingButtons().front(), first);
  EXPECT_FLOAT_EQ(CarouselY(), CharacterMenuUIController::OpenCarouselY);
}

TEST_F(CharacterMenuTest, TheFaceTabZoomsRefillsAndBringsTheBarsBackAfterTheFlight) {
  OpenMenu();
  game->RunSeconds(1.5f);
  ASSERT_TRUE(Click(*game, "faceMenu"));
  EXPECT_EQ(Rig().CurrentActiveCamera, ECameraType::FACE);
  EXPECT_TRUE(Rig().clothingToFaceTimeline->IsPlaying());
  EXPECT_TRUE(Menu().characterAnimator->GetBool("FaceZoom"));
  EXPECT_EQ(Menu().carousselTitle->GetText(), "Face");
  EXPECT_EQ(TabColor(Menu().faceMenu), Menu().selectedColor);
  EXPECT_EQ(TabColor(Menu().clothingMenu), Color::White());
  // At once: the carousel back at its start, the bars and the carousel hidden.
  EXPECT_FALSE(Menu().topContainer->ActiveSelf());
  EXPECT_FALSE(Menu().bottomContainer->ActiveSelf());
  EXPECT_FALSE(Menu().CarousselContainer->gameObject().ActiveSelf());
  EXPECT_FALSE(Menu().CarouselOpen());
  game->RunFrames(1);
  EXPECT_EQ(Menu().BodyButtons().size(), Model(*game).Bodies.size());
  // After 1 s everything is back and the carousel slides up, arriving a second later.
  const float back = RunUntil(
      *game, [&] { return Menu().topContainer->ActiveSelf(); }, 3);
  EXPECT_NEAR(back, 1.0f, 0.05f);
  EXPECT_TRUE(Menu().bottomContainer->ActiveSelf());
  EXPECT_TRUE(Menu().CarousselContainer->gameObject().ActiveSelf());
  game->RunSeconds(1.05f);
  EXPECT_FLOAT_EQ(CarouselY(), CharacterMenuUIController::OpenCarouselY);

  // Back to the clothing tab: the zoom ends.
  ASSERT_TRUE(Click(*game, "clothingMenu"));
  EXPECT_FALSE(Menu().characterAnimator->GetBool("FaceZoom"));
  EXPECT_TRUE(Rig().faceToClothingTimeline->IsPlaying());
}

TEST_F(CharacterMenuTest, TheBackNumberTabShowsTheInputsAfterTwoSecondsAndKeepsTheCarouselHidden) {
  OpenMenu();
  game->RunSeconds(1.5f);
  ASSERT_TRUE(Click(*game, "backNumberMenu"));
  EXPECT_EQ(Rig().CurrentActiveCamera, ECameraType::BACKNBR);
  EXPECT_TRUE(Rig().clothingToBackTimeline->IsPlaying());
  EXPECT_FALSE(Menu().CarousselContainer->gameObject().ActiveSelf());
  const float shown = RunUntil(
      *game, [&] { return Menu().backNmbrInputContainer->ActiveSelf(); }, 4);
  EXPECT_NEAR(shown, 2.0f, 0.05f);
  EXPECT_FALSE(Menu().CarousselContainer->gameObject().ActiveSelf());
  EXPECT_TRUE(Menu().topContainer->ActiveSelf());

  // From the back number to clothing: the carousel is back after 1 s, the bars after 2 s, and
  // the refill waits 2 s before the slide.
  ASSERT_TRUE(Click(*game, "clothingMenu"));
  const float carousel = RunUntil(
      *game, [&] { return Menu().CarousselContainer->gameObject().ActiveSelf(); }, 4);
  EXPECT_NEAR(carousel, 1.0f, 0.05f);
  EXPECT_FALSE(Menu().topContainer->ActiveSelf());
  EXPECT_FALSE(Menu().backNmbrInputContainer->ActiveSelf());
  EXPECT_FALSE(Menu().CarouselOpen()) << "the slide waits for the flight";
  const float bars = RunUntil(
      *game, [&] { return Menu().topContainer->ActiveSelf(); }, 4);
  EXPECT_NEAR(carousel + bars, 2.0f, 0.05f);
  game->RunFrames(1);
  EXPECT_TRUE(Menu().CarouselOpen());
}

TEST_F(CharacterMenuTest, TypingSavesOncePerCharacterAndThePrintShowsIt) {
  OpenMenu();
  InputField& name = *Menu().backNameInputField;
  InputField& number = *Menu().backNmbrInputField;
  EXPECT_EQ(name.GetText(), "Player name");
  EXPECT_EQ(Menu().backName->GetText(), "Player name");
  EXPECT_EQ(Menu().backNmbr->GetText(), "14");

  const int saves = Model(*game).SaveCount();
  name.SetText("");
  for (const char* typed : {"Z", "Zi", "Zid"}) name.SetText(typed);
  EXPECT_EQ(Model(*game).SaveCount(), saves + 4) << "once per change";
  EXPECT_EQ(StoredProfile(*game)["Name"], "Zid");
  EXPECT_EQ(Menu().backName->GetText(), "Zid");
  EXPECT_GT(Menu().backName->InkedPixels(), 0);

  number.SetText("7");
  number.SetText("77");
  EXPECT_EQ(StoredProfile(*game)["BackNumber"], "77");
  EXPECT_EQ(Menu().backNmbr->GetText(), "77");
}

// Mended fault: the number tab always read 14, whatever number the player wore.
TEST_F(CharacterMenuTest, TheNumberTabShowsThePlayersOwnNumber) {
  game.reset();
  StoreProfile(dir.Path(), [](PlayerData& p) { p.BackNumber = "9"; });
  game = std::make_unique<GameSceneFixture>(dir.Path());
  game->RunFrames(2);
  OpenMenu();
  const Text& tab = *Menu().backNumberTabNumber;
  EXPECT_EQ(tab.GetText(), "9");
  ASSERT_TRUE(Click(*game, "backNumberMenu"));
  game->RunSeconds(2.5f);
  Menu().backNmbrInputField->SetText("");
  EXPECT_EQ(tab.GetText(), "");
  Menu().backNmbrInputField->SetText("7");
  Menu().backNmbrInputField->SetText("77");
  EXPECT_EQ(tab.GetText(), "77");
}

// Mended fault: a refilled carousel opened scrolled to where the last tab's had been left.
TEST_F(CharacterMenuTest, ARefilledCarouselStartsAtItsFirstItem) {
  OpenMenu();
  game->RunSeconds(2);
  ScrollRect& scroll = *Menu().scrollViewHolder->Parent()->gameObject().GetComponent<ScrollRect>();
  scroll.SetHorizontalNormalizedPosition(1);  // the player scrolled the kits to the end
  game->RunFrames(2);
  ASSERT_NEAR(scroll.HorizontalNormalizedPosition(), 1, 0.01f);
  ASSERT_TRUE(Click(*game, "faceMenu"));
  game->RunSeconds(2.5f);
  EXPECT_NEAR(scroll.HorizontalNormalizedPosition(), 0, 0.01f) << "the faces start at the first";
}

TEST_F(CharacterMenuTest, TheInputsRefuseWhatPassesTheirLimitsAsItIsTyped) {
  OpenMenu();
  InputField& name = *Menu().backNameInputField;
  InputField& number = *Menu().backNmbrInputField;
  const struct {
    InputField* field;
    const char* typed;
    const char* kept;
  } cases[] = {
      {&number, "123", "12"},                       // at most two digits
      {&number, "4a-", "4"},                        // digits only
      {&name, "Abcdefghijklmnop", "Abcdefghijkl"},  // at most twelve characters
      {&name,
       "Tab\tBell\x07"
       "Del\x7F",
       "TabBellDel"},  // no control characters
      // What a board shows: letters, digits, the space and Latin-1 letters; no signs or symbols
      // (a star, the multiplication sign, punctuation).
      {&name, "Pel\xC3\xA9 \xE2\x98\x85 10\xC3\x97!", "Pel\xC3\xA9  10"},
  };
  for (const auto& c : cases) {
    c.field->SetText(c.typed);
    EXPECT_EQ(c.field->GetText(), c.kept) << c.typed;
  }
  EXPECT_EQ(StoredProfile(*game)["BackNumber"], "4");
  EXPECT_EQ(StoredProfile(*game)["Name"], "Pel\xC3\xA9  10");
}

TEST_F(CharacterMenuTest, TheHomeButtonFliesBackClosesAndOpensTheMainMenuASecondLater) {
  OpenMenu();
  ASSERT_TRUE(Click(*game, "faceMenu"));
  game->RunSeconds(2.2f);
  ASSERT_TRUE(Click(*game, "mainMenu"));
  EXPECT_EQ(Rig().CurrentActiveCamera, ECameraType::MAIN);
  EXPECT_TRUE(Rig().faceToMainTimeline->IsPlaying());
  EXPECT_FALSE(Menu().characterAnimator->GetBool("FaceZoom"));
  const float opened = RunUntil(
      *game, [&] { return Controller(*game).MainMenuUIController->IsOpen(); }, 4);
  EXPECT_GE(opened, 1.0f);
  game->RunSeconds(1);
  EXPECT_FALSE(Menu().IsOpen());
  EXPECT_FALSE(Menu().CarouselOpen());
  EXPECT_NE(CarouselY(), CharacterMenuUIController::OpenCarouselY) << "back at its start at once";
}

TEST_F(CharacterMenuTest, AKitUnlockedBehindTheMenuShowsOwnedInTheOpenCarousel) {
  OpenMenu();
  ASSERT_GE(RunUntil(
                *game, [&] { return !Menu().ClothingButtons().empty(); }, 3),
            0);
  const UnlockableClothingButton& second = *Menu().ClothingButtons()[1];
  ASSERT_FALSE(second.ShowsOwnedLook());
  // A restore lands while the carousel is open: it owns the second kit now.
  Model(*game).PlayerData->Inventory.ClothingUnlockedData[1] = '1';
  Model(*game).OnProfileReplaced();
  EXPECT_TRUE(second.ShowsOwnedLook());
}

}  // namespace
