// Routines: timed sequences written as C++20 coroutines, run on the main thread by the scene's
// scheduler (frame step 4, end-of-frame waits at step 8).
//
//   Routine Blink(Label& label) {
//     label.SetVisible(false);
//     co_await WaitForSeconds{0.5f};   // seconds of scaled game time
//     label.SetVisible(true);
//   }
//   RoutineHandle h = behaviour.StartRoutine(Blink(label));   // the first stretch runs right here
//
// Rules: starting a routine runs it up to its first wait inside the call; every wait ends in a
// later frame than the one it began in (also a wait of 0 s); a routine stops when it is stopped
// through its handle or when its owner is deactivated or destroyed; an exception escaping a routine
// is logged at error level with the owner's name and stops that routine only.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/coroutine.h"
#include "platform/handle.h"

class Behaviour;
struct RoutineState;

/// Wait for `Seconds` of scaled game time; 0 waits for the next frame.
struct WaitForSeconds {
  float Seconds = 0;
};
/// Wait for the next frame's routine step.
struct NextFrame {};
/// Wait until everything of this frame is drawn (screen capture reads pixels here).
struct EndOfFrame {};
/// Wait until the condition holds; polled once per frame, first in the next frame.
struct WaitUntil {
  std::function<bool()> Condition;
};

/// A wait that decides for itself, polled once per frame with that frame's delta (s).
/// Implementations answer true when the wait is over.
class WaitCondition {
 public:
  virtual ~WaitCondition() = default;
  virtual bool IsOver(float frameDelta) = 0;
};

/// Stops a routine or asks whether it still runs. Copyable; an empty handle is a finished routine.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::shared_ptr<RoutineState> s) : state(std::move(s)) {}

  bool IsRunning() const;
  /// Stops the routine; stopping one that already ended (or an empty handle) does nothing.
  void Stop();
  bool operator==(const RoutineHandle& other) const { return state == other.state; }
  explicit operator bool() const { return state != nullptr; }
  const std::shared_ptr<RoutineState>& State() const { return state; }

 private:
  std::shared_ptr<RoutineState> state;
};

/// What a suspended routine waits for; read by the scheduler.
struct RoutineWait {
  enum class EKind { NONE, SECONDS, NEXT_FRAME, END_OF_FRAME, CONDITION, ROUTINE };
  EKind Kind = EKind::NONE;
  std::int64_t StartFrame = 0;  // frame in which the wait began; it can only end in a later one
  double Until = 0;             // game time (s) for SECONDS
  std::function<bool(float)> IsOver;      // CONDITION
  std::shared_ptr<RoutineState> Awaited;  // ROUTINE
};

/// The coroutine type. Move-only; hand it to StartRoutine, which takes ownership.
class Routine {
 public:
  struct promise_type;
  using CoroutineHandle = coro::coroutine_handle<promise_type>;

  Routine(Routine&& other) noexcept : coroutine(other.coroutine) { other.coroutine = {}; }
  Routine& operator=(Routine&&) = delete;
  ~Routine() {
    if (coroutine) coroutine.destroy();
  }

  /// Hands the coroutine over to the scheduler.
  CoroutineHandle Release() {
    CoroutineHandle h = coroutine;
    coroutine = {};
    return h;
  }

 private:
  explicit Routine(CoroutineHandle h) : coroutine(h) {}
  CoroutineHandle coroutine;
};

struct RoutineScheduler;

/// Suspends the routine after recording its wait in the promise.
struct RoutineAwaiter {
  RoutineWait Wait;
  bool await_ready() const noexcept;
  template <class P>
  void await_suspend(coro::coroutine_handle<P> h) noexcept {
    h.promise().CurrentWait = std::move(Wait);
  }
  void await_resume() const noexcept {}
};

struct Routine::promise_type {
  RoutineWait CurrentWait;
  std::exception_ptr Exception;
  RoutineScheduler* Scheduler =
      nullptr;  // set when started; gives waits the current frame and time

  Routine get_return_object() { return Routine(CoroutineHandle::from_promise(*this)); }
  coro::suspend_always initial_suspend() noexcept { return {}; }
  coro::suspend_always final_suspend() noexcept { return {}; }
  void return_void() {}
  void unhandled_exception() { Exception = std::current_exception(); }

  RoutineAwaiter await_transform(WaitForSeconds wait);
  RoutineAwaiter await_transform(NextFrame);
  RoutineAwaiter await_transform(EndOfFrame);
  RoutineAwaiter await_transform(WaitUntil wait);
  RoutineAwaiter await_transform(std::shared_ptr<WaitCondition> wait);
  RoutineAwaiter await_transform(RoutineHandle routine);

  /// Any value type with `bool IsOver(float)` (for example WaitForDone) is awaited by copy.
  template <class T>
  requires requires(T t, float dt) {
    { t.IsOver(dt) } -> std::convertible_to<bool>;
  }
  RoutineAwaiter await_transform(T wait) {
    return await_transform(std::shared_ptr<WaitCondition>(new Adapter<T>(std::move(wait))));
  }

 private:
  template <class T>
  struct Adapter : WaitCondition {
    explicit Adapter(T w) : wait(std::move(w)) {}
    bool IsOver(float frameDelta) override { return wait.IsOver(frameDelta); }
    T wait;
  };
  RoutineWait MakeWait(RoutineWait::EKind kind) const;
};

/// Per-routine bookkeeping, shared between the scheduler and the handles.
struct RoutineState {
  Routine::CoroutineHandle Coroutine;
  Handle<Behaviour> Owner;
  bool HasOwner = false;
  std::string OwnerName;
  bool Done = false;
  bool Running = false;
  bool StopRequested = false;
  std::weak_ptr<RoutineState> Waiter;  // a routine waiting for this one, resumed as soon as it ends

  ~RoutineState();
  void Finish();
};

/// Runs the routines of one scene. Owned by the scene; main thread only.
struct RoutineScheduler {
  /// Starts `routine` owned by `owner` (may be null: then only its handle stops it).
  RoutineHandle Start(Behaviour* owner, Routine routine);
  /// Frame step 4: resumes every routine whose time, next-frame or polled wait is over.
  void ResumeFrame();
  /// Frame step 8: resumes the routines waiting for the end of the frame.
  void ResumeEndOfFrame();
  /// Stops every routine owned by `owner` (its object was deactivated or destroyed).
  void StopOwnedBy(const Behaviour* owner);
  void StopAll();
  std::size_t RunningCount() const;

  std::int64_t Frame = 0;  // the scene's frame counter, kept in step by the scene
  double Time = 0;         // the scene's game time (s)
  float FrameDelta = 0;    // the frame's scaled delta (s)

  ~RoutineScheduler() { StopAll(); }

 private:
  void Resume(const std::shared_ptr<RoutineState>& state);
  bool IsWaitOver(RoutineWait& wait, bool endOfFrame) const;
  void Compact();
  std::vector<std::shared_ptr<RoutineState>> routines;
};
