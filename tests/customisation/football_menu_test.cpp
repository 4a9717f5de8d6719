// The football menu in the running game: one button per catalogue ball made once, the carousel
// sliding up at each opening, the unlock states refreshed at each opening, a chosen ball shown on
// the ball model and applied again at the next start, and the way over to the character menu.
#include "customisation/football_menu_ui_controller.h"

#include <gtest/gtest.h>

#include "content/item_pictures.h"
#include "content/meshes.h"
#include "customisation/character_menu_ui_controller.h"
#include "customisation/unlockable_football_button.h"
#include "kick/camera_controller.h"
#include "platform/camera_timeline.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "tests/screens/screen_test_support.h"

namespace {

using namespace Code::Game;
using namespace Code::Game::UI;
using Code::Game::Camera::CameraController;
using Code::Game::Camera::ECameraType;
using namespace screen_test;

// Starting is left to the tests instead of SetUp, because the profile has to be stored before the
// game is built. A second Start on the same directory serves as a restart.
class FootballMenuTest : public ::testing::Test {
 protected:
  void Start() {
    game = std::make_unique<GameSceneFixture>(dir.Path());
    game->RunFrames(2);
  }
  FootballMenuUIController& Menu() { return *Controller(*game).FootballMenuUIController; }
  float CarouselY() { return Menu().ScrollViewContainer->AnchoredPosition().y; }
  // Works from the main menu, where the football button is. It returns once the menu reports
  // itself open, while the carousel may still be sliding.
  void Open() {
    ASSERT_TRUE(Click(*game, "football"));
    ASSERT_GE(RunUntil(
                  *game, [&] { return Menu().IsOpen(); }, 5),
              0);
  }
  // After the menu reports itself closed, two more seconds pass so that the carousel is back at
  // its start and the main menu can be clicked again.
  void Leave() {
    ASSERT_TRUE(Click(*game, "mainMenu"));
    ASSERT_GE(RunUntil(
                  *game, [&] { return !Menu().IsOpen(); }, 5),
              0);
    game->RunSeconds(2);
  }

  // Outlives game, which is declared after it and so destroyed first.
  TempDir dir;
  std::unique_ptr<GameSceneFixture> game;
};

TEST_F(FootballMenuTest, EachOpeningSlidesTheSameButtonsUpWithTheirCurrentLook) {
  StoreProfile(dir.Path(), [](PlayerData& p) { p.Inventory.SoftCurrency = 100000; });
  Start();
  const std::size_t balls = Model(*game).Footballs.size();
  // The buttons exist before the first opening, so opening has no need to create them.
  ASSERT_EQ(Menu().Buttons().size(), balls);
  // Noted while the menu is still closed, as the position the carousel must return to after Leave.
  const float hidden = CarouselY();
  Open();
  EXPECT_EQ(CameraController::Instance().CurrentActiveCamera, ECameraType::FOOTBALL);
  game->RunSeconds(1.1f);
  EXPECT_FLOAT_EQ(CarouselY(), FootballMenuUIController::OpenCarouselY);
  // Checked as locked first. Otherwise the owned look after the second opening would prove
  // nothing.
  EXPECT_FALSE(Menu().Buttons()[3]->ShowsOwnedLook());

  Leave();
  EXPECT_FLOAT_EQ(CarouselY(), hidden);
  EXPECT_EQ(CameraController::Instance().CurrentActiveCamera, ECameraType::MAIN);
  // Unlocked elsewhere while the menu was closed: the next opening shows it owned.
  Model(*game).UnlockFootball(Model(*game).Footballs[3]->UnlockedDataIndex);
  Open();
  EXPECT_EQ(Menu().Buttons().size(), balls) << "no buttons added by a second opening";
  EXPECT_TRUE(Menu().Buttons()[3]->ShowsOwnedLook());
  // Counts the objects under the holder as well, which would reveal leftovers that the button list
  // no longer mentions.
  EXPECT_EQ(Menu().holder->Children().size(), balls);
}

TEST_F(FootballMenuTest, AChosenBallIsShownSavedAndAppliedAgainAtTheNextStart) {
  // The characters at positions 0 and 2 are '1', so the ball at index 2 is owned and a click
  // chooses it without the popup.
  StoreProfile(dir.Path(), [](PlayerData& p) { p.Inventory.FootballUnlockedData = "1010"; });
  Start();
  Open();
  UnlockableFootballButton& street = *Menu().Buttons()[2];
  ASSERT_TRUE(street.ShowsOwnedLook());
  ASSERT_TRUE(street.button->Click());
  // Copied as a string because the button and its item belong to the game that is reset below.
  // `street` must not be used after that.
  const std::string name = street.Item()->Name;
  EXPECT_EQ(Menu().ShownBall(), name);
  EXPECT_EQ(Menu().ballRenderer->SharedMesh, street.Item()->Mesh);
  EXPECT_EQ(StoredProfile(*game)["SelectedBallID"], name);

  // Start alone would build the new game before the assignment destroyed the old one, and two
  // games would share the directory. The reset ends the first beforehand.
  game.reset();
  Start();
  EXPECT_EQ(Menu().ShownBall(), name);
  EXPECT_EQ(Menu().ballRenderer->SharedMesh, Model(*game).Footballs[2]->Mesh);
}

TEST_F(FootballMenuTest, OnlyTheWornBallIsMadeAtStartAndEachOtherBeforeItIsFilmed) {
  StoreProfile(dir.Path(), [](PlayerData& p) { p.SelectedBallID = "Street"; });
  Start();
  const auto& balls = Model(*game).Footballs;
  ASSERT_EQ(Menu().ballRenderer->SharedMesh, balls[2]->Mesh);
  // The comparison is between two truth values: the mesh must have triangles exactly when i is 2.
  // The other balls do have a mesh object, but an empty one.
  for (std::size_t i = 0; i < balls.size(); ++i)
    EXPECT_EQ(balls[i]->Mesh->TriangleCount() > 0, i == 2) << balls[i]->Name;

  // The picture studio films every ball for its button: never an empty one.
  auto studios = game->scene->FindObjectsOfType<item_pictures::ItemPictureStudio>();
  ASSERT_EQ(studios.size(), 1u);
  const item_pictures::ItemPictureStudio& studio = *studios[0];
  int ballShots = 0;
  // One item a frame: every item of the catalogue is filmed well within this many frames.
  constexpr int MaxFrames = 2000;
  // Ends when the studio is done or after 2000 frames, and the ASSERT behind the loop tells the
  // two apart. In frames where Ball is inactive another kind of item is in front of the camera, so
  // they are skipped.
  for (int frame = 0; !studio.Done() && frame < MaxFrames; ++frame) {
    game->RunFrames(1);
    if (!studio.Ball->gameObject().ActiveSelf()) continue;
    ++ballShots;
    // Checked in the frame of the shot itself, since a mesh filled in later would pass the final
    // loop and still have given an empty picture.
    EXPECT_GT(studio.Ball->SharedMesh->TriangleCount(), 0) << "shot " << studio.Taken();
  }
  ASSERT_TRUE(studio.Done()) << "the studio filmed " << studio.Taken() << " items in " << MaxFrames
                             << " frames and had not finished";
  // One frame per ball, so a ball left out or filmed twice changes the count.
  EXPECT_EQ(ballShots, static_cast<int>(balls.size()));
  for (const auto& ball : balls) EXPECT_GT(ball->Mesh->TriangleCount(), 0) << ball->Name;
}

TEST_F(FootballMenuTest, TheKitButtonFliesToTheClothingViewAndOpensTheCharacterMenu) {
  StoreProfile(dir.Path());
  Start();
  Open();
  ASSERT_TRUE(Click(*game, "clothingMenu"));
  EXPECT_EQ(CameraController::Instance().CurrentActiveCamera, ECameraType::CLOTHING);
  EXPECT_TRUE(CameraController::Instance().footballToClothingTimeline->IsPlaying());
  const float opened = RunUntil(
      *game, [&] { return Controller(*game).characterMenuUIController->IsOpen(); }, 4);
  // RunUntil gives the seconds waited, so this asks for at least a second of flight before the
  // menu opens. A negative result for a timeout fails it too.
  EXPECT_GE(opened, 1.0f);
  EXPECT_FALSE(Menu().IsOpen());
}

}  // namespace
