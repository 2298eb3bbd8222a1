#pragma once
// An engine with a manual clock, fresh for every test.

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/core/time.h"

namespace engine::testing_tween {

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Init();
    Time::SetClock(std::make_unique<ManualClock>());
  }
  void TearDown() override {
    Time::setTimeScale(1);
    Engine::Shutdown();
  }
  void Step(double seconds, int frames = 1) {
    for (int i = 0; i < frames; ++i) Engine::Get().Step(seconds);
  }
};

}  // namespace engine::testing_tween
