// Searches by kind (FindObjectsOfType over components, KindCast) answer from lists and
// records kept as the store changes; every answer must be the one a walk over the whole
// store gives, whatever happened since the last search.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "tests/support/engine_test.h"

namespace {

using engine::Engine;
using engine::Object;
using engine::SceneObject;
using engine::Transform;
using testing_support::EngineTest;

class Marker : public engine::Behaviour {};
class LoudMarker : public Marker {};
class Tag : public engine::Component {};  // no enabled switch: active with its object
class Node : public Transform {};

// What a walk over everything the engine holds finds: the order and filter searches keep.
template <class T>
std::vector<T*> Walked(bool includeInactive) {
  std::vector<T*> out;
  Engine::Get().ForEachObject([&](Object* o) {
    if (auto* t = dynamic_cast<T*>(o); t && (includeInactive || Engine::IsActiveForSearch(o))) out.push_back(t);
  });
  return out;
}

template <class T>
std::string Names(const std::vector<T*>& list) {
  std::string out;
  for (T* t : list) out += (out.empty() ? "" : " ") + t->gameObject()->name();
  return out;
}

// A, with children A1 (a marker and a tag) and A2 (a loud marker); B with a marker and a
// tag; a template with a marker.
struct Store {
  SceneObject *a, *a1, *a2, *b, *templ;
  Marker *onA1, *onB;
  Store() {
    a = SceneObject::Create("A");
    a1 = SceneObject::Create("A1", a->transform());
    a2 = SceneObject::Create("A2", a->transform());
    b = SceneObject::Create("B");
    templ = SceneObject::Create("Template", Engine::Get().templateHolder()->transform());
    onA1 = a1->AddComponent<Marker>();
    a1->AddComponent<Tag>();
    a2->AddComponent<LoudMarker>();
    onB = b->AddComponent<Marker>();
    b->AddComponent<Tag>();
    templ->AddComponent<Marker>();
  }
};

struct Change {
  const char* name;
  std::function<void(Store&)> apply;
  const char* markers;  // the active markers found afterwards
};

void PrintTo(const Change& change, std::ostream* out) { *out << change.name; }

class KindSearch : public EngineTest, public testing::WithParamInterface<std::tuple<Change, bool>> {};

TEST_P(KindSearch, FindsWhatAWalkFindsAfterEveryChange) {
  const auto& [change, searchedBefore] = GetParam();
  E().setSceneBuilder([](const std::string& name, engine::Scene&) {
    SceneObject::Create("Built")->AddComponent<Marker>();
    // Halfway through a build the scene being replaced is out of the store: a search made
    // here must not find it, nor the half-built one's objects as active.
    EXPECT_EQ(E().FindObjectsOfType<Marker>(true), Walked<Marker>(true)) << "inside the build";
    return name == "Next";
  });
  Store store;
  if (searchedBefore) {
    // Lists built now have to follow the change below.
    E().FindObjectsOfType<Marker>();
    E().FindObjectsOfType<Tag>();
    E().FindObjectsOfType<Transform>();
  }
  change.apply(store);
  for (bool inactive : {false, true}) {
    SCOPED_TRACE(inactive ? "including inactive" : "active only");
    EXPECT_EQ(Names(E().FindObjectsOfType<Marker>(inactive)), Names(Walked<Marker>(inactive)));
    EXPECT_EQ(E().FindObjectsOfType<Marker>(inactive), Walked<Marker>(inactive));
    EXPECT_EQ(E().FindObjectsOfType<LoudMarker>(inactive), Walked<LoudMarker>(inactive));
    EXPECT_EQ(E().FindObjectsOfType<Tag>(inactive), Walked<Tag>(inactive));
    EXPECT_EQ(E().FindObjectsOfType<Transform>(inactive), Walked<Transform>(inactive));
  }
  EXPECT_EQ(Names(E().FindObjectsOfType<Marker>()), change.markers);
  Step();  // deferred destruction done: the freed are gone from the lists
  EXPECT_EQ(E().FindObjectsOfType<Marker>(true), Walked<Marker>(true)) << "after the frame";
  EXPECT_EQ(E().FindObjectsOfType<Transform>(true), Walked<Transform>(true)) << "after the frame";
}

const Change kChanges[] = {
    {"Nothing", [](Store&) {}, "A1 A2 B"},
    {"ComponentAdded", [](Store& s) { s.a->AddComponent<Marker>(); }, "A A1 A2 B"},
    {"ObjectCreated",
     [](Store& s) { SceneObject::Create("A0", s.a->transform())->AddComponent<LoudMarker>(); }, "A1 A2 A0 B"},
    {"ObjectDestroyed", [](Store& s) { Object::Destroy(s.a1); }, "A2 B"},
    {"ParentDestroyed", [](Store& s) { Object::Destroy(s.a); }, "B"},
    {"ObjectDestroyedNow", [](Store& s) { Object::DestroyImmediate(s.a1); }, "A2 B"},
    {"ComponentDestroyed", [](Store& s) { Object::Destroy(s.onB); }, "A1 A2"},
    {"ComponentDestroyedNow", [](Store& s) { Object::DestroyImmediate(s.onA1); }, "A2 B"},
    {"Reparented", [](Store& s) { s.a1->transform()->SetParent(s.b->transform()); }, "A2 B A1"},
    {"SiblingsReordered", [](Store& s) { s.a2->transform()->SetAsFirstSibling(); }, "A2 A1 B"},
    {"RootsReordered", [](Store& s) { s.b->transform()->SetAsFirstSibling(); }, "B A1 A2"},
    {"AncestorDeactivated", [](Store& s) { s.a->SetActive(false); }, "B"},
    {"BehaviourDisabled", [](Store& s) { s.onA1->setEnabled(false); }, "A2 B"},
    {"KeptAcrossLoads", [](Store& s) { Object::DontDestroyOnLoad(s.a); }, "B A1 A2"},
    {"MovedIntoTheTemplates",
     [](Store& s) { s.b->transform()->SetParent(Engine::Get().templateHolder()->transform()); }, "A1 A2"},
    {"TakenOutOfTheTemplates", [](Store& s) { s.templ->transform()->SetParent(nullptr); }, "A1 A2 B Template"},
    {"NodeReplaced", [](Store& s) { s.a->AddComponent<Node>(); }, "A1 A2 B"},
    {"SceneLoaded",
     [](Store& s) {
       Object::DontDestroyOnLoad(s.b);
       Engine::Get().LoadSceneImmediately("Next");
     },
     "Built B"},
    {"SceneBuildFailed", [](Store&) { Engine::Get().LoadSceneImmediately("Missing"); }, "A1 A2 B"},
};

INSTANTIATE_TEST_SUITE_P(Changes, KindSearch, testing::Combine(testing::ValuesIn(kChanges), testing::Bool()),
                         [](const testing::TestParamInfo<KindSearch::ParamType>& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "AfterASearch" : "");
                         });

// Unloading counts the handles to an object to tell whether anything still uses it; the
// lists kept for the searches must not count.
TEST_F(EngineTest, ComponentsListedForSearchesAreHeldByNoOne) {
  auto* o = SceneObject::Create("O");
  auto* marker = o->AddComponent<Marker>();
  auto* tag = o->AddComponent<Tag>();
  const long markerHolders = marker->liveness().use_count(), tagHolders = tag->liveness().use_count();
  EXPECT_EQ(E().FindObjectsOfType<Marker>().size(), 1u);
  EXPECT_EQ(E().FindObjectsOfType<Tag>().size(), 1u);
  auto* later = o->AddComponent<Tag>();  // listed as it is added
  EXPECT_EQ(marker->liveness().use_count(), markerHolders);
  EXPECT_EQ(tag->liveness().use_count(), tagHolders);
  EXPECT_EQ(later->liveness().use_count(), 1) << "only its own";
}

// A class with an interface beside its object base: the interface sits at another address.
class Sized {
 public:
  virtual ~Sized() = default;
  virtual int size() const = 0;
};
class SizedMarker : public Marker, public Sized {
 public:
  int size() const override { return 7; }
};

TEST_F(EngineTest, KindCastAnswersLikeDynamicCastForEveryObjectAndAgain) {
  auto* o = SceneObject::Create("O");
  Object* plain = o->AddComponent<Marker>();
  Object* loud = o->AddComponent<LoudMarker>();
  Object* sized = o->AddComponent<SizedMarker>();
  Object* tag = o->AddComponent<Tag>();
  Object* node = o->transform();
  Object* objects[] = {o, plain, loud, sized, tag, node};
  for (int round = 0; round < 2; ++round) {  // the first asks the class, the second the record
    SCOPED_TRACE(round == 0 ? "first" : "kept");
    for (Object* x : objects) {
      SCOPED_TRACE(typeid(*x).name());
      EXPECT_EQ(engine::KindCast<Marker>(x), dynamic_cast<Marker*>(x));
      EXPECT_EQ(engine::KindCast<LoudMarker>(x), dynamic_cast<LoudMarker*>(x));
      EXPECT_EQ(engine::KindCast<Sized>(x), dynamic_cast<Sized*>(x));
      EXPECT_EQ(engine::KindCast<engine::Behaviour>(x), dynamic_cast<engine::Behaviour*>(x));
      EXPECT_EQ(engine::KindCast<Transform>(x), dynamic_cast<Transform*>(x));
      EXPECT_EQ(engine::KindCast<SceneObject>(static_cast<const Object*>(x)), dynamic_cast<const SceneObject*>(x));
    }
  }
  EXPECT_EQ(engine::KindCast<Sized>(sized)->size(), 7);
  EXPECT_EQ(engine::KindCast<Marker>(static_cast<Object*>(nullptr)), nullptr);
}

}  // namespace
