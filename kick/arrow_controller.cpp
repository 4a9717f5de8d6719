#include "kick/arrow_controller.h"

#include <cmath>

#include "platform/numbers.h"
#include "platform/physics.h"
#include "platform/scene.h"

namespace Code::Game::TimedTap {

float ArrowController::SweepX(double t) {
  // Ping-pong over one second, computed in double so a long session keeps its phase.
  const double period = std::fmod(t, 2.0);
  // At t = 3.25 the period is 1.25, so p is 0.75 and x is -0.65 + 1.3 * 0.75 = 0.325, on the way
  // back.
  const double p = period <= 1.0 ? period : 2.0 - period;
  return Mathf::Lerp(-SweepHalfWidth, SweepHalfWidth, static_cast<float>(p));
}

bool ArrowController::BeforeCentre(double t) {
  // Rightwards in the first second of each two, leftwards in the second; the centre is at the
  // half of each.
  const double period = std::fmod(t, 2.0);
  const double half = period <= 1.0 ? period : period - 1.0;
  return half < 0.5;
}

void ArrowController::Update() {
  if (!shouldMove) return;
  Vector3 position = transform().Position();
  position.x = SweepX(scene().Time().Time);
  transform().SetPosition(position);
}

void ArrowController::OnTriggerEntry(const TriggerReport& report) {
  const GameObject* zone = report.OtherObject.Get();
  // A report without an object leaves the last colour in place, as does an unknown tag.
  if (!zone) return;
  if (zone->CompareTag("Red"))
    currentOverlappingColor = ETapColor::RED;
  else if (zone->CompareTag("Yellow"))
    currentOverlappingColor = ETapColor::YELLOW;
  else if (zone->CompareTag("Orange-Yellow"))
    currentOverlappingColor = ETapColor::ORANGEYELLOW;
  else if (zone->CompareTag("Orange"))
    currentOverlappingColor = ETapColor::ORANGE;
}

}  // namespace Code::Game::TimedTap
