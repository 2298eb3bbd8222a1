#pragma once
// Runs one call of an embedded service on its worker: planned faults first (a gate to
// wait at, a failure or a cancellation instead of the work), then the work itself, whose
// error text or exception ends the task faulted.

#include <exception>
#include <functional>
#include <string>

#include "engine/services/local/worker_queue.h"
#include "engine/services/service_faults.h"
#include "engine/services/task.h"

namespace engine {

// `work` returns true with `out` set, or false with `error` set.
template <class T>
Task<T> RunOnWorker(WorkerQueue& queue, ServiceFaults& faults, std::string operation,
                    std::function<bool(T& out, std::string& error)> work) {
  TaskSource<T> source;
  Task<T> task = source.task();
  // The plan is taken when the call is made, not when the worker reaches it: "the next
  // call fails" then means the next call, however many are queued before it.
  ServiceFaults::Outcome planned = faults.take(operation);
  queue.Post(
      [source, planned, operation = std::move(operation), work = std::move(work)](bool stopping) mutable {
        if (stopping) {
          source.SetCancelled("the service stopped before the task ran");
          return;
        }
        if (planned.gate) {
          planned.gate->Arrive();
          planned.gate->WaitOpen();
        }
        if (planned.kind == ServiceFaults::Kind::Fail) {
          source.SetError(planned.message);
          return;
        }
        if (planned.kind == ServiceFaults::Kind::Cancel) {
          source.SetCancelled(planned.message);
          return;
        }
        T value{};
        std::string error;
        try {
          if (work(value, error))
            source.SetResult(std::move(value));
          else
            source.SetError(error.empty() ? operation + " failed" : error);
        } catch (const std::exception& e) {
          source.SetError(operation + " failed: " + e.what());
        }
      });
  return task;
}

}  // namespace engine
