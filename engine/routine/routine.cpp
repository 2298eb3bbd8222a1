#include <algorithm>
#include <charconv>
#include <string>

#include "engine/core/component.h"
#include "engine/core/core_access.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/platform/log.h"
#include "engine/routine/routines.h"

namespace engine {

namespace {
// Set whenever a routine ends; the scheduler drops ended routines after a phase, never in
// the middle of one (the phase walks the list by index).
bool g_dirty = false;

std::string ExceptionText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown exception";
  }
}

const Object* OwnerContext(const detail::RoutineState* state) {
  return state->ownerLive && state->ownerLive->target ? state->ownerLive->target : nullptr;
}
}  // namespace

// Waits -------------------------------------------------------------------------------------

namespace detail {

namespace {
// Waits are given as floats; 0.1f is a little more than 0.1. The wait lasts the decimal the
// caller wrote (the float's shortest decimal form), not the float's binary excess.
double AsWritten(double seconds) {
  char text[32];
  auto [end, ec] = std::to_chars(text, text + sizeof text, float(seconds));
  if (ec != std::errc()) return seconds;
  double written = seconds;
  std::from_chars(text, end, written);  // both locale-free
  return written;
}
}  // namespace

void PrepareWait(RoutineState* state, WaitKind kind, double seconds) {
  state->wait = kind;
  state->suspendFrame = Time::frameCount();
  if (kind == WaitKind::GameTime) state->until = Time::time() + AsWritten(seconds);
  if (kind == WaitKind::RealTime) state->until = Time::unscaledTime() + AsWritten(seconds);
}

bool AwaitRoutine(RoutineState* state, const std::shared_ptr<RoutineState>& other) {
  if (!other || other->finished || other.get() == state) return false;
  PrepareWait(state, WaitKind::Routine);
  state->awaited = other;
  other->waiters.push_back(state->self);
  return true;
}

std::shared_ptr<RoutineState> StartNested(RoutineState* parent, Routine nested) {
  return Routines::StartNested(parent, std::move(nested));
}

}  // namespace detail

// Handles -----------------------------------------------------------------------------------

bool RoutineHandle::running() const { return state_ && !state_->finished; }

void RoutineHandle::Stop() {
  if (state_) Routines::Stop(state_);
}

// Scheduler ---------------------------------------------------------------------------------

Routines::~Routines() { StopEverything(); }

RoutineHandle Routines::Start(Behaviour* owner, Routine routine) {
  Routine::Handle frame = routine.release();
  if (!frame) return {};
  auto state = std::make_shared<detail::RoutineState>();
  state->self = state;
  state->frame = frame;
  state->owner = owner;
  state->ownerLive = owner->liveness();
  frame.promise().state = state.get();
  list_.push_back(state);
  RoutineHandle handle;
  handle.state_ = state;
  owner->routines_.push_back(handle);
  resume(state.get());
  return handle;
}

std::shared_ptr<detail::RoutineState> Routines::StartNested(detail::RoutineState* parent, Routine nested) {
  if (!parent || !parent->ownerLive || !parent->ownerLive->target) return nullptr;
  return parent->owner->StartRoutine(std::move(nested)).state_;
}

void Routines::Stop(const std::shared_ptr<detail::RoutineState>& state) {
  if (!state || state->finished) return;
  if (state->running) {
    // Destroying the frame that is executing this very call would pull the stack from
    // under it; the scheduler frees it as soon as it suspends.
    state->stopRequested = true;
    return;
  }
  finish(state.get(), false);
}

void Routines::StopAllOf(Behaviour* owner) {
  if (owner->routines_.empty()) return;
  std::vector<RoutineHandle> handles;
  handles.swap(owner->routines_);
  for (auto& h : handles) Stop(h.state_);
  // A routine that was running keeps its place until it suspends.
  for (auto& h : handles)
    if (h.state_ && !h.state_->finished) owner->routines_.push_back(h);
}

void Routines::resume(detail::RoutineState* state) {
  if (state->finished || state->running) return;
  if (!state->ownerLive || !state->ownerLive->target) {
    finish(state, false);
    return;
  }
  state->running = true;
  state->wait = detail::WaitKind::None;
  state->predicate = nullptr;
  state->awaited.reset();
  state->frame.resume();
  state->running = false;
  if (state->frame.done()) {
    if (state->error)
      Debug::LogError("Exception in routine: " + ExceptionText(state->error), OwnerContext(state));
    finish(state, true);
  } else if (state->stopRequested) {
    finish(state, false);
  }
}

void Routines::finish(detail::RoutineState* state, bool ranToEnd) {
  if (state->finished) return;
  state->finished = true;
  g_dirty = true;
  if (state->frame) {
    auto frame = state->frame;
    state->frame = {};
    frame.destroy();
  }
  state->predicate = nullptr;
  state->awaited.reset();
  if (state->ownerLive && state->ownerLive->target) {
    auto& mine = state->owner->routines_;
    auto it = std::find_if(mine.begin(), mine.end(),
                           [&](const RoutineHandle& h) { return h.state_.get() == state; });
    if (it != mine.end()) {
      *it = std::move(mine.back());
      mine.pop_back();
    }
  }
  // A routine that waited for this one goes on in the same frame when this one ran to its
  // end; after a stop it goes on at the next resume phase.
  auto waiters = std::move(state->waiters);
  state->waiters.clear();
  if (!ranToEnd) return;
  for (auto& weak : waiters) {
    auto waiter = weak.lock();
    if (waiter && !waiter->finished && !waiter->running && waiter->wait == detail::WaitKind::Routine &&
        waiter->awaited.get() == state)
      resume(waiter.get());
  }
}

// Frame times add up in binary fractions: 75 frames of 1/60 s come to a hair under 1.25 s.
// A wait counts as over within a microsecond of its end so that it ends on the frame a
// person counting frames expects.
constexpr double kTimeSlack = 1e-6;

bool Routines::ready(detail::RoutineState* state, int64_t frame, double time, double realTime) {
  using detail::WaitKind;
  switch (state->wait) {
    case WaitKind::NextFrame:
      return frame > state->suspendFrame;
    case WaitKind::GameTime:
      return frame > state->suspendFrame && time + kTimeSlack >= state->until;
    case WaitKind::RealTime:
      return frame > state->suspendFrame && realTime + kTimeSlack >= state->until;
    case WaitKind::Routine:
      return !state->awaited || state->awaited->finished;
    case WaitKind::Until:
    case WaitKind::While: {
      bool holds = false;
      try {
        holds = state->predicate && state->predicate();
      } catch (...) {
        Debug::LogError("Exception in routine: " + ExceptionText(std::current_exception()),
                        OwnerContext(state));
        finish(state, false);
        return false;
      }
      return state->wait == WaitKind::Until ? holds : !holds;
    }
    case WaitKind::EndOfFrame:
    case WaitKind::None:
      return false;
  }
  return false;
}

void Routines::ResumeFramePhase() {
  const int64_t frame = Time::frameCount();
  const double time = Time::time();
  const double realTime = Time::unscaledTime();
  // Routines started during the phase already ran up to their first wait: they are left
  // for the next frame, hence the fixed count.
  const size_t count = list_.size();
  for (size_t i = 0; i < count; ++i) {
    detail::RoutineState* state = list_[i].get();
    if (state->finished || state->running) continue;
    if (ready(state, frame, time, realTime)) resume(state);
  }
  compact();
}

void Routines::ResumeEndOfFramePhase() {
  const size_t count = list_.size();
  for (size_t i = 0; i < count; ++i) {
    detail::RoutineState* state = list_[i].get();
    if (!state->finished && !state->running && state->wait == detail::WaitKind::EndOfFrame) resume(state);
  }
  compact();
}

void Routines::StopEverything() {
  // Stopping can run destructors of frame locals, which may start or stop routines.
  for (int pass = 0; pass < 8 && !list_.empty(); ++pass) {
    auto all = std::move(list_);
    list_.clear();
    for (auto& state : all) {
      state->stopRequested = false;
      state->running = false;
      finish(state.get(), false);
    }
  }
  list_.clear();
  g_dirty = false;
}

size_t Routines::runningCount() const {
  return size_t(std::count_if(list_.begin(), list_.end(), [](const auto& s) { return !s->finished; }));
}

void Routines::compact() {
  if (!g_dirty) return;
  g_dirty = false;
  std::erase_if(list_, [](const std::shared_ptr<detail::RoutineState>& s) { return s->finished; });
}

}  // namespace engine
