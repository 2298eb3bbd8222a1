/*
 * Dumps a small scene to JSON and parses it back, to show that values JSON cannot hold do not
 * spoil the dump. A canvas of fixed size is set up, an object with broken scale and text is placed
 * under it, and its entry is looked up by path.
 */
#include "engine/automation/scene_dump.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <limits>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"

namespace engine {
namespace {

class SceneDumpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Init();
    Time::SetClock(std::make_unique<ManualClock>());
    Canvas::SetScreenSize({800, 600});
    canvas = SceneObject::CreateUI("Canvas");
    // The rectangle is computed by hand because no frame runs before the dump.
    canvas->AddComponent<Canvas>()->UpdateRect();
  }
  void TearDown() override { Engine::Shutdown(); }
  SceneObject* canvas = nullptr;
};

// Scripts read the dump as data: one object whose rectangle cannot be computed, or whose
// text is not UTF-8, must not make the whole line unreadable.
TEST_F(SceneDumpTest, StaysValidJsonWhenARectangleIsNotFinite) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // NaN and both infinities are tried, as JSON has no way to write any of them as a number.
  for (glm::vec3 scale : {glm::vec3(nan, 1, 1), glm::vec3(inf, -inf, 1)}) {
    SceneObject* odd = SceneObject::CreateUI("Odd", canvas->transform());
    odd->AddComponent<Text>()->setText("a \"quoted\"\ttab \xFF\xC3");  // ending in bytes that are not UTF-8
    odd->transform()->setLocalScale(scale);
    rapidjson::Document dump;
    const std::string json = DumpSceneJson(600);
    // RapidJSON checks UTF-8 only when given this flag; without it the raw bytes would pass
    // unnoticed.
    ASSERT_FALSE(dump.Parse<rapidjson::kParseValidateEncodingFlag>(json.c_str()).HasParseError()) << json;
    const rapidjson::Value* entry = nullptr;
    for (const auto& o : dump["objects"].GetArray())
      if (std::string(o["path"].GetString()) == "Canvas/Odd") entry = &o;
    ASSERT_NE(entry, nullptr);
    // Each bad byte becomes its own U+FFFD, written EF BF BD.
    EXPECT_EQ(std::string((*entry)["text"].GetString()), "a \"quoted\"\ttab \xEF\xBF\xBD\xEF\xBF\xBD");
    ASSERT_TRUE((*entry)["rect"].IsArray());
    EXPECT_EQ((*entry)["rect"].Size(), 4u);
    // Removed so that the next round finds only its own "Canvas/Odd".
    Object::DestroyImmediate(odd);
  }
}

}  // namespace
}  // namespace engine
