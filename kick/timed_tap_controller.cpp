/*
 * Turns a tap into a kick in two phases. PerformTap settles the outcome at once: it freezes the
 * arrow, reads the colour under it and picks the first model of that colour. KickBall then plays
 * that model out over timed waits, up to the ball's launch. BallIsKicked refuses further taps
 * until Reset clears it.
 */
#include "kick/timed_tap_controller.h"

#include "kick/arrow_controller.h"
#include "kick/audio_controller.h"
#include "kick/ball.h"
#include "kick/camera_controller.h"
#include "kick/goals_holder.h"
#include "kick/parabola_controller.h"
#include "kick/player_input_controller.h"
#include "kick/road.h"
#include "platform/animation.h"
#include "platform/haptics.h"

namespace Code::Game::TimedTap {

void TimedTapController::Reset() {
  tapped = false;
  BallIsKicked = false;
  if (arrow) arrow->StartMoving();
}

void TimedTapController::PerformTap() {
  if (tapped || BallIsKicked) return;
  Road& road = Road::Instance();
  for (Util::GoalsHolder* holder : road.GoalsHolders) holder->DisableAllGoals();
  if (arrow) arrow->StopMoving();
  OnTapTaken.Invoke();
  currentTappedColor = arrow ? arrow->CurrentOverlappingColor() : ETapColor::RED;
  tappedEarly = ArrowController::BeforeCentre(scene().Time().Time);
  tapped = true;

  // The stored pointer refers to an element of timedTapModels, so the vector must not be resized
  // or reordered while the model is in use.
  for (const TimedTapModel& model : timedTapModels) {
    if (model.Color != currentTappedColor) continue;
    currentTimedTapModel = &model;
    road.SetParabolaEndPoint(model.Timing);
    // Drawn before OnKickStarted fires, so listeners can already read KickLine() and
    // CurrentModel().
    kickLine = model.GetLineFor(tappedEarly);
    OnKickStarted.Invoke();
    StartRoutine(KickBall());  // its first stretch sets BallIsKicked before this returns
    break;
  }
  tapped = false;
}

Routine TimedTapController::KickBall() {
  Camera::CameraController::Instance().SetCameraZDamp(currentTimedTapModel->StartCameraZDamping,
                                                      currentTimedTapModel->ZDampTime);
  const Parabola::ParabolaController* path = Parabola::Ball::Instance().Path;
  // Without a path or a root the target is null.
  PlayerInputController::Instance().Target =
      path && path->ParabolaRoot ? &path->ParabolaRoot->transform() : nullptr;
  BallIsKicked = true;
  co_await WaitForSeconds{1};

  OnKickRunUp.Invoke();
  co_await WaitForSeconds{1};

  if (characterAnimator) characterAnimator->SetTrigger("Kick");
  co_await WaitForSeconds{0.4f};

  // Launch comes 0.4 s after the trigger; haptics are skipped where the scene has no such service.
  AudioController& audio = AudioController::Instance();
  audio.PlayBounceEffect(audio.Kick);
  if (Haptics* haptics = scene().TryService<Haptics>()) haptics->HeavyImpact();
  Parabola::Ball::Instance().FollowParabola();
  PlayerInputController::Instance().TakeInput = true;
  OnBallLaunched.Invoke();
}

}  // namespace Code::Game::TimedTap
