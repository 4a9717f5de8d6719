// Restores from the game server as a player meets them: a fresh install of a device whose account
// exists, played on the real game world headless, logged in to the real `longshot-server` on a
// free loopback port, with a finger's taps at the widgets' places on the screen. The account holds
// values out of range.
#include <gtest/gtest.h>

#include "core/backend_service.h"
#include "customisation/character_menu_ui_controller.h"
#include "customisation/unlockable_body_button.h"
#include "screens/game_over_ui_controller.h"
#include "screens/in_game_ui_controller.h"
#include "screens/main_menu_ui_controller.h"
#include "tests/screens/screen_test_support.h"
#include "tests/server/server_support.h"

namespace {

using Code::Game::GameController;
using namespace screen_test;

class RestoreScenarioTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(server.Failure(), ""); }

  /// A fresh install on `dir` as the development device `device`: the game starts, the new player
  /// picks a coach by tapping the first-coach popup, and the restore finishes.
  void StartFreshInstall(const std::string& device) {
    game = std::make_unique<GameSceneFixture>(
        dir.Path(), 9.0f / 16.0f, OnlineAs(server.Url(), device), ERuntimePlatform::EDITOR);
    ASSERT_TRUE(TapWhenReady(*game, game->world->UI().FindButton("Orrin")));
    ASSERT_TRUE(TapWhenReady(*game, game->world->UI().FindButton("acceptButton")));
    ASSERT_GE(RunUntil(
                  *game, [&] { return game->log.ContainsFragment(RestoredLine); }, 15),
              0)
        << "the restore finished";
  }
  GameController& Game() { return Controller(*game); }

  static constexpr const char* RestoredLine = "BackendService: the profile is restored";
  ServerProcess server{{"--test-faults"}};
  TempDir dir;
  std::unique_ptr<GameSceneFixture> game;
};

TEST_F(RestoreScenarioTest, ValuesOutOfRangeFromTheServerAreCheckedAsAStoredProfileIs) {
  ASSERT_TRUE(SeedAccount(server.Url(), "phone-range",
                          Json::parse(R"([{"name":"level_power","value":2147483647},
                                          {"name":"level_bounce","value":2147483647}])"),
                          {{"unlocked_faces", "000"}}));
  StartFreshInstall("phone-range");
  const PlayerStatistics& statistics = Game().PlayerData->Statistics;
  ASSERT_EQ(statistics.PowerLevel, 100);
  ASSERT_EQ(statistics.BounceLevel, 100);

  // The default face is still owned: the face tab's first button has no padlock.
  ASSERT_TRUE(TapWhenReady(*game, Game().MainMenuUIController->clothing));
  ASSERT_TRUE(TapWhenReady(*game, Game().characterMenuUIController->faceMenu));
  const auto& faces = Game().characterMenuUIController->BodyButtons();
  ASSERT_GE(RunUntil(
                *game, [&] { return !faces.empty(); }, 3),
            0);
  EXPECT_TRUE(faces.front()->ShowsOwnedLook());

  // A shot at the top power ends as any other does.
  ASSERT_TRUE(TapWhenReady(*game, Game().characterMenuUIController->mainMenu));
  ASSERT_TRUE(TapWhenReady(*game, Game().MainMenuUIController->perfectTapBtn));
  EXPECT_GE(RunUntil(
                *game, [&] { return Game().GameOverUIController->IsOpen(); }, 90),
            0)
      << "the shot ends";
}

}  // namespace
