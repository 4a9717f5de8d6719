// The procedural animation of the footballer models: the player's idle sway, kick and face
// close-up, and the coaches' idle and six reactions. Content code calls these once on each model's
// AnimationController while assembling the scene; game code then only sets triggers and bools.
// The clips pose the pivots that BuildFootballer makes ("Torso", "Head", "LeftArm", "RightArm",
// "LeftLeg", "RightLeg"); coaches are built by the same builder, so they share the rig.
#pragma once

#include "platform/animation.h"

namespace poses {
/// Footballer states and their names.
inline constexpr const char* Idle = "Idle";
inline constexpr const char* Kick = "Kick";
inline constexpr const char* FaceZoom = "FaceZoom";
/// Coach reactions: each state has the name of the trigger that starts it.
inline constexpr const char* Strong = "Strong";
inline constexpr const char* ThumbsUp = "ThumbsUp";
inline constexpr const char* Waving = "Waving";
inline constexpr const char* ThumbsDown = "ThumbsDown";
inline constexpr const char* Victory = "Victory";
inline constexpr const char* Cheer = "Cheer";

/// Seconds from the start of the "Kick" state to the boot meeting the ball (the kick routine waits
/// 0.4 s after setting the trigger before it launches the ball; the state begins one frame later).
inline constexpr float KickContactTime = 0.38f;
inline constexpr float KickDuration = 0.8f;  // seconds, then back to idle
}  // namespace poses

/// The player: "Idle" (a slow breathing sway, looping), "Kick" on the trigger "Kick" from idle or
/// the close-up (wind-up, swing of the right leg through the ball, follow-through, back to idle),
/// and "FaceZoom" while the bool "FaceZoom" is true. The close-up face camera sits in front of the
/// player's head: the FaceZoom pose leans the torso a little towards it, lifts the chin and stills
/// the arms, so the face fills the close-up and holds still while faces are tried on. Setting the
/// bool back to false returns to idle.
void SetupFootballerAnimation(AnimationController& controller);

/// A coach: "Idle" (looping) and the reactions "Strong" (fist pump), "ThumbsUp", "Waving",
/// "ThumbsDown", "Victory" (both arms up, jumping) and "Cheer" (clapping), each started by the
/// trigger of its name from idle and going back to idle after 1.5-2 s. A reaction asked for while
/// another plays follows it (the trigger waits), so a goal's "Victory" and the shot's "Cheer" both
/// show, one after the other.
void SetupCoachAnimation(AnimationController& controller);
