/*
 * Two paths lead to the coin hand-out. A kick moves the end point and then searches for goals
 * around it, while the frame step replaces a used spawn point with a new segment and repeats the
 * search at the current end point. Both share the list of pending goals, which can carry over from
 * one search to the next.
 */
#include "kick/road.h"

#include <string>

#include "core/game_model.h"
#include "kick/ball.h"
#include "kick/goal.h"
#include "kick/parabola_controller.h"
#include "platform/log.h"
#include "platform/numbers.h"
#include "platform/physics.h"

namespace Code::Game {

// These two values are the baseline that each kick starts from, so they are read before any kick
// changes them.
void Road::OnCreate() {
  Singleton::OnCreate();
  if (parabolaEndPoint) parabolaStartEndPointZ = parabolaEndPoint->Position().z;
  if (BallParabolaController) startBallSpeed = BallParabolaController->Speed;
}

std::optional<float> Road::EndPointFactor(TimedTap::ETapTiming timing) {
  switch (timing) {
    case TimedTap::ETapTiming::PERFECT:
      return 1.8f;
    case TimedTap::ETapTiming::WELLDONE:
      return 1.5f;
    case TimedTap::ETapTiming::OKAY:
      return 1.25f;
    case TimedTap::ETapTiming::BAD:
      return 1.1f;
  }
  return std::nullopt;
}

// Speed goes back to its baseline before the timing is checked, so a refused timing still resets
// it but leaves the end point alone.
void Road::SetParabolaEndPoint(TimedTap::ETapTiming timing) {
  BallParabolaController->Speed = startBallSpeed;
  const std::optional<float> k = EndPointFactor(timing);
  if (!k) {
    Debug::LogError("SetParabolaEndPoint: argument out of range: timing = " +
                    std::to_string(static_cast<int>(timing)));
    return;
  }
  const std::int64_t powerTimesTen =
      std::int64_t{GameModel::Instance().PlayerData->Statistics.PowerLevel} * 10;
  Vector3 position = parabolaEndPoint->Position();
  // Measured from the recorded start, not the current position, so kicks do not add up. PERFECT at
  // power level 5 gives start + 1.8 x 50, or 90 units further.
  position.z = parabolaStartEndPointZ + *k * static_cast<float>(powerTimesTen);
  parabolaEndPoint->SetPosition(position);
  SetGoalsNearEndPoint(parabolaEndPoint->Position());
}

void Road::SetGoalsNearEndPoint(Vector3 center) {
  PhysicsWorld* physics = scene().TryService<PhysicsWorld>();
  if (!physics) return;
  // At bounce level 10 the sphere's centre lies 115 ahead, so it reaches from 35 to 195 units
  // beyond the given point.
  const float ahead =
      100 + 1.5f * static_cast<float>(GameModel::Instance().PlayerData->Statistics.BounceLevel);
  const std::vector<Collider*> found =
      physics->OverlapSphere({center.x, center.y, center.z + ahead}, 80);
  for (Collider* collider : found)
    if (Goal* goal = collider->GetComponent<Goal>()) goals.push_back(goal);
  if (found.size() <= 3) return;  // too few: the goals found wait for the next call
  // Three distinct pending goals get the coin; with fewer pending, as many as there are.
  for (int marked = 0; marked < 3 && !goals.empty(); ++marked) {
    Goal* goal = goals[Random::Range(0, static_cast<int>(goals.size()))];
    goal->SetHasSpecialCurrency(true);
    // Erasing by value removes duplicates too, so a goal found by two searches cannot be drawn
    // twice.
    std::erase(goals, goal);
  }
  goals.clear();
}

void Road::Update() {
  // The first frame shows the road as it was built; the segment beyond it, out in the fog ahead,
  // streams from the second (the first frame is drawn without waiting for it).
  if (++updates < 2) return;
  GameObject* spawnPoint = WorldSegmentSpawnPoint.Get();
  const Parabola::Ball* ball = Parabola::Ball::Registered();
  if (!spawnPoint || spawnPoint->IsDestroyQueued() || !ball || !World) return;
  if (spawnPoint->transform().Position().z - ball->transform().Position().z > 750) return;

  GameObject& segment = scene().Instantiate(World, spawnPoint->transform().Position(),
                                            Quaternion::Identity(), WorldHolder);
  ++segmentsSpawned;
  scene().Destroy(*spawnPoint);
  // With the handle empty, a segment that has no child tagged SpawnPoint ends the streaming at the
  // next frame's check.
  WorldSegmentSpawnPoint.Reset();
  for (Transform* child : segment.transform().Children()) {
    if (!child->gameObject().CompareTag("SpawnPoint")) continue;
    WorldSegmentSpawnPoint = &child->gameObject();
    Debug::Log("Setting new endpoint!");
    SetGoalsNearEndPoint(parabolaEndPoint->Position());
    break;
  }
}

}  // namespace Code::Game
