/*
 * Applies the three switches to the live profile and doubles as the pause screen. `PausedGame`
 * carries the pause from ShowBackToMainMenuButton to the end of HandleScreenClosing, which then
 * calls Resume unless BackToMain has cleared the flag. `openings` lets a closing that is still
 * waiting notice a newer opening and give way to it.
 */
#include "screens/settings_menu_ui_controller.h"

#include "core/game_model.h"

#include "core/backend_service.h"
#include "platform/haptics.h"
#include "platform/tween.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace Code::Game::UI {

namespace {
// Gives null when the button or its image is missing, so start-up needs no checks of its own.
std::shared_ptr<Sprite> ShownSprite(Button* button) {
  const Image* image = button ? button->GetComponent<Image>() : nullptr;
  return image ? image->GetSprite() : nullptr;
}
}  // namespace

void SettingsMenuUIController::Show(Button* button, const std::shared_ptr<Sprite>& sprite) {
  if (Image* image = button ? button->GetComponent<Image>() : nullptr) image->SetSprite(sprite);
}

void SettingsMenuUIController::OnInitialize() {
  BaseUIController::OnInitialize();
  // Must come before LoadFromPlayerData, because it reads the on-state sprites from the images.
  // With MusicOn false, the load puts MusicOffSpr on the switch, and reading afterwards would take
  // that as the on sprite.
  AddListeners();
  BaseUIController::Close(0);
  LoadFromPlayerData();
  // Covers 1 s of slide plus 0.5 s of fade, so the canvas group stays on until both are through.
  CloseAnimTime = 1.5f;
  if (backToMain) backToMain->gameObject().SetActive(false);
}

void SettingsMenuUIController::AddListeners() {
  MusicOnSpr = ShownSprite(Music);
  SoundEffectsOnSpr = ShownSprite(SoundEffects);
  HapticsOnSpr = ShownSprite(Haptics);
  if (Music) Music->AddListener([this] { ToggleMusic(); });
  if (SoundEffects) SoundEffects->AddListener([this] { ToggleSoundEffects(); });
  if (Haptics) Haptics->AddListener([this] { ToggleHaptics(); });
  if (Close) Close->AddListener([this] { CloseAndSave(); });
  if (backToMain) backToMain->AddListener([this] { BackToMain(); });
}

void SettingsMenuUIController::LoadFromPlayerData() {
  const PlayerSettings& settings = Model->PlayerData->Settings;
  Show(Music, settings.MusicOn ? MusicOnSpr : MusicOffSpr);
  Show(SoundEffects, settings.SoundEffectsOn ? SoundEffectsOnSpr : SoundEffectsOffSpr);
  Show(Haptics, settings.HapticsOn ? HapticsOnSpr : HapticsOffSpr);
}

// The switches change the live profile only; the Close button saves it.
void SettingsMenuUIController::ToggleMusic() {
  PlayerSettings& settings = Model->PlayerData->Settings;
  settings.MusicOn = !settings.MusicOn;
  Show(Music, settings.MusicOn ? MusicOnSpr : MusicOffSpr);
  // Sent after the flip, so a listener that reads MusicOn gets the new value.
  OnMusicSwitched.Invoke();
}

void SettingsMenuUIController::ToggleSoundEffects() {
  PlayerSettings& settings = Model->PlayerData->Settings;
  settings.SoundEffectsOn = !settings.SoundEffectsOn;
  Show(SoundEffects, settings.SoundEffectsOn ? SoundEffectsOnSpr : SoundEffectsOffSpr);
}

void SettingsMenuUIController::ToggleHaptics() {
  PlayerSettings& settings = Model->PlayerData->Settings;
  settings.HapticsOn = !settings.HapticsOn;
  Show(Haptics, settings.HapticsOn ? HapticsOnSpr : HapticsOffSpr);
  // The leading :: picks the platform type; inside this class plain `Haptics` is the switch
  // button.
  if (::Haptics* haptics = scene().TryService<::Haptics>()) haptics->SetEnabled(settings.HapticsOn);
}

void SettingsMenuUIController::CloseAndSave() {
  Model->SavePlayerData();
  BaseUIController::Close(0);
}

void SettingsMenuUIController::BackToMain() {
  clickedBackToMain = true;
  // The shot is abandoned now: no later closing may resume it, whatever opens before this one ends.
  PausedGame = false;
  BaseUIController::Close(0);
  OnBackToMainAsked.Invoke();
}

// Can be called just before or just after the opening starts, since HandleScreenOpening changes
// neither the button nor `PausedGame`.
void SettingsMenuUIController::ShowBackToMainMenuButton() {
  if (backToMain) backToMain->gameObject().SetActive(true);
  PausedGame = true;
}

Routine SettingsMenuUIController::HandleScreenOpening() {
  // Counted before the wait below, so an older closing that wakes during that wait already sees
  // the new opening.
  ++openings;
  const std::string& id = BackendService::Instance().ID();
  if (backendID) backendID->SetText(id);
  if (backendCaption) backendCaption->SetText(id.empty() ? "OFFLINE" : "PLAYER ID");
  clickedBackToMain = false;
  co_await WaitForSeconds{OpenAnimTime};
  SetCanvasGroupActive(true);
  if (Tweens* tweens = scene().TryService<Tweens>()) {
    Sequence slide = tweens->CreateSequence();
    if (fadeBG) slide.Append(tweens->Fade(*fadeBG, FadeAlpha, FadeTime));
    if (SettingsHolder) slide.Append(tweens->LocalMoveY(SettingsHolder->transform(), 0, SlideTime));
  }
}

Routine SettingsMenuUIController::HandleScreenClosing() {
  // If this closing starts at 1 and the screen is opened again, the count is 2 after the wait; the
  // two differ, and the routine ends without switching the canvas group off.
  const int openingsBefore = openings;
  // Hidden at the start, so the shot cannot be abandoned while the panel is sliding away.
  if (backToMain) backToMain->gameObject().SetActive(false);
  if (Tweens* tweens = scene().TryService<Tweens>()) {
    Sequence slide = tweens->CreateSequence();
    if (SettingsHolder)
      slide.Append(tweens->LocalMoveY(SettingsHolder->transform(), HiddenHeight, SlideTime));
    if (fadeBG) slide.Append(tweens->Fade(*fadeBG, 0, FadeTime));
  }
  co_await WaitForSeconds{CloseAnimTime};
  // Opened again while this closing waited (the start-up's closing takes 1.5 s too): the newer
  // opening decides, so the popup stays up.
  if (openings != openingsBefore) co_return;
  SetCanvasGroupActive(false);
  if (PausedGame) {
    // The resume request waits until the popup is gone, so the ball does not move behind it.
    // Clearing `PausedGame` afterwards keeps a later closing, say over the main menu, from asking
    // again.
    if (!clickedBackToMain) Resume();
    PausedGame = false;
  }
}

void SettingsMenuUIController::Resume() {
  OnResumeAsked.Invoke();
  if (backToMain) backToMain->gameObject().SetActive(false);
}

}  // namespace Code::Game::UI
