#include "kick/shot_result_view.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "kick/ball.h"
#include "kick/timed_tap_controller.h"
#include "platform/numbers.h"
#include "platform/ui/text.h"

namespace Code::Game::UI {

void ShotResultView::Refresh() {
  const Parabola::Ball* ball = Parabola::Ball::Registered();
  if (!ball) return;
  const auto* tap = TimedTap::TimedTapController::Registered();
  ShotResult shot;
  shot.Goal = ball->HitGoal();
  shot.MissedTap =
      tap && tap->CurrentModel() && tap->CurrentModel()->Timing == TimedTap::ETapTiming::BAD;
  shot.TapEarly = tap && tap->TappedEarly();
  shot.NewBest = ball->SetNewBest();
  shot.Distance = ball->DistanceText();
  shot.Reward = ball->lastCurrencyReward;
  shot.DistanceCoins = ball->DistanceReward();
  shot.Gems = ball->ReceiveSpecialCurrency() ? Parabola::Ball::SpecialCurrencyReward : 0;
  Show(shot);
}

void ShotResultView::Show(const ShotResult& shot) {
  if (title)
    title->SetText(shot.Goal         ? "GOAL!"
                   : !shot.MissedTap ? "NICE SHOT!"
                   : shot.TapEarly   ? "TOO EARLY"
                                     : "TOO LATE");
  if (distanceCaption) {
    distanceCaption->SetText(shot.NewBest ? "NEW BEST!" : "DISTANCE");
    distanceCaption->SetColor(shot.NewBest ? newBestColor : captionColor);
  }
  if (distance)
    distance->SetText((shot.Distance.empty() ? std::string("0") : shot.Distance) + " m");
  // Written as the coin marker on the road and every other coin amount are: no group separators.
  if (reward) reward->SetText("+" + std::to_string(shot.Reward));
  if (rewardParts) rewardParts->SetText(RewardParts(shot));
}

std::string ShotResultView::RewardParts(const ShotResult& shot) {
  std::string parts = std::to_string(shot.DistanceCoins) + " for distance";
  if (shot.Goal) parts += " \u00B7 \u00D72 goal";
  const long long beforeOffer = static_cast<long long>(shot.DistanceCoins) * (shot.Goal ? 2 : 1);
  if (shot.Reward > beforeOffer) parts += " \u00B7 \u00D72 advert";
  if (shot.Gems > 0)
    parts += " \u00B7 +" + std::to_string(shot.Gems) + (shot.Gems == 1 ? " gem" : " gems");
  return parts;
}

void LiveDistanceLabel::Update() {
  const Parabola::Ball* ball = Parabola::Ball::Registered();
  if (!label || !ball) return;
  // Once the shot has ended the counter stands at the shot's figure: a ball still rolling along
  // its path after a goal does not count on behind the result.
  const float z = ball->grounded ? ball->ShotEndZ() : ball->transform().Position().z;
  const int metres = std::max(0, Parabola::Ball::WholeMetres(z));
  if (metres == shownMetres) return;  // text only changes with the whole metre
  shownMetres = metres;
  label->SetText(FormatN0(metres) + " m");
}

}  // namespace Code::Game::UI
