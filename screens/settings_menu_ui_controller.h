// The settings popup: music, sound-effect and haptics switches, the backend player identifier and,
// when opened from the in-game bar, the pause screen: closing asks to resume the frozen ball, and
// the back-to-main-menu button asks to abandon the shot (the game controller does both). Opens
// over the main menu, the in-game bar or the game-over screen; slides in from above over a dimmed
// backdrop; closing takes 1.5 s.
#pragma once

#include <memory>

#include "core/base_ui_controller.h"

class Button;
class Image;
class RectTransform;
class Text;
struct Sprite;

namespace Code::Game::UI {

class SettingsMenuUIController : public Base::BaseUIController {
 public:
  // --- scene data ---
  Text* backendID = nullptr;
  /// Shows "PLAYER ID" above a known identifier and "OFFLINE" while there is none (optional).
  Text* backendCaption = nullptr;
  Button* Music = nullptr;
  Button* SoundEffects = nullptr;
  Button* Haptics = nullptr;
  /// Saves and closes. (It hides the base's Close(delay) here: this class calls
  /// BaseUIController::Close.)
  Button* Close = nullptr;
  Button* backToMain = nullptr;
  Image* fadeBG = nullptr;
  RectTransform* SettingsHolder = nullptr;
  // The on-state sprites are taken from the switches' images at start-up.
  std::shared_ptr<Sprite> MusicOnSpr, MusicOffSpr;
  std::shared_ptr<Sprite> SoundEffectsOnSpr, SoundEffectsOffSpr;
  std::shared_ptr<Sprite> HapticsOnSpr, HapticsOffSpr;

  bool PausedGame = false;
  bool clickedBackToMain = false;

  static constexpr float FadeAlpha = 0.75f;    // of the backdrop while open
  static constexpr float FadeTime = 0.5f;      // s
  static constexpr float SlideTime = 1;        // s
  static constexpr float HiddenHeight = 1000;  // local height of the closed panel (canvas units)

  /// Shows the back-to-main-menu button and marks the game as paused by this screen.
  void ShowBackToMainMenuButton();

  /// The music switch changed the profile's MusicOn: the music starts or stops.
  Event OnMusicSwitched;
  /// The pause screen closed without leaving the shot: the ball goes on.
  Event OnResumeAsked;
  /// The back-to-main-menu button abandons the shot: the game is reset and the shot's screens go.
  Event OnBackToMainAsked;

 protected:
  void OnInitialize() override;
  Routine HandleScreenOpening() override;
  Routine HandleScreenClosing() override;

 private:
  void AddListeners();
  void LoadFromPlayerData();
  void ToggleMusic();
  void ToggleSoundEffects();
  void ToggleHaptics();
  void CloseAndSave();
  void BackToMain();
  void Resume();
  static void Show(Button* button, const std::shared_ptr<Sprite>& sprite);

  int openings = 0;  // opening sequences begun so far
};

}  // namespace Code::Game::UI
