#pragma once
// Tasks: the result of a service call that completes on a worker thread.
//
// A task ends once, succeeded (with a value), faulted or cancelled (each with an error
// text). Continuations added with ContinueWith run on the thread that completes the task,
// or at once on the caller's thread when it has already ended; ContinueWithOnMainThread
// posts them to the main thread's queue instead, which is where anything that touches the
// scene, the settings store or the profile belongs. Wait() is for tests and shutdown.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/platform/log.h"
#include "engine/platform/main_thread.h"

namespace engine {

enum class TaskStatus { Pending, Succeeded, Faulted, Cancelled };
const char* ToString(TaskStatus status);

template <class T = std::monostate>
class TaskSource;

template <class T = std::monostate>
class Task {
 public:
  using Continuation = std::function<void(const Task&)>;

  Task() = default;  // refers to no call: valid() is false and it never completes

  bool valid() const { return state_ != nullptr; }
  TaskStatus status() const;
  bool isCompleted() const { return status() != TaskStatus::Pending; }
  bool isSucceeded() const { return status() == TaskStatus::Succeeded; }
  bool isFaulted() const { return status() == TaskStatus::Faulted; }
  bool isCanceled() const { return status() == TaskStatus::Cancelled; }
  // Why it faulted or was cancelled; empty otherwise.
  std::string error() const;
  // The value of a succeeded task; a default value otherwise. Read it after completion.
  const T& result() const;

  // True once ended and its continuations have run (so work they posted to the main thread
  // is queued); false when `timeout` passed first, or for an invalid task.
  bool Wait(std::chrono::milliseconds timeout) const;

  void ContinueWith(Continuation continuation) const;
  void ContinueWithOnMainThread(Continuation continuation) const {
    ContinueWith([continuation = std::move(continuation)](const Task& task) {
      MainThread::Post([continuation, task] { continuation(task); });
    });
  }

  // Tasks that have ended already, for calls refused before any work starts.
  static Task FromResult(T value);
  static Task FromError(std::string error);

 private:
  friend class TaskSource<T>;
  struct State {
    std::mutex mutex;
    std::condition_variable ended;
    TaskStatus status = TaskStatus::Pending;
    bool settled = false;  // the continuations present at completion have run
    T value{};
    std::string error;
    std::vector<Continuation> continuations;
  };
  explicit Task(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

// The completing side of a task. Copies share one task; the first completion wins and
// later ones are ignored (they return false).
template <class T>
class TaskSource {
 public:
  TaskSource() : state_(std::make_shared<typename Task<T>::State>()) {}
  Task<T> task() const { return Task<T>(state_); }
  bool SetResult(T value) { return complete(TaskStatus::Succeeded, std::move(value), {}); }
  bool SetError(std::string error) { return complete(TaskStatus::Faulted, T{}, std::move(error)); }
  bool SetCancelled(std::string reason = "the task was cancelled") {
    return complete(TaskStatus::Cancelled, T{}, std::move(reason));
  }

 private:
  bool complete(TaskStatus status, T value, std::string error) {
    std::vector<typename Task<T>::Continuation> run;
    {
      std::lock_guard lock(state_->mutex);
      if (state_->status != TaskStatus::Pending) return false;
      state_->status = status;
      state_->value = std::move(value);
      state_->error = std::move(error);
      run.swap(state_->continuations);
    }
    Task<T> task(state_);
    for (auto& continuation : run) runGuarded(continuation, task);
    // Waiters wake only now: whoever waited and then drains the main thread finds the
    // continuations' posted work already queued.
    {
      std::lock_guard lock(state_->mutex);
      state_->settled = true;
    }
    state_->ended.notify_all();
    return true;
  }
  static void runGuarded(const typename Task<T>::Continuation& continuation, const Task<T>& task) {
    try {
      continuation(task);
    } catch (const std::exception& e) {
      Debug::LogError(std::string("SERVICES: a task continuation failed: ") + e.what());
    } catch (...) {
      Debug::LogError("SERVICES: a task continuation failed with an unknown exception");
    }
  }
  friend class Task<T>;
  std::shared_ptr<typename Task<T>::State> state_;
};

// ---- Task members -----------------------------------------------------------------------

template <class T>
TaskStatus Task<T>::status() const {
  if (!state_) return TaskStatus::Pending;
  std::lock_guard lock(state_->mutex);
  return state_->status;
}

template <class T>
std::string Task<T>::error() const {
  if (!state_) return "no task";
  std::lock_guard lock(state_->mutex);
  return state_->error;
}

template <class T>
const T& Task<T>::result() const {
  static const T empty{};
  if (!state_) return empty;
  std::lock_guard lock(state_->mutex);
  // The value never changes once the task has ended, so the reference stays good.
  return state_->status == TaskStatus::Succeeded ? state_->value : empty;
}

template <class T>
bool Task<T>::Wait(std::chrono::milliseconds timeout) const {
  if (!state_) return false;
  std::unique_lock lock(state_->mutex);
  return state_->ended.wait_for(lock, timeout, [&] { return state_->settled; });
}

template <class T>
void Task<T>::ContinueWith(Continuation continuation) const {
  if (!state_ || !continuation) return;
  {
    std::lock_guard lock(state_->mutex);
    if (state_->status == TaskStatus::Pending) {
      state_->continuations.push_back(std::move(continuation));
      return;
    }
  }
  TaskSource<T>::runGuarded(continuation, *this);
}

template <class T>
Task<T> Task<T>::FromResult(T value) {
  TaskSource<T> source;
  source.SetResult(std::move(value));
  return source.task();
}

template <class T>
Task<T> Task<T>::FromError(std::string error) {
  TaskSource<T> source;
  source.SetError(std::move(error));
  return source.task();
}

}  // namespace engine
