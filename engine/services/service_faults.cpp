/*
 * Lets tests script what the next calls of a named operation will do. Planning calls queue
 * outcomes and gates per operation, and take() removes one of each for the task about to run. A
 * held task waits on its gate's condition variable until something opens it: the test, a countdown
 * posted to the main thread, or clear(). The plans share one mutex, while each gate has its own.
 */
#include "engine/services/service_faults.h"

#include "engine/platform/main_thread.h"

namespace engine {

void ServiceGate::Open() {
  {
    std::lock_guard lock(mutex_);
    open_ = true;
  }
  changed_.notify_all();
}

bool ServiceGate::isOpen() const {
  std::lock_guard lock(mutex_);
  return open_;
}

bool ServiceGate::WaitUntilReached(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  // The predicate is checked before sleeping, so an arrival that came before this call still
  // counts; on timeout its last value is returned.
  return changed_.wait_for(lock, timeout, [&] { return reached_; });
}

void ServiceGate::Arrive() {
  {
    std::lock_guard lock(mutex_);
    reached_ = true;
  }
  changed_.notify_all();
}

void ServiceGate::WaitOpen() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return open_; });
}

void ServiceFaults::failNext(const std::string& operation, std::string message, int times) {
  std::lock_guard lock(mutex_);
  for (int i = 0; i < times; ++i) plans_[operation].outcomes.push_back({Kind::Fail, message, nullptr});
}

void ServiceFaults::cancelNext(const std::string& operation, std::string reason, int times) {
  std::lock_guard lock(mutex_);
  for (int i = 0; i < times; ++i) plans_[operation].outcomes.push_back({Kind::Cancel, reason, nullptr});
}

std::shared_ptr<ServiceGate> ServiceFaults::holdNext(const std::string& operation) {
  auto gate = std::make_shared<ServiceGate>();
  std::lock_guard lock(mutex_);
  plans_[operation].gates.push_back(gate);
  // clear() must also release tasks whose gate take() has already removed from the plan, so a
  // second list keeps the gate.
  allGates_.push_back(gate);
  return gate;
}

namespace {
// Counts drains down on the main thread, reposting itself: work posted during a drain runs
// at the next one, so each step is exactly one drain.
void countDown(std::shared_ptr<ServiceGate> gate, int drains) {
  if (drains <= 0 || gate->isOpen()) {
    gate->Open();
    return;
  }
  MainThread::Post([gate, drains] { countDown(gate, drains - 1); });
}
}  // namespace

void ServiceFaults::delayNextByDrains(const std::string& operation, int drains) {
  auto gate = holdNext(operation);
  // With drains = 2, the first drain runs countDown(gate, 1), which reposts, and the second runs
  // countDown(gate, 0), which opens the gate.
  if (drains <= 0)
    gate->Open();
  else
    MainThread::Post([gate, drains] { countDown(gate, drains - 1); });
}

void ServiceFaults::clear() {
  std::deque<std::shared_ptr<ServiceGate>> gates;
  {
    std::lock_guard lock(mutex_);
    plans_.clear();
    gates.swap(allGates_);
  }
  for (auto& gate : gates) gate->Open();
}

ServiceFaults::Outcome ServiceFaults::take(const std::string& operation) {
  std::lock_guard lock(mutex_);
  auto it = plans_.find(operation);
  if (it == plans_.end()) return {};
  Outcome outcome;
  if (!it->second.outcomes.empty()) {
    outcome = it->second.outcomes.front();
    it->second.outcomes.pop_front();
  }
  // Outcomes and gates queue separately, so a failure and a hold planned for one operation both
  // land on the same task.
  if (!it->second.gates.empty()) {
    outcome.gate = it->second.gates.front();
    it->second.gates.pop_front();
  }
  if (it->second.outcomes.empty() && it->second.gates.empty()) plans_.erase(it);
  return outcome;
}

}  // namespace engine
