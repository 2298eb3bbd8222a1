/*
 * Builds small trees of SceneObjects and checks what their Transforms report back. The cases run
 * from placement through a parent chain, re-parenting and sibling order, through path lookup,
 * version counters and change marks, to component searches and swapping an object's node for
 * another kind. Several tests are tables whose entries carry a change as a lambda: a fresh tree is
 * built, the change is applied, and the result is compared with values worked out by hand or
 * recomputed from local placements. Where notifications matter, a Recorder on the object writes
 * the calls it gets into a shared journal, which is filtered by name first and compared
 * afterwards.
 */
#include <gtest/gtest.h>

#include <functional>
#include <glm/gtc/epsilon.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/platform/log.h"
#include "tests/support/engine_test.h"

namespace {

using engine::SceneObject;
using engine::Transform;
using testing_support::EngineTest;
using testing_support::Recorder;

// Compares component by component within 1e-4, because turns by 90° leave small rounding errors
// that an exact comparison would reject. The message prints both vectors so a failure shows how
// far off they are.
void ExpectNear(const glm::vec3& a, const glm::vec3& b) {
  EXPECT_TRUE(glm::all(glm::epsilonEqual(a, b, 1e-4f)))
      << a.x << "," << a.y << "," << a.z << " vs " << b.x << "," << b.y << "," << b.z;
}

// Lists the children's names in sibling order, so that an expected order can be written as plain
// strings.
std::vector<std::string> Names(const Transform* t) {
  std::vector<std::string> out;
  for (int i = 0; i < t->childCount(); ++i) out.push_back(t->GetChild(i)->gameObject()->name());
  return out;
}

class Hierarchy : public EngineTest {
 protected:
  // Parent at (10, 0, 0), turned 90° about z, scaled 2.
  Transform* MakeParent() {
    // With these values a local point (x, y) lands at (10 - 2y, 2x) in the world: scaled first,
    // then turned, then moved. The expected numbers in the tests that use this parent follow from
    // that.
    auto* p = SceneObject::Create("P")->transform();
    p->setLocalPosition({10, 0, 0});
    p->setLocalEulerAngles({0, 0, 90});
    p->setLocalScale({2, 2, 2});
    return p;
  }
};

TEST_F(Hierarchy, WorldPlacementFollowsTheParentChain) {
  auto* p = MakeParent();
  auto* c = SceneObject::Create("C", p)->transform();
  c->setLocalPosition({1, 0, 0});
  ExpectNear(c->position(), {10, 2, 0});  // (1,0) scaled 2, turned to (0,2), moved by 10
  // The child has no turn or scale of its own, so its point (1,0,0) is (2,0,0) in the parent's
  // space and lands at (10, 4, 0).
  ExpectNear(c->TransformPoint({1, 0, 0}), {10, 4, 0});
  ExpectNear(c->InverseTransformPoint({10, 4, 0}), {1, 0, 0});
  ExpectNear(c->lossyScale(), {2, 2, 2});
  EXPECT_NEAR(c->eulerAngles().z, 90, 1e-3);
  // The setters for world values solve for the local ones: the parent's own origin becomes local
  // zero, and below a world angle of 180° under a parent turned by 90° leaves 90° local.
  c->setPosition({10, 0, 0});
  ExpectNear(c->localPosition(), {0, 0, 0});
  c->setEulerAngles({0, 0, 180});
  EXPECT_NEAR(c->localEulerAngles().z, 90, 1e-3);
}

TEST_F(Hierarchy, SetParentKeepsOrKeepsNotTheWorldPlacement) {
  // One child, at (1,2,0) and turned 30°, is put under the parent in both ways. When it stays, its
  // world values are untouched and the local ones are recomputed. When it moves, the local values
  // are kept and read in the parent's space: (1,2) becomes (10 - 4, 2), 30° becomes 120°, and the
  // scale doubles.
  struct Case {
    bool stays;
    glm::vec3 worldPosition, localPosition;
    float worldAngle;
    glm::vec3 worldScale;
  };
  for (const Case& k : {Case{true, {1, 2, 0}, {1, 4.5f, 0}, 30, {1, 1, 1}},
                        Case{false, {10 - 4, 2, 0}, {1, 2, 0}, 120, {2, 2, 2}}}) {
    SCOPED_TRACE(k.stays ? "stays" : "moves");
    auto* p = MakeParent();
    auto* c = SceneObject::Create("C")->transform();
    c->setLocalPosition({1, 2, 0});
    c->setLocalEulerAngles({0, 0, 30});
    c->SetParent(p, k.stays);
    EXPECT_EQ(c->parent(), p);
    ExpectNear(c->position(), k.worldPosition);
    if (k.stays) ExpectNear(c->localPosition(), {1.0f, 4.5f, 0.0f});  // ((1,2)-(10,0)) turned back, halved
    EXPECT_NEAR(c->eulerAngles().z, k.worldAngle, 1e-3);
    ExpectNear(c->lossyScale(), k.worldScale);
    // The child is under P by now and goes with it, so the next case starts without either.
    engine::Object::DestroyImmediate(p->gameObject());
  }
}

TEST_F(Hierarchy, RefusesCycles) {
  engine::LogCapture log;
  auto* a = SceneObject::Create("A")->transform();
  auto* b = SceneObject::Create("B", a)->transform();
  // Both calls would close a loop, the first through a descendant and the second through the node
  // itself. Each is refused with one logged error and leaves the tree as it was; a loop would keep
  // any walk up to the root from ending.
  a->SetParent(b);
  a->SetParent(a);
  EXPECT_EQ(a->parent(), nullptr);
  EXPECT_EQ(b->parent(), a);
  EXPECT_EQ(log.messages(engine::LogLevel::Error).size(), 2u);
  EXPECT_TRUE(b->IsChildOf(a));
  // A node counts as a child of itself here, so callers that need a strict descendant must rule
  // out equality themselves.
  EXPECT_TRUE(a->IsChildOf(a));
  EXPECT_FALSE(a->IsChildOf(b));
  EXPECT_EQ(b->root(), a);
}

TEST_F(Hierarchy, SiblingOrderCanBeChanged) {
  struct Case {
    const char* what;
    std::function<void(Transform*)> move;  // applied to B of A, B, C, D
    std::vector<std::string> order;
    bool notified;
  };
  // An index means the place B has after the move, not a gap in the old order: index 2 gives A, C,
  // B, D. Values out of range are clamped, so 99 acts as last and -5 as first. Moving to the place
  // it already holds changes nothing and sends no notice.
  const std::vector<Case> cases = {
      {"first", [](Transform* t) { t->SetAsFirstSibling(); }, {"B", "A", "C", "D"}, true},
      {"last", [](Transform* t) { t->SetAsLastSibling(); }, {"A", "C", "D", "B"}, true},
      {"index 2", [](Transform* t) { t->SetSiblingIndex(2); }, {"A", "C", "B", "D"}, true},
      {"index 0", [](Transform* t) { t->SetSiblingIndex(0); }, {"B", "A", "C", "D"}, true},
      {"same place", [](Transform* t) { t->SetSiblingIndex(1); }, {"A", "B", "C", "D"}, false},
      {"past the end", [](Transform* t) { t->SetSiblingIndex(99); }, {"A", "C", "D", "B"}, true},
      {"negative", [](Transform* t) { t->SetSiblingIndex(-5); }, {"B", "A", "C", "D"}, true},
  };
  Recorder::Only() = {"OnTransformChildrenChanged"};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    auto* p = SceneObject::Create("P");
    p->AddComponent<Recorder>();
    for (const char* n : {"A", "B", "C", "D"}) SceneObject::Create(n, p->transform());
    // Each child created above has already notified the parent, so the journal is emptied to leave
    // just the notice of the move.
    Recorder::Journal().clear();
    Transform* b = p->transform()->GetChild(1);
    k.move(b);
    EXPECT_EQ(Names(p->transform()), k.order);
    EXPECT_EQ(Recorder::Journal().size(), k.notified ? 1u : 0u);
    // The index B reports must agree with its place in the expected order, for example 3 after it
    // was sent to the end.
    EXPECT_EQ(b->GetSiblingIndex(), int(std::find(k.order.begin(), k.order.end(), "B") - k.order.begin()));
    engine::Object::DestroyImmediate(p);
  }
}

TEST_F(Hierarchy, RootsHaveASiblingOrderToo) {
  auto* a = SceneObject::Create("A");
  SceneObject::Create("B");
  // A has no parent, so the order that changes is the active scene's list of roots: A was created
  // before B and must now come last.
  a->transform()->SetAsLastSibling();
  EXPECT_EQ(E().activeScene().roots().back().get(), a);
}

TEST_F(Hierarchy, ParentHearsOfChildrenJoiningAndLeaving) {
  Recorder::Only() = {"OnTransformChildrenChanged"};
  auto* p = SceneObject::Create("P");
  auto* q = SceneObject::Create("Q");
  // The recorders are added before C exists, so that P's first notice, for C joining at creation,
  // is caught as well.
  p->AddComponent<Recorder>();
  q->AddComponent<Recorder>();
  auto* c = SceneObject::Create("C", p->transform());
  // A move between parents tells the old parent first and then the new one. Together with the
  // creation of C that makes two notices for P and one for Q.
  c->transform()->SetParent(q->transform());
  EXPECT_EQ(Recorder::Journal(),
            (std::vector<std::string>{"P.OnTransformChildrenChanged", "P.OnTransformChildrenChanged",
                                      "Q.OnTransformChildrenChanged"}));
}

TEST_F(Hierarchy, FindFollowsPaths) {
  auto* root = SceneObject::Create("Root")->transform();
  auto* a = SceneObject::Create("A", root)->transform();
  auto* b = SceneObject::Create("B", a)->transform();
  auto* c = SceneObject::Create("C", b)->transform();
  SceneObject::Create("B", a);  // a second B: the first one wins
  struct Case {
    const char* path;
    Transform* expected;
  };
  // Each part of a path is matched against direct children only, so "B" is not found from the root
  // although "A/B" is. An empty path finds nothing, and the empty part in "A//B" is skipped.
  for (const Case& k : {Case{"A", a}, Case{"A/B", b}, Case{"A/B/C", c}, Case{"A/X", nullptr},
                        Case{"B", nullptr}, Case{"", nullptr}, Case{"A//B", b}}) {
    EXPECT_EQ(root->Find(k.path), k.expected) << k.path;
  }
}

TEST_F(Hierarchy, VersionChangesWithTheNodeOrAnyAncestor) {
  auto* p = SceneObject::Create("P")->transform();
  auto* c = SceneObject::Create("C", p)->transform();
  auto* other = SceneObject::Create("O")->transform();
  // The version only has to grow when the world placement may have changed, so the checks compare
  // it with an earlier reading and never with a fixed number. A change to the parent must show in
  // the child although the child's own values stay the same.
  uint64_t v = c->version();
  p->setLocalPosition({1, 0, 0});
  EXPECT_GT(c->version(), v);
  v = c->version();
  other->setLocalScale({3, 3, 3});
  EXPECT_EQ(c->version(), v) << "an unrelated node";
  c->SetParent(other);
  EXPECT_GT(c->version(), v);
}

// The world matrix is kept between changes; after any change above a node, or to the node,
// it must be what the chain of local placements gives now.
glm::mat4 ComposedFromLocals(const Transform* t) {
  // The matrices are compared for exact equality below, so the order of the factors matters here:
  // scale first, then rotation, then translation, with the parent's matrix on the left. Grouping
  // the products differently could change the last bits and fail the test.
  glm::mat4 local = glm::translate(glm::mat4(1.0f), t->localPosition()) * glm::mat4_cast(t->localRotation()) *
                    glm::scale(glm::mat4(1.0f), t->localScale());
  return t->parent() ? ComposedFromLocals(t->parent()) * local : local;
}

// Adds nothing to Transform but a type of its own, which is enough to replace a node and to
// recognise the new one by dynamic_cast.
class FancyNode : public Transform {};

TEST_F(Hierarchy, WorldMatrixFollowsEveryChangeAboveTheNode) {
  // Passed to the changes by reference, because replacing a node destroys the old Transform: that
  // case has to store the new pointer in middle before the checks read it.
  struct Chain {
    Transform *top, *middle, *leaf, *other;
  };
  struct Case {
    const char* change;
    std::function<void(Chain&)> apply;
  };
  // Each entry alters the leaf's chain at a different height or by a different route, since a
  // matrix kept by the leaf has to be dropped for all of them. The last one touches a node outside
  // the chain, where the kept matrix must still be right.
  const Case cases[] = {
      {"the leaf moved", [](Chain& c) { c.leaf->setLocalPosition({0, 7, 0}); }},
      {"the middle turned", [](Chain& c) { c.middle->setLocalEulerAngles({0, 0, 30}); }},
      {"the top scaled", [](Chain& c) { c.top->setLocalScale({3, 1, 1}); }},
      {"the top placed in world space", [](Chain& c) { c.top->setPosition({-4, 2, 0}); }},
      {"the leaf re-parented keeping its local values", [](Chain& c) { c.leaf->SetParent(c.other, false); }},
      {"the leaf re-parented keeping its world placement", [](Chain& c) { c.leaf->SetParent(c.other, true); }},
      {"the middle re-parented", [](Chain& c) { c.middle->SetParent(c.other, false); }},
      {"the middle made a root", [](Chain& c) { c.middle->SetParent(nullptr, false); }},
      {"the middle's node replaced",
       [](Chain& c) { c.middle = c.middle->gameObject()->AddComponent<FancyNode>(); c.middle->setLocalScale({5, 5, 5}); }},
      {"an unrelated node moved", [](Chain& c) { c.other->setLocalPosition({100, 0, 0}); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.change);
    Chain c;
    c.top = MakeParent();
    c.middle = SceneObject::Create("M", c.top)->transform();
    c.middle->setLocalPosition({1, 2, 0});
    c.leaf = SceneObject::Create("L", c.middle)->transform();
    c.leaf->setLocalPosition({3, 0, 0});
    c.other = SceneObject::Create("O")->transform();
    // The other parent is turned and moved, so hanging a node under it with unchanged local values
    // gives a clearly different world matrix; a stale one could not pass by chance.
    c.other->setLocalEulerAngles({0, 0, -45});
    c.other->setLocalPosition({0, 9, 0});
    // Read first, so the matrices are kept when the change comes.
    EXPECT_EQ(c.leaf->localToWorldMatrix(), ComposedFromLocals(c.leaf));
    EXPECT_EQ(c.middle->localToWorldMatrix(), ComposedFromLocals(c.middle));
    k.apply(c);
    EXPECT_EQ(c.leaf->localToWorldMatrix(), ComposedFromLocals(c.leaf));
    EXPECT_EQ(c.middle->localToWorldMatrix(), ComposedFromLocals(c.middle));
    // The fourth column of the composed matrix is the translation, which is the node's world
    // position.
    ExpectNear(c.leaf->position(), glm::vec3(ComposedFromLocals(c.leaf)[3]));
  }
}

// A pass that visits only what changed (the UI layout) finds a changed node by following
// the "changed below" marks from the root: every change must mark the node and its whole
// chain of ancestors, the new chain when it moved.
TEST_F(Hierarchy, ChangesMarkTheNodeAndEveryAncestor) {
  struct Chain {
    Transform *top, *middle, *leaf, *other;
  };
  struct Case {
    const char* change;
    std::function<Transform*(Chain&)> apply;  // the node marked changed
    std::function<std::vector<Transform*>(Chain&)> above;  // marked as having a change below
  };
  // Called after the change was applied, so it reads the chain as it is then. It serves the cases
  // where the changed node still hangs below middle and top.
  auto chainAbove = [](Chain& c) { return std::vector<Transform*>{c.middle, c.top}; };
  const Case cases[] = {
      {"the leaf moved", [](Chain& c) { c.leaf->setLocalPosition({1, 1, 0}); return c.leaf; }, chainAbove},
      {"the leaf scaled", [](Chain& c) { c.leaf->setLocalScale({2, 2, 2}); return c.leaf; }, chainAbove},
      {"a child made under the middle",
       [](Chain& c) { return SceneObject::Create("New", c.middle)->transform(); }, chainAbove},
      {"the leaf re-parented",
       [](Chain& c) { c.leaf->SetParent(c.other, false); return c.leaf; },
       [](Chain& c) { return std::vector<Transform*>{c.other}; }},
      {"the middle's node replaced",
       [](Chain& c) {
         c.middle = c.middle->gameObject()->AddComponent<FancyNode>();
         return c.middle;
       },
       [](Chain& c) { return std::vector<Transform*>{c.top}; }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.change);
    Chain c;
    c.top = SceneObject::Create("T")->transform();
    c.middle = SceneObject::Create("M", c.top)->transform();
    c.leaf = SceneObject::Create("L", c.middle)->transform();
    c.other = SceneObject::Create("O")->transform();
    // Creating and parenting the nodes sets marks too. Without clearing them the checks would pass
    // even if the change marked nothing.
    for (Transform* t : {c.top, c.middle, c.leaf, c.other}) t->ClearChangeMarks();
    Transform* changed = k.apply(c);
    EXPECT_TRUE(changed->changedSinceMarksCleared());
    for (Transform* t : k.above(c)) {
      SCOPED_TRACE(t->gameObject()->name());
      EXPECT_TRUE(t->changedBelowSinceMarksCleared());
      // The two marks are separate: an ancestor learns that something below it changed without
      // counting as changed itself. That holds even for the middle node when it gains a new child.
      EXPECT_FALSE(t->changedSinceMarksCleared());
    }
  }
  // Nothing changed: nothing marked.
  auto* quiet = SceneObject::Create("Q")->transform();
  auto* below = SceneObject::Create("Q1", quiet)->transform();
  quiet->ClearChangeMarks();
  below->ClearChangeMarks();
  // Work in a separate tree must not leave either mark on Q or its child.
  SceneObject::Create("Elsewhere")->transform()->setLocalPosition({3, 0, 0});
  EXPECT_FALSE(quiet->changedSinceMarksCleared() || quiet->changedBelowSinceMarksCleared());
  EXPECT_FALSE(below->changedSinceMarksCleared() || below->changedBelowSinceMarksCleared());
}

TEST_F(Hierarchy, ComponentSearches) {
  class Marker : public engine::Behaviour {};
  auto* root = SceneObject::Create("Root");
  auto* hidden = SceneObject::Create("Hidden", root->transform());
  auto* shown = SceneObject::Create("Shown", root->transform());
  auto* m1 = hidden->AddComponent<Marker>();
  auto* m2 = shown->AddComponent<Marker>();
  // Searches skip inactive objects unless told otherwise, so the default search passes over Hidden
  // and finds m2. With true it returns m1, because Hidden is the earlier sibling.
  hidden->SetActive(false);
  EXPECT_EQ(root->GetComponentInChildren<Marker>(), m2);
  EXPECT_EQ(root->GetComponentInChildren<Marker>(true), m1);
  std::vector<Marker*> all;
  root->GetComponentsInChildren<Marker>(all, true);
  EXPECT_EQ(all, (std::vector<Marker*>{m1, m2}));
  // The search upwards starts at the component's own object, so it finds Shown's transform and not
  // the root's.
  EXPECT_EQ(m2->GetComponentInParent<Transform>(), shown->transform());
  EXPECT_EQ(root->GetComponent<Marker>(), nullptr);
  // One object may hold several components of a kind. They are listed in the order they were
  // added, and the single lookup returns the first, even when asked through the second.
  auto* m3 = shown->AddComponent<Marker>();
  EXPECT_EQ(shown->GetComponents<Marker>(), (std::vector<Marker*>{m2, m3}));
  EXPECT_EQ(m3->GetComponent<Marker>(), m2);
}

TEST_F(Hierarchy, AddingATransformKindReplacesTheNodeInPlace) {
  auto* o = SceneObject::Create("O");
  o->transform()->setLocalPosition({4, 5, 6});
  auto* child = SceneObject::Create("Child", o->transform());
  // A Ref does not keep its target alive; it turns false once the old node is destroyed by the
  // replacement.
  engine::Ref<Transform> old = o->transform();
  auto* fancy = o->AddComponent<FancyNode>();
  EXPECT_EQ(o->transform(), fancy);
  EXPECT_FALSE(old);
  // Still one component: the new node takes the old one's place in the list, and also takes over
  // its local placement and its children.
  EXPECT_EQ(o->components().size(), 1u);
  ExpectNear(fancy->localPosition(), {4, 5, 6});
  EXPECT_EQ(child->transform()->parent(), fancy);
  // The reflection layer's route: a component made by kind name.
  auto* made = o->AddComponent(std::make_unique<FancyNode>());
  EXPECT_EQ(o->transform(), made);
}

TEST_F(Hierarchy, CreateUIWithoutAFactoryFallsBackWithAnError) {
  engine::LogCapture log;
  auto* o = SceneObject::CreateUI("Panel");
  // Stops the test here on null, since the next check reads through the pointer.
  ASSERT_NE(o, nullptr);
  EXPECT_NE(o->transform(), nullptr);
  EXPECT_TRUE(log.contains("No UI node factory installed; \"Panel\" gets a plain Transform"));
  SceneObject::SetUINodeFactory([]() -> std::unique_ptr<Transform> { return std::make_unique<FancyNode>(); });
  EXPECT_NE(dynamic_cast<FancyNode*>(SceneObject::CreateUI("Panel2")->transform()), nullptr);
  // The factory is set on the class and not on an object, so it would otherwise stay installed for
  // tests that run later.
  SceneObject::SetUINodeFactory(nullptr);
}

TEST_F(Hierarchy, RectSizeNoticeReachesActiveEnabledBehavioursOnly) {
  Recorder::Only() = {"OnRectTransformDimensionsChange"};
  auto* o = SceneObject::Create("Panel");
  o->AddComponent<Recorder>();
  // Two recorders share the object and the second is disabled, so the first notice reaches one of
  // them. After SetActive(false) the second notice reaches neither, which leaves a single journal
  // entry.
  o->AddComponent<Recorder>()->setEnabled(false);
  engine::Behaviour::SendRectTransformDimensionsChange(o);
  o->SetActive(false);
  engine::Behaviour::SendRectTransformDimensionsChange(o);
  EXPECT_EQ(Recorder::Journal(), (std::vector<std::string>{"Panel.OnRectTransformDimensionsChange"}));
}

TEST_F(Hierarchy, RenamingCarriesTheComponentsAlong) {
  auto* o = SceneObject::Create("Old");
  auto* r = o->AddComponent<Recorder>();
  // The components exist before the rename, so a name copied when they were added would show up
  // here as "Old".
  o->setName("New");
  EXPECT_EQ(o->name(), "New");
  EXPECT_EQ(o->transform()->name(), "New");
  EXPECT_EQ(r->name(), "New");
}

}  // namespace
