// Panel fades and forced alphas, stepped with the manual clock.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "src/hud/panel_alpha_effect.h"
#include "src/hud/panel_fade_effect.h"
#include "src/util/utiles.h"

namespace hikaya {
namespace {

using engine::SceneObject;

// Each test gets its own engine, a clock moved by hand and a fresh panel, so a fade advances by
// exactly the seconds given to Step and not by real time.
class PanelEffects : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Init();
    engine::Time::SetClock(std::make_unique<engine::ManualClock>());
    panel = SceneObject::CreateUI("Panel");
  }
  void TearDown() override { engine::Engine::Shutdown(); }

  void Step(float seconds) { engine::Engine::Get().Step(seconds); }
  // The CanvasGroup is used without a null check, so the panel must have one by then; the tests
  // call this only after a fade has been switched on.
  float Alpha() { return panel->GetComponent<engine::CanvasGroup>()->alpha(); }

  SceneObject* panel = nullptr;
};

TEST_F(PanelEffects, FadingInAnInactivePanelAddsTheEffectAndRisesOverAQuarterSecond) {
  panel->SetActive(false);
  UTILES::SetFadeEnable(panel, true);
  auto* effect = panel->GetComponent<PanelFadeEffect>();
  ASSERT_NE(effect, nullptr);
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_TRUE(effect->Enabled());
  EXPECT_FLOAT_EQ(Alpha(), 0.0f);
  // Full alpha takes 0.25 s, so 0.1 s adds 0.4: 0.4, 0.8, then 1.2 cut to 1.0, and a further step
  // must not go past it.
  for (float expected : {0.4f, 0.8f, 1.0f, 1.0f}) {
    Step(0.1f);
    EXPECT_NEAR(Alpha(), expected, 1e-5f);
  }
}

TEST_F(PanelEffects, FadingOutEndsInactiveUnlessSwitchedOnAgainFirst) {
  UTILES::SetFadeEnable(panel, true);
  Step(0.3f);
  ASSERT_FLOAT_EQ(Alpha(), 1.0f);

  UTILES::SetFadeEnable(panel, false);
  // Half of the quarter second leaves half the alpha, and the panel has to stay active meanwhile
  // or the rest of the fade would not be seen.
  Step(0.125f);
  EXPECT_NEAR(Alpha(), 0.5f, 1e-5f);
  EXPECT_TRUE(panel->activeSelf());
  UTILES::SetFadeEnable(panel, true);  // before the fade out is over
  // The new fade in starts over from 0 and does not carry on from the 0.5 reached on the way out.
  EXPECT_FLOAT_EQ(Alpha(), 0.0f);
  Step(0.125f);
  EXPECT_NEAR(Alpha(), 0.5f, 1e-5f);

  UTILES::SetFadeEnable(panel, false);
  Step(0.1f);
  EXPECT_TRUE(panel->activeSelf());
  Step(0.1f);
  Step(0.1f);
  EXPECT_FLOAT_EQ(Alpha(), 0.0f);
  EXPECT_FALSE(panel->activeSelf());

  UTILES::SetFadeEnable(panel, true);  // reactivated, in from 0
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_FLOAT_EQ(Alpha(), 0.0f);
}

TEST_F(PanelEffects, SwitchingOnAPanelThatIsShownAlreadyChangesNothing) {
  UTILES::SetFadeEnable(panel, true);  // active, no effect yet: it starts in the on state
  Step(0.1f);
  EXPECT_FLOAT_EQ(Alpha(), 1.0f);
  // The component's own setter is called past the helper: being on already, it must not restart
  // from 0.
  panel->GetComponent<PanelFadeEffect>()->setFadeEnabled(true);
  EXPECT_FLOAT_EQ(Alpha(), 1.0f);
  Step(0.1f);
  EXPECT_FLOAT_EQ(Alpha(), 1.0f);
  EXPECT_EQ(panel->GetComponents<PanelFadeEffect>().size(), 1u);
}

TEST_F(PanelEffects, AlphaIsClampedAndForcedOntoThePanelsGraphicsEveryFrame) {
  auto* own = panel->AddComponent<engine::Image>();
  auto* child = SceneObject::CreateUI("Child", panel->transform())->AddComponent<engine::Image>();
  SceneObject* hidden = SceneObject::CreateUI("Hidden", panel->transform());
  hidden->AddComponent<engine::Image>();
  // Deactivated before the effect is added, so its image must be missing from the list checked
  // below.
  hidden->SetActive(false);
  auto* effect = panel->AddComponent<PanelAlphaEffect>();

  struct Case {
    float given, stored;
  } cases[] = {{1.5f, 1.0f}, {-1.0f, 0.0f}, {0.3f, 0.3f}};
  for (const Case& c : cases) {
    effect->setAlpha(c.given);
    EXPECT_FLOAT_EQ(effect->Alpha(), c.stored) << c.given;
  }

  effect->setEffectEnabled(true);
  // The object's graphics and its active descendants', then its own once more.
  ASSERT_EQ(effect->graphics.size(), 3u);
  EXPECT_EQ(effect->graphics[0].get(), own);
  EXPECT_EQ(effect->graphics[1].get(), child);
  EXPECT_EQ(effect->graphics[2].get(), own);
  // Enabling puts the alpha back to 0, from the 0.3 left by the last case, and the child's
  // renderer shows it at once, without a Step.
  EXPECT_FLOAT_EQ(effect->Alpha(), 0.0f);
  EXPECT_FLOAT_EQ(child->canvasRenderer()->GetAlpha(), 0.0f);

  effect->setAlpha(0.6f);
  child->canvasRenderer()->SetAlpha(1.0f);  // someone else's change lasts until the frame's end
  Step(1.0f / 60);
  EXPECT_FLOAT_EQ(child->canvasRenderer()->GetAlpha(), 0.6f);
  EXPECT_FLOAT_EQ(own->canvasRenderer()->GetAlpha(), 0.6f);

  effect->setEffectEnabled(false);  // only the flag
  EXPECT_FALSE(effect->Enabled());
  EXPECT_FLOAT_EQ(effect->Alpha(), 0.6f);
}

}  // namespace
}  // namespace hikaya
