#include "screens/shot_result_view.h"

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
  const bool missed =
      tap && tap->CurrentModel() && tap->CurrentModel()->Timing == TimedTap::ETapTiming::BAD;
  if (title)
    title->SetText(ball->HitGoal()      ? "GOAL!"
                   : !missed            ? "NICE SHOT!"
                   : tap->TappedEarly() ? "TOO EARLY"
                                        : "TOO LATE");
  if (distanceCaption) {
    distanceCaption->SetText(ball->SetNewBest() ? "NEW BEST!" : "DISTANCE");
    distanceCaption->SetColor(ball->SetNewBest() ? newBestColor : captionColor);
  }
  if (distance)
    distance->SetText((ball->DistanceText().empty() ? std::string("0") : ball->DistanceText()) +
                      " m");
  // Written as the coin marker on the road and every other coin amount are: no group separators.
  if (reward) reward->SetText("+" + std::to_string(ball->lastCurrencyReward));
  if (rewardParts) {
    const int doubled = ball->DistanceReward() * (ball->HitGoal() ? 2 : 1);
    rewardParts->SetText(
        RewardParts(ball->DistanceReward(), ball->HitGoal(), ball->lastCurrencyReward > doubled,
                    ball->ReceiveSpecialCurrency() ? Parabola::Ball::SpecialCurrencyReward : 0));
  }
}

std::string ShotResultView::RewardParts(int distanceCoins, bool goal, bool offerTaken, int gems) {
  std::string parts = std::to_string(distanceCoins) + " for distance";
  if (goal) parts += " \u00B7 \u00D72 goal";
  if (offerTaken) parts += " \u00B7 \u00D72 advert";
  if (gems > 0) parts += " \u00B7 +" + std::to_string(gems) + (gems == 1 ? " gem" : " gems");
  return parts;
}

void LiveDistanceLabel::Update() {
  const Parabola::Ball* ball = Parabola::Ball::Registered();
  if (!label || !ball) return;
  // Once the shot has ended the counter stands at the shot's figure: a ball still rolling along
  // its path after a goal does not count on behind the result.
  const int metres = ball->grounded
                         ? std::max(0, Parabola::Ball::WholeMetres(ball->ShotEndZ()))
                         : std::max(0, Parabola::Ball::WholeMetres(ball->transform().Position().z));
  if (metres == shownMetres) return;  // text only changes with the whole metre
  shownMetres = metres;
  label->SetText(FormatN0(metres) + " m");
}

}  // namespace Code::Game::UI
