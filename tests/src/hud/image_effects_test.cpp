// Image fitting and the per-image material effects.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/reflect/registry.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_rebuilder.h"
#include "src/hud/image_ratio.h"
#include "src/hud/image_dissolving.h"
#include "src/hud/soccer_progressive_image.h"
#include "src/util/utiles.h"

namespace hikaya {
namespace {

using engine::SceneObject;

// The effects are attached to images built in code. The manual clock lets a test run exactly one
// frame where an effect writes to its material in the frame update, while fitting is driven by a
// layout pass or setDirty.
class ImageEffects : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Init();
    engine::Time::SetClock(std::make_unique<engine::ManualClock>());
  }
  void TearDown() override { engine::Engine::Shutdown(); }

  // The sprite's proportions come from the size of the blank texture, which is all the fitting
  // looks at here.
  static engine::Sprite* SpriteOf(int width, int height) {
    return engine::Sprite::Create(engine::Object::Create<engine::Texture>(width, height));
  }
};

// The image keeps its ratio and grows or shrinks until one side meets the parent. A 200 × 100
// picture has ratio 2: in 400 × 400 the width limits it and gives 400 × 200, in 100 × 400 it gives
// 100 × 50. A 100 × 200 picture in 400 × 100 is limited by height and gives 50 × 100.
TEST_F(ImageEffects, AspectRatioFitsTheImageInsideItsParent) {
  struct Case {
    const char* why;
    glm::vec2 image, parent, size;
    bool raw = false;
  } cases[] = {
      {"wide sprite in a square", {200, 100}, {400, 400}, {400, 200}},
      {"wide sprite in a tall parent", {200, 100}, {100, 400}, {100, 50}},
      {"tall sprite in a wide parent", {100, 200}, {400, 100}, {50, 100}},
      {"raw image's texture", {50, 100}, {400, 400}, {200, 400}, true},
  };
  for (const Case& c : cases) {
    SceneObject* parent = SceneObject::CreateUI("Parent");
    UTILES::GetRect(parent)->setSizeDelta(c.parent);
    SceneObject* element = SceneObject::CreateUI("Element", parent->transform());
    engine::Graphic* graphic = nullptr;
    // A RawImage takes its proportions from the texture and an Image from its sprite. Both are
    // kept as a Graphic, because the fit has a single image field for either kind.
    if (c.raw) {
      auto* raw = element->AddComponent<engine::RawImage>();
      raw->setTexture(engine::Object::Create<engine::Texture>(int(c.image.x), int(c.image.y)));
      graphic = raw;
    } else {
      auto* image = element->AddComponent<engine::Image>();
      image->setSprite(SpriteOf(int(c.image.x), int(c.image.y)));
      graphic = image;
    }
    auto* fit = element->AddComponent<ImageAspectRatio>();
    fit->image = graphic;
    // The layout pass reaches it like any layout controller.
    engine::LayoutRebuilder::ForceRebuildLayoutImmediate(UTILES::GetRect(element));
    const auto rect = UTILES::GetRect(element)->rect();
    EXPECT_NEAR(rect.width, c.size.x, 1e-3f) << c.why;
    EXPECT_NEAR(rect.height, c.size.y, 1e-3f) << c.why;
    EXPECT_EQ(UTILES::GetRect(element)->anchoredPosition(), glm::vec2(0, 0)) << c.why;
    // The element is a child of the parent and goes with it, so the next case starts without
    // leftovers.
    engine::Object::DestroyImmediate(parent);
  }
}

// With no sprite there is no ratio, so getAspectRatio returns false and the size stays at the 100
// × 100 it had on creation instead of collapsing to zero.
TEST_F(ImageEffects, AspectRatioLeavesTheRectangleAloneWithoutAPicture) {
  SceneObject* parent = SceneObject::CreateUI("Parent");
  UTILES::GetRect(parent)->setSizeDelta({400, 400});
  SceneObject* element = SceneObject::CreateUI("Element", parent->transform());
  auto* fit = element->AddComponent<ImageAspectRatio>();
  fit->image = element->AddComponent<engine::Image>();  // no sprite
  float ratio = 0;
  EXPECT_FALSE(fit->getAspectRatio(ratio));
  fit->setDirty();
  EXPECT_EQ(UTILES::GetRect(element)->sizeDelta(), glm::vec2(100, 100));
  fit->setEnabled(false);  // a disabled fit does nothing either
  // The sprite arrives only after the fit is disabled. With the fit enabled, this picture would
  // make the element 400 × 200, so an unchanged 100 × 100 shows that setDirty respects the
  // disabled state.
  static_cast<engine::Image*>(fit->image.get())->setSprite(SpriteOf(200, 100));
  fit->setDirty();
  EXPECT_EQ(UTILES::GetRect(element)->sizeDelta(), glm::vec2(100, 100));
}

// The material has to be on the image before the effect is added, since the copy is in place as
// soon as AddComponent returns. The level is written to that copy in the frame update, so other
// images using the shared material keep their look.
TEST_F(ImageEffects, DissolveLevelGoesToAPrivateCopyOfTheMaterial) {
  auto* shared = engine::Object::Create<engine::Material>("Dissolve", "Dissolve");
  SceneObject* object = SceneObject::CreateUI("Picture");
  auto* image = object->AddComponent<engine::Image>();
  image->setMaterial(shared);
  auto* dissolve = object->AddComponent<ImageDissolving>();
  ASSERT_NE(image->material(), nullptr);
  EXPECT_NE(image->material(), shared);
  dissolve->_level = 0.7f;
  engine::Engine::Get().Step(1.0f / 60);
  EXPECT_FLOAT_EQ(image->material()->GetFloat("_Level"), 0.7f);
  EXPECT_FALSE(shared->HasProperty("_Level"));
}

// The direction is not a separate field: it is read back from the material's keywords, with
// LEFT_DIR as the answer when none is set. Changing it must therefore remove the old direction
// keywords and leave unrelated ones alone.
TEST_F(ImageEffects, ProgressiveRevealReadsAndWritesOneDirectionKeyword) {
  using Direction = SoccerProgressiveImage::ImageDirection;
  auto* shared = engine::Object::Create<engine::Material>("Reveal", "Reveal");
  shared->setShaderKeywords({"GLOW"});
  SceneObject* object = SceneObject::CreateUI("Picture");
  auto* image = object->AddComponent<engine::Image>();
  image->setMaterial(shared);
  auto* reveal = object->AddComponent<SoccerProgressiveImage>();

  EXPECT_EQ(reveal->Direction(), Direction::LEFT_DIR);  // no direction keyword yet
  engine::Material* own = reveal->material();
  EXPECT_NE(own, shared);
  EXPECT_EQ(image->material(), own);

  // Two directions at once make the state ambiguous on purpose. Setting TOP_DIR has to drop both
  // RIGHT_DIR and BOTTOM_DIR, keep GLOW and append the new keyword; if one old direction stayed,
  // Direction() could report it instead.
  own->setShaderKeywords({"RIGHT_DIR", "GLOW", "BOTTOM_DIR"});
  EXPECT_EQ(reveal->Direction(), Direction::RIGHT_DIR);  // the first in the enumeration's order
  reveal->setDirection(Direction::TOP_DIR);
  EXPECT_EQ(own->shaderKeywords(), (std::vector<std::string>{"GLOW", "TOP_DIR"}));
  EXPECT_EQ(reveal->Direction(), Direction::TOP_DIR);
  EXPECT_EQ(shared->shaderKeywords(), (std::vector<std::string>{"GLOW"}));

  reveal->PixelIndex = 12;
  engine::Engine::Get().Step(1.0f / 60);  // the first frame also draws a direction
  EXPECT_FLOAT_EQ(own->GetFloat("_PixelIndex"), 12.0f);
  const auto& keywords = own->shaderKeywords();
  // The direction drawn in the first frame is not known beforehand, so the test counts direction
  // keywords and does not compare the list.
  const int directions = int(std::count_if(keywords.begin(), keywords.end(), [](const std::string& k) {
    return k == "LEFT_DIR" || k == "RIGHT_DIR" || k == "TOP_DIR" || k == "BOTTOM_DIR";
  }));
  EXPECT_LE(directions, 1);  // LEFT_DIR may be drawn, which is also the state without a keyword
}

TEST_F(ImageEffects, EveryEffectIsKnownToTheRegistryByName) {
  for (const char* kind : {"PanelFadeEffect", "PanelAlphaEffect", "ImageAspectRatio", "ImageDissolving",
                           "SoccerProgressiveImage"}) {
    // The assertion ends the test at the first unknown name, so Create is tried only for kinds
    // that were found. The strings must match the registered names exactly.
    ASSERT_NE(engine::Registry::Find(kind), nullptr) << kind;
    EXPECT_NE(engine::Registry::Create(kind), nullptr) << kind;
  }
}

}  // namespace
}  // namespace hikaya
