#include "kick/shot_result_view.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "kick/ball.h"
#include "platform/numbers.h"
#include "platform/ui/text.h"

namespace Code::Game::UI {

void ShotResultView::Refresh() {
  const Parabola::Ball* ball = Parabola::Ball::Registered();
  if (!ball) return;
  if (title) title->SetText(ball->HitGoal() ? "GOAL!" : "NICE SHOT!");
  if (distance)
    distance->SetText((ball->DistanceText().empty() ? std::string("0") : ball->DistanceText()) +
                      " m");
  // Written as the coin marker on the road and every other coin amount are: no group separators.
  if (reward) reward->SetText("+" + std::to_string(ball->lastCurrencyReward));
}

void LiveDistanceLabel::Update() {
  const Parabola::Ball* ball = Parabola::Ball::Registered();
  if (!label || !ball) return;
  const int metres =
      std::max(0, Mathf::SaturatingToInt(std::floor(ball->transform().Position().z)));
  if (metres == shownMetres) return;  // text only changes with the whole metre
  shownMetres = metres;
  label->SetText(FormatN0(metres) + " m");
}

}  // namespace Code::Game::UI
