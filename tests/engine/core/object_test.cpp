/*
 * Pins down how engine objects die: Destroy hides an object from callers at once but leaves it
 * held until the end of the frame, while DestroyImmediate tears it down inside the call. The tests
 * build a small hierarchy, attach Recorder components that write their callbacks to a journal as
 * "name.call", destroy something, then compare Ref handles, scene roots and the journal before and
 * after Step(). The journal and its Only() filter are static, so a filter covers the recorders of
 * the whole test and must be set before the calls it is meant to select.
 */
#include "engine/core/object.h"

#include <gtest/gtest.h>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/platform/log.h"
#include "tests/support/engine_test.h"

namespace {

using engine::Object;
using engine::Ref;
using engine::SceneObject;
using testing_support::EngineTest;
using testing_support::Recorder;

// Stands for an object outside the scene hierarchy: no scene object holds it, so its lifetime
// rests with the engine's store alone.
class Asset : public Object {
 public:
  explicit Asset(std::string name) : Object(std::move(name)) {}
};

// Gives component lookups a second type to search for, and adds nothing to the journal.
class Plain : public engine::Component {};

using ObjectLiveness = EngineTest;

TEST_F(ObjectLiveness, ObjectsGetDistinctIdsAndNames) {
  auto* a = SceneObject::Create("A");
  auto* b = SceneObject::Create("B");
  EXPECT_NE(a->instanceId(), b->instanceId());
  EXPECT_EQ(a->name(), "A");
  // A component has no name of its own here; it answers with the name of its scene object.
  EXPECT_EQ(a->transform()->name(), "A");
  EXPECT_EQ(a->transform()->gameObject(), a);
}

TEST_F(ObjectLiveness, DeferredDestroyHidesAtOnceAndFreesAtTheEndOfTheFrame) {
  auto* a = SceneObject::Create("A");
  auto* rec = a->AddComponent<Recorder>();
  Ref<SceneObject> ref = a;
  Ref<Recorder> recRef = rec;
  Object::Destroy(a);
  // The handle turns false on the request, although the object is still in memory; that is why the
  // raw pointer may be read on the next line but not after Step().
  EXPECT_FALSE(ref);
  EXPECT_TRUE(a->isDestroyed());
  EXPECT_TRUE(recRef) << "components stay usable until the flush";
  EXPECT_EQ(E().activeScene().roots().size(), 1u) << "still held until the end of the frame";
  Step();
  EXPECT_FALSE(recRef);
  EXPECT_TRUE(E().activeScene().roots().empty());
  EXPECT_EQ(Recorder::Journal(),
            (std::vector<std::string>{"A.Awake", "A.OnEnable", "A.OnDisable", "A.OnDestroy"}))
      << "no Update for an object whose destruction was requested";
}

TEST_F(ObjectLiveness, DestroyImmediateFreesSubtreeChildrenFromTheLast) {
  Recorder::Only() = {"OnDestroy"};
  auto* root = SceneObject::Create("Root");
  root->AddComponent<Recorder>();
  for (const char* name : {"C1", "C2", "C3"})
    SceneObject::Create(name, root->transform())->AddComponent<Recorder>();
  // Index 1 is C2, the middle child. The handle has to be taken now, because root and its children
  // are gone when DestroyImmediate returns.
  Ref<SceneObject> child = root->children()[1].get();
  Object::DestroyImmediate(root);
  EXPECT_FALSE(child);
  EXPECT_TRUE(E().activeScene().roots().empty());
  EXPECT_EQ(Recorder::Journal(),
            (std::vector<std::string>{"C3.OnDestroy", "C2.OnDestroy", "C1.OnDestroy", "Root.OnDestroy"}));
}

TEST_F(ObjectLiveness, DestroyingAChildTellsTheParent) {
  Recorder::Only() = {"OnTransformChildrenChanged"};
  auto* root = SceneObject::Create("Root");
  root->AddComponent<Recorder>();
  auto* child = SceneObject::Create("Child", root->transform());
  // Drops what attaching the child wrote, so that the journal below holds the removal alone.
  Recorder::Journal().clear();
  Object::Destroy(child);
  // The parent's list changes at the flush, not at the request, and the notification comes with
  // that change.
  EXPECT_EQ(root->transform()->childCount(), 1);
  Step();
  EXPECT_EQ(root->transform()->childCount(), 0);
  EXPECT_EQ(Recorder::Journal(), (std::vector<std::string>{"Root.OnTransformChildrenChanged"}));
}

TEST_F(ObjectLiveness, ComponentDestroyRemovesOnlyThatComponent) {
  auto* a = SceneObject::Create("A");
  auto* plain = a->AddComponent<Plain>();
  auto* rec = a->AddComponent<Recorder>();
  Ref<Plain> plainRef = plain;
  a->RemoveComponent(plain);
  EXPECT_FALSE(plainRef);
  EXPECT_EQ(a->GetComponent<Plain>(), nullptr) << "searches skip a component being destroyed";
  Step();
  // The two left are the Transform, which counts as a component, and the Recorder.
  EXPECT_EQ(a->components().size(), 2u);
  EXPECT_EQ(a->GetComponent<Recorder>(), rec);
  Object::DestroyImmediate(rec);
  EXPECT_EQ(a->components().size(), 1u);
}

TEST_F(ObjectLiveness, TransformCannotBeDestroyedAlone) {
  engine::LogCapture log;
  auto* a = SceneObject::Create("A");
  Object::Destroy(a->transform());
  Object::DestroyImmediate(a->transform());
  Step();
  EXPECT_NE(a->transform(), nullptr);
  // One error for the deferred call and one for the immediate call; both are refused.
  EXPECT_EQ(log.messages(engine::LogLevel::Error).size(), 2u);
  EXPECT_TRUE(log.contains("A Transform cannot be destroyed on its own; destroy its scene object instead"));
  EXPECT_EQ(log.entries().front().context, "A") << "log lines carry the object's name";
}

TEST_F(ObjectLiveness, FreeStandingObjectsAreOwnedByTheStore) {
  auto* a = Object::Create<Asset>("Tex");
  auto* b = Object::Create<Asset>("Clip");
  Ref<Asset> ra = a, rb = b;
  Object::Destroy(a);
  EXPECT_FALSE(ra);
  Step();
  Object::DestroyImmediate(b);
  EXPECT_FALSE(rb);
  int count = 0;
  // Enumeration also visits scene objects and their components, so the cast picks out the assets.
  // Zero covers both paths: a went through the flush, b through the immediate call.
  E().ForEachObject([&](Object* o) { count += dynamic_cast<Asset*>(o) != nullptr; });
  EXPECT_EQ(count, 0);
}

TEST_F(ObjectLiveness, DestroyTwiceAndNullAreHarmless) {
  auto* a = SceneObject::Create("A");
  Object::Destroy(nullptr);
  Object::DestroyImmediate(nullptr);
  Object::Destroy(a);
  Object::Destroy(a);
  Object::DestroyImmediate(a);  // a pending Destroy may be completed early
  // The object is already gone although Destroy was called on it twice, so this flush must not
  // free it again.
  Step();
  EXPECT_TRUE(E().activeScene().roots().empty());
}

TEST_F(ObjectLiveness, DestroyImmediateOfOwnObjectInsideUpdateIsSafe) {
  // Objects that remove themselves from their own per-frame call, next to others.
  Recorder::Only() = {"Update"};
  std::vector<Ref<SceneObject>> objects;
  for (int i = 0; i < 4; ++i) {
    auto* o = SceneObject::Create("O" + std::to_string(i));
    auto* r = o->AddComponent<Recorder>();
    if (i % 2 == 0)
      r->onCall = [](Recorder& self, const std::string& call) {
        // This frees the recorder whose Update is still running, so the frame loop may not touch
        // it after the call returns.
        if (call == "Update") Object::DestroyImmediate(self.gameObject());
      };
    objects.push_back(o);
  }
  Step();
  Step();
  // O0 and O2 remove themselves in the first frame. O1 and O3 still get their Update in that same
  // frame, so a removal neither skips nor repeats a neighbour; the second frame reaches just these
  // two.
  EXPECT_EQ(Recorder::Journal(), (std::vector<std::string>{"O0.Update", "O1.Update", "O2.Update", "O3.Update",
                                                           "O1.Update", "O3.Update"}));
  EXPECT_FALSE(objects[0]);
  EXPECT_TRUE(objects[1]);
}

TEST_F(ObjectLiveness, DestroyingAParentFromAChildsOnDestroyIsSafe) {
  auto* root = SceneObject::Create("Root");
  auto* child = SceneObject::Create("Child", root->transform());
  Ref<SceneObject> rootRef = root;
  child->AddComponent<Recorder>()->onCall = [root](Recorder&, const std::string& call) {
    if (call == "OnDestroy") Object::DestroyImmediate(root);
  };
  // Teardown nests here: destroying the child runs its OnDestroy, which destroys root, whose
  // subtree contains the child already on its way out. The outer call then has to finish with its
  // parent gone.
  Object::DestroyImmediate(child);
  EXPECT_FALSE(rootRef);
  EXPECT_TRUE(E().activeScene().roots().empty());
}

TEST_F(ObjectLiveness, GoingComponentsStillFindTheirNeighbours) {
  // A component unhooking itself from a sibling in OnDisable/OnDestroy, the usual pattern.
  for (auto destroy : {&Object::Destroy, &Object::DestroyImmediate}) {
    // The loop runs once with the deferred and once with the immediate variant, and both must give
    // the same answers.
    auto* o = SceneObject::Create("A");
    auto* first = o->AddComponent<Recorder>();
    auto* second = o->AddComponent<Plain>();
    std::vector<bool> found;
    first->onCall = [&found, second](Recorder& r, const std::string& call) {
      if (call == "OnDisable" || call == "OnDestroy") found.push_back(r.GetComponent<Plain>() == second);
    };
    destroy(o);
    Step();
    // One entry from OnDisable and one from OnDestroy: the sibling can still be looked up in both,
    // even though its object is being destroyed.
    EXPECT_EQ(found, (std::vector<bool>{true, true}));
  }
}

class SelfDestructing : public engine::Behaviour {
 protected:
  // Awake runs inside AddComponent, so the component is gone before AddComponent can return it;
  // the caller gets null instead of a dangling pointer.
  void Awake() override { Object::DestroyImmediate(this); }
};

TEST_F(ObjectLiveness, AddComponentReportsAComponentThatDestroyedItselfAtOnce) {
  auto* o = SceneObject::Create("A");
  EXPECT_EQ(o->AddComponent<SelfDestructing>(), nullptr);
  EXPECT_EQ(o->components().size(), 1u);
}

TEST_F(ObjectLiveness, TheTemplateHolderStays) {
  engine::LogCapture log;
  Object::Destroy(E().templateHolder());
  Step();
  Object::DestroyImmediate(E().templateHolder());
  ASSERT_NE(E().templateHolder(), nullptr);
  // The handle is still true, so the refused calls did not even mark the holder as destroyed.
  EXPECT_TRUE(engine::Ref<SceneObject>(E().templateHolder()));
  EXPECT_EQ(log.messages(engine::LogLevel::Error).size(), 2u);
}

TEST_F(ObjectLiveness, ObjectsMadeUnderADyingParentNeverComeAlive) {
  auto* root = SceneObject::Create("Root");
  root->AddComponent<Recorder>()->onCall = [root](Recorder&, const std::string& call) {
    // Create must still return a usable object here, since AddComponent is called on it at once,
    // but its components get no callbacks.
    if (call == "OnDisable") SceneObject::Create("Late", root->transform())->AddComponent<Recorder>();
  };
  Recorder::Journal().clear();
  Object::DestroyImmediate(root);
  // No "Late" entry appears, not even OnDestroy: what never awoke is not told of its end.
  EXPECT_EQ(Recorder::Journal(), (std::vector<std::string>{"Root.OnDisable", "Root.OnDestroy"}));
  EXPECT_TRUE(E().activeScene().roots().empty());
}

TEST_F(ObjectLiveness, ShutdownDeliversDisableAndDestroyToEverything) {
  Recorder::Only() = {"OnDisable", "OnDestroy"};
  auto* a = SceneObject::Create("A");
  a->AddComponent<Recorder>();
  auto* t = SceneObject::Create("T", E().templateHolder()->transform());
  t->AddComponent<Recorder>();  // never active: no calls
  engine::Engine::Shutdown();
  // The journal is static and can be read after the engine is gone. T is missing because it sat
  // under the template holder.
  EXPECT_EQ(Recorder::Journal(), (std::vector<std::string>{"A.OnDisable", "A.OnDestroy"}));
  engine::Engine::Init();  // for TearDown
}

TEST_F(ObjectLiveness, DestroyImmediateDuringEnumerationIsDeferred) {
  engine::LogCapture log;
  SceneObject::Create("A");
  SceneObject::Create("B");
  std::vector<std::string> seen;
  E().ForEachObject([&](Object* o) {
    if (auto* so = dynamic_cast<SceneObject*>(o)) {
      seen.push_back(so->name());
      if (so->name() == "A") {
        // B stays in the roots list for now, so neither this loop nor the enumeration around it
        // loses the element it stands on.
        for (auto& root : E().activeScene().roots())
          if (root->name() == "B") Object::DestroyImmediate(root.get());
      }
    }
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"A", "Templates"})) << "B is gone for callers at once";
  EXPECT_TRUE(log.containsText("DestroyImmediate while the engine enumerates its objects"));
  EXPECT_EQ(E().activeScene().roots().size(), 2u);
  Step();
  EXPECT_EQ(E().activeScene().roots().size(), 1u);
}

}  // namespace
