/*
 * Advances values over time by seeking: a tween's state holds its target, timing and progress, and
 * Seek turns a time into a loop, an eased fraction and a written value. Handles, the engine's
 * active list and sequence items share that state through shared pointers, so a change through a
 * handle affects the running tween. Each frame RunStage adds the delta to the top-level tweens and
 * seeks them; a sequence passes its own time down to its items, which may be sequences too. Ended
 * tweens are only flagged during the pass and leave the list after it.
 */
#include "platform/tween.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace {
// Selects which fields of the state are used and which type RawTarget is cast to, so a kind must
// be paired with the matching target type when the state is made.
enum class ETweenKind {
  GROUP_ALPHA,
  GRAPHIC_ALPHA,
  GRAPHIC_COLOR,
  ANCHOR,
  MOVE,
  LOCAL_MOVE,
  SCALE,
  ROTATE_BY,
  FLOAT,
  SEQUENCE
};
// Stands for the length of a tween with negative Loops; KillState compares against it to avoid
// seeking to an end that does not exist.
constexpr double Forever = std::numeric_limits<double>::infinity();
}  // namespace

// One place in a sequence's timeline, holding either a child tween or a callback. Fired serves
// callbacks; a child's progress is tracked by its own Completed and Killed flags.
struct SequenceItem {
  double Time = 0;  // from the sequence's start, s
  std::shared_ptr<TweenState> Child;
  std::function<void()> Callback;
  bool Fired = false;
};

// One struct serves all kinds, and Kind decides which members matter. Killed and Completed both
// end a tween, but Completion runs only on the way to Completed.
struct TweenState {
  ETweenKind Kind = ETweenKind::FLOAT;
  Handle<Object> Target;  // liveness of what the tween writes
  bool HasTarget = false;
  // A plain pointer that dangles once the object is destroyed, so Alive has to be checked through
  // Target before Capture or Apply casts and dereferences it.
  Object* RawTarget = nullptr;    // typed by Kind (a GameObject for transform tweens)
  const Object* Owner = nullptr;  // the target's scene object, for Tweens::Kill(object)
  int Axes = 7;                   // bit per axis written (x 1, y 2, z 4)
  // Colours use all four slots as r, g, b, a; vectors use the first three as x, y, z; alpha and
  // plain floats use slot 0.
  float From[4] = {}, To[4] = {};
  Quaternion StartRotation;
  Vector3 Axis;
  float Degrees = 0;
  std::function<float()> Getter;
  std::function<void(float)> Setter;

  double Duration = 0;  // one loop, s
  double Delay = 0;
  EEase Easing = EEase::OUT_QUAD;
  int Loops = 1;
  ELoopType LoopType = ELoopType::RESTART;
  double Elapsed = 0;  // top-level tweens: game time since made
  // Captured stays set across loops, so later loops run from the same start value instead of from
  // where the last one ended. InSequence means a parent sequence drives the time and RunStage must
  // leave the tween alone.
  bool Captured = false, Completed = false, Killed = false, InSequence = false;
  bool CompletedAtCreation = false;
  std::int64_t MadeFrame = -1;
  std::function<void()> Completion;
  const Scene* Owning = nullptr;  // for the frame count a zero-length tween was made in

  std::vector<SequenceItem> Items;  // sequences
  // Length of one loop in seconds, grown as items are added.
  double Timeline = 0;
  // Start time of the latest appended item, interval or callback; Join places its tween here.
  double LastAppendTime = 0;
  // The loop that the items' Fired and Completed flags currently describe. When Seek arrives with
  // another number, SeekItems has to reset those flags.
  std::int64_t CurrentLoop = 0;
};

namespace {

// A tween without a target, such as a float tween without a guard, counts as alive for good.
bool Alive(const TweenState& s) { return !s.HasTarget || s.Target.Get() != nullptr; }

double OneLoop(const TweenState& s) {
  return s.Kind == ETweenKind::SEQUENCE ? s.Timeline : s.Duration;
}

// Delay is counted once, not per loop: a delay of 0.2 s and three loops of 0.5 s give 1.7 s.
double Total(const TweenState& s) {
  if (s.Loops < 0) return Forever;
  return s.Delay + OneLoop(s) * s.Loops;
}

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// Valid only for the transform kinds, whose RawTarget is a GameObject; other kinds hold a
// component or a guard there.
Transform& TransformOf(const TweenState& s) {
  return static_cast<GameObject*>(s.RawTarget)->transform();
}

void Store(float* into, Vector3 v) {
  into[0] = v.x;
  into[1] = v.y;
  into[2] = v.z;
}

// Starts from the present value and replaces just the axes in the mask, so a MoveX and a MoveY on
// one object can run together. With Axes 2, x and z come back as they were passed in.
Vector3 Blend(const TweenState& s, Vector3 current, float e) {
  if (s.Axes & 1) current.x = Lerp(s.From[0], s.To[0], e);
  if (s.Axes & 2) current.y = Lerp(s.From[1], s.To[1], e);
  if (s.Axes & 4) current.z = Lerp(s.From[2], s.To[2], e);
  return current;
}

// Reads the start value at the moment the tween begins to play, not when it is made. A float tween
// without a getter starts from 0, and a sequence has no value of its own to read.
void Capture(TweenState& s) {
  switch (s.Kind) {
    case ETweenKind::GROUP_ALPHA:
      s.From[0] = static_cast<CanvasGroup*>(s.RawTarget)->Alpha();
      break;
    case ETweenKind::GRAPHIC_ALPHA:
      s.From[0] = static_cast<Graphic*>(s.RawTarget)->Alpha();
      break;
    case ETweenKind::GRAPHIC_COLOR: {
      const Color c = static_cast<Graphic*>(s.RawTarget)->GetColor();
      s.From[0] = c.r;
      s.From[1] = c.g;
      s.From[2] = c.b;
      s.From[3] = c.a;
      break;
    }
    case ETweenKind::ANCHOR: {
      const Vector2 p = static_cast<RectTransform*>(s.RawTarget)->AnchoredPosition();
      s.From[0] = p.x;
      s.From[1] = p.y;
      break;
    }
    case ETweenKind::MOVE:
      Store(s.From, TransformOf(s).Position());
      break;
    case ETweenKind::LOCAL_MOVE:
      Store(s.From, TransformOf(s).LocalPosition());
      break;
    case ETweenKind::SCALE:
      Store(s.From, TransformOf(s).LocalScale());
      break;
    case ETweenKind::ROTATE_BY:
      s.StartRotation = TransformOf(s).LocalRotation();
      break;
    case ETweenKind::FLOAT:
      s.From[0] = s.Getter ? s.Getter() : 0.0f;
      break;
    case ETweenKind::SEQUENCE:
      break;
  }
  s.Captured = true;
}

// Writes the value for an eased fraction e, where 0 gives the start and 1 the end. It does not
// check that the target lives; callers do that first.
void Apply(TweenState& s, float e) {
  switch (s.Kind) {
    case ETweenKind::GROUP_ALPHA:
      static_cast<CanvasGroup*>(s.RawTarget)->SetAlpha(Lerp(s.From[0], s.To[0], e));
      break;
    case ETweenKind::GRAPHIC_ALPHA:
      static_cast<Graphic*>(s.RawTarget)->SetAlpha(Lerp(s.From[0], s.To[0], e));
      break;
    case ETweenKind::GRAPHIC_COLOR:
      static_cast<Graphic*>(s.RawTarget)
          ->SetColor({Lerp(s.From[0], s.To[0], e), Lerp(s.From[1], s.To[1], e),
                      Lerp(s.From[2], s.To[2], e), Lerp(s.From[3], s.To[3], e)});
      break;
    case ETweenKind::ANCHOR: {
      auto* rect = static_cast<RectTransform*>(s.RawTarget);
      Vector2 p = rect->AnchoredPosition();
      if (s.Axes & 1) p.x = Lerp(s.From[0], s.To[0], e);
      if (s.Axes & 2) p.y = Lerp(s.From[1], s.To[1], e);
      rect->SetAnchoredPosition(p);
      break;
    }
    case ETweenKind::MOVE:
      TransformOf(s).SetPosition(Blend(s, TransformOf(s).Position(), e));
      break;
    case ETweenKind::LOCAL_MOVE:
      TransformOf(s).SetLocalPosition(Blend(s, TransformOf(s).LocalPosition(), e));
      break;
    case ETweenKind::SCALE:
      TransformOf(s).SetLocalScale(Blend(s, TransformOf(s).LocalScale(), e));
      break;
    case ETweenKind::ROTATE_BY:
      // Built from the captured rotation each time rather than added to the last one, so rounding
      // does not pile up. Scaling the angle, not blending two rotations, lets 360 degrees make a
      // full turn: at e 0.5 it stands at 180.
      TransformOf(s).SetLocalRotation(s.StartRotation *
                                      Quaternion::AngleAxis(s.Degrees * e, s.Axis));
      break;
    case ETweenKind::FLOAT:
      if (s.Setter) s.Setter(Lerp(s.From[0], s.To[0], e));
      break;
    case ETweenKind::SEQUENCE:
      break;
  }
}

void Finish(TweenState& s) {
  // Set before the callback runs, so a Kill from inside it does nothing and cannot finish the
  // tween a second time.
  s.Completed = true;
  if (s.Completion) {
    const auto callback = s.Completion;  // a copy: the callback may replace it
    callback();
  }
}

// Declared early because Seek and SeekItems call each other when sequences are nested.
bool Seek(TweenState& s, double time);

/// Plays a sequence's items up to `t` seconds into loop `loop`.
void SeekItems(TweenState& s, std::int64_t loop, double t) {
  if (loop != s.CurrentLoop) {
    // Finish the loop that ended (its last callbacks and end values), then rewind for the next.
    for (std::size_t i = 0; i < s.Items.size(); ++i) {
      SequenceItem& item = s.Items[i];
      if (item.Child)
        Seek(*item.Child, Total(*item.Child));
      else if (!item.Fired) {
        // Marked before the call, so a callback that leads back into this sequence is not run
        // again.
        item.Fired = true;
        // Copied out because the callback may append to this sequence, which can move the items
        // and leave the reference dangling.
        const auto callback = item.Callback;
        if (callback) callback();
      }
    }
    // A second pass, made after all items have ended, so the new loop starts with a full reset.
    // Killed children stay out of later loops. Captured is not cleared, so a child tween replays
    // from the start value it took the first time.
    for (SequenceItem& item : s.Items) {
      item.Fired = false;
      if (item.Child && !item.Child->Killed) item.Child->Completed = false;
    }
    s.CurrentLoop = loop;
  }
  // Index loop over a snapshot of the size: a callback may append to the sequence.
  const std::size_t count = s.Items.size();
  // Items are visited in the order they were added, not sorted by Time.
  for (std::size_t i = 0; i < count; ++i) {
    SequenceItem& item = s.Items[i];
    if (item.Child) {
      if (item.Child->Killed || item.Child->Completed || t < item.Time) continue;
      // The child gets time relative to its own place: at 0.15 s into the loop, an item placed at
      // 0.1 s is seeked to 0.05 s, and its own delay is then taken off inside Seek.
      Seek(*item.Child, t - item.Time);
    } else if (!item.Fired && t >= item.Time) {
      item.Fired = true;
      const auto callback = item.Callback;
      if (callback) callback();
    }
  }
}

/// Puts a tween `time` seconds past its own start (delay included); true when it has ended.
bool Seek(TweenState& s, double time) {
  // Reports an ended tween as ended without writing again, so its last value can be changed by
  // others.
  if (s.Killed || s.Completed) return true;
  // Has to come before Capture and Apply, which dereference the raw target.
  if (!Alive(s)) {
    s.Killed = true;  // the target is gone: stop silently
    return true;
  }
  // During the delay nothing is read or written, so changes made to the target meanwhile are part
  // of the start value.
  if (time < s.Delay) return false;
  if (!s.Captured) Capture(s);
  const double t = time - s.Delay;
  const double length = OneLoop(s);
  bool done = false;
  std::int64_t loop = 0;
  double fraction = 1;
  // A zero length cannot be divided by, so the fraction stays 1 and the end value is applied. Such
  // a tween is done even with endless loops, while an endless sequence of zero length stays
  // active.
  if (length <= 0) {
    done = s.Loops >= 0 || s.Kind != ETweenKind::SEQUENCE;
    loop = s.Loops > 0 ? s.Loops - 1 : 0;
  } else if (s.Loops >= 0 && t >= length * s.Loops) {
    // Pinned to the end of the last loop. Without this branch, t equal to the full length would
    // fall into a loop that does not exist, at fraction 0, and the value would jump back to its
    // start.
    done = true;
    loop = s.Loops - 1;
  } else {
    // With a duration of 0.5 s, a delay of 0.2 s and two loops, time 0.95 gives t 0.75, loop 1 and
    // fraction 0.5.
    loop = static_cast<std::int64_t>(std::floor(t / length));
    fraction = (t - loop * length) / length;
  }
  if (s.Kind == ETweenKind::SEQUENCE) {
    // The fraction is turned back into seconds for the items. Easing plays no part for a sequence;
    // its children apply their own.
    SeekItems(s, loop, fraction * length);
  } else {
    // Odd loops run backwards, so a YOYO tween with two loops ends at fraction 1 of loop 1, which
    // maps to 0: back at its start value.
    const bool backwards = s.LoopType == ELoopType::YOYO && loop % 2 == 1;
    const float f = static_cast<float>(backwards ? 1 - fraction : fraction);
    Apply(s, Ease(s.Easing, f));
  }
  if (s.Killed) return true;  // killed by a callback of its own
  if (done) Finish(s);
  return done;
}

/// A zero-length tween made this frame already applied its end value; before it joins a sequence
/// or waits for a delay it is put back to its start, to be played at its proper time.
void Rearm(TweenState& s) {
  // Leaves alone tweens that ran their course normally; only those that landed inside Make are
  // reset.
  if (!s.CompletedAtCreation || s.Killed) return;
  // The start value is written back only within the frame the tween was made in; later, the target
  // keeps its present value.
  if (s.Owning && s.MadeFrame == s.Owning->Time().FrameCount && Alive(s)) Apply(s, 0);
  s.CompletedAtCreation = false;
  s.Completed = false;
  // Makes the next Seek read the start value afresh, as it may differ by the time the tween's turn
  // comes.
  s.Captured = false;
  s.Elapsed = 0;
}

void KillState(TweenState& s, bool complete) {
  if (s.Killed || s.Completed) return;
  // Completing goes through Seek, so the end value and the completion callback come from the same
  // path as normal play. An endless tween or one whose target is gone has no end to jump to and is
  // just killed.
  if (complete && Alive(s) && Total(s) < Forever) {
    Seek(s, Total(s));
    return;
  }
  s.Killed = true;
}

// Searches a sequence's children instead of the sequence itself, which keeps playing with the rest
// of its items. Sequences are not counted; matching children are.
void KillMatching(TweenState& s, const Object& target, bool complete, int& count) {
  if (s.Killed || s.Completed) return;
  if (s.Kind == ETweenKind::SEQUENCE) {
    for (SequenceItem& item : s.Items)
      if (item.Child) KillMatching(*item.Child, target, complete, count);
    return;
  }
  // RawTarget matches a component or guard given directly, Owner matches the scene object that
  // holds the component. A float tween without a guard has neither and cannot be found this way.
  if (s.RawTarget != &target && s.Owner != &target) return;
  ++count;
  KillState(s, complete);
}

}  // namespace

// Clamps the input but not the result, which may leave 0..1 for the back and elastic curves.
float Ease(EEase ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  constexpr float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1;
  switch (ease) {
    case EEase::LINEAR:
      return t;
    case EEase::IN_QUAD:
      return t * t;
    case EEase::OUT_QUAD:
      return t * (2 - t);
    case EEase::IN_OUT_QUAD:
      return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    case EEase::IN_CUBIC:
      return t * t * t;
    case EEase::OUT_CUBIC: {
      const float u = t - 1;
      return u * u * u + 1;
    }
    case EEase::IN_OUT_CUBIC:
      return t < 0.5f ? 4 * t * t * t : (t - 1) * (2 * t - 2) * (2 * t - 2) + 1;
    case EEase::IN_SINE:
      return 1 - std::cos(t * math::Pi / 2);
    case EEase::OUT_SINE:
      return std::sin(t * math::Pi / 2);
    case EEase::IN_OUT_SINE:
      return -(std::cos(math::Pi * t) - 1) / 2;
    case EEase::IN_BACK:
      return c3 * t * t * t - c1 * t * t;
    // Passes the end and returns: at t 0.5, u is -0.5 and the result is about 1.088; at t 1, u is
    // 0 and the result is exactly 1.
    case EEase::OUT_BACK: {
      const float u = t - 1;
      return 1 + c3 * u * u * u + c1 * u * u;
    }
    case EEase::IN_OUT_BACK:
      return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((c2 + 1) * 2 * t - c2)) / 2
                      : (std::pow(2 * t - 2, 2.0f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
    case EEase::OUT_ELASTIC:
      // The formula alone misses the end slightly: at t 1 it gives 1 + 0.5/1024, about 1.0005.
      // Returning t pins both ends.
      if (t <= 0 || t >= 1) return t;
      return std::exp2(-10 * t) * std::sin((t * 10 - 0.75f) * (2 * math::Pi / 3)) + 1;
    case EEase::OUT_BOUNCE: {
      constexpr float n = 7.5625f, d = 2.75f;
      // Parabolas that meet at 1, where the bounces touch. The second has its low point 0.75 at t
      // 1.5/2.75 and is back at 1 at t 2/2.75, where the third begins.
      const auto arc = [](float u, float peak) { return n * u * u + peak; };
      if (t < 1 / d) return n * t * t;
      if (t < 2 / d) return arc(t - 1.5f / d, 0.75f);
      if (t < 2.5f / d) return arc(t - 2.25f / d, 0.9375f);
      return arc(t - 2.625f / d, 0.984375f);
    }
  }
  return t;
}

// --- Tween handle
// ---------------------------------------------------------------------------------

Tween& Tween::SetEase(EEase ease) {
  if (state) state->Easing = ease;
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  if (!state) return *this;
  // A zero-length tween has already landed, so a positive delay must first undo that; a delay of
  // zero or less leaves the landed value in place.
  if (seconds > 0) Rearm(*state);
  state->Delay = std::max(seconds, 0.0f);
  return *this;
}

Tween& Tween::SetLoops(int loops, ELoopType type) {
  if (!state) return *this;
  // Any negative count becomes -1, and 0 becomes 1, so Seek can rely on at least one loop when the
  // count is not endless.
  state->Loops = loops < 0 ? -1 : std::max(loops, 1);
  // Enforced here as well as in Sequence, because a sequence can also be reached through a plain
  // Tween handle.
  state->LoopType = state->Kind == ETweenKind::SEQUENCE ? ELoopType::RESTART : type;
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
  if (!state) return *this;
  // The callback is run without being stored, since Finish has already passed. On a killed tween
  // it is stored below but will not be called.
  if (state->Completed && !state->Killed) {
    if (callback) callback();
    return *this;
  }
  // Replaces an earlier callback; there is one per tween.
  state->Completion = std::move(callback);
  return *this;
}

void Tween::Kill(bool complete) {
  if (state) KillState(*state, complete);
}

bool Tween::IsActive() const { return state && !state->Killed && !state->Completed; }
bool Tween::IsComplete() const { return state && state->Completed; }
float Tween::Duration() const { return state ? static_cast<float>(OneLoop(*state)) : 0.0f; }

// --- Sequence
// -------------------------------------------------------------------------------------

namespace {
/// Takes `child` out of the free-running tweens and readies it for a place in `sequence`.
bool Adopt(TweenState& sequence, const std::shared_ptr<TweenState>& child) {
  if (!child) return false;
  if (child.get() == &sequence) {
    Debug::LogWarning("A sequence cannot contain itself; the tween was not added");
    return false;
  }
  // The state holds a single set of progress flags and one start value, so it cannot be played at
  // two places.
  if (child->InSequence) {
    Debug::LogWarning(
        "Tween not added: it already belongs to a sequence; make a new tween for each place");
    return false;
  }
  Rearm(*child);
  // From now on RunStage skips the child and drops it from the active list; the sequence's item
  // keeps it alive.
  child->InSequence = true;
  return true;
}
}  // namespace

// Places the tween at the current end, then moves the end by its total, delay and loops included.
// Two appends of 0.1 s start at 0 and 0.1 and leave Timeline at 0.2. The total is read once here,
// so set the child's delay and loops before adding it.
Sequence& Sequence::Append(Tween tween) {
  if (!state || !Adopt(*state, tween.State())) return *this;
  state->Items.push_back({state->Timeline, tween.State(), {}, false});
  state->LastAppendTime = state->Timeline;
  state->Timeline += Total(*tween.State());
  return *this;
}

Sequence& Sequence::Join(Tween tween) {
  if (!state || !Adopt(*state, tween.State())) return *this;
  state->Items.push_back({state->LastAppendTime, tween.State(), {}, false});
  // The end moves only if the joined tween outlasts it: joined at 0.1 with a total of 0.3, it
  // moves Timeline from 0.2 to 0.4.
  state->Timeline = std::max(state->Timeline, state->LastAppendTime + Total(*tween.State()));
  return *this;
}

// Leaves LastAppendTime as it is, so a following Join still goes with the last appended item, not
// with this one.
Sequence& Sequence::Insert(float seconds, Tween tween) {
  if (!state || !Adopt(*state, tween.State())) return *this;
  const double at = std::max(seconds, 0.0f);
  state->Items.push_back({at, tween.State(), {}, false});
  state->Timeline = std::max(state->Timeline, at + Total(*tween.State()));
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  if (!state) return *this;
  // Taken before the interval is added, so a Join right after it starts with the pause, not at its
  // end.
  state->LastAppendTime = state->Timeline;
  state->Timeline += std::max(seconds, 0.0f);
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
  if (!state) return *this;
  state->LastAppendTime = state->Timeline;
  // Takes no time of its own. As the last item it still fires, because the final seek uses the
  // full length and the test is t >= Time.
  state->Items.push_back({state->Timeline, nullptr, std::move(callback), false});
  return *this;
}

Sequence& Sequence::InsertCallback(float seconds, std::function<void()> callback) {
  if (!state) return *this;
  state->Items.push_back({std::max(seconds, 0.0f), nullptr, std::move(callback), false});
  return *this;
}

// --- Engine
// ---------------------------------------------------------------------------------------

namespace {
std::shared_ptr<TweenState> NewState(ETweenKind kind, Object* target, const Object* owner,
                                     float duration) {
  auto s = std::make_shared<TweenState>();
  s->Kind = kind;
  if (target) {
    s->Target = Handle<Object>(target);
    s->HasTarget = true;
  }
  s->RawTarget = target;
  s->Owner = owner;
  // Negative durations become 0 and so take the zero-length path.
  s->Duration = std::max(duration, 0.0f);
  return s;
}

std::shared_ptr<TweenState> TransformState(ETweenKind kind, Transform& t, float duration,
                                           Vector3 to, int axes) {
  // Transform is not an Object and cannot be held by a handle, so its GameObject stands in both
  // for the liveness check and for Kill.
  GameObject& object = t.gameObject();
  auto s = NewState(kind, &object, &object, duration);
  Store(s->To, to);
  s->Axes = axes;
  return s;
}
}  // namespace

// Keeps a pointer to the scene that the destructor uses, so the scene must outlive the engine.
Tweens::Tweens(Scene& s) : scene(&s) {
  assert(!s.TryService<Tweens>() &&
         "A scene has one Tweens engine; destroy the old one before making another");
  s.SetService<Tweens>(this);
  s.AddStage(EFrameStage::TWEENS, *this);
}

Tweens::~Tweens() {
  scene->RemoveStage(*this);
  // Clears the service only if it is still this engine, so a replacement registered meanwhile is
  // not removed.
  if (scene->TryService<Tweens>() == this) scene->SetService<Tweens>(nullptr);
}

// Shared last step of the factory methods. A landed tween stays in the active list until the next
// tween stage ends, so SetDelay can still rearm it and have it played from there. No completion
// callback can be set yet, which is why OnComplete handles finished tweens itself.
Tween Tweens::Make(std::shared_ptr<TweenState> s) {
  s->Owning = scene;
  s->MadeFrame = scene->Time().FrameCount;
  active.push_back(s);
  if (s->Kind != ETweenKind::SEQUENCE && s->Duration <= 0) {
    Seek(*s, 0);  // a zero-length tween lands at once
    s->CompletedAtCreation = s->Completed;
  }
  return Tween(std::move(s));
}

Tween Tweens::Fade(CanvasGroup& group, float alpha, float duration) {
  auto s = NewState(ETweenKind::GROUP_ALPHA, &group, &group.gameObject(), duration);
  s->To[0] = alpha;
  return Make(std::move(s));
}

Tween Tweens::Fade(Graphic& graphic, float alpha, float duration) {
  auto s = NewState(ETweenKind::GRAPHIC_ALPHA, &graphic, &graphic.gameObject(), duration);
  s->To[0] = alpha;
  return Make(std::move(s));
}

Tween Tweens::ColorTo(Graphic& graphic, Color color, float duration) {
  auto s = NewState(ETweenKind::GRAPHIC_COLOR, &graphic, &graphic.gameObject(), duration);
  s->To[0] = color.r;
  s->To[1] = color.g;
  s->To[2] = color.b;
  s->To[3] = color.a;
  return Make(std::move(s));
}

Tween Tweens::AnchorPos(RectTransform& rect, Vector2 position, float duration) {
  auto s = NewState(ETweenKind::ANCHOR, &rect, &rect.gameObject(), duration);
  s->To[0] = position.x;
  s->To[1] = position.y;
  // Bits for x and y together; the single-axis versions below set one bit and fill the matching
  // slot of To.
  s->Axes = 3;
  return Make(std::move(s));
}

Tween Tweens::AnchorPosX(RectTransform& rect, float x, float duration) {
  auto s = NewState(ETweenKind::ANCHOR, &rect, &rect.gameObject(), duration);
  s->To[0] = x;
  s->Axes = 1;
  return Make(std::move(s));
}

Tween Tweens::AnchorPosY(RectTransform& rect, float y, float duration) {
  auto s = NewState(ETweenKind::ANCHOR, &rect, &rect.gameObject(), duration);
  s->To[1] = y;
  s->Axes = 2;
  return Make(std::move(s));
}

Tween Tweens::Move(Transform& t, Vector3 p, float d) {
  return Make(TransformState(ETweenKind::MOVE, t, d, p, 7));
}
Tween Tweens::MoveX(Transform& t, float x, float d) {
  // The zeros for y and z are placeholders: the mask of 1 keeps them from being written.
  return Make(TransformState(ETweenKind::MOVE, t, d, {x, 0, 0}, 1));
}
Tween Tweens::MoveY(Transform& t, float y, float d) {
  return Make(TransformState(ETweenKind::MOVE, t, d, {0, y, 0}, 2));
}
Tween Tweens::MoveZ(Transform& t, float z, float d) {
  return Make(TransformState(ETweenKind::MOVE, t, d, {0, 0, z}, 4));
}
Tween Tweens::LocalMove(Transform& t, Vector3 p, float d) {
  return Make(TransformState(ETweenKind::LOCAL_MOVE, t, d, p, 7));
}
Tween Tweens::LocalMoveX(Transform& t, float x, float d) {
  return Make(TransformState(ETweenKind::LOCAL_MOVE, t, d, {x, 0, 0}, 1));
}
Tween Tweens::LocalMoveY(Transform& t, float y, float d) {
  return Make(TransformState(ETweenKind::LOCAL_MOVE, t, d, {0, y, 0}, 2));
}
Tween Tweens::LocalMoveZ(Transform& t, float z, float d) {
  return Make(TransformState(ETweenKind::LOCAL_MOVE, t, d, {0, 0, z}, 4));
}
Tween Tweens::Scale(Transform& t, Vector3 scale, float d) {
  return Make(TransformState(ETweenKind::SCALE, t, d, scale, 7));
}
Tween Tweens::Scale(Transform& t, float scale, float d) {
  return Make(TransformState(ETweenKind::SCALE, t, d, {scale, scale, scale}, 7));
}

Tween Tweens::RotateBy(Transform& t, Vector3 localAxis, float degrees, float duration) {
  assert(localAxis.SqrLength() > 0 && "RotateBy needs a non-zero axis");
  // Axes is 0 because a rotation uses Axis and Degrees instead of the mask and the To values.
  auto s = TransformState(ETweenKind::ROTATE_BY, t, duration, {}, 0);
  s->Axis = localAxis;
  s->Degrees = degrees;
  return Make(std::move(s));
}

Tween Tweens::To(std::function<float()> getter, std::function<void(float)> setter, float endValue,
                 float duration, const Object* guard) {
  // The cast only fits the shared field; a float tween never writes through the guard. A null
  // guard leaves HasTarget false, so the tween does not depend on any object.
  auto s = NewState(ETweenKind::FLOAT, const_cast<Object*>(guard), guard, duration);
  s->Getter = std::move(getter);
  s->Setter = std::move(setter);
  s->To[0] = endValue;
  return Make(std::move(s));
}

// An empty sequence has length 0 and completes in the first stage that advances it, so it should
// be filled before then.
Sequence Tweens::CreateSequence() {
  auto s = NewState(ETweenKind::SEQUENCE, nullptr, nullptr, 0);
  s->Easing = EEase::LINEAR;
  s->Owning = scene;
  s->MadeFrame = scene->Time().FrameCount;
  active.push_back(s);
  return Sequence(std::move(s));
}

int Tweens::Kill(const Object& target, bool complete) {
  int count = 0;
  // Walks by index and rereads the size because completing a tween runs callbacks, which may add
  // tweens and move the list's storage.
  for (std::size_t i = 0; i < active.size(); ++i) {
    TweenState& s = *active[i];
    // Children are reached through their sequence instead.
    if (!s.InSequence) KillMatching(s, target, complete, count);
  }
  return count;
}

void Tweens::KillAll() {
  for (const auto& s : active) s->Killed = true;
  // RunStage is indexing the list while advancing, so then the tweens are only marked, and its
  // clean-up at the end removes them.
  if (!advancing) active.clear();
}

int Tweens::ActiveCount() const {
  int count = 0;
  // Tweens still waiting for their delay are counted, and a sequence counts as one however many
  // items it has.
  for (const auto& s : active)
    if (!s->Killed && !s->Completed && !s->InSequence) ++count;
  return count;
}

void Tweens::RunStage(Scene&, float deltaTime) {
  // Only the tweens that existed when the stage began advance; new ones start next frame.
  advancing = true;
  const std::size_t count = active.size();
  // Indexing stays valid when a callback adds tweens and the storage moves; the state itself lives
  // on the heap, so s is not affected.
  for (std::size_t i = 0; i < count; ++i) {
    TweenState& s = *active[i];
    if (s.InSequence || s.Killed || s.Completed) continue;
    // Seek gets the summed time, not the step, so a 2 s frame on a 0.5 s tween still lands on its
    // end value.
    s.Elapsed += deltaTime;
    Seek(s, s.Elapsed);
  }
  advancing = false;
  // Removal waits until the loop is over, so positions do not shift under it. Handles held
  // elsewhere keep their state and can still report completion.
  std::erase_if(active, [](const std::shared_ptr<TweenState>& s) {
    return s->Killed || s->Completed || s->InSequence;
  });
}
