#include "content/poses.h"

#include <algorithm>
#include <cmath>

// Angles in degrees on the rig of content/footballer.h (the model faces +z, his right is +x):
//   legs and arms hang along -y from their pivots; about x, a negative angle swings a hanging
//   limb forward and a positive one back (a raised arm is the other way round);
//   about z, a positive angle lifts the right arm out to the side, a negative one the left arm;
//   the torso and head lean forward with a positive x angle and turn to his right with a positive
//   y.

namespace {

constexpr float TwoPi = 6.28318530718f;

PoseKey::Pivot P(const char* name, float x, float y, float z, Vector3 offset = {}) {
  return {name, {x, y, z}, offset};
}

PoseKey K(float time, std::vector<PoseKey::Pivot> pivots) { return {time, std::move(pivots)}; }

/// 0 -> 1 over `rise` seconds from the start, 1 -> 0 over `fall` seconds before `end`, eased.
float Envelope(float t, float rise, float fall, float end) {
  const auto ease = [](float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    return x * x * (3 - 2 * x);
  };
  return std::min(ease(t / rise), ease((end - t) / fall));
}

// --- The player ----------------------------------------------------------------------------------

/// Breathing: the chest rises and the arms drift out a little, one breath every 3.2 s; the head
/// looks about slowly. The loop is 6.4 s so both rhythms meet at the wrap.
void FootballerIdle(Pose& pose, float t) {
  const float breath = std::sin(TwoPi * t / 3.2f);
  pose.Move("Torso", {0, 0.006f * breath, 0});
  pose.Euler("Torso", 0.8f * breath, 0, 0);
  pose.Euler("LeftArm", 0, 0, -2.5f - 1.5f * breath);
  pose.Euler("RightArm", 0, 0, 2.5f + 1.5f * breath);
  pose.Euler("Head", -0.8f * breath, -4.0f * std::sin(TwoPi * t / 6.4f), 0);
}

/// The close-up: lean to the face camera, chin up, arms still; only a faint breath remains.
void FootballerFaceZoom(Pose& pose, float t) {
  const float breath = std::sin(TwoPi * t / 3.2f);
  pose.Move("Torso", {0, 0.003f * breath, 0});
  pose.Euler("Torso", 5, 0, 0);
  pose.Euler("Head", -9, 0, 0);
  pose.Euler("LeftArm", 0, 0, -3);
  pose.Euler("RightArm", 0, 0, 3);
}

/// Wind-up (right leg back, arms out for balance), the swing through the ball at KickContactTime,
/// follow-through high in front, then back to the standing pose by KickDuration.
PoseClip FootballerKick() {
  return KeyframeClip({
      K(0.0f, {}),
      K(0.22f,
        {P("RightLeg", 50, 0, 0), P("LeftLeg", -4, 0, 0), P("LeftArm", 0, 0, -30),
         P("RightArm", 25, 0, 12), P("Torso", -4, 8, 0, {0, -0.03f, 0}), P("Head", 8, 0, 0)}),
      K(poses::KickContactTime,
        {P("RightLeg", -35, 0, 0), P("LeftLeg", 0, 0, 0), P("LeftArm", -10, 0, -40),
         P("RightArm", -15, 0, 15), P("Torso", -8, -6, 0, {0, -0.02f, 0}), P("Head", 10, 0, 0)}),
      K(0.52f, {P("RightLeg", -75, 0, 0), P("LeftLeg", 8, 0, 0), P("LeftArm", -20, 0, -35),
                P("RightArm", -35, 0, 15), P("Torso", -12, -10, 0), P("Head", 4, 0, 0)}),
      K(poses::KickDuration, {}),
  });
}

// --- The coaches ---------------------------------------------------------------------------------

/// Standing on the touchline: weight shifting side to side, a slow look around.
void CoachIdle(Pose& pose, float t) {
  const float sway = std::sin(TwoPi * t / 4.0f);
  pose.Euler("Torso", 0.6f * std::sin(TwoPi * t / 2.0f), -3.0f * sway, -1.5f * sway);
  pose.Euler("LeftArm", 0, 0, -4 - 1.5f * sway);
  pose.Euler("RightArm", 0, 0, 4 - 1.5f * sway);
  pose.Euler("Head", 0, 5.0f * sway, 0);
}

/// Fist pump: the right arm shoots up and pumps three times.
PoseClip CoachStrong() {
  const auto up = [](float t, float z) {
    return K(t, {P("RightArm", 15, 0, z), P("Torso", -4, 5, 0), P("Head", -6, 0, 0),
                 P("LeftArm", 0, 0, -8)});
  };
  return KeyframeClip({K(0, {}), up(0.2f, 160), up(0.38f, 118), up(0.56f, 162), up(0.74f, 118),
                       up(0.92f, 162), up(1.15f, 150), K(1.6f, {})});
}

/// Thumbs up: the right arm straight out in front, held, with two nods.
PoseClip CoachThumbsUp() {
  const auto held = [](float t, float nod) {
    return K(t, {P("RightArm", -85, 0, 5), P("Torso", 3, 0, 0), P("Head", nod, 0, 0)});
  };
  return KeyframeClip({K(0, {}), held(0.25f, 6), held(0.45f, -2), held(0.65f, 7), held(0.85f, -1),
                       held(1.15f, 2), K(1.5f, {})});
}

/// Waving: the right arm up at the side, waving to and fro.
PoseClip CoachWaving() {
  const auto wave = [](float t, float z) {
    return K(t, {P("RightArm", 0, 0, z), P("Head", 0, 0, 4), P("Torso", 0, 0, -2)});
  };
  return KeyframeClip({K(0, {}), wave(0.25f, 140), wave(0.45f, 160), wave(0.65f, 122),
                       wave(0.85f, 160), wave(1.05f, 122), wave(1.25f, 160), wave(1.45f, 140),
                       K(2.0f, {})});
}

/// Thumbs down: the arm low in front, shoulders slumped, the head shaking.
PoseClip CoachThumbsDown() {
  const auto shake = [](float t, float turn) {
    return K(t, {P("RightArm", -55, 0, 5), P("Torso", 7, 0, 0, {0, -0.02f, 0}),
                 P("Head", 10, -turn, 0), P("LeftArm", 0, 0, -2)});
  };
  return KeyframeClip({K(0, {}), shake(0.25f, 14), shake(0.5f, -14), shake(0.75f, 14),
                       shake(1.0f, -14), shake(1.2f, 0), K(1.6f, {})});
}

/// Victory: both arms up and two jumps (the hips and both legs leave the ground together).
PoseClip CoachVictory() {
  const auto pose = [](float t, float lift, float arms) {
    const Vector3 up{0, lift, 0};
    return K(t, {P("LeftArm", 10, 0, -arms), P("RightArm", 10, 0, arms), P("Torso", -5, 0, 0, up),
                 P("LeftLeg", lift < 0 ? -10.0f : 4.0f, 0, 0, up),
                 P("RightLeg", lift < 0 ? -10.0f : 4.0f, 0, 0, up), P("Head", -10, 0, 0)});
  };
  // Arms at 130-150 degrees make a clear V above the head (at 180 the hands would meet).
  return KeyframeClip({K(0, {}), pose(0.2f, -0.06f, 130), pose(0.45f, 0.25f, 150),
                       pose(0.7f, 0, 142), pose(0.82f, -0.05f, 132), pose(1.07f, 0.22f, 150),
                       pose(1.32f, 0, 142), pose(1.55f, 0, 135), K(2.0f, {})});
}

/// Clapping: arms up in front, hands meeting about three times a second.
void CoachCheer(Pose& pose, float t) {
  constexpr float duration = 1.8f;
  const float on = Envelope(t, 0.25f, 0.3f, duration);
  const float clap = 0.5f + 0.5f * std::cos(TwoPi * t / 0.32f);  // 1 open, 0 hands together
  const float spread = -8 + 33 * clap;                           // degrees out from the middle
  pose.Euler("LeftArm", -75 * on, 0, -spread * on);
  pose.Euler("RightArm", -75 * on, 0, spread * on);
  pose.Euler("Torso", -3 * on, 0, 0);
  pose.Euler("Head", (-6 + 3 * clap) * on, 0, 0);
}

void AddReaction(AnimationController& controller, const char* name, PoseClip clip, float duration) {
  AnimationState& state = controller.AddState(name, std::move(clip), duration);
  state.NextState = poses::Idle;
  state.ExitCrossFade = 0.2f;
  controller.AddTriggerTransition(poses::Idle, name, name, 0.15f);
}

}  // namespace

void SetupFootballerAnimation(AnimationController& controller) {
  controller.AddState(poses::Idle, FootballerIdle, 6.4f, true);
  AnimationState& kick = controller.AddState(poses::Kick, FootballerKick(), poses::KickDuration);
  kick.NextState = poses::Idle;
  kick.ExitCrossFade = 0.15f;
  controller.AddState(poses::FaceZoom, FootballerFaceZoom, 3.2f, true);
  // A short fade into the kick: the wind-up is the first thing seen, and the contact stays on time.
  controller.AddTriggerTransition(poses::Idle, poses::Kick, "Kick", 0.1f);
  controller.AddTriggerTransition(poses::FaceZoom, poses::Kick, "Kick", 0.1f);
  controller.AddBoolTransition(poses::Idle, poses::FaceZoom, "FaceZoom", true, 0.35f);
  controller.AddBoolTransition(poses::FaceZoom, poses::Idle, "FaceZoom", false, 0.35f);
}

void SetupCoachAnimation(AnimationController& controller) {
  controller.AddState(poses::Idle, CoachIdle, 4.0f, true);
  // Victory and Cheer first: when a goal asks for both in one frame, the victory jump shows first.
  AddReaction(controller, poses::Victory, CoachVictory(), 2.0f);
  AddReaction(controller, poses::Cheer, CoachCheer, 1.8f);
  AddReaction(controller, poses::Strong, CoachStrong(), 1.6f);
  AddReaction(controller, poses::ThumbsUp, CoachThumbsUp(), 1.5f);
  AddReaction(controller, poses::Waving, CoachWaving(), 2.0f);
  AddReaction(controller, poses::ThumbsDown, CoachThumbsDown(), 1.6f);
}
