/*
 * Takes an object with the debugger component through its whole life and compares the log, entry
 * by entry and in order, with the lifecycle points that were switched on.
 */
#include "src/app/debugger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/platform/log.h"
#include "tests/support/engine_test.h"

namespace {

class DebuggerTest : public testing_support::EngineTest {};

TEST_F(DebuggerTest, LogsExactlyTheLifecyclePointsSwitchedOn) {
  const std::string bar = "======================== ";
  engine::LogCapture log;
  engine::SceneObject* object = engine::SceneObject::Create("Probe");
  // Kept inactive until the flags are set; on an active object Awake would run inside
  // AddComponent, before logAwake is true.
  object->SetActive(false);
  auto* debugger = object->AddComponent<hikaya::Debugger>();
  debugger->logAwake = true;
  debugger->logDisable = true;
  debugger->logDestroy = true;
  object->SetActive(true);
  Step();
  object->SetActive(false);
  engine::Object::DestroyImmediate(object);
  const std::vector<std::string> expected = {bar + "Probe Awake", bar + "Probe OnDisable", bar + "Probe OnDestroy"};
  EXPECT_EQ(log.messages(engine::LogLevel::Info), expected);
}

}  // namespace
