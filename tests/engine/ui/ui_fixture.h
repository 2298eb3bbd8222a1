#pragma once
// A fresh engine with a manual clock and one screen-space canvas of 800 × 600 pixels per
// test, and a shorthand for placing rectangles.

#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout_rebuilder.h"
#include "engine/ui/rect_transform.h"

namespace ui_test {

struct Placement {
  glm::vec2 anchorMin{0.5f, 0.5f};
  glm::vec2 anchorMax{0.5f, 0.5f};
  glm::vec2 pivot{0.5f, 0.5f};
  glm::vec2 anchoredPosition{0.0f, 0.0f};
  glm::vec2 sizeDelta{100.0f, 100.0f};
};

// Bottom-left anchored at the parent's bottom-left corner: the numbers are the rectangle
// in the parent's rectangle, (x, y) its bottom-left corner.
inline Placement At(float x, float y, float w, float h) { return {{0, 0}, {0, 0}, {0, 0}, {x, y}, {w, h}}; }

class UITest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Init();
    engine::Time::SetClock(std::make_unique<engine::ManualClock>());
    engine::Canvas::SetScreenSize({800, 600});
    canvasObject = engine::SceneObject::CreateUI("Canvas");
    canvas = canvasObject->AddComponent<engine::Canvas>();
    canvas->UpdateRect();
  }
  void TearDown() override {
    engine::LayoutRebuilder::Clear();
    engine::Engine::Shutdown();
  }

  static engine::RectTransform* Rt(engine::SceneObject* o) {
    return dynamic_cast<engine::RectTransform*>(o->transform());
  }

  engine::SceneObject* Make(const std::string& name, engine::SceneObject* parent, const Placement& p) {
    auto* o = engine::SceneObject::CreateUI(name, (parent ? parent : canvasObject)->transform());
    auto* rt = Rt(o);
    rt->setAnchorMin(p.anchorMin);
    rt->setAnchorMax(p.anchorMax);
    rt->setPivot(p.pivot);
    rt->setSizeDelta(p.sizeDelta);
    rt->setAnchoredPosition(p.anchoredPosition);
    return o;
  }
  engine::SceneObject* Make(const std::string& name, const Placement& p) { return Make(name, nullptr, p); }

  engine::SceneObject* canvasObject = nullptr;
  engine::Canvas* canvas = nullptr;
};

}  // namespace ui_test
