/*
 * Carries one shot from launch to payout. Reset prepares the waiting ball, FollowParabola sends it
 * along the path as a kinematic body, and OnContact swaps the path for a forward push at the first
 * ground bounce. The shot then ends either in Update through EndRest or in OnTriggerEntry through
 * GoalRule; StopBallMovement sets the records, the markers and the pending reward. The flags
 * hasBeenKicked, hitGoal and hadFirstBounce decide which of these steps may act. The reward waits
 * in lastCurrencyReward until AddFinalCurrecny pays and clears it, so DoubleReward has to come
 * before that call.
 */
#include "kick/ball.h"

#include <cmath>

#include "core/backend_service.h"
#include "core/game_model.h"
#include "kick/audio_controller.h"
#include "kick/goal.h"
#include "kick/parabola_controller.h"
#include "kick/player_input_controller.h"
#include "platform/haptics.h"
#include "platform/leaderboard.h"
#include "platform/numbers.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/tween.h"
#include "platform/ui/text.h"

namespace Code::Game::Parabola {

namespace {
// The height 6 is also where the drop begins: StopBallMovement moves the distance marker in x and
// z but keeps its y, then tweens it down to MarkerRestHeight.
constexpr Vector3 HiddenMarkerPosition{0, 6, 0};
constexpr float MarkerRestHeight = 1;  // units above the road
constexpr float MarkerDropTime = 1;    // s
constexpr float MarkerSideOffset = 0.8f;

}  // namespace

void Ball::Start() {
  startPos = transform().Position();
  Reset();
}

void Ball::Reset() {
  // A launch's pending hand-over to physics must not turn the waiting ball physical later.
  disableKinematic.Stop();
  StartZVelocitySet = false;
  // A kinematic body ignores gravity, so the waiting ball stays put; the gravity flag is set again
  // because Pause may have cleared it.
  if (rb) {
    rb->SetIsKinematic(true);
    rb->SetUseGravity(true);
  }
  paused = false;
  hadFirstBounce = false;
  // lastCurrencyReward and shotEndZ are not cleared here, so the last shot's figures can still be
  // read after a reset.
  hitGoal = receiveSpecialCurrency = grounded = hasBeenKicked = newBest = false;
  distanceReward = 0;
  slowTime = 0;
  transform().SetPosition(startPos);
  for (Transform* marker : {DistanceMarker, CurrencyRewardMarker}) {
    if (!marker) continue;
    marker->SetPosition(HiddenMarkerPosition);
    marker->gameObject().SetActive(false);
  }
  ShowMarkerTexts(false);
}

void Ball::ShowMarkerTexts(bool show) {
  for (Text* text : {DistanceMarkerText, CurrencyRewardMarkerText})
    if (text) text->gameObject().SetActive(show);
}

float Ball::CalculateBounceForce() const {
  const int bounceLevel = GameModel::Instance().PlayerData->Statistics.BounceLevel;
  // Level 10 gives 1060. The product is formed in 64 bits because 6 times a very large level would
  // overflow an int.
  return static_cast<float>(1000 + 6 * std::int64_t{bounceLevel});
}

void Ball::FollowParabola() {
  Code::Game::PlayerData& profile = *GameModel::Instance().PlayerData;
  PlayerStatistics& statistics = profile.Statistics;
  grounded = false;
  if (rb) rb->SetIsKinematic(true);
  hasBeenKicked = true;
  Mathf::SaturatingIncrement(profile.Settings.Shots);
  // The records are copied at launch: maxYpos starts at the old height record, so only a higher
  // flight raises it, and maxDistance is the mark StopBallMovement compares against.
  maxDistance = static_cast<float>(statistics.TopDistance);
  maxYpos = static_cast<float>(statistics.TopHeight);
  ParabolaController& path = *Path;
  // Worked out afresh from StartSpeed, so repeated kicks do not add up: power level 10 is 5 above
  // StartSpeed.
  path.Speed = path.StartSpeed + 0.5f * static_cast<float>(statistics.PowerLevel);
  if (path.Speed > static_cast<float>(statistics.TopSpeed))
    statistics.TopSpeed = Mathf::SaturatingToInt(path.Speed);
  path.FollowParabola();
  disableKinematic = StartRoutine(DisableKinematic());
}

Routine Ball::DisableKinematic() {
  co_await WaitForSeconds{3};
  // A pause freezes the ball as a kinematic body; physics comes on only once play resumes.
  co_await WaitUntil{[this] { return !paused; }};
  if (rb) {
    rb->SetIsKinematic(false);
    rb->SetUseGravity(true);
  }
}

Routine Ball::SetStartBounceVelocity() {
  // The wait lets the push of the first bounce act on the body before its speed is sampled;
  // StartZVelocitySet tells readers that the sample has been taken.
  co_await WaitForSeconds{0.1f};
  StartZVelocity = rb ? rb->Velocity().z : 0;
  StartZVelocitySet = true;
}

void Ball::Update() {
  if (!hasBeenKicked || paused) return;
  const float dt = scene().Time().DeltaTime;
  const float y = transform().Position().y;
  if (y > maxYpos) maxYpos = y;
  if (!grounded && meshTransform)
    meshTransform->Rotate(Vector3::Right(), 3 * rotationsPerMinute * dt);
  const Vector3 velocity = rb ? rb->Velocity() : Vector3::Zero();
  zVelocity = velocity.z;

  const bool slow = velocity.Length() <= 1;
  // Falls back to 0 in a faster frame, so only an unbroken slow spell after the first bounce can
  // reach RestTimeout.
  slowTime = slow && hadFirstBounce ? slowTime + dt : 0;
  // A slow ball that still has some z velocity ends the shot in this frame, while one with a z
  // velocity of exactly 0 has to wait out the timeout: speed 0.8 with z 0.3 ends at once, speed 0
  // needs 0.5 s.
  if ((slow && zVelocity != 0) || slowTime >= RestTimeout) EndRest();
}

void Ball::EndRest() {
  GameModel& model = GameModel::Instance();
  PlayerStatistics& statistics = model.PlayerData->Statistics;
  // The height is stored before StopBallMovement so that its save or notice covers it; after a
  // goal StopBallMovement has already run, which is why the height gives its own notice.
  if (maxYpos > static_cast<float>(statistics.TopHeight)) {
    statistics.TopHeight = Mathf::SaturatingToInt(maxYpos);
    model.NotifyProfileChanged();
  }
  // GoalRule has already ended a goal shot; a second call here would count the goal twice in
  // Accuracy and raise OnShotEnded again.
  if (!hitGoal && hasBeenKicked) StopBallMovement();
  hasBeenKicked = false;
  hadFirstBounce = false;
  slowTime = 0;
}

void Ball::OnContact(const ContactReport& contact) {
  if (!hasBeenKicked) return;
  const int ground = scene().NameToLayer("Ground");
  const int dune = scene().NameToLayer("BounceDune");
  AudioController& audio = AudioController::Instance();
  if (contact.OtherLayer == ground) {
    audio.PlayBounceEffect(audio.GrassHit);
    if (Haptics* haptics = scene().TryService<Haptics>()) haptics->HeavyImpact();
    if (groundParticles) groundParticles->Play();
    // Only the first ground contact of a shot makes the hand-over from path to push; later ones
    // give just the sound, the haptics and the particles.
    if (!hadFirstBounce) {
      PlayerInputController& steering = PlayerInputController::Instance();
      if (steering.Target) steering.Target->SetPosition(Vector3::Zero());
      steering.Target = &transform();
      Path->StopFollowParabola();
      if (rb) rb->AddForce(Vector3::Forward() * CalculateBounceForce(), EForceMode::FORCE);
      StartRoutine(SetStartBounceVelocity());
    }
    hadFirstBounce = true;
  }
  if (contact.OtherLayer == dune) {
    audio.PlayBounceEffect(audio.GrassHit);
    // At bounce level 10 a dune pushes with 1060 / 3, about 353, on each reported contact and not
    // just the first.
    if (rb) rb->AddForce(Vector3::Forward() * (CalculateBounceForce() / 3), EForceMode::FORCE);
  }
}

void Ball::OnTriggerEntry(const TriggerReport& trigger) {
  GameObject* other = trigger.OtherObject.Get();
  if (other && trigger.OtherLayer == scene().NameToLayer("Goal")) GoalRule(*other);
}

void Ball::GoalRule(GameObject& goalObject) {
  // Set before StopBallMovement runs, which reads it to double the reward; EndRest reads it later
  // so as not to end the shot again.
  hitGoal = true;
  if (Goal* goal = goalObject.GetComponent<Goal>()) {
    receiveSpecialCurrency = goal->HasSpecialCurrecny();
    if (goal->particles) goal->particles->Stop(true);
  }
  AudioController& audio = AudioController::Instance();
  audio.PlayCheerEffect(audio.Cheer);
  OnGoalScored.Invoke();
  StartRoutine(PlayGoalParticles());
  StopBallMovement();
}

Routine Ball::PlayGoalParticles() {
  co_await WaitForSeconds{1};
  if (moneyParticles) moneyParticles->Play();
  if (coinsParticles) coinsParticles->Play();
}

void Ball::StopBallMovement() {
  GameModel& model = GameModel::Instance();
  PlayerStatistics& statistics = model.PlayerData->Statistics;
  grounded = true;
  for (Transform* marker : {DistanceMarker, CurrencyRewardMarker})
    if (marker) marker->gameObject().SetActive(true);
  ShowMarkerTexts(true);

  const Vector3 position = transform().Position();
  const float z = position.z;
  // Pays 500 per hundred units, with the hundreds rounded to the nearest and halves going to the
  // even one: z = 260 gives 3 and pays 1500, z = 250 gives 2 and pays 1000, z = 50 gives 0.
  lastCurrencyReward =
      Mathf::SaturatingToInt(500 * Mathf::RoundToEven(static_cast<double>(z) / 100));
  distanceReward = lastCurrencyReward;
  shotEndZ = z;
  // The figure shown is the one the record keeps, so a shot and the record it sets agree.
  const int metres = WholeMetres(z);
  distanceText = FormatN0(metres);
  if (DistanceMarkerText) DistanceMarkerText->SetText(distanceText);

  Tweens* tweens = scene().TryService<Tweens>();
  if (DistanceMarker) {
    DistanceMarker->SetPosition({position.x + MarkerSideOffset, DistanceMarker->Position().y, z});
    if (tweens) tweens->MoveY(*DistanceMarker, MarkerRestHeight, MarkerDropTime);
  }
  if (CurrencyRewardMarker) {
    // Taking the distance marker's height makes both markers drop from the same level, 0.8 to
    // either side of the ball.
    const float y =
        DistanceMarker ? DistanceMarker->Position().y : CurrencyRewardMarker->Position().y;
    CurrencyRewardMarker->SetPosition({position.x - MarkerSideOffset, y, z});
    if (tweens) tweens->MoveY(*CurrencyRewardMarker, MarkerRestHeight, MarkerDropTime);
  }
  // The labels show in the second half of the drop, near their rest: high up they would pass
  // behind the currency display at the top of the screen.
  for (Text* text : {DistanceMarkerText, CurrencyRewardMarkerText}) {
    if (!text || !tweens) continue;
    text->SetAlpha(0);
    Sequence show = tweens->CreateSequence();
    show.AppendInterval(MarkerDropTime / 2).Append(tweens->Fade(*text, 1, MarkerDropTime / 2));
  }
  if (rb) {
    rb->SetVelocity(Vector3::Zero());
    rb->SetAngularVelocity(Vector3::Zero());
  }
  Leaderboard* board = scene().TryService<Leaderboard>();
  if (z > maxDistance) {
    // Compared before TopDistance is overwritten. The record holds whole metres while z has a
    // fraction: with a record of 120, a shot of 120.7 enters this branch, but 120 > 120 is false
    // and newBest stays false.
    newBest = metres > statistics.TopDistance;
    statistics.TopDistance = metres;
    if (board) board->SubmitScore(Leaderboard::DistanceBoard, statistics.TopDistance);
  } else if (board) {
    // The week's board takes every shot that beats this week's best.
    board->SubmitThisWeek(Leaderboard::DistanceBoard, metres);
  }
  PlayerInputController::Instance().TakeInput = false;
  if (hitGoal) {
    Mathf::SaturatingIncrement(statistics.Accuracy);
    // Doubled after distanceReward took its copy and before OnShotEnded, so listeners see the
    // final amount.
    lastCurrencyReward = Mathf::SaturatingToInt(2.0 * lastCurrencyReward);
  }
  OnShotEnded.Invoke();
  SetCurrencyMarkerText();
  // Online, a record is saved at once: the server ranks it only once the statistics that hold it
  // are uploaded, and the game-over card shows that rank. Otherwise the payment saves the shot.
  const BackendService* backend = BackendService::Registered();
  if (newBest && backend && backend->IsAuthenticated())
    model.SavePlayerData();
  else
    model.NotifyProfileChanged();
}

int Ball::WholeMetres(float z) { return Mathf::SaturatingToInt(z); }

void Ball::SetCurrencyMarkerText() {
  rewardText = "+" + std::to_string(lastCurrencyReward);
  if (CurrencyRewardMarkerText) CurrencyRewardMarkerText->SetText(rewardText);
}

void Ball::AddFinalCurrecny() {
  GameModel& model = GameModel::Instance();
  model.AddSoftCurrency(lastCurrencyReward);
  model.FlashColor = Color::Green();
  model.FlashSoftCurrency = true;
  if (receiveSpecialCurrency) {
    RewardSpecialCurrency();
    model.FlashColor = Color::Green();
    model.FlashHardCurrency = true;
  }
  lastCurrencyReward = 0;
}

void Ball::DoubleReward() {
  // Multiplied as a double and then clamped, so a very large reward cannot overflow the int.
  lastCurrencyReward = Mathf::SaturatingToInt(2.0 * lastCurrencyReward);
  SetCurrencyMarkerText();
  OnRewardDoubled.Invoke();
}

bool Ball::Pause() {
  // Already paused (only a scripted click gets past the settings backdrop): keep the stored
  // velocity.
  if (paused) return false;
  velocityWhenPaused = rb ? rb->Velocity() : Vector3::Zero();
  paused = true;
  if (rb) {
    rb->SetIsKinematic(true);
    rb->SetUseGravity(false);
  }
  if (Path) {
    // The flag is remembered so that Resume restarts only a path that was running when the pause
    // began.
    followingParabolaWhenPaused = Path->Animation;
    Path->Animation = false;
  }
  return true;
}

void Ball::Resume() {
  if (rb) {
    rb->SetUseGravity(true);
    rb->SetIsKinematic(false);
  }
  if (Path && followingParabolaWhenPaused) Path->Animation = true;
  paused = false;
  // The velocity goes back last, because a body has to be dynamic again before a set velocity can
  // move it.
  if (rb) rb->SetVelocity(velocityWhenPaused);
}

void Ball::RewardSpecialCurrency() { GameModel::Instance().AddHardCurrency(SpecialCurrencyReward); }

}  // namespace Code::Game::Parabola
