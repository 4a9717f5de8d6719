// The ball: launched onto the parabola path by the kick, handed to physics at its first ground
// contact with a forward push, pushed again by dunes, spun while in play; it ends the shot when it
// comes to rest or enters a goal, prices the distance, keeps the records and pays the reward when
// the player leaves the game-over screen. It tells what happened through its events, which the
// game controller listens to. A singleton on the ball object.
#pragma once

#include <string>

#include "core/singleton.h"
#include "platform/event.h"
#include "platform/math.h"
#include "platform/routine.h"

class Rigidbody;
class ParticleEffect;
class Text;

namespace Code::Game::Parabola {

class ParabolaController;

class Ball : public Util::Singleton<Ball> {
 public:
  /// Spin rate factor of the mesh: 3 x this in degrees per second.
  float rotationsPerMinute = 100;
  bool grounded = false;       // the shot has ended; stops the spin
  bool hasBeenKicked = false;  // a shot is in play: from launch until the ball comes to rest
  float StartZVelocity = 0;    // z velocity 0.1 s after the first ground contact
  bool StartZVelocitySet = false;

  // --- scene data ---
  Rigidbody* rb = nullptr;
  ParabolaController* Path = nullptr;  // the parabola follower that carries the ball at launch
  Transform* meshTransform = nullptr;
  ParticleEffect* groundParticles = nullptr;
  ParticleEffect* coinsParticles = nullptr;
  ParticleEffect* moneyParticles = nullptr;
  Transform* DistanceMarker = nullptr;
  Transform* CurrencyRewardMarker = nullptr;
  Text* DistanceMarkerText = nullptr;
  Text* CurrencyRewardMarkerText = nullptr;

  bool paused = false;         // set while the game is paused; freezes the per-frame work
  int lastCurrencyReward = 0;  // soft currency of the last shot, paid by AddFinalCurrecny

  // --- what happened (main thread: in the physics step's reports or the ball's frame step) ---
  /// The ball entered a goal (before the shot ends).
  Event OnGoalScored;
  /// The shot ended, at rest or in a goal (HitGoal()); the records and the reward are set.
  Event OnShotEnded;

  bool HadFirstBounce() const { return hadFirstBounce; }
  float ZVelocity() const { return zVelocity; }
  bool HitGoal() const { return hitGoal; }
  bool ReceiveSpecialCurrency() const { return receiveSpecialCurrency; }

  /// Ready for a new shot at the start position, kinematic, markers hidden.
  void Reset();
  /// The launch onto the parabola path.
  void FollowParabola();
  /// 1000 + 6 x BounceLevel: the forward push at the first bounce (a third on dunes).
  float CalculateBounceForce() const;
  /// Ends the shot: distance, reward, records, markers, screens.
  void StopBallMovement();
  /// Pays the shot's reward (and the special coin) and asks the displays to flash green.
  void AddFinalCurrecny();
  /// The double-score offer was earned: the pending reward doubles and its marker is rewritten.
  void DoubleReward();
  /// Raised once the reward has been doubled (the result card shows the new amount).
  Event OnRewardDoubled;

  /// The pause: keeps the velocity, freezes the ball as a kinematic body without gravity and
  /// stops its parabola. False, changing nothing, when it is paused already.
  bool Pause();
  /// Gives the kept velocity back, and the parabola when the ball was still following it (a
  /// pause after the first bounce does not put the ball back on the path).
  void Resume();
  /// The velocity kept by the last pause (units/s).
  Vector3 VelocityWhenPaused() const { return velocityWhenPaused; }
  void RewardSpecialCurrency();
  void SetCurrencyMarkerText();
  /// The distance marker's text, as last written (for the state dump and tests).
  const std::string& DistanceText() const { return distanceText; }
  /// The whole metres a shot that ended at `z` shows and records: truncated, as the distance
  /// record keeps them (0 for what is not a number).
  static int WholeMetres(float z);
  /// The last shot's coins for its distance alone, before a goal or the offer doubled them.
  int DistanceReward() const { return distanceReward; }
  /// Where the last shot ended (its distance), 0 before any.
  float ShotEndZ() const { return shotEndZ; }
  /// The last shot raised the distance record.
  bool SetNewBest() const { return newBest; }
  /// Hard currency a goal with the special coin pays.
  static constexpr int SpecialCurrencyReward = 2;
  const std::string& RewardText() const { return rewardText; }

  /// Seconds the ball may stay at speed 1 or less after its first bounce before the shot ends
  /// even with a z velocity of exactly 0 (which the rest check alone never catches).
  static constexpr float RestTimeout = 0.5f;

  void Start() override;
  void Update() override;
  void OnContact(const ContactReport& contact) override;
  void OnTriggerEntry(const TriggerReport& trigger) override;

 private:
  Routine DisableKinematic();
  Routine SetStartBounceVelocity();
  Routine PlayGoalParticles();
  void GoalRule(GameObject& goalObject);
  void EndRest();
  /// The marker labels live on the interface, apart from their world anchors.
  void ShowMarkerTexts(bool show);

  bool hitGoal = false;
  bool receiveSpecialCurrency = false;
  bool hadFirstBounce = false;
  Vector3 startPos;
  float zVelocity = 0;
  float maxDistance = 0;
  float maxYpos = 0;
  float slowTime = 0;  // seconds at speed <= 1 since the first bounce
  RoutineHandle disableKinematic;
  int distanceReward = 0;
  float shotEndZ = 0;
  bool newBest = false;
  Vector3 velocityWhenPaused;  // units/s
  bool followingParabolaWhenPaused = false;
  std::string distanceText;
  std::string rewardText;
};

}  // namespace Code::Game::Parabola
