// The road: streams a new segment whenever the ball comes within 750 units of the last spawn
// point, places the kick's end point by the kick quality and the power level, and hands the
// special coin to three goals near it. Goal groups register themselves here when they start. A
// singleton on its own object; its frame step streams the road.
#pragma once

#include <optional>
#include <vector>

#include "core/singleton.h"
#include "kick/tap_model.h"
#include "platform/handle.h"
#include "platform/math.h"
#include "platform/scene.h"

namespace Code::Game::Parabola {
class ParabolaController;
}
namespace Code::Game::Util {
class GoalsHolder;
}

namespace Code::Game {

class Goal;

class Road : public Util::Singleton<Road> {
 public:
  // --- scene data ---
  /// Marker at the far end of the kick's parabola; moved before each kick.
  Transform* parabolaEndPoint = nullptr;
  /// The ball's parabola follower; its speed at start-up is restored before every kick.
  Parabola::ParabolaController* BallParabolaController = nullptr;
  Handle<GameObject> WorldSegmentSpawnPoint;  // none once destroyed or when missing
  SceneTemplate World;                        // one road segment
  Transform* WorldHolder = nullptr;           // parent of the spawned segments

  // --- code: each goal group adds itself when it starts ---
  std::vector<Util::GoalsHolder*> GoalsHolders;

  /// Moves the parabola's end point by the kick quality and the power level, then hands the
  /// special coin to goals near it. A timing outside the enumeration is refused (logged).
  void SetParabolaEndPoint(TimedTap::ETapTiming timing);
  /// Marks three goals found in the sphere of radius 80 that lies 100 + 1.5 x BounceLevel ahead.
  void SetGoalsNearEndPoint(Vector3 center);
  /// The end-point factor of a timing; none outside the enumeration.
  static std::optional<float> EndPointFactor(TimedTap::ETapTiming timing);
  /// How many segments were spawned since start-up (the state dump reports it).
  int SegmentsSpawned() const { return segmentsSpawned; }

  /// Registers the road and records the end point's start and the path's speed.
  void OnCreate() override;
  /// A new segment whenever the ball comes within 750 units of the spawn point.
  void Update() override;

 private:
  float parabolaStartEndPointZ = 0;
  float startBallSpeed = 0;
  std::vector<Goal*> goals;  // scratch: goals near the end point still waiting for a coin
  int segmentsSpawned = 0;
  int updates = 0;
};

}  // namespace Code::Game
