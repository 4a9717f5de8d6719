/*
 * Runs coroutines as timed sequences. Each co_await passes through an await_transform overload,
 * which packs the thing waited for and the current frame into a RoutineWait; on suspension that
 * record lands in the promise, where the scheduler polls it to decide when to resume. RoutineState
 * is shared by the scheduler's list and the handles, and its Done flag tells both that the
 * coroutine has ended. Frame, Time and FrameDelta must be current before the resume steps run, as
 * waits are measured against them.
 */
#include "platform/routine.h"

#include <algorithm>

#include "platform/log.h"
#include "platform/scene.h"

namespace {
// Keeps a wait of 0 s, or one that lands on a frame boundary, from slipping a frame through
// floating-point noise in the summed frame times.
constexpr double TimeEpsilon = 1e-6;
}  // namespace

// --- waits -------------------------------------------------------------------------------------

bool RoutineAwaiter::await_ready() const noexcept {
  // Waiting for a routine that has already ended does not suspend.
  return Wait.Kind == RoutineWait::EKind::ROUTINE && (!Wait.Awaited || Wait.Awaited->Done);
}

RoutineWait Routine::promise_type::MakeWait(RoutineWait::EKind kind) const {
  RoutineWait wait;
  wait.Kind = kind;
  // The body runs only after Start has set Scheduler, because the coroutine is suspended at its
  // very beginning.
  wait.StartFrame = Scheduler ? Scheduler->Frame : 0;
  return wait;
}

RoutineAwaiter Routine::promise_type::await_transform(WaitForSeconds w) {
  RoutineWait wait = MakeWait(RoutineWait::EKind::SECONDS);
  // Negative times count as 0: at Time 2.0, a wait of 0.5 s gives Until 2.5 and one of -1 s gives
  // 2.0.
  wait.Until = (Scheduler ? Scheduler->Time : 0) + std::max(0.0f, w.Seconds);
  return {std::move(wait)};
}

RoutineAwaiter Routine::promise_type::await_transform(NextFrame) {
  return {MakeWait(RoutineWait::EKind::NEXT_FRAME)};
}

RoutineAwaiter Routine::promise_type::await_transform(EndOfFrame) {
  return {MakeWait(RoutineWait::EKind::END_OF_FRAME)};
}

RoutineAwaiter Routine::promise_type::await_transform(WaitUntil w) {
  RoutineWait wait = MakeWait(RoutineWait::EKind::CONDITION);
  // An empty condition counts as fulfilled, since calling an empty std::function would throw.
  wait.IsOver = [condition = std::move(w.Condition)](float) { return !condition || condition(); };
  return {std::move(wait)};
}

RoutineAwaiter Routine::promise_type::await_transform(std::shared_ptr<WaitCondition> w) {
  RoutineWait wait = MakeWait(RoutineWait::EKind::CONDITION);
  // The capture shares ownership, so the condition object lives at least as long as this wait.
  wait.IsOver = [condition = std::move(w)](float dt) {
    return !condition || condition->IsOver(dt);
  };
  return {std::move(wait)};
}

RoutineAwaiter Routine::promise_type::await_transform(RoutineHandle routine) {
  RoutineWait wait = MakeWait(RoutineWait::EKind::ROUTINE);
  // An empty handle leaves Awaited null, which await_ready takes as already ended.
  wait.Awaited = routine.State();
  return {std::move(wait)};
}

// --- handles and state -------------------------------------------------------------------------

bool RoutineHandle::IsRunning() const { return state && !state->Done; }

void RoutineHandle::Stop() {
  if (!state || state->Done) return;
  if (state->Running) {
    // Stopped from inside itself: its frame is still executing, so it is ended at its next wait.
    state->StopRequested = true;
    return;
  }
  state->Finish();
}

void RoutineState::Finish() {
  // Set before the frame is destroyed: destructors of the routine's locals may call Stop on this
  // same routine, which then returns early.
  Done = true;
  if (Coroutine) {
    Coroutine.destroy();
    Coroutine = {};
  }
}

RoutineState::~RoutineState() {
  if (Coroutine) Coroutine.destroy();
}

// --- scheduler ---------------------------------------------------------------------------------

RoutineHandle RoutineScheduler::Start(Behaviour* owner, Routine routine) {
  auto state = std::make_shared<RoutineState>();
  // Release empties `routine`, so its destructor leaves the frame alone and the state is now the
  // one to destroy it.
  state->Coroutine = routine.Release();
  if (!state->Coroutine) {
    state->Done = true;
    return RoutineHandle(state);
  }
  state->Coroutine.promise().Scheduler = this;
  if (owner) {
    state->Owner = owner;
    // Tells a routine started without an owner from one whose owner has since gone; ResumeFrame
    // ends only the latter.
    state->HasOwner = true;
    state->OwnerName = owner->Name();
  }
  // Listed before the first stretch, so a StopOwnedBy or StopAll made from inside it finds this
  // routine.
  routines.push_back(state);
  Resume(state);  // the first stretch runs inside the call
  return RoutineHandle(state);
}

// Runs one stretch, up to the next wait or the end, then settles what follows: log and finish,
// finish, or register with the awaited routine.
void RoutineScheduler::Resume(const std::shared_ptr<RoutineState>& state) {
  if (state->Done || !state->Coroutine) return;
  state->Running = true;
  state->Coroutine.resume();
  state->Running = false;

  // The promise lives inside the coroutine frame, so it must be read before Finish destroys that
  // frame. The final suspend keeps it readable after the body has ended.
  auto& promise = state->Coroutine.promise();
  if (promise.Exception) {
    try {
      std::rethrow_exception(promise.Exception);
    } catch (const std::exception& e) {
      Debug::LogError("Routine of " +
                      (state->HasOwner ? state->OwnerName : std::string("the scene")) +
                      " stopped by an exception: " + e.what());
    } catch (...) {
      Debug::LogError("Routine of " +
                      (state->HasOwner ? state->OwnerName : std::string("the scene")) +
                      " stopped by an unknown exception");
    }
    state->Finish();
  } else if (state->Coroutine.done() || state->StopRequested) {
    state->Finish();
  } else if (promise.CurrentWait.Kind == RoutineWait::EKind::ROUTINE &&
             promise.CurrentWait.Awaited) {
    // Waiter holds one routine, weakly, so the pair does not keep each other alive. If a second
    // routine awaits the same one it takes the slot, and the first goes on through the polling in
    // ResumeFrame.
    promise.CurrentWait.Awaited->Waiter = state;
  }

  // A routine that waited for this one goes on at once, in the same step (no frame in between).
  if (state->Done) {
    if (auto waiter = state->Waiter.lock()) {
      RoutineWait* wait = waiter->Coroutine ? &waiter->Coroutine.promise().CurrentWait : nullptr;
      // The waiter may have been stopped or moved on to another wait, so it is resumed only if it
      // still waits for this routine. If A awaits B and B awaits C, the end of C resumes B, and
      // the end of B resumes A.
      if (wait && wait->Kind == RoutineWait::EKind::ROUTINE && wait->Awaited == state) {
        wait->Kind = RoutineWait::EKind::NONE;
        wait->Awaited.reset();
        Resume(waiter);
      }
    }
  }
}

bool RoutineScheduler::IsWaitOver(RoutineWait& wait, bool endOfFrame) const {
  using EKind = RoutineWait::EKind;
  // A wait begun in Update of frame 7 ends at the close of frame 7 itself, as 7 >= 7.
  if (endOfFrame) return wait.Kind == EKind::END_OF_FRAME && Frame >= wait.StartFrame;
  if (wait.Kind == EKind::END_OF_FRAME) return false;
  // A 0 s wait begun in frame 7 has already reached its time, but is held here until frame 8. Only
  // a wait for an ended routine gets past.
  if (Frame <= wait.StartFrame)
    return wait.Kind == EKind::ROUTINE && (!wait.Awaited || wait.Awaited->Done);
  switch (wait.Kind) {
    case EKind::NONE:
    case EKind::NEXT_FRAME:
      return true;
    case EKind::SECONDS:
      return Time + TimeEpsilon >= wait.Until;
    case EKind::CONDITION:
      return wait.IsOver(FrameDelta);
    case EKind::ROUTINE:
      return !wait.Awaited || wait.Awaited->Done;
    case EKind::END_OF_FRAME:
      return false;
  }
  return false;
}

void RoutineScheduler::ResumeFrame() {
  // Index loop: routines started while resuming are appended and are visited too (their waits
  // began this frame, so they only go on when they wait for nothing that can end now).
  for (std::size_t i = 0; i < routines.size(); ++i) {
    // A copy, not a reference: resuming may append to the vector and move its elements.
    std::shared_ptr<RoutineState> state = routines[i];
    if (state->Done || state->Running) continue;
    if (state->HasOwner && !state->Owner) {
      state->Finish();
      continue;
    }
    if (IsWaitOver(state->Coroutine.promise().CurrentWait, false)) Resume(state);
  }
  Compact();
}

void RoutineScheduler::ResumeEndOfFrame() {
  const std::size_t count = routines.size();  // a wait begun now ends at the next frame's end
  for (std::size_t i = 0; i < count; ++i) {
    std::shared_ptr<RoutineState> state = routines[i];
    if (state->Done || state->Running) continue;
    RoutineWait& wait = state->Coroutine.promise().CurrentWait;
    if (wait.Kind == RoutineWait::EKind::END_OF_FRAME && IsWaitOver(wait, true)) Resume(state);
  }
  Compact();
}

// Stopped entries are only marked Done here. A routine can get here by deactivating its own owner
// while ResumeFrame walks the list, and erasing would shift the indices.
void RoutineScheduler::StopOwnedBy(const Behaviour* owner) {
  for (const auto& state : routines)
    if (state->HasOwner && (state->Owner.Get() == owner || !state->Owner) && !state->Done)
      RoutineHandle(state).Stop();
}

void RoutineScheduler::StopAll() {
  // A routine that is executing right now is only flagged and stays listed until its stretch ends.
  for (const auto& state : routines) RoutineHandle(state).Stop();
  Compact();
}

std::size_t RoutineScheduler::RunningCount() const {
  return static_cast<std::size_t>(
      std::count_if(routines.begin(), routines.end(), [](const auto& s) { return !s->Done; }));
}

void RoutineScheduler::Compact() {
  std::erase_if(routines, [](const auto& s) { return s->Done; });
}
