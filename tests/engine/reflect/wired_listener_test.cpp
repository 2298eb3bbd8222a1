// UI events call the methods wired in data by name, through the registry.

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/platform/log.h"
#include "tests/engine/reflect/gadgets.h"
#include "tests/support/engine_test.h"

namespace reflect_test {
namespace {

class WiredListenerTest : public testing_support::EngineTest {
 protected:
  // Listeners name their target's methods as text, so the gadget needs no setup beyond being
  // attached to an object. The name "Box" appears in the error messages below.
  void SetUp() override {
    EngineTest::SetUp();
    gadget = engine::SceneObject::Create("Box")->AddComponent<Gadget>();
  }
  Gadget* gadget = nullptr;
};

TEST_F(WiredListenerTest, CallsMethodsWithTheConstantOrTheEventsArgument) {
  engine::UIEvent<int> onCount;
  auto& wired = onCount.persistentListeners();
  wired.push_back({gadget, "Poke", false, ""});   // no parameter: the event's argument is dropped
  wired.push_back({gadget, "Add", true, "10"});   // the constant wins over the event's argument
  wired.push_back({gadget, "Add", false, ""});    // the event's own argument
  wired.push_back({gadget, "Scale", false, ""});  // converted from int to float
  wired.push_back({gadget, "Rename", true, "Fox"});
  // The total grows by the constant 10 and then by the event's 3, which makes 13.
  onCount.Invoke(3);
  EXPECT_EQ(gadget->pokes, 1);
  EXPECT_EQ(gadget->total, 13);
  EXPECT_EQ(gadget->scaled, 3.0f);
  EXPECT_EQ(gadget->label, "Fox");
}

TEST_F(WiredListenerTest, ReportsWiringThatCannotBeCalled) {
  engine::UIEvent<> onPoke;
  auto& wired = onPoke.persistentListeners();
  wired.push_back({gadget, "Explode", false, ""});
  // This event carries no argument and no constant is set, so Add has nothing to receive.
  wired.push_back({gadget, "Add", false, ""});
  // A constant is stored as text and converted to the parameter's type on the call, which works
  // for "10" but not for "many".
  wired.push_back({gadget, "Add", true, "many"});
  engine::LogCapture log;
  // One failing listener does not stop the next: a single Invoke reports all three, in the order
  // they were wired.
  onPoke.Invoke();
  EXPECT_EQ(log.messages(engine::LogLevel::Error),
            (std::vector<std::string>{
                "Wired listener: Gadget \"Box\" has no method \"Explode\"",
                "Wired listener: Gadget \"Box\".Add: needs an argument of type int",
                "Wired listener: Gadget \"Box\".Add: \"many\" is not int",
            }));
  EXPECT_EQ(gadget->total, 0);
}

TEST_F(WiredListenerTest, SkipsListenersWhoseTargetIsGone) {
  engine::UIEvent<> onPoke;
  onPoke.persistentListeners().push_back({gadget, "Poke", false, ""});
  // Destroying the object takes its components with it, so gadget must not be used after this
  // line, while the listener stays in the event's list.
  engine::Object::DestroyImmediate(gadget->gameObject());
  // Capturing starts after the destruction, so an empty log says that Invoke itself was silent.
  engine::LogCapture log;
  onPoke.Invoke();
  EXPECT_TRUE(log.entries().empty());
}

}  // namespace
}  // namespace reflect_test
