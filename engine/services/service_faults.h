#pragma once
// Fault injection for the embedded services: tests make the next task of an operation
// fail, end cancelled or wait at a gate until released, without sleeping.
//
// Operations are named "<service>.<call>": "signin.authenticate", "auth.signIn",
// "storage.put", "storage.get", "storage.metadata", "storage.delete", "database.set",
// "database.get", "database.remove", "analytics.log", "http.get".

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace engine {

// A gate a held task waits at. Open() lets it through; a gate once open stays open.
class ServiceGate {
 public:
  void Open();
  bool isOpen() const;
  // True once a task has arrived at the gate (tests assert "still pending" after this).
  bool WaitUntilReached(std::chrono::milliseconds timeout) const;

  // Called by the worker that runs the held task.
  void Arrive();
  void WaitOpen();

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool open_ = false;
  bool reached_ = false;
};

class ServiceFaults {
 public:
  // Planning ------------------------------------------------------------------------------
  void failNext(const std::string& operation, std::string message, int times = 1);
  void cancelNext(const std::string& operation, std::string reason = "the task was cancelled", int times = 1);
  // The next task of the operation waits at the returned gate before it does anything.
  std::shared_ptr<ServiceGate> holdNext(const std::string& operation);
  // The next task waits until the main thread's queue has been drained `drains` more
  // times (counted from now): a slow service measured in frames.
  void delayNextByDrains(const std::string& operation, int drains);
  // Forgets every plan and opens every gate (shutdown, and tests that start clean).
  void clear();

  // Used by the services ------------------------------------------------------------------
  enum class Kind { Run, Fail, Cancel };
  struct Outcome {
    Kind kind = Kind::Run;
    std::string message;
    std::shared_ptr<ServiceGate> gate;  // wait here first, when set
  };
  Outcome take(const std::string& operation);

 private:
  struct Plan {
    std::deque<Outcome> outcomes;
    std::deque<std::shared_ptr<ServiceGate>> gates;
  };
  std::mutex mutex_;
  std::map<std::string, Plan> plans_;
  std::deque<std::shared_ptr<ServiceGate>> allGates_;
};

}  // namespace engine
