/*
 * Checks how the gestures initializer turns one of its two templates into the live swipe
 * recogniser and then removes itself. The recogniser made first is held in static state, and a
 * later scene's initializer must find it there and make no other. Whether it outlives a scene load
 * depends on makePersistent.
 */
#include "src/app/gestures_initializer.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/input/swipe_recognizer.h"
#include "engine/platform/log.h"
#include "tests/support/engine_test.h"

namespace {

using engine::SceneObject;
using hikaya::GesturesInitializer;

class GesturesInitializerTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    E().setSceneBuilder([](const std::string&, engine::Scene&) { return true; });
  }
  // A scene's initializer with its own (inactive) recogniser templates.
  static SceneObject* Initializer(bool persistent = true) {
    SceneObject* object = SceneObject::Create("Gestures");
    // The object stays inactive while its fields are filled, because activating it is what sets
    // the initializer to work. Each test does that itself.
    object->SetActive(false);
    auto* init = object->AddComponent<GesturesInitializer>();
    for (auto [field, name] : {std::pair{&init->androidGestures, "AndroidGestures"},
                               std::pair{&init->desktopGestures, "DesktopGestures"}}) {
      SceneObject* recogniser = SceneObject::Create(name, object->transform());
      recogniser->AddComponent<engine::SwipeRecognizer>();
      // The template is switched off in its own right, so activating the parent does not make it
      // live.
      recogniser->SetActive(false);
      *field = recogniser;
    }
    init->makePersistent = persistent;
    return object;
  }
  // Counts only recognisers active in the hierarchy, so the switched-off templates are left out
  // and the result is the number really listening.
  static int Recognisers() {
    int n = 0;
    for (SceneObject* o : engine::Engine::Get().AllSceneObjects())
      if (o->activeInHierarchy() && o->GetComponent<engine::SwipeRecognizer>()) ++n;
    return n;
  }
};

TEST_F(GesturesInitializerTest, MakesOneRecogniserPerProcessFromTheAndroidTemplateAndRemovesItself) {
  engine::LogCapture log;
  Initializer()->SetActive(true);
  Step();
  SceneObject* made = GesturesInitializer::Recognizer();
  ASSERT_TRUE(made);
  EXPECT_EQ(made->name(), "AndroidGestures");
  EXPECT_TRUE(made->activeInHierarchy());
  EXPECT_EQ(Recognisers(), 1);
  EXPECT_TRUE(log.contains("GesturesInitializer: gestures from AndroidGestures"));

  E().LoadScene("Next");
  Step();
  // A second scene brings its own initializer, as happens when the player changes scenes.
  Initializer()->SetActive(true);
  Step();
  EXPECT_EQ(GesturesInitializer::Recognizer(), made) << "survived the scene load, and no second one";
  EXPECT_EQ(Recognisers(), 1);
  for (SceneObject* o : engine::Engine::Get().AllSceneObjects()) EXPECT_NE(o->name(), "Gestures");
}

TEST_F(GesturesInitializerTest, ANonPersistentRecogniserGoesWithItsScene) {
  Initializer(/*persistent=*/false)->SetActive(true);
  Step();
  ASSERT_TRUE(GesturesInitializer::Recognizer());
  E().LoadScene("Next");
  Step();
  // Once the scene has taken the object with it, the static accessor must give none, not a stale
  // pointer.
  EXPECT_FALSE(GesturesInitializer::Recognizer());
}

}  // namespace
