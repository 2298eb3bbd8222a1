/*
 * Checks a slider's value rules and how the value turns into the anchors of its fill rectangle. A
 * value is clamped to the range, rounded if whole numbers are asked for, and then expressed as a
 * fraction of the range that sets one end of the fill; the direction decides which end. Pointer
 * input takes the reverse path, from a position along the slider to a value.
 */
#include "engine/ui/slider.h"

#include <gtest/gtest.h>

#include "engine/ui/image.h"
#include "tests/engine/ui/ui_fixture.h"

namespace {

using engine::Slider;

class SliderTest : public ui_test::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    // The slider spans x 100..300. The fill area stretches over all of it, so the fill's anchors
    // are fractions of those 200 units.
    auto* o = Make("Slider", ui_test::At(100, 100, 200, 20));
    slider = o->AddComponent<Slider>();
    auto* area = Make("Fill Area", o, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    fill = Rt(Make("Fill", area, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}));
    fill->gameObject()->AddComponent<engine::Image>();
    slider->setFillRect(fill);
    slider->onValueChanged().AddListener([this](float v) { changes.push_back(v); });
  }
  Slider* slider = nullptr;
  engine::RectTransform* fill = nullptr;
  std::vector<float> changes;
};

// Filling from the right mirrors the fraction: 25 of 100 gives anchors 0.75..1. With whole numbers
// 12.6 becomes 13, and (13 - 10) / (20 - 10) = 0.3. NaN ends at 0, the minimum, although the case
// before left the value at 13.
TEST_F(SliderTest, KeepsTheValueInRangeAndSizesTheFillFromEitherEnd) {
  struct Case {
    float min, max;
    bool whole;
    Slider::Direction direction;
    float set;
    float value;
    float fillMinX, fillMaxX;
  };
  const Case cases[] = {
      {0, 100, false, Slider::Direction::LeftToRight, 25, 25, 0, 0.25f},
      {0, 100, false, Slider::Direction::RightToLeft, 25, 25, 0.75f, 1},
      {0, 100, false, Slider::Direction::LeftToRight, 140, 100, 0, 1},
      {0, 100, false, Slider::Direction::RightToLeft, -5, 0, 1, 1},
      {10, 20, true, Slider::Direction::LeftToRight, 12.6f, 13, 0, 0.3f},
      {0, 100, false, Slider::Direction::LeftToRight, std::nanf(""), 0, 0, 0},
  };
  for (const auto& c : cases) {
    // The same slider is used throughout, so the range, rounding and direction are set before the
    // value that depends on them.
    slider->setMinValue(c.min);
    slider->setMaxValue(c.max);
    slider->setWholeNumbers(c.whole);
    slider->setDirection(c.direction);
    slider->setValue(c.set);
    EXPECT_FLOAT_EQ(slider->value(), c.value) << c.set;
    EXPECT_NEAR(fill->anchorMin().x, c.fillMinX, 1e-5f) << c.set;
    EXPECT_NEAR(fill->anchorMax().x, c.fillMaxX, 1e-5f) << c.set;
    // Both directions tested are horizontal, so the vertical anchors must stay at full height.
    EXPECT_EQ(fill->anchorMin().y, 0);
    EXPECT_EQ(fill->anchorMax().y, 1);
  }
  // The fill's drawn width follows its anchors.
  slider->setMinValue(0);
  slider->setMaxValue(100);
  slider->setWholeNumbers(false);
  slider->setDirection(Slider::Direction::RightToLeft);
  slider->setValue(40);
  glm::vec3 c[4];
  fill->GetWorldCorners(c);
  // A value of 40 filling from the right starts at 1 - 0.4 = 0.6 of the width: 100 + 120 = 220.
  EXPECT_NEAR(c[0].x, 100 + 200 * 0.6f, 1e-3f);
  EXPECT_NEAR(c[2].x, 300, 1e-3f);
}

TEST_F(SliderTest, RaisesValueChangedOnlyForRealChanges) {
  slider->setMaxValue(10);
  // Drops anything recorded while the range was being set up.
  changes.clear();
  slider->setValue(4);
  slider->setValue(4);
  slider->setValue(12);  // clamped to 10
  slider->setValue(15);  // still 10
  slider->SetValueWithoutNotify(2);
  // The repeated 4 adds no entry, nor does 15, which clamps to the 10 already held; the silent set
  // changes the value but leaves no trace here.
  EXPECT_EQ(changes, (std::vector<float>{4, 10}));
  EXPECT_EQ(slider->value(), 2);
}

TEST_F(SliderTest, PointerPressMovesTheValueToThePointer) {
  auto* es = engine::SceneObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
  slider->gameObject()->AddComponent<engine::Image>();  // the hit area
  slider->setMaxValue(100);
  es->ProcessPointers({engine::PointerSample{-1, {150, 110}, true}});
  // (150 - 100) / 200 is a quarter of the way along, so 25 of 100.
  EXPECT_NEAR(slider->value(), 25, 1e-3f);
  slider->setDirection(Slider::Direction::RightToLeft);
  // No release was sent, so this continues the same press. Counted from the right, (300 - 250) /
  // 200 is again a quarter; counted from the left it would be 75.
  es->ProcessPointers({engine::PointerSample{-1, {250, 110}, true}});  // dragged
  EXPECT_NEAR(slider->value(), 25, 1e-3f);
}

}  // namespace
