/*
 * Runs a state machine over named pose clips and writes the blended result to the pivots of a rig.
 * Each Advance adds the frame's time, takes at most one state change, lets the current clip fill
 * the live pose and mixes that with the pose a cross-fade started from. Poses hold no names, only
 * channels indexed like the controller's pivot list, which grows when a clip first writes to a
 * name. Restart must run before the first evaluation because it gives the poses their owner and
 * enters the default state; Start and Advance both see to that.
 */
#include "platform/animation.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/scene.h"

namespace {

/// Smooth in-out ease of t in 0..1.
float SmoothStep(float t) {
  // The clamp makes times past either end hold at 0 or 1, so callers may pass a ratio above 1.
  // Inside the range the curve is flat at both ends: 0.25 gives 0.0625 * 2.5 = 0.156, and 0.5
  // stays 0.5.
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

/// The descendant of `root` named `name`, depth first, not `root` itself; nullptr if none.
GameObject* FindDescendant(Transform& root, std::string_view name) {
  // A child is tested before its own subtree, and that subtree before the next sibling. When names
  // repeat, a deep match under the first child therefore wins over a direct child further along.
  for (Transform* child : root.Children()) {
    if (child->gameObject().Name() == name) return &child->gameObject();
    if (GameObject* found = FindDescendant(*child, name)) return found;
  }
  return nullptr;
}

}  // namespace

// --- Pose ----------------------------------------------------------------------------------------

void Pose::Reset() {
  for (Channel& c : channels) c = Channel{};
}

// Asking the owner for the pivot may add it to the controller's list during this very call, so the
// channel vector can be one or more entries short and is grown before the write. Writing replaces
// the channel's rotation; two calls for one pivot do not add up. Without an owner or a bound
// object the call does nothing.
void Pose::Rotate(std::string_view pivot, Quaternion rotation) {
  if (!owner) return;
  const int index = owner->PivotIndex(pivot);
  if (index < 0) return;
  if (static_cast<std::size_t>(index) >= channels.size()) channels.resize(index + 1);
  channels[index].Rotation = rotation;
}

// Resolves and grows as Rotate does but touches only the offset, so the two can be called in
// either order for one pivot.
void Pose::Move(std::string_view pivot, Vector3 offset) {
  if (!owner) return;
  const int index = owner->PivotIndex(pivot);
  if (index < 0) return;
  if (static_cast<std::size_t>(index) >= channels.size()) channels.resize(index + 1);
  channels[index].Offset = offset;
}

// Reads through FindPivot rather than PivotIndex, so a query never binds a pivot or logs a
// warning. The size check covers a pivot the controller has met but this pose has no channel for
// yet.
Quaternion Pose::RotationOf(std::string_view pivot) const {
  const int index = owner ? owner->FindPivot(pivot) : -1;
  return index >= 0 && static_cast<std::size_t>(index) < channels.size() ? channels[index].Rotation
                                                                         : Quaternion::Identity();
}

Vector3 Pose::OffsetOf(std::string_view pivot) const {
  const int index = owner ? owner->FindPivot(pivot) : -1;
  return index >= 0 && static_cast<std::size_t>(index) < channels.size() ? channels[index].Offset
                                                                         : Vector3::Zero();
}

// --- Keyframed clips -----------------------------------------------------------------------------

PoseClip KeyframeClip(std::vector<PoseKey> keys) {
  assert(!keys.empty() && "KeyframeClip needs at least one key");
  // The stable sort keeps keys of equal time in the order given. That allows a hard jump: with
  // times 0, 0.5, 0.5, 1 the first of the pair ends the earlier span and the second begins the
  // later one.
  std::stable_sort(keys.begin(), keys.end(),
                   [](const PoseKey& a, const PoseKey& b) { return a.Time < b.Time; });
  // Dense tables: every pivot named anywhere gets a value in every key (rest where a key leaves it
  // out).
  std::vector<std::string> names;
  for (const PoseKey& key : keys)
    for (const PoseKey::Pivot& p : key.Pivots)
      if (std::find(names.begin(), names.end(), p.Name) == names.end()) names.push_back(p.Name);
  // Shared through a pointer so that copies of the returned std::function all read one table. With
  // three pivots, key 2 and pivot 1 sit at 2 * 3 + 1 = 7.
  struct Table {
    std::vector<float> times;
    std::vector<std::string> names;
    std::vector<Pose::Channel> values;  // key-major: values[key * names.size() + pivot]
  };
  auto table = std::make_shared<Table>();
  table->names = names;
  for (const PoseKey& key : keys) {
    table->times.push_back(key.Time);
    for (const std::string& name : names) {
      Pose::Channel c;
      // The scan does not stop at a match, so if a key lists a pivot twice the last entry counts.
      for (const PoseKey::Pivot& p : key.Pivots)
        if (p.Name == name) c = {Quaternion::Euler(p.Euler.x, p.Euler.y, p.Euler.z), p.Offset};
      table->values.push_back(c);
    }
  }
  return [table](Pose& pose, float t) {
    const std::vector<float>& times = table->times;
    const std::size_t n = table->names.size();
    // Finds the keys around t: b is the first key later than t and a the one before it. With times
    // 0, 0.2 and 0.6, t = 0.3 gives a = 1, b = 2 and a ratio of 0.1 / 0.4 = 0.25, eased to 0.156.
    // Before the first key both are 0; past the last, b is pulled back onto a.
    std::size_t b = std::upper_bound(times.begin(), times.end(), t) - times.begin();
    std::size_t a = b == 0 ? 0 : b - 1;
    if (b >= times.size()) b = times.size() - 1;
    const float span = times[b] - times[a];
    // When a and b are the same key the span is 0, and the weight of 0 avoids the division and
    // holds that key.
    const float w = span > 0 ? SmoothStep((t - times[a]) / span) : 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
      const Pose::Channel& ca = table->values[a * n + i];
      const Pose::Channel& cb = table->values[b * n + i];
      pose.Rotate(table->names[i], Quaternion::Slerp(ca.Rotation, cb.Rotation, w));
      pose.Move(table->names[i], Vector3::Lerp(ca.Offset, cb.Offset, w));
    }
  };
}

// --- AnimationController -------------------------------------------------------------------------

AnimationState& AnimationController::AddState(std::string name, PoseClip clip, float duration,
                                              bool loop) {
  assert(FindState(name) < 0 &&
         "AnimationController::AddState: a state of that name exists; pick another name");
  assert(duration > 0 && "AnimationController::AddState: give the state a duration above 0 s");
  AnimationState state;
  state.Name = std::move(name);
  state.Clip = std::move(clip);
  // With asserts compiled out, a duration of zero or less becomes 1 s, so the fmod in Apply does
  // not get a zero divisor from here.
  state.Duration = duration > 0 ? duration : 1.0f;
  state.Loop = loop;
  states.push_back(std::move(state));
  return states.back();
}

void AnimationController::AddTransition(AnimationTransition transition) {
  transitions.push_back(std::move(transition));
}

void AnimationController::AddTriggerTransition(std::string from, std::string to,
                                               std::string trigger, float crossFade) {
  AnimationTransition t;
  t.From = std::move(from);
  t.To = std::move(to);
  t.Trigger = std::move(trigger);
  t.CrossFade = crossFade;
  AddTransition(std::move(t));
}

void AnimationController::AddBoolTransition(std::string from, std::string to, std::string parameter,
                                            bool value, float crossFade) {
  AnimationTransition t;
  t.From = std::move(from);
  t.To = std::move(to);
  t.Bool = std::move(parameter);
  t.BoolValue = value;
  t.CrossFade = crossFade;
  AddTransition(std::move(t));
}

void AnimationController::SetDefaultState(std::string_view name) {
  const int index = FindState(name);
  if (index < 0) {
    Debug::LogWarning("AnimationController on " + Name() + ": no state \"" + std::string(name) +
                      "\" to make the default; add it first");
    return;
  }
  // Only records the index; the machine does not move until the next Restart.
  defaultState = index;
}

// Keeps two records: a flag that a transition consumes, and a count that ResetTrigger and
// OnDisable leave alone. The maps compare string views directly, so a std::string is built only
// the first time a name is seen.
void AnimationController::SetTrigger(std::string_view name) {
  const auto it = pendingTriggers.find(name);
  if (it != pendingTriggers.end())
    it->second = true;
  else
    pendingTriggers.emplace(std::string(name), true);
  const auto count = triggerCounts.find(name);
  if (count != triggerCounts.end())
    ++count->second;
  else
    triggerCounts.emplace(std::string(name), 1);
}

void AnimationController::ResetTrigger(std::string_view name) {
  if (const auto it = pendingTriggers.find(name); it != pendingTriggers.end()) it->second = false;
}

bool AnimationController::IsTriggerPending(std::string_view name) const {
  const auto it = pendingTriggers.find(name);
  return it != pendingTriggers.end() && it->second;
}

void AnimationController::SetBool(std::string_view name, bool value) {
  if (const auto it = bools.find(name); it != bools.end())
    it->second = value;
  else
    bools.emplace(std::string(name), value);
}

bool AnimationController::GetBool(std::string_view name) const {
  const auto it = bools.find(name);
  return it != bools.end() && it->second;
}

const std::string& AnimationController::CurrentState() const {
  // The result is a reference, so the case without a state needs an empty string that outlives the
  // call.
  static const std::string none;
  return current >= 0 ? states[current].Name : none;
}

int AnimationController::TriggerCount(std::string_view name) const {
  const auto it = triggerCounts.find(name);
  return it == triggerCounts.end() ? 0 : it->second;
}

int AnimationController::EnterCount(std::string_view name) const {
  const auto it = enterCounts.find(name);
  return it == enterCounts.end() ? 0 : it->second;
}

int AnimationController::FindState(std::string_view name) const {
  for (std::size_t i = 0; i < states.size(); ++i)
    if (states[i].Name == name) return static_cast<int>(i);
  return -1;
}

int AnimationController::FindPivot(std::string_view name) const {
  for (std::size_t i = 0; i < pivots.size(); ++i)
    if (pivots[i].Name == name) return static_cast<int>(i);
  return -1;
}

// A name is searched for in the hierarchy once, and the outcome is stored either way. A failed
// search leaves an entry with a null Object, which later calls find and answer with -1 without
// warning again. The rest pose is whatever the object's local transform holds at this moment, so
// anything that moves the pivot before its first use becomes part of its rest.
int AnimationController::PivotIndex(std::string_view name) {
  if (const int index = FindPivot(name); index >= 0) return pivots[index].Object ? index : -1;
  Pivot pivot;
  pivot.Name = std::string(name);
  if (GameObject* found = FindDescendant(transform(), name)) {
    pivot.Object = found;
    pivot.RestRotation = found->transform().LocalRotation();
    pivot.RestPosition = found->transform().LocalPosition();
  } else {
    Debug::LogWarning("AnimationController on " + Name() + ": the rig has no pivot \"" +
                      pivot.Name + "\"; the clip's moves of it are ignored");
  }
  const bool bound = static_cast<bool>(pivot.Object);
  // Entries are only appended, never removed or reordered, because the channels of all three poses
  // rely on these indices.
  pivots.push_back(std::move(pivot));
  return bound ? static_cast<int>(pivots.size()) - 1 : -1;
}

void AnimationController::Start() {
  for (const AnimationTransition& t : transitions) {
    if ((!t.From.empty() && FindState(t.From) < 0) || FindState(t.To) < 0)
      Debug::LogWarning("AnimationController on " + Name() +
                        ": a transition names a missing state (\"" + t.From + "\" -> \"" + t.To +
                        "\"); it is never taken");
  }
  for (const AnimationState& s : states)
    if (!s.NextState.empty() && FindState(s.NextState) < 0)
      Debug::LogWarning("AnimationController on " + Name() + ": state \"" + s.Name +
                        "\" ends in missing state \"" + s.NextState +
                        "\"; it holds its last frame instead");
  // Advance may have run before Start and entered a state already; the check keeps the default
  // state from being entered and counted twice.
  if (current < 0 && !states.empty()) Restart();
}

void AnimationController::Update() { Advance(scene().Time().DeltaTime); }

void AnimationController::OnDisable() {
  for (auto& [name, pending] : pendingTriggers) pending = false;
  // The restart waits for the next Advance, so the rig keeps its last pose while disabled.
  restartPending = true;  // starts over in the default state when active again
}

// The shown pose is reset before Enter copies it, and a cross-fade of 0 makes the default state's
// clip apply in full at once. Bound pivots and their rest poses are kept.
void AnimationController::Restart() {
  restartPending = false;
  live.owner = from.owner = shown.owner = this;
  live.Reset();
  from.Reset();
  shown.Reset();
  blendTime = blendDuration = 0;
  Enter(defaultState, 0);
}

// The fade starts from what is on show, not from the old state's clip, so interrupting a
// half-finished fade continues from the mixed pose. The old clip is not evaluated again; its last
// pose stays frozen in from.
void AnimationController::Enter(int state, float crossFade) {
  from.channels = shown.channels;  // same size after the first frame: no allocation
  current = state;
  timeInState = 0;
  blendTime = 0;
  blendDuration = std::max(crossFade, 0.0f);
  const std::string& name = states[state].Name;
  if (const auto it = enterCounts.find(name); it != enterCounts.end())
    ++it->second;
  else
    enterCounts.emplace(name, 1);
}

void AnimationController::TakeTransitions() {
  const std::string& currentName = states[current].Name;
  for (const AnimationTransition& t : transitions) {
    // An any-state transition skips the state that is already current, but one that names the same
    // state in From and To does restart it.
    if (t.From.empty() ? t.To == currentName : t.From != currentName) continue;
    if (t.Trigger.empty() && t.Bool.empty()) continue;
    if (!t.Trigger.empty() && !IsTriggerPending(t.Trigger)) continue;
    if (!t.Bool.empty() && GetBool(t.Bool) != t.BoolValue) continue;
    const int target = FindState(t.To);
    if (target < 0) continue;
    // The trigger is consumed only after all conditions and the target have been checked, so a
    // transition that cannot be taken leaves it pending for a later one.
    if (!t.Trigger.empty()) ResetTrigger(t.Trigger);
    Enter(target, t.CrossFade);
    return;  // one transition per frame
  }
}

void AnimationController::Advance(float deltaTime) {
  if (states.empty()) return;
  if (current < 0 || restartPending) Restart();
  deltaTime = std::max(deltaTime, 0.0f);
  timeInState += deltaTime;
  blendTime += deltaTime;
  const int before = current;
  TakeTransitions();
  // NextState is followed only if no transition was taken, so a trigger arriving on a state's last
  // frame wins over its automatic exit.
  if (current == before) {
    const AnimationState& s = states[current];
    if (!s.Loop && timeInState >= s.Duration && !s.NextState.empty()) {
      const int next = FindState(s.NextState);
      if (next >= 0) {
        // Time past the end carries over so that chained states keep their rhythm: a 0.5 s state
        // left at 0.53 s starts the next one 0.03 s in, with its fade equally advanced. Enter
        // zeroes both clocks, so they are set after it.
        const float overshoot = timeInState - s.Duration;
        Enter(next, s.ExitCrossFade);
        timeInState = overshoot;
        blendTime = overshoot;
      }
    }
  }
  Apply();
}

void AnimationController::Apply() {
  const AnimationState& s = states[current];
  // Starting from rest is what makes a pivot the clip does not write return to rest, and what
  // makes a null clip show the rest pose.
  live.Reset();
  float clipTime = timeInState;
  // At 2.5 s a looping state of 1 s is sampled at 0.5 s; a non-looping one stays at its Duration.
  if (s.Loop)
    clipTime = std::fmod(timeInState, s.Duration);
  else
    clipTime = std::min(timeInState, s.Duration);
  if (s.Clip) s.Clip(live, clipTime);

  // A clip may have met new pivots: give every pose a channel per pivot (at rest where new).
  const std::size_t n = pivots.size();
  if (live.channels.size() < n) live.channels.resize(n);
  if (from.channels.size() < n) from.channels.resize(n);
  if (shown.channels.size() < n) shown.channels.resize(n);

  // No cross-fade gives weight 1 directly, and so does a finished one through the clamp in
  // SmoothStep.
  const float w = blendDuration > 0 ? SmoothStep(blendTime / blendDuration) : 1.0f;
  for (std::size_t i = 0; i < n; ++i) {
    Pose::Channel& out = shown.channels[i];
    if (w >= 1) {
      out = live.channels[i];
    } else {
      out.Rotation = Quaternion::Slerp(from.channels[i].Rotation, live.channels[i].Rotation, w);
      out.Offset = Vector3::Lerp(from.channels[i].Offset, live.channels[i].Offset, w);
    }
    const Pivot& pivot = pivots[i];
    // The handle is null for a name never found and for an object destroyed since; the channel
    // stays so that the indices still match.
    if (GameObject* object = pivot.Object.Get()) {
      object->transform().SetLocalRotation(pivot.RestRotation * out.Rotation);
      object->transform().SetLocalPosition(pivot.RestPosition + out.Offset);
    }
  }
}
