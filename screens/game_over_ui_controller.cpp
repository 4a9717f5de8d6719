/*
 * Wires the result screen's buttons at start-up and then treats every opening as one payment
 * round. HandleScreenOpening clears `collected` and settles the offer, Retry sets the flag and
 * fires OnRetryAsked, and Update polls the leaderboard until the awaited record has a rank.
 * `awaitedRecord` links AwaitRankFor to Update; 0 means that nothing is awaited.
 */
#include "screens/game_over_ui_controller.h"

#include "core/game_model.h"

#include "platform/game_object.h"
#include "platform/leaderboard.h"
#include "platform/numbers.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "screens/rewarded_video_ad_button.h"

namespace Code::Game::UI {

void GameOverUIController::OnInitialize() {
  CommonFormUIController::OnInitialize();
  AddListeners();
  Close(0);
}

void GameOverUIController::AddListeners() {
  if (retry) retry->AddListener([this] { Retry(); });
  if (boardLink) {
    boardLink->AddListener([this] { AskFor(Base::EScreen::BOARD); });
    boardLink->gameObject().SetActive(false);
  }
  if (Settings) Settings->AddListener([this] { AskFor(Base::EScreen::SETTINGS); });
}

void GameOverUIController::Retry() {
  if (collected || (Scorex2 && Scorex2->IsShowingAdvert())) return;
  // Set before the event goes out, so another press before the next opening stops at the guard
  // above.
  collected = true;
  // The offer and the rank belong to the shot just paid: they go with the payment.
  if (Scorex2) Scorex2->gameObject().SetActive(false);
  AwaitRankFor(0);
  OnRetryAsked.Invoke();
}

Routine GameOverUIController::HandleScreenOpening() {
  co_await WaitForSeconds{OpenAnimTime};
  collected = false;
  UpdateDoubleScoreOffer();
  SetCanvasGroupActive(true);
}

void GameOverUIController::AwaitRankFor(int record) {
  awaitedRecord = record;
  if (boardLink) boardLink->gameObject().SetActive(false);
}

void GameOverUIController::Update() {
  // The visible link doubles as the done flag: polling rests until AwaitRankFor hides it again.
  if (awaitedRecord <= 0 || !boardLink || boardLink->gameObject().ActiveSelf()) return;
  const Leaderboard* board = scene().TryService<Leaderboard>();
  const std::optional<Leaderboard::OnlineScore> ranked =
      board ? board->LastOnlineScore(Leaderboard::DistanceBoard) : std::nullopt;
  // The last ranked score may belong to an earlier shot, so it must equal the awaited record.
  if (!ranked || ranked->Score != awaitedRecord) return;
  if (boardLinkText)
    boardLinkText->SetText("You are #" + FormatN0(ranked->Result.Rank) +
                           " \xE2\x80\x94 see the board");
  boardLink->gameObject().SetActive(true);
}

void GameOverUIController::UpdateDoubleScoreOffer() {
  PlayerSettings& settings = Model->PlayerData->Settings;
  // With Shots at 3 and a threshold of 3 the offer shows, a new threshold of 2 to 4 is drawn and
  // the count restarts at 0.
  const bool offer = settings.Shots >= settings.ShotsTillNextDoubleScore;
  if (offer) {
    settings.ShotsTillNextDoubleScore =
        Random::Range(MinShotsTillDoubleScore, MaxShotsTillDoubleScore + 1);
    settings.Shots = 0;
  }
  if (Scorex2) Scorex2->gameObject().SetActive(offer);
}

}  // namespace Code::Game::UI
