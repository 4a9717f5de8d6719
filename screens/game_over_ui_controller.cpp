#include "screens/game_over_ui_controller.h"

#include "core/game_model.h"

#include "platform/numbers.h"
#include "platform/ui/button.h"
#include "screens/rewarded_video_ad_button.h"

namespace Code::Game::UI {

void GameOverUIController::OnInitialize() {
  CommonFormUIController::OnInitialize();
  AddListeners();
  Close(0);
}

void GameOverUIController::AddListeners() {
  if (retry) retry->AddListener([this] { Retry(); });
  if (Settings) Settings->AddListener([this] { AskFor(Base::EScreen::SETTINGS); });
}

void GameOverUIController::Retry() {
  if (collected || (Scorex2 && Scorex2->IsShowingAdvert())) return;
  collected = true;
  // The offer belongs to the shot just paid: it goes with the payment.
  if (Scorex2) Scorex2->gameObject().SetActive(false);
  OnRetryAsked.Invoke();
}

Routine GameOverUIController::HandleScreenOpening() {
  co_await WaitForSeconds{OpenAnimTime};
  collected = false;
  UpdateDoubleScoreOffer();
  SetCanvasGroupActive(true);
}

void GameOverUIController::UpdateDoubleScoreOffer() {
  PlayerSettings& settings = Model->PlayerData->Settings;
  const bool offer = settings.Shots >= settings.ShotsTillNextDoubleScore;
  if (offer) {
    settings.ShotsTillNextDoubleScore =
        Random::Range(MinShotsTillDoubleScore, MaxShotsTillDoubleScore + 1);
    settings.Shots = 0;
  }
  if (Scorex2) Scorex2->gameObject().SetActive(offer);
}

}  // namespace Code::Game::UI
