// Tweens: values that move over time — alpha of a canvas group or graphic, a graphic's colour,
// anchored position, local and world position (also one axis), scale, relative local rotation and
// any float through a getter and setter — alone or grouped in sequences (append, join, intervals,
// callbacks). Owned by the application, one per scene; it registers itself as the scene's service,
// so behaviours reach it with scene().TryService<Tweens>() or RequireService<Tweens>() (no
// global). A frame stage for EFrameStage::TWEENS: advanced once per frame (step 5) by the frame's
// scaled delta.
//
//   Tweens& tweens = scene().RequireService<Tweens>();
//   tweens.Fade(group, 1, 0.5f);                                   // ease-out quadratic by default
//   tweens.AnchorPosY(panel, 0, 0.3f).SetEase(EEase::OUT_BACK).OnComplete([&] { ... });
//   Sequence s = tweens.CreateSequence();
//   s.Append(tweens.Scale(icon.transform(), 1.2f, 0.1f)).Append(tweens.Scale(icon.transform(), 1,
//   0.1f))
//    .Join(tweens.Fade(label, 1, 0.1f)).AppendInterval(0.5f).AppendCallback([&] { ... });
//
// Rules: a tween takes its start value when it starts (after its delay; inside a sequence, at its
// place in the timeline), so appended tweens continue from where the earlier ones left off. A tween
// of duration 0 applies its end value at once, inside the call that makes it (appended to a
// sequence in that same frame, it is put back and applied at its place instead). Tweens made
// during the tween stage (in OnComplete, say) start advancing in the next frame. Targets are held
// by handles: a destroyed target kills its tween silently (no OnComplete). Two tweens on the same
// value both run; the one made later wins each frame. Budget: the stage allocates nothing per
// frame; each tween is one allocation when made.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/handle.h"
#include "platform/math.h"
#include "platform/scene.h"

class CanvasGroup;
class Graphic;
class RectTransform;
class Transform;
struct TweenState;

enum class EEase {
  LINEAR,
  IN_QUAD,
  OUT_QUAD,  // the default
  IN_OUT_QUAD,
  IN_CUBIC,
  OUT_CUBIC,
  IN_OUT_CUBIC,
  IN_SINE,
  OUT_SINE,
  IN_OUT_SINE,
  IN_BACK,
  OUT_BACK,  // overshoots a little: pops
  IN_OUT_BACK,
  OUT_ELASTIC,
  OUT_BOUNCE
};
/// The eased fraction for `t` in 0..1 (0 and 1 map to 0 and 1).
float Ease(EEase ease, float t);

enum class ELoopType { RESTART, YOYO };

/// A handle to a tween (or a sequence). Copyable; an empty or finished handle is safe to use.
class Tween {
 public:
  Tween() = default;
  explicit Tween(std::shared_ptr<TweenState> s) : state(std::move(s)) {}

  Tween& SetEase(EEase ease);
  /// Waits `seconds` of game time before starting (and before taking its start value).
  Tween& SetDelay(float seconds);
  /// Plays `loops` times (-1: forever); YOYO plays every other loop backwards.
  Tween& SetLoops(int loops, ELoopType type = ELoopType::RESTART);
  /// Called once when the tween completes (not when killed). On a tween that has already
  /// completed (duration 0), `callback` runs at once.
  Tween& OnComplete(std::function<void()> callback);
  /// Stops the tween where it is; with `complete`, first jumps to its end and calls OnComplete.
  void Kill(bool complete = false);

  /// Made, not yet completed nor killed.
  bool IsActive() const;
  bool IsComplete() const;
  /// Seconds of one loop (a sequence: its timeline so far).
  float Duration() const;
  explicit operator bool() const { return state != nullptr; }
  const std::shared_ptr<TweenState>& State() const { return state; }

 protected:
  std::shared_ptr<TweenState> state;
};

/// A timeline of tweens and callbacks, itself a tween (it can be nested, delayed, looped).
class Sequence : public Tween {
 public:
  Sequence() = default;
  explicit Sequence(std::shared_ptr<TweenState> s) : Tween(std::move(s)) {}

  /// Adds `tween` after everything so far.
  Sequence& Append(Tween tween);
  /// Adds `tween` alongside the last appended one (same start time).
  Sequence& Join(Tween tween);
  /// Adds `tween` at `seconds` from the sequence's start.
  Sequence& Insert(float seconds, Tween tween);
  Sequence& AppendInterval(float seconds);
  Sequence& AppendCallback(std::function<void()> callback);
  Sequence& InsertCallback(float seconds, std::function<void()> callback);

  Sequence& SetDelay(float seconds) {
    Tween::SetDelay(seconds);
    return *this;
  }
  /// Sequences loop with RESTART only.
  Sequence& SetLoops(int loops) {
    Tween::SetLoops(loops, ELoopType::RESTART);
    return *this;
  }
  Sequence& OnComplete(std::function<void()> callback) {
    Tween::OnComplete(std::move(callback));
    return *this;
  }
};

class Tweens : public FrameStage {
 public:
  explicit Tweens(Scene& scene);
  ~Tweens() override;
  Tweens(const Tweens&) = delete;
  Tweens& operator=(const Tweens&) = delete;

  static constexpr const char* MissingServiceHint =
      "construct a Tweens engine for the scene (app/game_world.cpp does)";

  // --- Interface ---
  Tween Fade(CanvasGroup& group, float alpha, float duration);
  Tween Fade(Graphic& graphic, float alpha, float duration);
  Tween ColorTo(Graphic& graphic, Color color, float duration);
  Tween AnchorPos(RectTransform& rect, Vector2 position, float duration);
  Tween AnchorPosX(RectTransform& rect, float x, float duration);
  Tween AnchorPosY(RectTransform& rect, float y, float duration);
  // --- Transforms (units; held through their scene object) ---
  Tween Move(Transform& transform, Vector3 worldPosition, float duration);
  Tween MoveX(Transform& transform, float x, float duration);
  Tween MoveY(Transform& transform, float y, float duration);
  Tween MoveZ(Transform& transform, float z, float duration);
  Tween LocalMove(Transform& transform, Vector3 localPosition, float duration);
  Tween LocalMoveX(Transform& transform, float x, float duration);
  Tween LocalMoveY(Transform& transform, float y, float duration);
  Tween LocalMoveZ(Transform& transform, float z, float duration);
  Tween Scale(Transform& transform, Vector3 scale, float duration);
  Tween Scale(Transform& transform, float uniformScale, float duration);
  /// Turns the local rotation by `degrees` about `localAxis` from where it is at the start.
  Tween RotateBy(Transform& transform, Vector3 localAxis, float degrees, float duration);
  /// Any float: read once at the start through `getter`, written each frame through `setter`.
  /// With `guard`, the tween dies with that object.
  Tween To(std::function<float()> getter, std::function<void(float)> setter, float endValue,
           float duration, const Object* guard = nullptr);

  /// An empty sequence; it starts in the next tween stage with whatever was added by then.
  Sequence CreateSequence();

  /// Kills every running tween whose target is `target` or a component of it (inside sequences
  /// too); with `complete`, they jump to their end first. Returns how many.
  int Kill(const Object& target, bool complete = false);
  void KillAll();
  /// Running top-level tweens and sequences.
  int ActiveCount() const;

  void RunStage(Scene& scene, float deltaTime) override;

 private:
  friend class Tween;
  friend class Sequence;
  Tween Make(std::shared_ptr<TweenState> state);

  Scene* scene;
  std::vector<std::shared_ptr<TweenState>> active;
  bool advancing = false;
};
