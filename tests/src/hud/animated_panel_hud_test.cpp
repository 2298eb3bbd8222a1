// Sliding panels, stepped on the manual clock at 60 frames per second over an 800 × 600
// screen.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "src/hud/animated_panel_hud.h"

namespace hikaya {
namespace {

using engine::SceneObject;
// Frame counts turn into seconds through this value: 9 frames are 0.15 s and 10 are about 0.167 s,
// which puts the 0.16 s mark of the first test between them.
constexpr double kFrame = 1.0 / 60.0;

// Each test gets a fresh engine with a manual clock, so time moves only by what is passed to Step.
// The screen size matters to the expected values: a panel or child that is out lies one full
// screen away, 800 sideways or 600 up.
class SlidingPanels : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Init();
    engine::Time::SetClock(std::make_unique<engine::ManualClock>());
    engine::Canvas::SetScreenSize({800, 600});
    Step();
  }
  void TearDown() override { engine::Engine::Shutdown(); }
  static void Step() { engine::Engine::Get().Step(kFrame); }
  static void Steps(int frames) {
    for (int i = 0; i < frames; ++i) Step();
  }
  // The cast is unchecked, so the object must carry a RectTransform; the ones passed here come
  // from CreateUI.
  static engine::RectTransform* Rect(SceneObject* o) { return static_cast<engine::RectTransform*>(o->transform()); }
};

class CascadePanel : public SlidingPanels {
 protected:
  // The base SetUp has to run first, since it starts the engine the object is created in. The
  // listeners capture the fixture, and TearDown shuts the engine down while the counters still
  // exist.
  void SetUp() override {
    SlidingPanels::SetUp();
    SceneObject* object = SceneObject::CreateUI("Cascade");
    object->AddComponent<engine::CanvasGroup>();
    panel = object->AddComponent<AnimatedPanelHUD>();
    panel->BeforeShow.AddListener([this] { ++before; });
    panel->AfterShow.AddListener([this] { ++after; });
  }
  // Call this before setVisible: a show moves the listed children to the entry edge at once. The
  // order of the list is the order of the cascade, so At(0) is the first child to slide.
  void AddChildren(int n) {
    for (int i = 0; i < n; ++i)
      panel->children.emplace_back(Rect(SceneObject::CreateUI("Part" + std::to_string(i), panel->transform())));
  }
  glm::vec2 At(int i) const { return panel->children[size_t(i)]->anchoredPosition(); }

  AnimatedPanelHUD* panel = nullptr;
  int before = 0, after = 0;
};

TEST_F(CascadePanel, WithoutChildrenAfterShowFollowsBeforeShowByEightTenthsOfAStep) {
  panel->setVisible(true);
  EXPECT_EQ(before, 0);
  Step();
  EXPECT_EQ(before, 1) << "at the end of the request's frame";
  Steps(9);  // 0.15 s of the 0.16 s
  EXPECT_EQ(after, 0);
  Step();
  EXPECT_EQ(after, 1);
}

TEST_F(CascadePanel, ChildrenSlideInOneAfterAnotherFromTheEntryEdgeWhileThePanelFadesIn) {
  AddChildren(3);
  panel->entryPosition = AnimatedPanelHUD::EntryPosition::Left;
  panel->setVisible(true);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(At(i), glm::vec2(-800, 0));
  Step();
  Step();
  EXPECT_GT(At(0).x, -800.0f) << "the first is on its way";
  EXPECT_EQ(At(1), glm::vec2(-800, 0)) << "the second starts a tenth of a step later";
  EXPECT_EQ(At(2), glm::vec2(-800, 0));
  EXPECT_GT(panel->Alpha(), 0.0f);
  Steps(30);
  EXPECT_EQ(after, 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(At(i), glm::vec2(0, 0)) << i;
}

// No entry position is set, so the default edge applies and the way out is (0, 600). After three
// frames the cascade is about 0.033 s in, short of the 0.04 s at which child 2 starts.
TEST_F(CascadePanel, HidingMidCascadeSendsEveryChildOutAndSwitchesThePanelOff) {
  AddChildren(3);
  panel->setVisible(true);
  Steps(3);  // the first child is sliding, the last is still out
  panel->setVisible(false);
  Steps(30);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(At(i), glm::vec2(0, 600)) << i;
  EXPECT_FALSE(panel->gameObject()->activeSelf());
  EXPECT_EQ(after, 0) << "the show was stopped";
}

// Even with no duration the cascade needs the frame to end, hence a Step after each request.
// MetroPanelHUD differs: it finishes inside setVisible.
TEST_F(CascadePanel, AZeroStepCompletesAShowOrAHideAtTheEndOfTheRequestsFrame) {
  AddChildren(2);
  panel->animStepDuration = 0;
  panel->setVisible(true);
  Step();
  EXPECT_EQ(after, 1);
  EXPECT_EQ(At(1), glm::vec2(0, 0));
  panel->setVisible(false);
  Step();
  EXPECT_FALSE(panel->gameObject()->activeSelf());
  EXPECT_EQ(At(0), glm::vec2(0, 600));
}

TEST_F(CascadePanel, AShowAfterTimeOffScreenFadesInFromTheRequest) {
  AddChildren(3);
  panel->setVisible(true);
  Steps(30);
  panel->setVisible(false);
  Steps(30);
  ASSERT_FALSE(panel->gameObject()->activeSelf());
  engine::Engine::Get().Step(5.0);  // five seconds with the panel off
  panel->setVisible(true);
  Steps(2);
  // Two frames give an alpha of about 0.033, a rate of 1 per second. Had the five seconds off
  // screen counted, the panel would already be opaque.
  EXPECT_NEAR(panel->Alpha(), 2 * kFrame, 1e-4) << "the time off screen is no part of the fade";
  EXPECT_EQ(At(2), glm::vec2(0, 600)) << "the last child waits its turn";
  EXPECT_EQ(after, 1) << "only the first show has finished";
}

class TilePanel : public SlidingPanels {
 protected:
  void SetUp() override {
    SlidingPanels::SetUp();
    panel = SceneObject::CreateUI("Tile")->AddComponent<MetroPanelHUD>();
  }
  glm::vec2 At() const { return Rect(panel->gameObject())->anchoredPosition(); }
  MetroPanelHUD* panel = nullptr;
};

TEST_F(TilePanel, EntersAndLeavesByTheMirroredEdgeWithReverseExit) {
  struct Case {
    bool reverseExit;
    glm::vec2 out;
  };
  // Both cases use the same panel, so the second starts from one hidden at (800, 0). Finding it at
  // (-800, 0) right after the request shows that the edge is worked out anew for a show.
  for (const Case& c : {Case{false, {800, 0}}, Case{true, {-800, 0}}}) {
    SCOPED_TRACE(c.reverseExit);
    panel->reverseExit = c.reverseExit;
    panel->setVisible(true);
    EXPECT_EQ(At(), c.out);
    Steps(15);
    EXPECT_EQ(At(), glm::vec2(0, 0));
    panel->setVisible(false);
    Step();
    EXPECT_NE(At(), glm::vec2(0, 0));
    // The product is positive only when both x values have the same sign, so the check holds for
    // the left and the right edge alike.
    EXPECT_EQ(At().x * c.out.x > 0, true) << "towards the same edge";
    Steps(15);
    EXPECT_EQ(At(), c.out);
    EXPECT_FALSE(panel->gameObject()->activeSelf());
  }
}

TEST_F(TilePanel, AZeroStepCompletesAtOnce) {
  panel->animStepDuration = 0;
  panel->setVisible(true);
  EXPECT_EQ(At(), glm::vec2(0, 0));
  EXPECT_FALSE(panel->animating());
  panel->setVisible(false);
  EXPECT_EQ(At(), glm::vec2(800, 0));
  EXPECT_FALSE(panel->gameObject()->activeSelf());
}

}  // namespace
}  // namespace hikaya
