/*
 * Checks how rectangles are derived from anchors, pivot, anchored position and size, and how they
 * carry through a tree of nodes to world corners. Expected values come from two sources: numbers
 * worked out by hand against a fixed 200 × 100 panel, and a second calculation written as
 * recursive formulas over the layout fields alone. The tests mostly read results straight after a
 * setter, so they also cover whether remembered layout is refreshed on demand. Further tests cover
 * reparenting, size notifications that alter the tree while it is being laid out, and values that
 * are not finite or overflow a float.
 */
#include "engine/ui/rect_transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <limits>

#include "engine/core/component.h"
#include "engine/platform/log.h"
#include "engine/ui/canvas.h"
#include "tests/engine/ui/ui_fixture.h"

namespace {

using engine::RectTransform;
using ui_test::Placement;

// Compares x and y only; z is ignored. The text names the corner, because a failure in this shared
// helper reports the helper's own line.
void ExpectNear(glm::vec3 actual, glm::vec2 expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
}

class RectTransformTest : public ui_test::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    // A 200 × 100 panel whose bottom-left corner sits at screen (400, 300).
    panel = Make("Panel", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {200, 100}});
  }
  engine::SceneObject* panel = nullptr;
};

// Two opposite corners are enough for an expectation here: the cases have no rotation, so the test
// builds the other two by mixing their coordinates.
struct LayoutCase {
  const char* name;
  Placement placement;
  glm::vec2 worldMin, worldMax;  // bottom-left and top-right world corners
};

// Each placement reads anchorMin, anchorMax, pivot, anchored position, size delta. In the
// off-centre case the anchors span half of the 200 × 100 panel each way, 100 × 50, and the size
// delta widens that to 110 × 50. With pivot (0, 0) the position counts from the lower anchor: 400
// + 0.25 × 200 + 5 = 455, so x runs from 455 to 565.
TEST_F(RectTransformTest, LaysChildrenOutInsideTheParentRect) {
  const LayoutCase cases[] = {
      {"centred point", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {50, 20}}, {475, 340}, {525, 360}},
      {"full stretch", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, {400, 300}, {600, 400}},
      {"stretch with insets", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -10}}, {410, 305}, {590, 395}},
      {"bottom-left corner", {{0, 0}, {0, 0}, {0, 0}, {10, 5}, {30, 40}}, {410, 305}, {440, 345}},
      {"top-right corner", {{1, 1}, {1, 1}, {1, 1}, {-10, -5}, {30, 40}}, {560, 355}, {590, 395}},
      {"horizontal stretch", {{0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 10}, {0, 20}}, {400, 350}, {600, 370}},
      {"pivot at bottom-right",
       {{0.5f, 0.5f}, {0.5f, 0.5f}, {1, 0}, {0, 0}, {40, 20}},
       {460, 350},
       {500, 370}},
      {"anchor area off centre",
       {{0.25f, 0}, {0.75f, 0.5f}, {0, 0}, {5, 0}, {10, 0}},
       {455, 300},
       {565, 350}},
  };
  for (const auto& c : cases) {
    // Earlier cases stay under the panel as siblings. They don't disturb later ones, since a
    // placement depends on the parent's rectangle and the node's own fields.
    auto* rt = Rt(Make(c.name, panel, c.placement));
    // Corners come clockwise from the bottom-left: bottom-left, top-left, top-right, bottom-right.
    glm::vec3 corners[4];
    rt->GetWorldCorners(corners);
    ExpectNear(corners[0], c.worldMin, std::string(c.name) + " bottom-left");
    ExpectNear(corners[1], {c.worldMin.x, c.worldMax.y}, std::string(c.name) + " top-left");
    ExpectNear(corners[2], c.worldMax, std::string(c.name) + " top-right");
    ExpectNear(corners[3], {c.worldMax.x, c.worldMin.y}, std::string(c.name) + " bottom-right");
    // The local rectangle hangs off the pivot.
    engine::Rect r = rt->rect();
    EXPECT_NEAR(r.width, c.worldMax.x - c.worldMin.x, 1e-3f) << c.name;
    // With pivot x = 1 and width 40 the local rectangle starts at x = -40, and with pivot x = 0 it
    // starts at 0.
    EXPECT_NEAR(r.x, -c.placement.pivot.x * r.width, 1e-3f) << c.name;
  }
}

// The corner names refer to the unrotated rectangle. The bottom-left corner lies at (-20, -10)
// from the child's centre; a quarter turn takes (x, y) to (-y, x), giving (10, -20) and so (510,
// 330) on screen. That is why "bottom-left" ends up on the right-hand side.
TEST_F(RectTransformTest, WorldCornersFollowRotationAndScaleOfTheNodeAndItsParents) {
  auto* child = Rt(Make("Child", panel, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {40, 20}}));
  child->setLocalEulerAngles({0, 0, 90});
  glm::vec3 c[4];
  child->GetWorldCorners(c);
  // Centre (500, 350); a quarter turn counter-clockwise.
  ExpectNear(c[0], {510, 330}, "bottom-left");
  ExpectNear(c[1], {490, 330}, "top-left");
  ExpectNear(c[2], {490, 370}, "top-right");
  ExpectNear(c[3], {510, 370}, "bottom-right");

  // The rotation is cleared first so that the next expectations show the parent's scale alone.
  child->setLocalEulerAngles({0, 0, 0});
  Rt(panel)->setLocalScale({2, 2, 1});  // scales about the panel's pivot at (400, 300)
  child->GetWorldCorners(c);
  // Inside the panel the child spans 80..120 by 40..60. Doubling those distances from the panel's
  // pivot gives (560, 380) and (640, 420).
  ExpectNear(c[0], {400 + 2 * 80, 300 + 2 * 40}, "scaled bottom-left");
  ExpectNear(c[2], {400 + 2 * 120, 300 + 2 * 60}, "scaled top-right");
}

// The inner rectangle is 200 - 20 = 180 wide and the leaf takes half, 90. Widening the panel to
// 400 gives (400 - 20) / 2 = 190, though no setter is called on the inner node or the leaf. The
// -20 size delta is shared by both sides around the centred pivot, so the inner rectangle starts
// 10 in from the panel's corner, at (410, 310).
TEST_F(RectTransformTest, NestedStretchingFollowsEveryAncestorsResize) {
  auto* inner = Make("Inner", panel, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}});
  auto* leaf = Rt(Make("Leaf", inner, {{0, 0}, {0.5f, 1}, {0, 0}, {0, 0}, {0, 0}}));
  EXPECT_EQ(leaf->rect().width, 90);
  Rt(panel)->setSizeDelta({400, 100});
  EXPECT_EQ(leaf->rect().width, 190);
  EXPECT_EQ(leaf->rect().height, 80);
  glm::vec3 c[4];
  leaf->GetWorldCorners(c);
  ExpectNear(c[0], {410, 310}, "leaf bottom-left after resize");
}

// The layout as the header's formulas give it, worked out from the layout fields alone,
// with nothing remembered between calls.
engine::Rect ParentRectByFormula(const engine::Transform* node);
// Calls itself through ParentRectByFormula, up the chain of parents. It must not use rect(), or
// the check would compare the kept value with itself.
engine::Rect RectByFormula(const RectTransform* rt) {
  const engine::Rect parent = ParentRectByFormula(rt);
  const glm::vec2 size = parent.size() * (rt->anchorMax() - rt->anchorMin()) + rt->sizeDelta();
  return {-rt->pivot().x * size.x, -rt->pivot().y * size.y, size.x, size.y};
}
// Ends the recursion: with no parent, or with a parent that is a plain Transform, the cast gives
// null and a default rectangle stands in for the parent's.
engine::Rect ParentRectByFormula(const engine::Transform* node) {
  auto* p = dynamic_cast<const RectTransform*>(node->parent());
  return p ? RectByFormula(p) : engine::Rect{};
}
// Builds the world matrix from the root down. For a RectTransform, x and y of the stored local
// position are ignored and worked out again from the anchors, so a stale stored position shows up
// as a difference; only z is taken over.
glm::mat4 WorldByFormula(const engine::Transform* node) {
  glm::vec3 position = node->localPosition();
  if (auto* rt = dynamic_cast<const RectTransform*>(node)) {
    const engine::Rect parent = ParentRectByFormula(rt);
    // The pivot picks the reference point between the anchors: anchors 0..1 with pivot 0.5 give
    // the middle of the parent, while point anchors give the anchor itself.
    const glm::vec2 anchor = rt->anchorMin() + (rt->anchorMax() - rt->anchorMin()) * rt->pivot();
    position = glm::vec3(parent.min() + parent.size() * anchor + rt->anchoredPosition(), position.z);
  }
  // Applied right to left: scale, then rotation, both about the pivot at the node's origin, then
  // the move into the parent.
  glm::mat4 local = glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(node->localRotation()) *
                    glm::scale(glm::mat4(1.0f), node->localScale());
  return node->parent() ? WorldByFormula(node->parent()) * local : local;
}

// Rectangles and their world corners are kept between changes; after a change anywhere
// above a node they must be what the formulas give now, without anyone asking for a layout.
TEST_F(RectTransformTest, KeptLayoutFollowsEveryChangeAboveTheNode) {
  struct Tree {
    engine::SceneObject *panel, *inner, *leaf, *side;
  };
  // The changes are std::function rather than plain function pointers because the canvas case
  // captures the fixture.
  struct Case {
    const char* change;
    std::function<void(Tree&)> apply;
  };
  const Case cases[] = {
      {"the panel resized", [](Tree& t) { Rt(t.panel)->setSizeDelta({300, 160}); }},
      {"the panel's pivot moved", [](Tree& t) { Rt(t.panel)->setPivot({1, 1}); }},
      {"the panel moved", [](Tree& t) { Rt(t.panel)->setAnchoredPosition({-50, 20}); }},
      {"the panel turned", [](Tree& t) { Rt(t.panel)->setLocalEulerAngles({0, 0, 90}); }},
      {"the inner rectangle's anchors moved", [](Tree& t) { Rt(t.inner)->setAnchorMax({0.5f, 1}); }},
      {"the inner rectangle's offsets changed", [](Tree& t) { Rt(t.inner)->setOffsetMin({30, 5}); }},
      {"the leaf re-parented keeping its layout",
       [](Tree& t) { t.leaf->transform()->SetParent(t.side->transform(), false); }},
      {"the inner rectangle re-parented keeping its world rectangle",
       [](Tree& t) { t.inner->transform()->SetParent(t.side->transform(), true); }},
      {"the panel's node replaced by a plain one", [](Tree& t) { t.panel->AddComponent<engine::Transform>(); }},
      {"the screen resized",
       [](Tree&) {
         engine::Canvas::SetScreenSize({1024, 768});
         engine::Canvas::ForceUpdateCanvases();
       }},
      {"the canvas rescaled", [this](Tree&) { canvas->setScaleFactor(2); }},
  };
  // Each case builds a new tree, so one change never adds to another.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.change);
    Tree t;
    t.panel = Make("Panel", {{0.1f, 0.2f}, {0.9f, 0.8f}, {0.5f, 0.5f}, {10, 0}, {-40, -20}});
    t.inner = Make("Inner", t.panel, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}});
    t.leaf = Make("Leaf", t.inner, {{1, 1}, {1, 1}, {1, 1}, {-5, -5}, {30, 10}});
    t.side = Make("Side", {{0, 0}, {0.25f, 1}, {0, 0}, {0, 0}, {0, 0}});
    // Read first, so what the change affects is kept.
    for (auto* o : {t.panel, t.inner, t.leaf}) {
      (void)Rt(o)->rect();
      (void)Rt(o)->worldCorners();
    }
    k.apply(t);
    // The panel is left out of the comparison, because one case gives it a plain Transform in
    // place of its rectangle.
    for (auto* o : {t.inner, t.leaf}) {
      SCOPED_TRACE(o->name());
      // The formulas run after the change, so they describe the new tree, including a new parent.
      const engine::Rect expected = RectByFormula(Rt(o));
      const engine::Rect r = Rt(o)->rect();
      EXPECT_NEAR(r.x, expected.x, 1e-3f);
      EXPECT_NEAR(r.y, expected.y, 1e-3f);
      EXPECT_NEAR(r.width, expected.width, 1e-3f);
      EXPECT_NEAR(r.height, expected.height, 1e-3f);
      const glm::mat4 world = WorldByFormula(o->transform());
      glm::vec3 corners[4];
      Rt(o)->GetWorldCorners(corners);
      // The expected local corners go through the whole matrix chain, which keeps the check valid
      // for the turned panel, where the sides swap directions.
      ExpectNear(corners[0], glm::vec2(world * glm::vec4(expected.xMin(), expected.yMin(), 0, 1)), "bottom-left");
      ExpectNear(corners[2], glm::vec2(world * glm::vec4(expected.xMax(), expected.yMax(), 0, 1)), "top-right");
    }
    // Reparenting can leave the inner node or the leaf under the side node, so both roots have to
    // go before the next tree is built.
    for (auto* o : {t.panel, t.side}) engine::Object::DestroyImmediate(o);
    // Screen size and scale factor outlive the trees. They are put back, and the canvas rectangle
    // updated, so that the next case starts from the same canvas.
    engine::Canvas::SetScreenSize({800, 600});
    canvas->setScaleFactor(1);
    canvas->UpdateRect();
  }
}

TEST_F(RectTransformTest, LocalPositionAndAnchoredPositionStayInStep) {
  auto* rt = Rt(Make("Child", panel, {{0, 0}, {0, 0}, {0, 0}, {10, 20}, {30, 30}}));
  // Anchors at (0, 0) coincide with the panel's pivot, the origin of its local space, so both
  // positions read the same.
  EXPECT_EQ(rt->localPosition(), glm::vec3(10, 20, 0));
  rt->setLocalPosition({50, 60, 0});
  EXPECT_EQ(rt->anchoredPosition(), glm::vec2(50, 60));
  rt->setAnchorMin({1, 1});
  rt->setAnchorMax({1, 1});
  // The anchored position is kept; the node moves to the new anchor.
  EXPECT_EQ(rt->localPosition(), glm::vec3(250, 160, 0));
  rt->setPosition({400, 300, 0});  // world: the panel's bottom-left corner
  // The panel's corner is local (0, 0), while the anchor now sits at (200, 100), which leaves an
  // anchored position of (-200, -100).
  EXPECT_EQ(rt->anchoredPosition(), glm::vec2(-200, -100));
}

// Offsets measure from the anchors to the rectangle's corners. With anchors on the panel's corners
// the width is 200 - 10 - 30 = 160 and the height 100 - 5 - 15 = 80.
TEST_F(RectTransformTest, OffsetsAndSizeHelpersKeepTheAnchors) {
  auto* rt = Rt(Make("Child", panel, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}));
  rt->setOffsetMin({10, 5});
  rt->setOffsetMax({-30, -15});
  engine::Rect r = rt->rect();
  EXPECT_EQ(r.width, 160);
  EXPECT_EQ(r.height, 80);
  EXPECT_EQ(rt->offsetMin(), glm::vec2(10, 5));
  EXPECT_EQ(rt->offsetMax(), glm::vec2(-30, -15));

  // The anchors still span the full 200, so a width of 50 means a size delta of -150 on that axis.
  rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 50);
  EXPECT_EQ(rt->rect().width, 50);
  EXPECT_EQ(rt->anchorMax(), glm::vec2(1, 1));

  // Insets count inwards from the named edge: the panel's top is at 400, so the top side lands at
  // 390 and, 30 lower, the bottom at 360. From the left edge at 400 an inset of 20 with size 40
  // gives 420..460.
  rt->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 10, 30);
  glm::vec3 c[4];
  rt->GetWorldCorners(c);
  EXPECT_NEAR(c[2].y, 390, 1e-3f);
  EXPECT_NEAR(c[0].y, 360, 1e-3f);
  rt->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Left, 20, 40);
  rt->GetWorldCorners(c);
  EXPECT_NEAR(c[0].x, 420, 1e-3f);
  EXPECT_NEAR(c[2].x, 460, 1e-3f);
}

// The first child keeps its place on screen, so its layout fields have to change; the second keeps
// its fields, so its place changes.
TEST_F(RectTransformTest, ReparentingKeepsTheWorldRectangleOrTheLayoutValues) {
  auto* other = Make("Other", {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {800, 600}});
  auto* rt = Rt(Make("Child", panel, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}));
  rt->SetParent(other->transform(), true);
  glm::vec3 c[4];
  rt->GetWorldCorners(c);
  ExpectNear(c[0], {400, 300}, "bottom-left kept");
  ExpectNear(c[2], {600, 400}, "top-right kept");
  // Now it stretches with its new parent.
  Rt(other)->setSizeDelta({900, 600});
  // Keeping a width of 200 under a parent 800 wide with full-stretch anchors takes a size delta of
  // -600; at 900 that leaves 300.
  EXPECT_EQ(rt->rect().width, 300);

  // Without keeping the world placement the layout values stay and it fills the new parent.
  auto* filler = Rt(Make("Filler", panel, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}));
  filler->SetParent(other->transform(), false);
  EXPECT_EQ(filler->sizeDelta(), glm::vec2(0, 0));
  EXPECT_EQ(filler->anchoredPosition(), glm::vec2(0, 0));
  filler->GetWorldCorners(c);
  ExpectNear(c[0], {0, 0}, "filler bottom-left");
  ExpectNear(c[2], {900, 600}, "filler top-right");
}

// Counts the notifications its object gets.
class SizeWatcher : public engine::Behaviour {
 public:
  int calls = 0;

 protected:
  void OnRectTransformDimensionsChange() override { ++calls; }
};

// The watchers are added after the objects have been placed, and their counts start at 0, so only
// the changes made below are counted.
TEST_F(RectTransformTest, NotifiesBehavioursWhenTheSizeChangesOnly) {
  auto* stretched = Make("Stretched", panel, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  auto* fixed = Make("Fixed", panel, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 10}});
  auto* onPanel = panel->AddComponent<SizeWatcher>();
  auto* onStretched = stretched->AddComponent<SizeWatcher>();
  auto* onFixed = fixed->AddComponent<SizeWatcher>();

  Rt(panel)->setAnchoredPosition({5, 5});  // moves, same size
  EXPECT_EQ(onPanel->calls, 0);
  Rt(panel)->setSizeDelta({300, 100});
  EXPECT_EQ(onPanel->calls, 1);
  EXPECT_EQ(onStretched->calls, 1);   // stretches with it
  EXPECT_EQ(onFixed->calls, 0);       // point anchors: same size
  Rt(fixed)->setSizeDelta({10, 10});  // no change
  EXPECT_EQ(onFixed->calls, 0);

  onStretched->setEnabled(false);
  // The stretched child's size does change here, from 300 to 200, so its count staying at 1 comes
  // from being disabled.
  Rt(panel)->setSizeDelta({200, 100});
  EXPECT_EQ(onStretched->calls, 1);  // disabled behaviours are not told
}

// Rebuilds its object's children whenever its size changes, as a list view would.
class ChildRebuilder : public engine::Behaviour {
 protected:
  // Runs while a size change is being handed down the tree, so the list of children changes under
  // whoever is walking it. The loop reads the list again each round and relies on DestroyImmediate
  // taking the child out at once; otherwise it would not end.
  void OnRectTransformDimensionsChange() override {
    auto* self = gameObject();
    while (!self->children().empty()) engine::Object::DestroyImmediate(self->children().back().get());
    engine::SceneObject::CreateUI("Fresh", self->transform());
  }
};

// The list stretches with the panel, so resizing the panel sets off the rebuild. Every run of the
// handler clears the children before adding one, so exactly one remains however often it is
// called.
TEST_F(RectTransformTest, SizeHandlersMayRebuildTheChildrenBeingLaidOut) {
  auto* list = Make("List", panel, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  for (int i = 0; i < 3; ++i) Make("Old", list, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  list->AddComponent<ChildRebuilder>();
  Rt(panel)->setSizeDelta({300, 100});
  // ASSERT stops the test here if the list is empty, before the next line indexes it.
  ASSERT_EQ(list->children().size(), 1u);
  EXPECT_EQ(list->children()[0]->name(), "Fresh");
}

}  // namespace

namespace {

// isfinite is false for both NaN and the infinities, so one bad field fails the whole rectangle.
bool FiniteRect(const engine::Rect& r) {
  return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
}

// One NaN used to make every layout pass ask for another until the stack ran out.
TEST_F(RectTransformTest, NonFiniteValuesAreRefusedAndLayoutStaysFinite) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  using Setter = void (RectTransform::*)(glm::vec2);
  // The finite half of each pair equals what the parent already has, so the expected width is the
  // same whether or not that half is taken.
  const struct {
    const char* name;
    Setter set;
    glm::vec2 value;
  } cases[] = {
      {"anchorMin -inf", &RectTransform::setAnchorMin, {-inf, 0}},
      {"anchorMax nan", &RectTransform::setAnchorMax, {1, nan}},
      {"pivot inf", &RectTransform::setPivot, {inf, inf}},
      {"anchoredPosition nan", &RectTransform::setAnchoredPosition, {nan, 0}},
      {"sizeDelta -inf", &RectTransform::setSizeDelta, {0, -inf}},
      {"offsetMin nan", &RectTransform::setOffsetMin, {nan, nan}},
      {"offsetMax inf", &RectTransform::setOffsetMax, {inf, 0}},
  };
  for (const auto& c : cases) {
    auto* parent = Make(c.name, panel, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    auto* child = Rt(Make("Child", parent, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-10, -10}}));
    // Created just before the setter in each round, so a message from an earlier case can't
    // satisfy the check.
    engine::LogCapture log;
    (Rt(parent)->*c.set)(c.value);
    EXPECT_TRUE(log.containsText("not a finite number")) << c.name;
    EXPECT_TRUE(FiniteRect(Rt(parent)->rect())) << c.name;
    // The child stretches with its parent: 200 - 10 = 190. A bad size let into the parent would
    // spread to it.
    EXPECT_NEAR(child->rect().width, 190, 1e-3f) << c.name << ": the layout is unchanged";
  }
}

// 3e38 is close to the largest float, about 3.4e38. The child's anchor span, 3e38 - (-3e38),
// already overflows to infinity before it is multiplied by the parent's width. Only finiteness is
// required of the result, not a particular value.
TEST_F(RectTransformTest, LayoutThatOverflowsAFloatIsKeptFinite) {
  auto* huge = Rt(Make("Huge", panel, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {3e38f, 0}}));
  auto* child =
      Rt(Make("Child", huge->gameObject(), {{-3e38f, 0}, {3e38f, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}));
  // Changes the size both rectangles stretch from, so the extreme values go through the layout
  // again.
  Rt(panel)->setSizeDelta({300, 100});
  EXPECT_TRUE(FiniteRect(huge->rect()));
  EXPECT_TRUE(FiniteRect(child->rect()));
  glm::vec3 corners[4];
  child->GetWorldCorners(corners);
  for (const glm::vec3& c : corners) EXPECT_TRUE(std::isfinite(c.x) && std::isfinite(c.y));
}

}  // namespace
