/*
 * Covers the engine's events: listeners added in code, persistent listeners wired to a target by
 * method name, and the plainer callback list. The focus is on what happens when the listeners
 * change while an event is being invoked, and on when a listener must be skipped. Wired calls go
 * through one installed invoker function; here that is a recorder which notes the method and the
 * argument it was given.
 */
#include "engine/core/event.h"

#include <gtest/gtest.h>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/platform/log.h"
#include "tests/support/engine_test.h"

namespace {

using engine::ListenerId;
using engine::PersistentListener;
using testing_support::EngineTest;

struct Invoked {
  std::string method;
  int argument;
  bool fromEvent;
};
// The invoker is a plain function pointer and cannot capture a test's variables, so its calls are
// collected here and cleared in SetUp.
std::vector<Invoked>& Calls() {
  static std::vector<Invoked> calls;
  return calls;
}
void RecordingInvoker(const PersistentListener& l, const void* arg, const std::type_info* type) {
  // The event's argument is used only if the listener has no constant and the argument really is
  // an int. Otherwise the listener's text is parsed, and std::stoi throws on an empty one, so a
  // listener without a constant needs an int event.
  const bool fromEvent = !l.hasArgument && arg && type && *type == typeid(int);
  Calls().push_back({l.method, fromEvent ? *static_cast<const int*>(arg) : std::stoi(l.argument), fromEvent});
}

class Events : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Calls().clear();
    target = engine::SceneObject::Create("Target");
  }
  void TearDown() override {
    // The invoker is global; a later test counts on starting without one.
    engine::SetPersistentInvoker(nullptr);
    EngineTest::TearDown();
  }
  engine::SceneObject* target = nullptr;
};

TEST_F(Events, ListenersMayRemoveThemselvesOrOthersDuringInvoke) {
  engine::UIEvent<int> ev;
  std::vector<std::string> heard;
  // Declared before the listeners because the lambdas capture them by reference and read them only
  // when invoked, after the assignments.
  ListenerId self, second, third;
  self = ev.AddListener([&](int v) {
    heard.push_back("self " + std::to_string(v));
    ev.RemoveListener(self);
  });
  second = ev.AddListener([&](int) {
    heard.push_back("second");
    ev.RemoveListener(third);                               // removed before its turn: skipped
    ev.AddListener([&](int) { heard.push_back("late"); });  // waits for the next Invoke
  });
  third = ev.AddListener([&](int) { heard.push_back("third"); });
  ev.Invoke(1);
  EXPECT_EQ(heard, (std::vector<std::string>{"self 1", "second"}));
  heard.clear();
  // `second` now removes `third` again, which must be harmless, and adds another "late". Only the
  // one from the first Invoke is heard.
  ev.Invoke(2);
  EXPECT_EQ(heard, (std::vector<std::string>{"second", "late"}));
}

TEST_F(Events, ListenersOfDestroyedOwnersAreSkipped) {
  engine::UIEvent<> ev;
  int calls = 0;
  auto* owner = engine::SceneObject::Create("Owner");
  // The owner ties the listener to that object's life; the event itself is never told of the
  // destruction.
  ev.AddListener([&] { ++calls; }, owner);
  ev.Invoke();
  engine::Object::DestroyImmediate(owner);
  ev.Invoke();
  EXPECT_EQ(calls, 1);
}

TEST_F(Events, RemoveAllKeepsPersistentListeners) {
  engine::SetPersistentInvoker(&RecordingInvoker);
  engine::UIEvent<int> ev;
  ev.persistentListeners().push_back({target, "SetPage", false, ""});
  // `true` marks "5" as a constant fixed in the wiring.
  ev.persistentListeners().push_back({target, "SetStars", true, "5"});
  int runtime = 0;
  ev.AddListener([&](int) { ++runtime; });
  ev.RemoveAllListeners();
  EXPECT_EQ(ev.runtimeListenerCount(), 0);
  ev.Invoke(3);
  EXPECT_EQ(runtime, 0);
  ASSERT_EQ(Calls().size(), 2u);
  EXPECT_EQ(Calls()[0].method, "SetPage");
  EXPECT_EQ(Calls()[0].argument, 3);
  EXPECT_TRUE(Calls()[0].fromEvent);
  EXPECT_EQ(Calls()[1].argument, 5) << "the wired constant wins over the event's argument";
}

TEST_F(Events, PersistentListenersNeedAnInvokerAndALiveTarget) {
  engine::LogCapture log;
  engine::UIEvent<> ev;
  ev.persistentListeners().push_back({target, "OnClick", false, ""});
  ev.Invoke();
  EXPECT_TRUE(log.contains("No invoker for wired listeners is installed; \"OnClick\" was not called"));
  // Installed only now, so the dead target is the one remaining reason for no call.
  engine::SetPersistentInvoker(&RecordingInvoker);
  engine::Object::DestroyImmediate(target);
  ev.Invoke();
  EXPECT_TRUE(Calls().empty());
}

TEST(CallbackList, SnapshotInvokeAndRemoval) {
  engine::CallbackList<const std::string&> list;
  std::vector<std::string> heard;
  ListenerId b;
  list.Add([&](const std::string& s) {
    heard.push_back("a " + s);
    list.Remove(b);
  });
  // `b` is set before the first Invoke, where the first callback removes it ahead of its turn.
  b = list.Add([&](const std::string& s) { heard.push_back("b " + s); });
  list.Invoke("x");
  EXPECT_EQ(heard, (std::vector<std::string>{"a x"}));
  EXPECT_EQ(list.count(), 1);
  list.Clear();
  list.Invoke("y");
  EXPECT_EQ(heard.size(), 1u);
}

}  // namespace
