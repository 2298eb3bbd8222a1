/*
 * Checks the arithmetic that turns time into progress, and the two components that apply it to
 * position and to scale. AxisMotion is tested by itself with fixed inputs. MoveAlong and
 * ScaleThrough run inside an engine with half-second frames, where each remembers its starting
 * value and adds an offset along its axis.
 */
#include "src/tween/move_along.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "tests/support/engine_test.h"

namespace {

using hikaya::AxisMotion;
using hikaya::MoveAlong;
using hikaya::ScaleThrough;

TEST(AxisMotion, ProgressGrowsStepsOrSwings) {
  struct Row {
    float time, speed, pingPong;
    int stepSize;
    float progress;
  };
  // With pingPong 2 the product of time and speed swings over a length of 4 and is shifted down by
  // 2: at time 6 it has come back to 2, which gives 0. With stepSize 5, 1.23 × 10 = 12.3 drops to
  // the step at 10. With both at zero the product passes through unchanged.
  for (const Row& r : {Row{0, 1, 2, 0, -2}, Row{2, 1, 2, 0, 0}, Row{4, 1, 2, 0, 2}, Row{6, 1, 2, 0, 0},
                       Row{8, 1, 2, 0, -2}, Row{1.23f, 10, 0, 5, 10}, Row{1.23f, 10, 0, 0, 12.3f},
                       Row{3, 2, 0, 0, 6}, Row{-0.5f, 10, 0, 5, -5}}) {
    AxisMotion m;
    m.time = r.time;
    m.speed = r.speed;
    m.pingPong = r.pingPong;
    m.stepSize = r.stepSize;
    EXPECT_NEAR(m.Progress(), r.progress, 1e-5) << "time " << r.time << " step " << r.stepSize;
  }
}

class MoveAlongTest : public testing_support::EngineTest {};

TEST_F(MoveAlongTest, SlidesFromWhereItStartedEvenAtTheOrigin) {
  auto* go = engine::SceneObject::Create("Cloud");
  auto* move = go->AddComponent<MoveAlong>();
  move->speed = 1;
  Steps(4, 0.5);  // a component added between frames updates in the very next one
  EXPECT_NEAR(go->transform()->localPosition().y, 2.0f, 1e-5) << "two seconds at one unit a second";
  // The origin is a valid starting point, so a zero start must not be taken for one that has not
  // been recorded yet.
  EXPECT_EQ(move->startPostion, glm::vec3(0.0f));
}

TEST_F(MoveAlongTest, StandsStillWhenDisabledOrAtTimeScaleZeroAndContinuesAfter) {
  auto* go = engine::SceneObject::Create("Bird");
  go->transform()->setLocalPosition({5, 0, 0});
  auto* move = go->AddComponent<MoveAlong>();
  move->axis = {1, 0, 0};
  move->speed = 2;
  // One second at speed 2 moves x from 5 to 7.
  Steps(2, 0.5);
  EXPECT_NEAR(go->transform()->localPosition().x, 7.0f, 1e-5);
  move->setEnabled(false);
  Steps(4, 0.5);
  EXPECT_NEAR(go->transform()->localPosition().x, 7.0f, 1e-5);
  move->setEnabled(true);
  engine::Time::setTimeScale(0);
  Steps(4, 0.5);
  EXPECT_NEAR(go->transform()->localPosition().x, 7.0f, 1e-5);
  engine::Time::setTimeScale(1);
  // Half a second at speed 2 adds 1 and gives 8. Had the disabled seconds been counted, x would
  // have jumped ahead instead.
  Step(0.5);
  EXPECT_NEAR(go->transform()->localPosition().x, 8.0f, 1e-5) << "continues from the time accumulated";
}

TEST_F(MoveAlongTest, ScaleThroughPulsesAboutTheScaleItStartedWith) {
  auto* go = engine::SceneObject::Create("Star");
  go->transform()->setLocalScale({2, 2, 2});
  auto* pulse = go->AddComponent<ScaleThrough>();
  pulse->axis = {1, 1, 0};
  pulse->speed = 1;
  // The offset runs between -0.5 and +0.5, so x and y pulse between 1.5 and 2.5 while z, with axis
  // 0, keeps its 2.
  pulse->pingPong = 0.5f;
  Step(0.5);  // progress 0.5 of a swing of 2: offset 0
  EXPECT_EQ(pulse->startScale, glm::vec3(2, 2, 2));
  EXPECT_NEAR(go->transform()->localScale().x, 2.0f, 1e-5);
  Step(0.5);  // progress 1: offset +0.5
  EXPECT_NEAR(go->transform()->localScale().x, 2.5f, 1e-5);
  EXPECT_NEAR(go->transform()->localScale().z, 2.0f, 1e-5);
}

}  // namespace
