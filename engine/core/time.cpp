/*
 * Keeps the clock and all time values in one static state and derives game time from real time.
 * BeginFrame samples the clock once and stores the results, so the frame getters give the same
 * answers until the next frame begins; realtimeSinceStartup reads the clock afresh.
 */
#include "engine/core/time.h"

#include <algorithm>
#include <chrono>

namespace engine {

namespace {
struct TimeState {
  std::unique_ptr<Clock> clock;
  double start = 0;
  double time = 0, unscaled = 0;
  double delta = 0, unscaledDelta = 0;
  float scale = 1;
  int64_t frames = 0;
};
TimeState& T() {
  static TimeState s;
  return s;
}
}  // namespace

double SystemClock::now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

Clock& Time::clock() {
  auto& s = T();
  if (!s.clock) {
    s.clock = std::make_unique<SystemClock>();
    s.start = s.clock->now();
  }
  return *s.clock;
}

void Time::SetClock(std::unique_ptr<Clock> clock) {
  auto& s = T();
  s = TimeState{};
  s.clock = clock ? std::move(clock) : std::make_unique<SystemClock>();
  s.start = s.clock->now();
}

void Time::BeginFrame() {
  auto& s = T();
  const double real = clock().now() - s.start;
  // Uses the previous frame's unscaled time, so it must run before the line below. From 2.0 to 2.5
  // real seconds at scale 0.5, unscaledDelta is 0.5 and delta 0.25. A clock that reads lower than
  // before gives a delta of 0, and unscaled stays put.
  s.unscaledDelta = std::max(0.0, real - s.unscaled);
  s.unscaled = std::max(s.unscaled, real);
  s.delta = s.unscaledDelta * double(s.scale);
  s.time += s.delta;
  ++s.frames;
}

double Time::time() { return T().time; }
float Time::deltaTime() { return float(T().delta); }
double Time::unscaledTime() { return T().unscaled; }
float Time::unscaledDeltaTime() { return float(T().unscaledDelta); }
double Time::realtimeSinceStartup() { return clock().now() - T().start; }
float Time::timeScale() { return T().scale; }
void Time::setTimeScale(float scale) { T().scale = std::max(0.0f, scale); }
int64_t Time::frameCount() { return T().frames; }

}  // namespace engine
