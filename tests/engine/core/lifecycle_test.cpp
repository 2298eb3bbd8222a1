/*
 * Checks when the engine delivers lifecycle calls to components, and in which order. Recorder
 * components write each call to a shared journal and can run a hook in the middle of one, which
 * lets a test disable, destroy or create objects while the engine is delivering. Most orderings
 * are Scenario entries run by a single parameterized test; the tests after the table cover
 * exceptions, the frame hooks, and shutting down or stepping from inside a frame. Awake and
 * OnEnable come at once when a component is added to an active object, while Start waits for a
 * frame, so where a scenario calls step is part of what it tests.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/platform/log.h"
#include "tests/support/engine_test.h"

namespace {

using engine::Object;
using engine::SceneObject;
using testing_support::EngineTest;
using testing_support::Recorder;
using Journal = std::vector<std::string>;

// Runs `hook` on the first call named `call` only.
std::function<void(Recorder&, const std::string&)> Once(const std::string& call,
                                                        std::function<void(Recorder&)> hook) {
  // The flag is shared because a std::function may be copied; with a plain captured bool each copy
  // would fire once on its own.
  auto done = std::make_shared<bool>(false);
  return [=](Recorder& r, const std::string& c) {
    if (c != call || *done) return;
    *done = true;
    // The flag is already set at this point, so a hook that causes the same call again does not
    // run a second time.
    hook(r);
  };
}

// The object is active unless its parent is not, so Awake and OnEnable have usually been journaled
// by the time this returns. A hook set on the result comes too late for them.
Recorder* Make(const std::string& name, engine::Transform* parent = nullptr) {
  return SceneObject::Create(name, parent)->AddComponent<Recorder>();
}

// One row of the table: run performs the actions and calls step for each frame it wants, and the
// journal must then equal expected exactly, with no extra calls.
struct Scenario {
  const char* name;
  std::vector<std::string> only;  // calls journaled (all when empty)
  std::function<void(std::function<void()> step)> run;
  Journal expected;
};

class Lifecycle : public EngineTest, public ::testing::WithParamInterface<Scenario> {};

TEST_P(Lifecycle, DeliversCallsInOrder) {
  const Scenario& s = GetParam();
  Recorder::Only() = s.only;
  // Step is reached through the fixture, and the scenario lambdas are written outside it, so it is
  // handed to them as a function.
  s.run([] { Step(); });
  EXPECT_EQ(Recorder::Journal(), s.expected);
}

// Leaves out the calls repeated every frame, so that scenarios about activation can step without
// listing them.
const std::vector<std::string> kNoFrame = {"Awake", "OnEnable", "Start", "OnDisable", "OnDestroy"};

INSTANTIATE_TEST_SUITE_P(
    Scenarios, Lifecycle,
    ::testing::Values(
        Scenario{"FirstFramesRunInFrameOrder",
                 {},
                 [](auto step) {
                   // Start comes once, ahead of the first Update; the second frame has only the
                   // repeated calls.
                   Make("A");
                   step();
                   step();
                 },
                 {"A.Awake", "A.OnEnable", "A.Start", "A.Update", "A.LateUpdate", "A.OnGUI", "A.Update",
                  "A.LateUpdate", "A.OnGUI"}},
        Scenario{"ComponentAddedDuringUpdateStartsNextFrame",
                 {"Awake", "OnEnable", "Start", "Update"},
                 [](auto step) {
                   // B is awake and enabled inside A's Update, but gets neither Start nor Update
                   // in that frame. In the next one B.Start comes before A.Update, because pending
                   // starts run ahead of the updates.
                   Make("A")->onCall = Once("Update", [](Recorder&) { Make("B"); });
                   step();
                   step();
                 },
                 {"A.Awake", "A.OnEnable", "A.Start", "A.Update", "B.Awake", "B.OnEnable", "B.Start",
                  "A.Update", "B.Update"}},
        Scenario{"DisableAndEnableDeliverOnceEachWithoutNewAwakeOrStart",
                 {},
                 [](auto step) {
                   // Replaces the empty filter the test body has just set, to keep LateUpdate and
                   // OnGUI out of the journal.
                   Recorder::Only() = {"Awake", "OnEnable", "Start", "OnDisable", "Update"};
                   auto* a = Make("A");
                   step();
                   a->setEnabled(false);
                   // Setting the value it already has delivers nothing, so there is one OnDisable
                   // for the two calls.
                   a->setEnabled(false);
                   step();
                   a->setEnabled(true);
                   step();
                 },
                 {"A.Awake", "A.OnEnable", "A.Start", "A.Update", "A.OnDisable", "A.OnEnable", "A.Update"}},
        Scenario{"DeactivatingAParentReachesTheSubtreeOnce",
                 kNoFrame,
                 [](auto) {
                   auto* p = Make("P");
                   auto* c = Make("C", p->transform());
                   p->gameObject()->SetActive(false);
                   c->gameObject()->SetActive(false);  // inside an inactive parent: no calls
                   // C's own switch is off by now, so only P is enabled here; C follows when its
                   // switch is turned on again.
                   p->gameObject()->SetActive(true);
                   c->gameObject()->SetActive(true);
                 },
                 {"P.Awake", "P.OnEnable", "C.Awake", "C.OnEnable", "P.OnDisable", "C.OnDisable",
                  "P.OnEnable", "C.OnEnable"}},
        Scenario{"AwakeWaitsForTheFirstActivation",
                 kNoFrame,
                 [](auto step) {
                   auto* o = SceneObject::Create("A");
                   // Switched off before the component is added, since adding to an active object
                   // would call Awake at once. The frame in between must not wake it either.
                   o->SetActive(false);
                   o->AddComponent<Recorder>();
                   step();
                   o->SetActive(true);
                 },
                 {"A.Awake", "A.OnEnable"}},
        Scenario{"DisabledComponentIsAwokenButNotEnabledOrStarted",
                 kNoFrame,
                 [](auto step) {
                   auto* o = SceneObject::Create("A");
                   o->SetActive(false);
                   auto* r = o->AddComponent<Recorder>();
                   // Awake depends on the object being active, and OnEnable and Start on the
                   // component being enabled as well. Activating the object therefore gives Awake
                   // alone, and the other two come after the component is switched on.
                   r->setEnabled(false);
                   o->SetActive(true);
                   step();
                   r->setEnabled(true);
                   step();
                 },
                 {"A.Awake", "A.OnEnable", "A.Start"}},
        Scenario{"SetActiveFalseInsideOnEnable",
                 {},
                 [](auto step) {
                   auto* o = SceneObject::Create("A");
                   // The hook has to be in place before the first OnEnable, which on an active
                   // object would already have run inside AddComponent.
                   o->SetActive(false);
                   o->AddComponent<Recorder>()->onCall =
                       Once("OnEnable", [](Recorder& r) { r.gameObject()->SetActive(false); });
                   o->SetActive(true);
                   step();
                 },
                 {"A.Awake", "A.OnEnable", "A.OnDisable"}},
        Scenario{"OnDisableThatDeactivatesAnotherObject",
                 kNoFrame,
                 [](auto) {
                   auto* a = Make("A");
                   auto* b = Make("B");
                   // B is switched off while A's own OnDisable is still being delivered; each gets
                   // the call once, A first.
                   a->onCall = Once("OnDisable", [b](Recorder&) { b->gameObject()->SetActive(false); });
                   a->gameObject()->SetActive(false);
                 },
                 {"A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable", "A.OnDisable", "B.OnDisable"}},
        Scenario{"DestroyRequestedDuringUpdateSkipsTheRestOfTheFrame",
                 {"Update", "OnDisable", "OnDestroy"},
                 [](auto step) {
                   auto* a = Make("A");
                   auto* b = Make("B");
                   // B comes after A in the frame, so the request reaches it before its Update,
                   // which is then skipped. Its OnDisable and OnDestroy are delivered before the
                   // second frame updates A.
                   a->onCall = Once("Update", [b](Recorder&) { Object::Destroy(b->gameObject()); });
                   step();
                   step();
                 },
                 {"A.Update", "B.OnDisable", "B.OnDestroy", "A.Update"}},
        Scenario{"OnDestroyOnlyAfterAwake",
                 kNoFrame,
                 [](auto) {
                   auto* o = SceneObject::Create("A");
                   o->SetActive(false);
                   o->AddComponent<Recorder>();
                   // The component was never active and so never got Awake, which means it gets no
                   // OnDestroy either and the journal stays empty.
                   Object::DestroyImmediate(o);
                 },
                 {}},
        Scenario{"DisabledBeforeItsFirstFrameStartsWhenEnabled",
                 {"Start", "Update"},
                 [](auto step) {
                   auto* a = Make("A");
                   // Disabled while its Start is still pending: the first frame passes it by, and
                   // Start comes in the first frame after it is enabled.
                   a->setEnabled(false);
                   step();
                   a->setEnabled(true);
                   step();
                 },
                 {"A.Start", "A.Update"}},
        Scenario{"ComponentAddedDuringStartStartsNextFrame",
                 {"Start", "Update"},
                 [](auto step) {
                   // The added component sits on the same object, so both journal as A. The second
                   // frame holds the new one's Start followed by an Update for each of the two.
                   Make("A")->onCall =
                       Once("Start", [](Recorder& r) { r.gameObject()->AddComponent<Recorder>(); });
                   step();
                   step();
                 },
                 {"A.Start", "A.Update", "A.Start", "A.Update", "A.Update"}},
        Scenario{"ReparentingUnderAnInactiveParentDisables",
                 kNoFrame,
                 [](auto) {
                   auto* p = SceneObject::Create("P");
                   p->SetActive(false);
                   auto* c = Make("C");
                   // Activity is taken from the whole parent chain, so moving under an inactive
                   // parent disables C and moving out enables it again, without a second Awake.
                   c->transform()->SetParent(p->transform());
                   c->transform()->SetParent(nullptr);
                 },
                 {"C.Awake", "C.OnEnable", "C.OnDisable", "C.OnEnable"}},
        Scenario{"TemplateTakenOutOfTheHolderComesAlive",
                 kNoFrame,
                 [](auto) {
                   // Components under the template holder stay asleep; the first calls come when
                   // the object is moved out to become a root.
                   auto* t = Make("T", engine::Engine::Get().templateHolder()->transform());
                   t->transform()->SetParent(nullptr, false);
                 },
                 {"T.Awake", "T.OnEnable"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineTest, ExceptionsInLifecycleCallsAreLoggedAndTheFrameGoesOn) {
  engine::LogCapture log;
  Recorder::Only() = {"Update"};
  auto* a = Make("Thrower");
  a->onCall = [](Recorder&, const std::string& call) {
    // The hook also sees calls the journal filter leaves out, so Start throws although only Update
    // is journaled. A Start that threw is not tried again: two frames give one error for Start and
    // two for Update, and B is updated in both.
    if (call == "Start" || call == "Update") throw std::runtime_error("bad " + call);
  };
  Make("B");
  Step();
  Step();
  EXPECT_EQ(Recorder::Journal(), (Journal{"Thrower.Update", "B.Update", "Thrower.Update", "B.Update"}));
  EXPECT_EQ(log.messages(engine::LogLevel::Error),
            (std::vector<std::string>{"Exception in Start: bad Start", "Exception in Update: bad Update",
                                      "Exception in Update: bad Update"}));
  EXPECT_EQ(log.entries().front().context, "Thrower");
}

TEST_F(EngineTest, ExceptionAfterDisablingOrDestroyingItselfIsStillLogged) {
  engine::LogCapture log;
  Make("Quitter")->onCall = Once("Update", [](Recorder& r) {
    r.setEnabled(false);
    throw std::runtime_error("after disabling");
  });
  Make("Vanisher")->onCall = Once("Update", [](Recorder& r) {
    // Destroys the component whose call is still running, so nothing after this line may use r.
    // The engine is in the same position when it catches the exception, and has to log it without
    // the object.
    Object::DestroyImmediate(r.gameObject());
    throw std::runtime_error("after destroying");
  });
  Step();
  auto entries = log.entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].message, "Exception in Update: after disabling");
  EXPECT_EQ(entries[0].context, "Quitter");
  EXPECT_EQ(entries[1].message, "Exception in Update: after destroying");
  EXPECT_EQ(entries[1].context, "") << "the object is gone; its name is not read from freed memory";
}

TEST_F(EngineTest, FrameHooksAndMainThreadWorkRunAtTheirPoints) {
  Journal order;
  auto& h = E().hooks();
  h.input = [&] { order.push_back("input"); };
  h.layout = [&] { order.push_back("layout"); };
  h.draw = [&] { order.push_back("draw"); };
  h.afterGui = [&] { order.push_back("afterGui"); };
  h.present = [&] { order.push_back("present"); };
  auto* r = Make("A");
  // Set after Make, so Awake and OnEnable have already passed and are missing from the expected
  // order.
  r->onCall = [&](Recorder&, const std::string& call) { order.push_back(call); };
  engine::MainThread::Post([&] { order.push_back("posted"); });
  Step();
  // The hooks hold a reference to the local order list. They are cleared before it goes out of
  // scope, or later calls, such as those made when the object is destroyed, would write to a dead
  // vector.
  r->onCall = nullptr;
  h = engine::FrameHooks{};
  EXPECT_EQ(order, (Journal{"posted", "input", "Start", "Update", "LateUpdate", "layout", "draw", "OnGUI",
                            "afterGui", "present"}));
}

TEST_F(EngineTest, ShutdownInsideAFrameWaitsForItsEnd) {
  engine::LogCapture log;
  Recorder::Only() = {"Update", "LateUpdate", "OnDestroy"};
  // The request is kept until the frame is over: LateUpdate still runs, and OnDestroy comes after
  // it as part of the shutdown.
  Make("A")->onCall = Once("Update", [](Recorder&) { engine::Engine::Shutdown(); });
  Step();
  EXPECT_FALSE(engine::Engine::IsRunning());
  EXPECT_EQ(Recorder::Journal(), (Journal{"A.Update", "A.LateUpdate", "A.OnDestroy"}));
  EXPECT_TRUE(
      log.contains("Engine::Shutdown called inside a frame; the engine shuts down when the frame ends"));
  engine::Engine::Init();  // for TearDown
}

TEST_F(EngineTest, SteppingFromInsideAFrameIsRefused) {
  engine::LogCapture log;
  Make("A")->onCall = Once("Update", [](Recorder&) { engine::Engine::Get().Step(); });
  Step();
  EXPECT_TRUE(log.contains("Engine::Step called from inside a frame; ignored"));
  // The refused inner step does not count as a frame, so the counter shows just the outer one.
  EXPECT_EQ(engine::Time::frameCount(), 1);
}

}  // namespace
