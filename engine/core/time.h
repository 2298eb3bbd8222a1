#pragma once
// Game time (scaled, stands still at scale 0) and real time (unscaled), sampled once per
// frame from one clock. Tests install a ManualClock and step frames of chosen length, so
// every timing result is exact.

#include <cstdint>
#include <memory>

namespace engine {

// Where real time comes from.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual double now() = 0;  // seconds, monotonic
};

class SystemClock final : public Clock {
 public:
  double now() override;
};

// Advances only when told; Engine::Step(seconds) on a manual clock advances it by exactly
// that much before running the frame.
class ManualClock final : public Clock {
 public:
  double now() override { return now_; }
  void advance(double seconds) { now_ += seconds; }

 private:
  double now_ = 0.0;
};

class Time {
 public:
  static double time();                  // game seconds since start, scaled
  static float deltaTime();              // game seconds of this frame
  static double unscaledTime();          // real seconds since start (as of this frame)
  static float unscaledDeltaTime();      // real seconds of this frame
  static double realtimeSinceStartup();  // real seconds, read from the clock now
  static float timeScale();
  static void setTimeScale(float scale);  // clamped at 0
  static int64_t frameCount();            // frames begun since start

  // Clock ------------------------------------------------------------------------------
  static void SetClock(std::unique_ptr<Clock> clock);  // resets times and frame count to 0, scale to 1
  static Clock& clock();
  // The frame loop samples once at the start of each frame.
  static void BeginFrame();
};

}  // namespace engine
