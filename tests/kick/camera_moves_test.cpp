// The camera rig's moves in the running game, as a table: from each view, which timeline plays,
// which timelines are stopped first, which character-menu hide routines start with which waits,
// and which moves are refused (an argument-out-of-range error) leaving the view unchanged.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "customisation/character_menu_ui_controller.h"
#include "kick/camera_controller.h"
#include "platform/camera_timeline.h"
#include "platform/log.h"
#include "tests/screens/screen_test_support.h"

namespace {

using Code::Game::Camera::CameraController;
using Code::Game::Camera::ECameraType;
using Code::Game::UI::CharacterMenuUIController;
using namespace screen_test;
using Rig = CameraController;

// What a hide routine does, in seconds after the move: when the top container returns, and when
// the lower one does. With `keepHiding` the number inputs appear in place of the carousel, which
// stays hidden.
struct Hide {
  float topBottom, carousel;
  bool keepHiding;
};

// One row of the table. Timelines and moves are held as pointers to members, so the table can be
// built before any rig exists and is applied to the live rig in the test.
struct Move {
  const char* name;
  void (Rig::*move)();
  ECameraType from;
  CameraTimeline* Rig::*played;  // null: nothing plays
  // Empty means that the move must leave the menu's containers as they are.
  std::optional<Hide> hide;
  bool refused;
  // The test sets these playing beforehand, so that stopping them can be seen.
  std::vector<CameraTimeline * Rig::*> stopsFirst;
};

// Each list holds the timelines that lead away from the view being entered. It therefore depends
// on the move's target and not on `from`, and all rows of one move share it, refused rows
// included.
const std::vector<CameraTimeline * Rig::*> MainStops{&Rig::mainToClothingTimeline,
                                                     &Rig::mainToFootballTimeline};
const std::vector<CameraTimeline * Rig::*> ClothingStops{
    &Rig::clothingToMainTimeline, &Rig::clothingToBackTimeline, &Rig::clothingToFaceTimeline};
const std::vector<CameraTimeline * Rig::*> FootballStops{&Rig::footballToClothingTimeline,
                                                         &Rig::footballToMainTimeline};
const std::vector<CameraTimeline * Rig::*> FaceStops{
    &Rig::faceToBackTimeline, &Rig::faceToClothingTimeline, &Rig::faceToMainTimeline};
const std::vector<CameraTimeline * Rig::*> BackStops{
    &Rig::backToClothingTimeline, &Rig::backToFaceTimeline, &Rig::backToMainTimeline};

using E = ECameraType;
// Some rows break the pattern. Clothing from clothing is accepted yet plays nothing, while main
// from main and back from back are refused, and football from clothing plays the timeline that
// starts at main. Hide routines belong to moves among clothing, face and back; a move to main has
// none.
const Move Moves[] = {
    {"main from clothing",
     &Rig::SetMainCamera,
     E::CLOTHING,
     &Rig::clothingToMainTimeline,
     {},
     false,
     MainStops},
    {"main from football",
     &Rig::SetMainCamera,
     E::FOOTBALL,
     &Rig::footballToMainTimeline,
     {},
     false,
     MainStops},
    {"main from face",
     &Rig::SetMainCamera,
     E::FACE,
     &Rig::faceToMainTimeline,
     {},
     false,
     MainStops},
    {"main from back",
     &Rig::SetMainCamera,
     E::BACKNBR,
     &Rig::backToMainTimeline,
     {},
     false,
     MainStops},
    {"main from main", &Rig::SetMainCamera, E::MAIN, nullptr, {}, true, MainStops},
    {"clothing from main",
     &Rig::SetClothingCamera,
     E::MAIN,
     &Rig::mainToClothingTimeline,
     {},
     false,
     ClothingStops},
    {"clothing from football",
     &Rig::SetClothingCamera,
     E::FOOTBALL,
     &Rig::footballToClothingTimeline,
     {},
     false,
     ClothingStops},
    {"clothing from face", &Rig::SetClothingCamera, E::FACE, &Rig::faceToClothingTimeline,
     Hide{1, 1, false}, false, ClothingStops},
    {"clothing from back", &Rig::SetClothingCamera, E::BACKNBR, &Rig::backToClothingTimeline,
     Hide{2, 1, false}, false, ClothingStops},
    {"clothing from clothing",
     &Rig::SetClothingCamera,
     E::CLOTHING,
     nullptr,
     {},
     false,
     ClothingStops},
    {"football from main",
     &Rig::SetFootballCamera,
     E::MAIN,
     &Rig::mainToFootballTimeline,
     {},
     false,
     FootballStops},
    {"football from clothing",
     &Rig::SetFootballCamera,
     E::CLOTHING,
     &Rig::mainToFootballTimeline,
     {},
     false,
     FootballStops},
    {"face from back", &Rig::SetFaceCamera, E::BACKNBR, &Rig::backToFaceTimeline, Hide{2, 2, false},
     false, FaceStops},
    {"face from clothing", &Rig::SetFaceCamera, E::CLOTHING, &Rig::clothingToFaceTimeline,
     Hide{1, 1, false}, false, FaceStops},
    {"face from main", &Rig::SetFaceCamera, E::MAIN, nullptr, {}, true, FaceStops},
    {"face from football", &Rig::SetFaceCamera, E::FOOTBALL, nullptr, {}, true, FaceStops},
    {"back from face", &Rig::SetBackNMBRCamera, E::FACE, &Rig::faceToBackTimeline, Hide{2, 2, true},
     false, BackStops},
    {"back from clothing", &Rig::SetBackNMBRCamera, E::CLOTHING, &Rig::clothingToBackTimeline,
     Hide{2, 2, true}, false, BackStops},
    {"back from main", &Rig::SetBackNMBRCamera, E::MAIN, nullptr, {}, true, BackStops},
    {"back from back", &Rig::SetBackNMBRCamera, E::BACKNBR, nullptr, {}, true, BackStops},
};

// The view a move must end in. Anything not matched falls through to the back view, so a further
// move in the table needs its own line here.
ECameraType TargetOf(void (Rig::*move)()) {
  if (move == &Rig::SetMainCamera) return E::MAIN;
  if (move == &Rig::SetClothingCamera) return E::CLOTHING;
  if (move == &Rig::SetFootballCamera) return E::FOOTBALL;
  if (move == &Rig::SetFaceCamera) return E::FACE;
  return E::BACKNBR;
}

TEST(CameraMovesTest, EveryMoveFromEveryViewAsTheTableSays) {
  TempDir dir;
  StoreProfile(dir.Path());
  GameSceneFixture game(dir.Path());
  game.RunFrames(2);
  Rig& rig = CameraController::Instance();
  CharacterMenuUIController& menu = *Controller(game).characterMenuUIController;
  GameObject& top = *menu.topContainer;
  GameObject& carousel = menu.CarousselContainer->gameObject();
  GameObject& inputs = *menu.backNmbrInputContainer;

  for (const Move& m : Moves) {
    SCOPED_TRACE(m.name);
    // The longest wait in the table is 2 s, so 2.5 s clears it before the next row starts.
    game.RunSeconds(2.5f);  // every earlier flight and hide routine has ended
    // Puts the containers in the state opposite to a hide: the two that get hidden are on, and the
    // inputs that may appear are off.
    top.SetActive(true);
    carousel.SetActive(true);
    inputs.SetActive(false);
    for (auto field : m.stopsFirst) (rig.*field)->Play();
    // The view is assigned directly instead of being reached by a move, so a row does not depend
    // on the one before it.
    rig.CurrentActiveCamera = m.from;
    // An error logged by an earlier refused row would otherwise count against this one.
    game.log.Clear();

    (rig.*m.move)();

    for (auto field : m.stopsFirst) {
      // A timeline that was both stopped and then played by the move would rightly be running, so
      // it is left out of this check.
      if (field != m.played) {
        EXPECT_FALSE((rig.*field)->IsPlaying()) << "stopped first";
      }
    }
    // Compared with the flag in both directions: an accepted move must not log the error either.
    EXPECT_EQ(game.log.ContainsFragment("argument out of range"), m.refused);
    EXPECT_EQ(rig.CurrentActiveCamera, m.refused ? m.from : TargetOf(m.move));
    if (m.played) {
      CameraTimeline& played = *(rig.*m.played);
      EXPECT_TRUE(played.IsPlaying());
      // No frame has run since the move, so a timeline resumed from an earlier position would show
      // here.
      EXPECT_LT(played.Time(), 0.02f) << "played from its start";
    }
    if (!m.hide) {
      EXPECT_TRUE(top.ActiveSelf()) << "no hide routine";
      EXPECT_TRUE(carousel.ActiveSelf());
      continue;
    }
    EXPECT_FALSE(top.ActiveSelf());
    EXPECT_FALSE(carousel.ActiveSelf());
    // -1 stands for not seen yet. A container that never returns keeps it and fails the comparison
    // below.
    float topBack = -1, shownBack = -1;
    GameObject& shown = m.hide->keepHiding ? inputs : carousel;
    GameObject& hidden = m.hide->keepHiding ? carousel : inputs;
    // 200 frames at 60 a second are about 3.3 s, well past the longest wait; the loop ends early
    // once both containers have been seen.
    for (int frame = 1; frame <= 200 && (topBack < 0 || shownBack < 0); ++frame) {
      game.RunFrames(1);
      if (topBack < 0 && top.ActiveSelf()) topBack = frame / 60.0f;
      if (shownBack < 0 && shown.ActiveSelf()) shownBack = frame / 60.0f;
    }
    // The tolerance is just under two frames, since a return can only be noticed at the end of a
    // frame.
    EXPECT_NEAR(topBack, m.hide->topBottom, 0.03f);
    EXPECT_NEAR(shownBack, m.hide->carousel, 0.03f);
    EXPECT_FALSE(hidden.ActiveSelf()) << "the other one stays hidden";
  }
}

}  // namespace
