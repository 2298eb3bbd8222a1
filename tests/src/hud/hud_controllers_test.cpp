// The panels' visibility protocol, stepped on the manual clock in real time.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/tween/animation.h"
#include "engine/tween/animation_clip.h"
#include "engine/ui/canvas.h"
#include "src/hud/animated_active_hud_controller.h"
#include "src/hud/hud_anim_controller.h"
#include "src/hud/hud_controller_group.h"

namespace hikaya {
namespace {

using engine::SceneObject;

// The tests make requests through setVisible and then advance real time by hand with Step.
// Visible() answers with the request at once, while alpha, clip time and the switching off of the
// object follow over the next frames.
class HUDControllers : public ::testing::Test {
 protected:
  // The list of modals is static and outlives the engine, so it is emptied here and again in
  // TearDown; otherwise a panel from one test could count as on screen in the next.
  void SetUp() override {
    engine::Engine::Init();
    engine::Time::SetClock(std::make_unique<engine::ManualClock>());
    HUDAnimController::CurrentModals().clear();
    Step(0.5f);  // real time away from 0, which the controllers read as "never"
  }
  // One test pauses the game, so the time scale goes back to 1 for the tests that follow. The
  // modals are cleared before Shutdown, while the engine that owns the panels is still running.
  void TearDown() override {
    engine::Time::setTimeScale(1);
    HUDAnimController::CurrentModals().clear();
    engine::Engine::Shutdown();
  }
  static void Step(float seconds) { engine::Engine::Get().Step(seconds); }
  static void Steps(int frames, float seconds) {
    for (int i = 0; i < frames; ++i) Step(seconds);
  }
  template <class T>
  static T* Panel(const char* name, bool withGroup = true, engine::Transform* parent = nullptr) {
    // The CanvasGroup goes on before the controller, so it is already there when the controller is
    // added. Without a group the panel has nothing to hold its alpha.
    SceneObject* object = SceneObject::CreateUI(name, parent);
    if (withGroup) object->AddComponent<engine::CanvasGroup>();
    return object->AddComponent<T>();
  }
};

TEST_F(HUDControllers, AFadeRunsOnRealTimeAlsoWhileTheGameIsPaused) {
  auto* panel = Panel<ActiveHUDController>("Panel");
  panel->fadeSpeed = 2;
  panel->setVisible(false);
  Step(0.1f);
  EXPECT_FALSE(panel->gameObject()->activeSelf()) << "faded out from 0 at once";

  engine::Time::setTimeScale(0);
  panel->setVisible(true);
  EXPECT_TRUE(panel->gameObject()->activeSelf());
  EXPECT_FLOAT_EQ(panel->Alpha(), 0);
  Steps(5, 0.05f);
  EXPECT_NEAR(panel->Alpha(), 0.5f, 1e-4);
  Steps(5, 0.05f);
  EXPECT_FLOAT_EQ(panel->Alpha(), 1);

  panel->setVisible(false);
  Steps(5, 0.05f);
  EXPECT_NEAR(panel->Alpha(), 0.5f, 1e-4);
  EXPECT_TRUE(panel->gameObject()->activeSelf());
  panel->setVisible(true);  // reverses from where it is
  Step(0.05f);
  EXPECT_NEAR(panel->Alpha(), 0.6f, 1e-4);
}

// The alpha of 1 set by hand does not make the panel visible, so the first hide is ignored. The
// show and the second hide then fall in the same frame, and the fade out still runs down to 0.
TEST_F(HUDControllers, TheBaseFadesButNeverSwitchesItsObjectOff) {
  auto* panel = Panel<HUDAnimController>("Panel");
  panel->setAlpha(1);
  panel->setVisible(false);  // already hidden: nothing
  panel->setVisible(true);
  panel->setVisible(false);
  Steps(20, 0.1f);
  EXPECT_FLOAT_EQ(panel->Alpha(), 0);
  EXPECT_TRUE(panel->gameObject()->activeSelf());
}

// An alpha that reads 0 leaves nothing to fade out, so the hide completes on the next frame
// however short it is, here 0.01 s.
TEST_F(HUDControllers, APanelWithoutGroupOrRendererReadsAlphaZeroAndGoesOffOnTheNextFrame) {
  auto* panel = Panel<ActiveHUDController>("Bare", /*withGroup=*/false);
  panel->setVisible(true);
  EXPECT_FLOAT_EQ(panel->Alpha(), 0);
  Step(0.1f);
  EXPECT_FLOAT_EQ(panel->Alpha(), 0);
  panel->setVisible(false);
  Step(0.01f);
  EXPECT_FALSE(panel->gameObject()->activeSelf());
}

TEST_F(HUDControllers, ShowingAgainRerunsTheShowOnlyWhenTheObjectWasSwitchedOff) {
  auto* panel = Panel<ActiveHUDController>("Panel");
  panel->setVisible(true);
  Steps(10, 0.1f);
  ASSERT_FLOAT_EQ(panel->Alpha(), 1);
  panel->setVisible(true);
  EXPECT_FLOAT_EQ(panel->Alpha(), 1) << "still on: nothing to do";
  // Switching the object off directly leaves the controller's last request at "shown". The next
  // show must therefore look at the object's active state too, or it would do nothing and the
  // panel would stay off.
  panel->gameObject()->SetActive(false);
  panel->setVisible(true);
  EXPECT_TRUE(panel->gameObject()->activeSelf());
  EXPECT_FLOAT_EQ(panel->Alpha(), 0) << "a fresh fade in";
}

// A hide request goes to the visible handler in place of the page, and the link is cleared with
// it. It takes a second request to hide the page itself, so one call closes one layer.
TEST_F(HUDControllers, HidingFirstHidesTheVisibleHideHandlerAndDropsTheLink) {
  auto* page = Panel<HUDAnimController>("Page");
  auto* detail = Panel<HUDAnimController>("Detail");
  page->setVisible(true);
  detail->setVisible(true);
  page->hideHandler = detail;
  page->setVisible(false);
  EXPECT_FALSE(detail->Visible());
  EXPECT_TRUE(page->Visible());
  EXPECT_FALSE(page->hideHandler);
  page->setVisible(false);
  EXPECT_FALSE(page->Visible());
}

TEST_F(HUDControllers, ModalOnScreenForgetsDestroyedPanels) {
  auto* modal = Panel<HUDAnimController>("Modal");
  auto* plain = Panel<HUDAnimController>("Plain");
  modal->isModal = true;
  EXPECT_FALSE(HUDAnimController::ModalOnScreen());
  plain->setVisible(true);
  EXPECT_FALSE(HUDAnimController::ModalOnScreen());
  // The modal flag is set before this call, and the show is what puts the panel in the list; the
  // plain panel shown earlier left the answer at false.
  modal->setVisible(true);
  EXPECT_TRUE(HUDAnimController::ModalOnScreen());
  ASSERT_EQ(HUDAnimController::CurrentModals().size(), 1u);
  engine::Object::DestroyImmediate(modal->gameObject());
  EXPECT_FALSE(HUDAnimController::ModalOnScreen());
  EXPECT_TRUE(HUDAnimController::CurrentModals().empty());
}

// The clip is 1 s long, so clip time and the fraction played are the same number. The name given
// to AddClip must equal showAnimation, by which the controller refers to the clip.
class AnimatedActiveHUD : public HUDControllers {
 protected:
  void SetUp() override {
    HUDControllers::SetUp();
    panel = Panel<AnimatedActiveHUDController>("Animated");
    auto* clip = engine::Object::Create<engine::AnimationClip>("Show");
    clip->setLength(1);
    panel->gameObject()->AddComponent<engine::Animation>()->AddClip(clip, "Show");
    panel->showAnimation = "Show";
    panel->OnShow.AddListener([this] { ++shows; });
    panel->OnShowDone.AddListener([this] { ++done; });
  }
  AnimatedActiveHUDController* panel = nullptr;
  int shows = 0, done = 0;
};

// Here fadeSpeed sets the speed of the clip: four frames of 0.1 s at speed 2 reach 0.8, and the
// fifth reaches the end at 1. Only then does OnShowDone fire and the state become null. The hide
// plays from 1 down to 0 in the same five frames and raises no OnShowDone, so the count stays at
// 1.
TEST_F(AnimatedActiveHUD, TheClipRunsForwardToShowAndBackwardToHideThenTheObjectGoesOff) {
  panel->gameObject()->SetActive(false);
  panel->fadeSpeed = 2;
  panel->setVisible(true);
  EXPECT_EQ(shows, 1);
  EXPECT_TRUE(panel->gameObject()->activeSelf());
  ASSERT_TRUE(panel->animState());
  EXPECT_FLOAT_EQ(panel->animState()->time(), 0);
  EXPECT_FALSE(panel->fullVisible());
  Steps(4, 0.1f);
  EXPECT_NEAR(panel->animState()->time(), 0.8f, 1e-4);
  Step(0.1f);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(panel->animState(), nullptr);
  EXPECT_TRUE(panel->fullVisible());

  panel->setVisible(false);
  ASSERT_TRUE(panel->animState());
  EXPECT_FLOAT_EQ(panel->animState()->time(), 1) << "from the end backward";
  Steps(4, 0.1f);
  EXPECT_TRUE(panel->gameObject()->activeSelf());
  Step(0.1f);
  EXPECT_FALSE(panel->gameObject()->activeSelf());
  EXPECT_EQ(done, 1);
}

// Unlike the alpha fade, which turns round where it is, the clip jumps to its end time of 1 when a
// hide interrupts the show.
TEST_F(AnimatedActiveHUD, ARequestInMidClipStartsItOverFromItsEnd) {
  panel->setVisible(true);
  Steps(3, 0.1f);
  panel->setVisible(false);
  EXPECT_FLOAT_EQ(panel->animState()->time(), 1);
}

class HUDGroup : public HUDControllers {
 protected:
  // GetAllChildren comes last because it collects the children present at the time. The object
  // without a controller takes no place, so indices 0 to 2 mean A, B and C.
  void SetUp() override {
    HUDControllers::SetUp();
    group = SceneObject::CreateUI("Group")->AddComponent<HUDControllerGroup>();
    for (const char* name : {"A", "B", "C"})
      panels.push_back(Panel<HUDAnimController>(name, true, group->transform()));
    SceneObject::Create("NotAPanel", group->transform());
    group->GetAllChildren();
  }
  HUDControllerGroup* group = nullptr;
  std::vector<HUDAnimController*> panels;
};

// An index outside the list is allowed and means no panel: -1 is the starting state, and 7 hides
// the panel that index 0 had shown.
TEST_F(HUDGroup, ShowsOnlyThePanelAtItsIndex) {
  ASSERT_EQ(group->m_HudChildren.size(), 3u);
  EXPECT_EQ(group->Index(), -1);
  for (auto* p : panels) EXPECT_FALSE(p->Visible());
  group->setIndex(2);
  EXPECT_FALSE(panels[0]->Visible());
  EXPECT_FALSE(panels[1]->Visible());
  EXPECT_TRUE(panels[2]->Visible());
  group->setIndex(0);
  EXPECT_TRUE(panels[0]->Visible());
  EXPECT_FALSE(panels[2]->Visible());
  group->setIndex(7);
  for (auto* p : panels) EXPECT_FALSE(p->Visible());
}

// Anchors at (0, 0) and (1, 1) with zero offset and zero size delta make the child's rectangle
// equal to its parent's. The values are disturbed first so that the layout call has something to
// correct.
TEST_F(HUDGroup, StretchesEveryChildPanelOverTheGroup) {
  auto* rect = panels[1]->rectTransform();
  rect->setAnchorMin({0.2f, 0.2f});
  rect->setAnchoredPosition({10, 10});
  rect->setSizeDelta({5, 5});
  group->SetChildrenLayout();
  EXPECT_EQ(rect->anchorMin(), glm::vec2(0, 0));
  EXPECT_EQ(rect->anchorMax(), glm::vec2(1, 1));
  EXPECT_EQ(rect->anchoredPosition(), glm::vec2(0, 0));
  EXPECT_EQ(rect->sizeDelta(), glm::vec2(0, 0));
}

}  // namespace
}  // namespace hikaya
