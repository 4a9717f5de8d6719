// The settings popup's switches in the running game: music off is saved by the close button and
// still off after a restart; sound effects off silences the kick, bounces and cheers but not the
// music; haptics off mutes the pulse; a switch left through the back-to-main-menu button is in
// effect but not saved; the backend identifier's label.
#include "screens/settings_menu_ui_controller.h"

#include <gtest/gtest.h>

#include <string>

#include "kick/audio_controller.h"
#include "kick/ball.h"
#include "platform/audio.h"
#include "platform/haptics.h"
#include "screens/in_game_ui_controller.h"
#include "screens/main_menu_ui_controller.h"
#include "tests/screens/screen_test_support.h"

namespace {

using Code::Game::AudioController;
using Code::Game::UI::SettingsMenuUIController;
using namespace screen_test;

// Each test plays the real game headless on a profile in its own temporary folder. The helpers
// reach into the running game, so they are valid only after Start and until game is reset.
class SettingsTest : public ::testing::Test {
 protected:
  // Only the first call stores a profile. A later call builds a new game on the same folder, so it
  // loads what the previous run saved, which is how a test restarts the game.
  void Start() {
    if (!stored) StoreProfile(dir.Path());
    stored = true;
    game = std::make_unique<GameSceneFixture>(dir.Path());
    game->RunFrames(2);
  }
  // The wait gives the popup time to open, because Click refuses a button that cannot take a tap
  // yet.
  void OpenFromMainMenu() {
    ASSERT_TRUE(Click(*game, "Settings"));
    game->RunSeconds(1.6f);
  }
  SettingsMenuUIController& Settings() { return *Controller(*game).SettingsMenuUIController; }
  // Returns the sprite's address, so tests compare which picture is set, not its pixels.
  const Sprite* Shown(Button* button) { return button->GetComponent<Image>()->GetSprite().get(); }
  AudioController& Audio() { return AudioController::Instance(); }

  TempDir dir;
  bool stored = false;
  std::unique_ptr<GameSceneFixture> game;
};

TEST_F(SettingsTest, MusicOffIsSavedOnCloseAndStillOffAfterARestart) {
  Start();
  // This reference belongs to the first run. After the restart the source is fetched again through
  // Audio().
  AudioSource& music = *Audio().BGSource;
  EXPECT_TRUE(music.IsPlaying()) << "music on in a stored default profile";
  OpenFromMainMenu();
  EXPECT_EQ(Shown(Settings().Music), Settings().MusicOnSpr.get());
  ASSERT_TRUE(Click(*game, "Music"));
  EXPECT_FALSE(Model(*game).PlayerData->Settings.MusicOn);
  EXPECT_FALSE(music.IsPlaying()) << "stopped at once";
  EXPECT_EQ(Shown(Settings().Music), Settings().MusicOffSpr.get());
  // Were both pictures the same sprite, the picture checks here would pass without showing any
  // change.
  EXPECT_NE(Settings().MusicOffSpr, Settings().MusicOnSpr);
  EXPECT_EQ(StoredProfile(*game)["Settings"]["MusicOn"], true) << "a switch alone saves nothing";
  ASSERT_TRUE(Click(*game, "Close"));
  EXPECT_EQ(StoredProfile(*game)["Settings"]["MusicOn"], false);
  // The old game must go first: the assignment in Start builds the new fixture before it would
  // release the old one.
  game.reset();

  Start();  // the next run of the game
  Settings();
  // A play count of zero also rules out music that started and was stopped again during the first
  // two frames.
  EXPECT_EQ(Audio().BGSource->PlayCount(), 0) << "no music at start-up";
  EXPECT_EQ(Shown(Settings().Music), Settings().MusicOffSpr.get())
      << "the switch starts on its off picture";
  EXPECT_EQ(Shown(Settings().SoundEffects), Settings().SoundEffectsOnSpr.get());
  OpenFromMainMenu();
  ASSERT_TRUE(Click(*game, "Music"));
  EXPECT_TRUE(Audio().BGSource->IsPlaying()) << "switched on again, the music starts";
}

TEST_F(SettingsTest, SoundEffectsOffSilencesEffectsButNotTheMusic) {
  Start();
  AudioSource& effects = *Audio().BounceEffectSource;
  AudioSource& cheers = *Audio().CheerEffectSource;
  Audio().PlayCheerEffect(Audio().Cheer);  // a cheer that starts while effects are on
  OpenFromMainMenu();
  ASSERT_TRUE(Click(*game, "SoundEffects"));
  EXPECT_EQ(Shown(Settings().SoundEffects), Settings().SoundEffectsOffSpr.get());
  ASSERT_TRUE(Click(*game, "Close"));
  // Time for the popup to close, so that the tap area below can take the click.
  game->RunSeconds(2);

  // Counted after the cheer above and the clicks in the popup, so only sounds started from here on
  // can change the result.
  const int effectPlays = effects.PlayCount(), cheerPlays = cheers.PlayCount();
  ASSERT_TRUE(Click(*game, "perfectTapBtn"));
  // Running to the first bounce puts both the kick and a ground contact inside the measured
  // stretch. RunUntil returns -1 on a timeout, hence the check against 0.
  ASSERT_GE(
      RunUntil(*game, [&] { return Code::Game::Parabola::Ball::Instance().HadFirstBounce(); }), 0);
  // Asked for directly, so the check does not depend on whether this shot earns a cheer.
  Audio().PlayCheerEffect(Audio().Cheer);
  EXPECT_EQ(effects.PlayCount(), effectPlays) << "no kick or bounce sound";
  EXPECT_EQ(cheers.PlayCount(), cheerPlays) << "no cheer";
  EXPECT_TRUE(Audio().BGSource->IsPlaying()) << "the music plays on";
  const int stops = cheers.StopCount();
  Audio().StopCheerEffect();
  EXPECT_EQ(cheers.StopCount(), stops + 1) << "stopping a cheer works whatever the switch";
  EXPECT_EQ(StoredProfile(*game)["Settings"]["SoundEffectsOn"], false);
}

TEST_F(SettingsTest, HapticsOffMutesThePulseOfTheKick) {
  Start();
  OpenFromMainMenu();
  ASSERT_TRUE(Click(*game, "Haptics"));
  EXPECT_FALSE(game->haptics->IsEnabled());
  EXPECT_EQ(Shown(Settings().Haptics), Settings().HapticsOffSpr.get());
  ASSERT_TRUE(Click(*game, "Close"));
  game->RunSeconds(2);
  // Taken after the popup's own clicks, so a pulse from those would not count against the kick.
  const int pulses = game->haptics->PulseCount();
  ASSERT_TRUE(Click(*game, "perfectTapBtn"));
  ASSERT_GE(
      RunUntil(*game, [&] { return Code::Game::Parabola::Ball::Instance().HadFirstBounce(); }), 0);
  game->RunSeconds(1);
  EXPECT_EQ(game->haptics->PulseCount(), pulses)
      << "neither the launch nor a ground contact pulses";
}

TEST_F(SettingsTest, ASwitchLeftThroughBackToMainIsInEffectButNotSaved) {
  Start();
  ASSERT_TRUE(Click(*game, "perfectTapBtn"));
  // The popup is opened from a running shot here, so the in-game screen must be up before Settings
  // is clicked.
  ASSERT_GE(RunUntil(
                *game, [&] { return Controller(*game).InGameUIController->IsOpen(); }, 5),
            0);
  ASSERT_TRUE(Click(*game, "Settings"));
  game->RunSeconds(1.6f);
  ASSERT_TRUE(Click(*game, "SoundEffects"));
  ASSERT_TRUE(Click(*game, "backToMain"));
  game->RunSeconds(2);
  // The running model and the stored profile disagree on purpose: the switch is off in memory,
  // while the file still says on.
  EXPECT_FALSE(Model(*game).PlayerData->Settings.SoundEffectsOn);
  EXPECT_EQ(StoredProfile(*game)["Settings"]["SoundEffectsOn"], true);
}

// Mended fault: only the switch itself took a tap; a tap on its row's label did nothing.
TEST_F(SettingsTest, ATapOnASwitchRowsLabelFlipsItsSwitchOnce) {
  Start();
  OpenFromMainMenu();
  const auto& settings = Model(*game).PlayerData->Settings;
  // The value is a pointer into the live model, so each check reads the setting as it stands after
  // the latest tap.
  struct Row {
    const char* caption;
    Button* toggle;
    const bool* value;
    const Sprite* offPicture;
  };
  const Row rows[] = {
      {"Music Caption", Settings().Music, &settings.MusicOn, Settings().MusicOffSpr.get()},
      {"SoundEffects Caption", Settings().SoundEffects, &settings.SoundEffectsOn,
       Settings().SoundEffectsOffSpr.get()},
      {"Haptics Caption", Settings().Haptics, &settings.HapticsOn, Settings().HapticsOffSpr.get()}};
  const auto tapAt = [&](Vector2 at) {
    ASSERT_TRUE(TapAt(*game, at));
    game->RunFrames(3);
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.caption);
    // The caption is looked up under the switch's parent, so each row finds its own label.
    const Transform* caption = row.toggle->transform().Parent()->Find(row.caption);
    ASSERT_NE(caption, nullptr);
    const UIRect label = caption->gameObject().GetComponent<RectTransform>()->ScreenRect();
    // Each row must start switched on: the label's tap turns it off and the switch's tap turns it
    // on again.
    ASSERT_TRUE(*row.value);
    // A label at X 100 and 200 wide, for example, is tapped at x 160, halfway up its height.
    tapAt({label.X + label.Width * 0.3f, label.Y + label.Height / 2});
    EXPECT_FALSE(*row.value) << "the label's tap flips the switch";
    EXPECT_EQ(Shown(row.toggle), row.offPicture) << "and its picture";
    Vector2 centre;
    ASSERT_TRUE(game->world->UI().ScreenCentre(*row.toggle, centre));
    tapAt(centre);
    // If the switch and its row both handled this tap, the value would go from off to on and back
    // to off, and this check would fail.
    EXPECT_TRUE(*row.value) << "a tap on the switch itself flips it once, not twice";
  }
}

TEST_F(SettingsTest, TheIdentifierLabelShowsTheBackendPlayer) {
  Start();
  OpenFromMainMenu();
  EXPECT_EQ(Settings().backendID->GetText(), "") << "no backend login on the desktop";
  EXPECT_EQ(Settings().backendCaption->GetText(), "OFFLINE");
}

}  // namespace
