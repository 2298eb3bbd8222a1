#pragma once
// A running engine with the manual clock for each test, and a behaviour that records its
// lifecycle calls. Header-only so that only suites that link engine_core pay for it.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/platform/main_thread.h"

namespace testing_support {

class Recorder;
inline void ClearRecorders();

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearRecorders();
    engine::MainThread::DiscardPending();
    engine::Engine::Init();
    engine::Time::SetClock(std::make_unique<engine::ManualClock>());
  }
  void TearDown() override { engine::Engine::Shutdown(); }

  static engine::Engine& E() { return engine::Engine::Get(); }
  static void Step(double seconds = 1.0 / 60.0) { engine::Engine::Get().Step(seconds); }
  static void Steps(int frames, double seconds = 1.0 / 60.0) {
    for (int i = 0; i < frames; ++i) Step(seconds);
  }
};

// Appends "<object name>.<call>" to a shared journal for every lifecycle call, and runs an
// optional hook per call so a test can change the world from inside one.
class Recorder : public engine::Behaviour {
 public:
  static std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
  }
  // Called with the call's name ("Awake", "Update", ...) after recording it.
  std::function<void(Recorder&, const std::string&)> onCall;
  // Journal only these calls, for every recorder (all when empty; prefixes match).
  static std::vector<std::string>& Only() {
    static std::vector<std::string> only;
    return only;
  }

  void Awake() override { record("Awake"); }
  void OnEnable() override { record("OnEnable"); }
  void Start() override { record("Start"); }
  void Update() override { record("Update"); }
  void LateUpdate() override { record("LateUpdate"); }
  void OnGUI() override { record("OnGUI"); }
  void OnDisable() override { record("OnDisable"); }
  void OnDestroy() override { record("OnDestroy"); }
  void OnLevelWasLoaded(int level) override { record("OnLevelWasLoaded(" + std::to_string(level) + ")"); }
  void OnTransformChildrenChanged() override { record("OnTransformChildrenChanged"); }
  void OnRectTransformDimensionsChange() override { record("OnRectTransformDimensionsChange"); }

 private:
  void record(const std::string& call) {
    bool wanted = Only().empty();
    for (auto& o : Only()) wanted = wanted || o == call || call.rfind(o, 0) == 0;
    if (wanted) Journal().push_back(gameObject()->name() + "." + call);
    if (onCall) {
      auto hook = onCall;  // the hook may replace itself
      hook(*this, call);
    }
  }
};

inline void ClearRecorders() {
  Recorder::Journal().clear();
  Recorder::Only().clear();
}

}  // namespace testing_support
