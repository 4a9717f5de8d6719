// Helpers for the screen tests: the real game headless (GameSceneFixture) driven the way a player
// or a script does it — buttons clicked by object name through the same reachability checks as a
// tap — plus a wait for a condition in game time. The profile a test starts from is stored with
// StoreProfile (tests/support/game_runs.h).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "core/game_model.h"
#include "core/player_data.h"
#include "game/game_controller.h"
#include "platform/json.h"
#include "platform/settings.h"
#include "platform/ui.h"
#include "screens/main_menu_ui_controller.h"
#include "tests/support/game_runs.h"
#include "tests/test_support.h"

namespace screen_test {

/// Clicks the reachable button named `name` as the script player does; false when no such button
/// can take a tap now (absent, inactive, not interactable, or its screen hidden).
inline bool Click(GameSceneFixture& game, std::string_view name) {
  UISystem& ui = game.world->UI();
  Button* button = ui.FindButton(name);
  if (!button || !ui.CanReceivePointer(*button)) return false;
  return button->Click();
}

/// A finger's tap at `pixels` (screen pixels, origin bottom left): down, and up the next frame,
/// played through the script player as a phone's touches come; then a few frames for the tap to
/// take effect. Fails when the script cannot be loaded.
inline ::testing::AssertionResult TapAt(GameSceneFixture& game, Vector2 pixels) {
  const float x = pixels.x / static_cast<float>(game.input.ScreenWidth());
  const float y = 1 - pixels.y / static_cast<float>(game.input.ScreenHeight());
  std::string error;
  if (!game.world->Script().Load("at " + std::to_string(game.scene->Time().Time + 0.001) + " tap " +
                                     std::to_string(x) + " " + std::to_string(y),
                                 error))
    return ::testing::AssertionFailure() << error;
  game.RunFrames(3);
  return ::testing::AssertionSuccess();
}

/// A tap at (`fx`, `fy`) of `rect`'s screen box (fractions, 0 0 bottom left).
inline ::testing::AssertionResult TapOn(GameSceneFixture& game, const RectTransform& rect,
                                        float fx = 0.5f, float fy = 0.5f) {
  const UIRect box = rect.ScreenRect();
  return TapAt(game, {box.X + box.Width * fx, box.Y + box.Height * fy});
}

/// A tap on the middle of `button`'s screen box.
inline ::testing::AssertionResult TapOn(GameSceneFixture& game, const Button* button) {
  if (!button) return ::testing::AssertionFailure() << "no such button";
  return TapOn(game, *button->GetComponent<RectTransform>());
}

/// Runs frames of 1/60 s until `condition` holds; the game seconds it took, or -1 after `limit` s.
inline float RunUntil(GameSceneFixture& game, const std::function<bool()>& condition,
                      float limit = 40) {
  for (int frame = 0; frame < static_cast<int>(limit * 60); ++frame) {
    if (condition()) return frame / 60.0f;
    game.RunFrames(1);
  }
  return condition() ? limit : -1;
}

/// Taps the middle of `button` as soon as a finger could: it takes taps there and stands on the
/// screen (a sliding panel's buttons are routed before they arrive). Waits at most `limit` s of
/// game time.
inline ::testing::AssertionResult TapWhenReady(GameSceneFixture& game, const Button* button,
                                               float limit = 5) {
  if (!button) return ::testing::AssertionFailure() << "no such button";
  UISystem& ui = game.world->UI();
  Vector2 centre;
  const auto ready = [&] {
    const Vector2 screen = ui.ScreenSize();
    return ui.CanReceivePointer(*button) && ui.ScreenCentre(*button, centre) && centre.x >= 0 &&
           centre.y >= 0 && centre.x < screen.x && centre.y < screen.y;
  };
  if (RunUntil(game, ready, limit) < 0)
    return ::testing::AssertionFailure()
           << button->Name() << " takes no tap within " << limit << " s";
  return TapAt(game, centre);
}

/// A new profile's first step, as a player must take it: picks `coach` in the first-coach popup,
/// accepts, and runs until the popup has gone and the tap area takes taps again (false if any step
/// could not be tapped).
inline bool PickFirstCoach(GameSceneFixture& game, std::string_view coach = "Orrin") {
  const Button* tapArea = game.refs.Controller->MainMenuUIController->perfectTapBtn;
  if (RunUntil(
          game, [&] { return Click(game, coach); }, 3) < 0)
    return false;
  if (!Click(game, "acceptButton")) return false;
  return RunUntil(
             game, [&] { return game.world->UI().CanReceivePointer(*tapArea); }, 3) >= 0;
}

/// The stored profile document, as the game last wrote it.
inline Json StoredProfile(GameSceneFixture& game) {
  return Json::parse(game.settings.GetString(Code::Game::PlayerData::StoreKey), nullptr, false);
}

inline Code::Game::GameController& Controller(GameSceneFixture& game) {
  return *game.refs.Controller;
}

inline Code::Game::GameModel& Model(GameSceneFixture& game) { return *game.refs.Model; }

}  // namespace screen_test
