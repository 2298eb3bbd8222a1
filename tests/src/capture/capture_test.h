#pragma once
// A running engine with the manual clock, a small headless screen, the UI and the display
// wired into the frame, and the resource folder of the source tree. The screen shows one
// full-screen image whose colour a test changes to tell "before" from "after".

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/platform/paths.h"
#include "engine/reflect/data_file.h"
#include "engine/reflect/resources.h"
#include "engine/render/display.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "tests/support/engine_test.h"

namespace capture_test {

inline constexpr int kScreenW = 80;
inline constexpr int kScreenH = 50;
inline const engine::Color kRed{1, 0, 0, 1};
inline const engine::Color kGreen{0, 1, 0, 1};

class CaptureTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Paths::SetResourcesOverride(std::string(HIKAYA_SOURCE_DIR) + "/resources");
    engine::InstallDataFileLoading();
    ASSERT_TRUE(engine::Display::Open({kScreenW, kScreenH, true, "capture"}));
    engine::UISystem::AttachToEngine();
    engine::Display::AttachToEngine();
    engine::Canvas::SetScreenSize({float(kScreenW), float(kScreenH)});
    auto* canvasObject = engine::SceneObject::CreateUI("Canvas");
    canvasObject->AddComponent<engine::Canvas>();
    auto* backdrop = engine::SceneObject::CreateUI("Backdrop", canvasObject->transform());
    auto* rect = static_cast<engine::RectTransform*>(backdrop->transform());
    rect->setAnchorMin({0, 0});
    rect->setAnchorMax({1, 1});
    rect->setSizeDelta({0, 0});
    screenImage = backdrop->AddComponent<engine::Image>();
    screenImage->setColor(kRed);
  }
  void TearDown() override {
    engine::Time::setTimeScale(1);
    EngineTest::TearDown();
    engine::Display::Close();
    engine::Paths::SetResourcesOverride("");
  }

  // One pixel of the last frame drawn, origin bottom-left.
  static engine::Color32 ScreenPixel(int x, int y) {
    std::vector<engine::Color32> pixels;
    if (!engine::Display::Get().ReadTargetPixels(x, kScreenH - 1 - y, 1, 1, pixels)) return {};
    return pixels[0];
  }
  static bool IsRed(engine::Color32 c) { return c.r > 200 && c.g < 50 && c.b < 50; }
  static bool IsGreen(engine::Color32 c) { return c.g > 200 && c.r < 50 && c.b < 50; }

  // Scene objects with this name in the scenes (active or not), loaded templates left out.
  static int CountObjects(const std::string& name) {
    const engine::Transform* templates = engine::Engine::Get().templateHolder()->transform();
    int n = 0;
    for (auto* o : engine::Engine::Get().AllSceneObjects())
      if (o->name() == name && !o->transform()->IsChildOf(templates)) ++n;
    return n;
  }

  engine::Ref<engine::Image> screenImage;
};

}  // namespace capture_test
