// The interface on the three screen shapes the game meets (9:16 phones, 3:4 tablets and tall
// phones): on a 3:4 tablet the interface keeps its full width on a canvas only 1440 units tall,
// so controls placed for 9:16 can land on the footballer or on each other. Measured headless, on
// the laid-out screen rectangles and the footballer's projected outline.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <memory>

#include "customisation/character_menu_ui_controller.h"
#include "customisation/football_menu_ui_controller.h"
#include "customisation/playercard.h"
#include "customisation/playercard_menu_ui_controller.h"
#include "kick/ball.h"
#include "platform/camera.h"
#include "platform/render.h"
#include "platform/transform.h"
#include "screens/main_menu_ui_controller.h"
#include "screens/upgrade_button.h"
#include "tests/screens/screen_test_support.h"

namespace {

using screen_test::Click;
using screen_test::Controller;

struct Shape {
  const char* name;
  float aspect;  // width over height
};
constexpr Shape Shapes[] = {
    {"9:16", 9.0f / 16}, {"3:4", 3.0f / 4}, {"tall", 1080.0f / 2340}, {"9:20", 9.0f / 20}};

bool Overlap(const UIRect& a, const UIRect& b) {
  return a.X < b.X + b.Width && b.X < a.X + a.Width && a.Y < b.Y + b.Height && b.Y < a.Y + a.Height;
}

UIRect RectOf(const Component& widget) {
  return widget.gameObject().GetComponent<RectTransform>()->ScreenRect();
}

const Transform* FindBelow(const Transform& root, std::string_view name) {
  if (root.gameObject().Name() == name) return &root;
  for (const Transform* child : root.Children())
    if (const Transform* found = FindBelow(*child, name)) return found;
  return nullptr;
}

/// The laid-out rectangle of the main menu's or the player-card menu's node called `name`.
UIRect RectOf(GameSceneFixture& game, std::string_view name) {
  const Transform* t = FindBelow(Controller(game).MainMenuUIController->transform(), name);
  if (!t) t = FindBelow(Controller(game).PlayercardMenuUIController->transform(), name);
  EXPECT_NE(t, nullptr) << name;
  return t ? t->gameObject().GetComponent<RectTransform>()->ScreenRect() : UIRect{};
}

/// The screen box (pixels, origin bottom left) of every mesh drawn under `root`.
void AddOutline(const Transform& root, const Camera& camera, int w, int h, float box[4]) {
  if (!root.gameObject().ActiveInHierarchy()) return;
  if (const MeshRenderer* mesh = root.gameObject().GetComponent<MeshRenderer>();
      mesh && mesh->SharedMesh) {
    const Vector3 lo = mesh->SharedMesh->BoundsMin(), hi = mesh->SharedMesh->BoundsMax();
    for (int corner = 0; corner < 8; ++corner) {
      const Vector3 local{corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y,
                          corner & 4 ? hi.z : lo.z};
      const Vector3 p = camera.WorldToScreenPoint(root.TransformPoint(local), w, h);
      box[0] = std::min(box[0], p.x);
      box[1] = std::min(box[1], p.y);
      box[2] = std::max(box[2], p.x);
      box[3] = std::max(box[3], p.y);
    }
  }
  for (const Transform* child : root.Children()) AddOutline(*child, camera, w, h, box);
}

/// The footballer and the ball at his feet, as the main camera shows them.
UIRect FootballerOnScreen(GameSceneFixture& game) {
  const int w = game.input.ScreenWidth(), h = game.input.ScreenHeight();
  float box[4] = {FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
  AddOutline(*screen_test::Model(game).PlayerModel, *game.refs.MainCamera, w, h, box);
  AddOutline(Code::Game::Parabola::Ball::Instance().transform(), *game.refs.MainCamera, w, h, box);
  return {box[0], box[1], box[2] - box[0], box[3] - box[1]};
}

class ScreenShapeLayoutTest : public ::testing::TestWithParam<Shape> {
 protected:
  void SetUp() override {
    StoreProfile(dir.Path());
    game = std::make_unique<GameSceneFixture>(dir.Path(), GetParam().aspect);
    game->RunFrames(3);
  }
  TempDir dir;
  std::unique_ptr<GameSceneFixture> game;
};

// Mended fault: on a 3:4 tablet the tap bar and TAP TO KICK covered the footballer and the ball.
TEST_P(ScreenShapeLayoutTest, TheTapBarAndItsCaptionStayClearOfTheFootballer) {
  const UIRect player = FootballerOnScreen(*game);
  ASSERT_GT(player.Height, game->input.ScreenHeight() * 0.1f) << "the footballer is in view";
  const UIRect bar = RectOf(*game, "TapBarFrame");
  const UIRect caption = RectOf(*game, "TapPrompt");
  EXPECT_FALSE(Overlap(bar, player)) << "the tap bar covers the footballer";
  EXPECT_FALSE(Overlap(bar, caption));
  for (const Component* card :
       {static_cast<const Component*>(Controller(*game).MainMenuUIController->buyPower),
        static_cast<const Component*>(Controller(*game).MainMenuUIController->buyBounce)}) {
    EXPECT_FALSE(Overlap(bar, RectOf(*card))) << "the tap bar runs into an upgrade card";
    EXPECT_FALSE(Overlap(caption, RectOf(*card)));
  }
  // Mended fault: on 9:16 and taller screens TAP TO KICK covered the footballer's shins; the
  // first game's hint stands in its place.
  EXPECT_FALSE(Overlap(caption, player)) << "TAP TO KICK covers the footballer";
  EXPECT_FALSE(Overlap(RectOf(*game, "TapHint"), player)) << "the tap hint covers the footballer";
  EXPECT_FALSE(Overlap(caption, RectOf(*game, "Title")));
}

// Mended fault: on a 3:4 tablet the selectors covered the upper card: the coach card's name plate
// with the player card in front, the player card's top with the coach card in front.
TEST_P(ScreenShapeLayoutTest, TheUpperCardShowsBelowTheSelectorsInBothLayouts) {
  auto& menu = *Controller(*game).PlayercardMenuUIController;
  ASSERT_TRUE(Click(*game, "playerCard"));
  game->RunSeconds(1.5f);
  const UIRect selectors[] = {RectOf(*game, "PlayercardBGSelect"), RectOf(*game, "CountrySelect"),
                              RectOf(*game, "share")};
  const UIRect plate = RectOf(*game, "CoachCardPlate");
  for (const UIRect& selector : selectors)
    EXPECT_FALSE(Overlap(plate, selector)) << "a selector covers the coach card's name plate";

  ASSERT_TRUE(Click(*game, "CoachCardSelect"));
  game->RunSeconds(1.2f);  // the swap takes 1 s
  ASSERT_TRUE(menu.CoachSelect->gameObject().ActiveInHierarchy()) << "the coach card is in front";
  const UIRect upper = RectOf(*menu.PlayerCardSelect);
  for (const UIRect& selector : selectors)
    EXPECT_GT(selector.Y, upper.Y + upper.Height * 0.75f)
        << "the selectors cover the player card's top quarter (flag, level, name)";
  // Both cards stay on the screen.
  const UIRect lower = RectOf(*menu.CoachCardSelect);
  EXPECT_GE(lower.Y, 0);
  EXPECT_GE(upper.X, 0);
}

// Mended fault: the clothing carousel's title covered the ball at the footballer's feet; the
// football menu's carousel must leave its ball whole too.
TEST_P(ScreenShapeLayoutTest, TheCarouselsLeaveTheBallInView) {
  const int w = game->input.ScreenWidth(), h = game->input.ScreenHeight();
  for (const char* menu : {"clothing", "football"}) {
    SCOPED_TRACE(menu);
    ASSERT_TRUE(Click(*game, menu));
    game->RunSeconds(3.5f);  // the camera's move and the carousel's slide
    float box[4] = {FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
    AddOutline(Code::Game::Parabola::Ball::Instance().transform(), *game->refs.MainCamera, w, h,
               box);
    const UIRect ball{box[0], box[1], box[2] - box[0], box[3] - box[1]};
    ASSERT_GT(ball.Height, 10) << "the ball is in view";
    const Component& screen =
        std::string(menu) == "clothing"
            ? static_cast<const Component&>(*Controller(*game).characterMenuUIController)
            : static_cast<const Component&>(*Controller(*game).FootballMenuUIController);
    const Transform* carousel = FindBelow(screen.transform(), "CarousselContainer");
    ASSERT_NE(carousel, nullptr) << "the carousel is up";
    EXPECT_FALSE(Overlap(carousel->gameObject().GetComponent<RectTransform>()->ScreenRect(), ball))
        << "the carousel covers the ball";
    ASSERT_TRUE(Click(*game, "mainMenu"));
    game->RunSeconds(2.5f);
  }
}

// Mended fault: the open carousel covered the card's records (speed and goals).
TEST_P(ScreenShapeLayoutTest, TheCardsRecordsStayVisibleWithTheCarouselOpen) {
  auto& menu = *Controller(*game).PlayercardMenuUIController;
  ASSERT_TRUE(screen_test::TapWhenReady(*game, Controller(*game).MainMenuUIController->playerCard));
  ASSERT_GE(screen_test::RunUntil(
                *game, [&] { return menu.IsOpen(); }, 3),
            0);
  const UIRect rest = RectOf(*Controller(*game).bigPlayerCard);
  for (const char* selector : {"CountrySelect", "PlayercardBGSelect"}) {
    SCOPED_TRACE(selector);
    ASSERT_TRUE(screen_test::TapWhenReady(*game, game->world->UI().FindButton(selector)));
    game->RunSeconds(2.5f);  // a carousel already open slides down first
    ASSERT_TRUE(menu.ScrollViewContainer->gameObject().ActiveInHierarchy());
    const UIRect carousel = RectOf(*menu.ScrollViewContainer);
    const UIRect card = RectOf(*Controller(*game).bigPlayerCard);
    const UIRect records = RectOf(*game, "Records");
    EXPECT_GE(records.Y, carousel.Y + carousel.Height) << "the carousel covers the records";
    EXPECT_LE(card.Y + card.Height, RectOf(*game, "CountrySelect").Y) << "under the selectors";
  }
  // Closed again, the card goes back where it was.
  ASSERT_TRUE(
      screen_test::TapOn(*game, *menu.bgPannel->GetComponent<RectTransform>(), 0.5f, 0.97f));
  game->RunSeconds(1.2f);
  const UIRect back = RectOf(*Controller(*game).bigPlayerCard);
  EXPECT_NEAR(back.Y, rest.Y, 0.5f);
  EXPECT_NEAR(back.Height, rest.Height, 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Shapes, ScreenShapeLayoutTest, ::testing::ValuesIn(Shapes),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           std::replace(name.begin(), name.end(), ':', 'x');
                           return name;
                         });

}  // namespace
