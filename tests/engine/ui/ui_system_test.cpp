#include "engine/ui/ui_system.h"

#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/reflect/registry.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "tests/engine/ui/ui_fixture.h"

namespace {

class UISystemTest : public ui_test::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    engine::Input::Reset();
    engine::Screen::SetSize(800, 600);
    engine::Engine::Get().hooks().input = [] { engine::Input::PumpEvents(); };
    engine::UISystem::AttachToEngine();
    engine::SceneObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
  }
  void TearDown() override {
    engine::EventSystem::SetPointerSource(nullptr);
    engine::Input::Reset();
    UITest::TearDown();
  }
};

TEST_F(UISystemTest, AnInjectedTapClicksTheButtonUnderItThroughTheFrame) {
  auto* o = Make("Button", ui_test::At(0, 0, 100, 100));
  o->AddComponent<engine::Image>();
  auto* button = o->AddComponent<engine::Button>();
  int clicks = 0;
  button->onClick().AddListener([&] { ++clicks; });

  // Scripts speak top-left pixels: y 550 from the top is 50 from the bottom.
  engine::Input::InjectPointerDown(50, 550);
  engine::Input::InjectPointerUp(50, 550);
  engine::Engine::Get().Step();
  EXPECT_EQ(clicks, 0);
  engine::Engine::Get().Step();
  EXPECT_EQ(clicks, 1);
  // The draw hook built the frame's list: the button's quad.
  EXPECT_EQ(engine::UISystem::lastDrawList().vertices.size(), 4u);

  engine::Input::InjectPointerDown(500, 100);  // elsewhere
  engine::Input::InjectPointerUp(500, 100);
  engine::Engine::Get().Step();
  engine::Engine::Get().Step();
  EXPECT_EQ(clicks, 1);
}

TEST_F(UISystemTest, TheLayoutHookFollowsAScreenResize) {
  auto* stretched = Rt(Make("Full", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}));
  engine::Canvas::SetScreenSize({1024, 768});
  engine::Engine::Get().Step();
  EXPECT_EQ(stretched->rect().width, 1024);
  EXPECT_EQ(stretched->rect().height, 768);
}

TEST_F(UISystemTest, KindsAndFieldsAreReachableByName) {
  for (const char* kind : {"RectTransform", "Canvas", "CanvasScaler", "CanvasGroup", "Image", "RawImage", "Text",
                           "Mask", "HorizontalMirror", "Button", "Slider", "GridLayoutGroup", "EventSystem",
                           "EventTrigger"}) {
    const engine::KindInfo* info = engine::Registry::Find(kind);
    ASSERT_NE(info, nullptr) << kind;
    EXPECT_TRUE(info->canCreate()) << kind;
  }
  auto* panel = Make("Panel", ui_test::At(0, 0, 200, 100));
  auto* child = Rt(Make("Child", panel, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}));
  std::string error;
  ASSERT_TRUE(engine::Registry::Set(Rt(panel), "sizeDelta", glm::vec2(300, 50), &error)) << error;
  EXPECT_EQ(child->rect().width, 300);  // set through the setter: the layout followed
  auto value = engine::Registry::Get(child, "anchorMax");
  ASSERT_TRUE(value.has_value());
  ASSERT_NE(value->as<glm::vec2>(), nullptr);
  EXPECT_EQ(*value->as<glm::vec2>(), glm::vec2(1, 1));

  // A slider's stored value is kept within its range whatever order a file sets them in.
  auto* slider = Make("Slider", ui_test::At(0, 0, 100, 10))->AddComponent<engine::Slider>();
  ASSERT_TRUE(engine::Registry::Set(slider, "value", 70.0f, &error)) << error;
  ASSERT_TRUE(engine::Registry::Set(slider, "maxValue", 100.0f, &error)) << error;
  EXPECT_EQ(slider->value(), 70);
}

TEST_F(UISystemTest, ASpriteSetByNameRebuildsTheImagesQuads) {
  auto* texture = engine::Object::Create<engine::Texture>(100, 100);
  auto* whole = engine::Sprite::Create(texture, {0.5f, 0.5f}, "whole");
  auto* corner = engine::Sprite::Create(texture, {0, 0, 50, 50}, {0.5f, 0.5f}, 100.0f, "corner");
  auto* image = Make("Image", ui_test::At(0, 0, 10, 10))->AddComponent<engine::Image>();
  image->setSprite(whole);
  EXPECT_EQ(image->quads()[0].v[2].uv, glm::vec2(1, 1));
  std::string error;
  ASSERT_TRUE(engine::Registry::Set(image, "sprite", engine::Value(engine::Ref<engine::Object>(corner)), &error))
      << error;
  EXPECT_EQ(image->quads()[0].v[2].uv, glm::vec2(0.5f, 0.5f));
}

}  // namespace
