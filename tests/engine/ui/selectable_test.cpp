/*
 * Drives a button with hand-made pointer samples and checks its selection state, what its image
 * shows and how many clicks it reports. The samples go straight to the event system, which keeps
 * pointer state between calls, so their order matters: a click takes a sample with the button down
 * and then one with it up. The fixture's listener adds up clicks for the tests to read.
 */
#include "engine/ui/selectable.h"

#include <gtest/gtest.h>

#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "tests/engine/ui/ui_fixture.h"

namespace {

using engine::PointerSample;
using engine::SceneObject;
using engine::Selectable;
using State = engine::Selectable::SelectionState;

class ButtonTest : public ui_test::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    events = SceneObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
    // The button covers 0..100 on both axes, so the tests use (50, 50) as a point on it and (300,
    // 300) as one off it.
    buttonObject = Make("Button", ui_test::At(0, 0, 100, 100));
    image = buttonObject->AddComponent<engine::Image>();
    button = buttonObject->AddComponent<engine::Button>();
    button->setTargetGraphic(image);
    button->onClick().AddListener([this] { ++clicks; });
    // All four sprites share one texture, so the tests tell them apart by pointer, not by picture.
    auto* texture = engine::Object::Create<engine::Texture>(4, 4);
    normal = engine::Sprite::Create(texture, {0.5f, 0.5f}, "normal");
    highlighted = engine::Sprite::Create(texture, {0.5f, 0.5f}, "highlighted");
    pressed = engine::Sprite::Create(texture, {0.5f, 0.5f}, "pressed");
    disabled = engine::Sprite::Create(texture, {0.5f, 0.5f}, "disabled");
    image->setSprite(normal);
    engine::SpriteState states;
    states.highlightedSprite = highlighted;
    states.pressedSprite = pressed;
    states.disabledSprite = disabled;
    button->setSpriteState(states);
  }
  // Every sample carries the same id, so successive calls describe one pointer moving, pressing
  // and releasing.
  void Mouse(glm::vec2 p, bool down) { events->ProcessPointers({PointerSample{-1, p, down}}); }

  engine::EventSystem* events = nullptr;
  SceneObject* buttonObject = nullptr;
  engine::Image* image = nullptr;
  engine::Button* button = nullptr;
  engine::Sprite *normal = nullptr, *highlighted = nullptr, *pressed = nullptr, *disabled = nullptr;
  int clicks = 0;
};

// The steps form one sequence and can't be reordered: each expected state depends on the pointer's
// previous position and press.
TEST_F(ButtonTest, SpriteSwapShowsEachStateAndKeepsTheSceneSprite) {
  button->setTransition(Selectable::Transition::SpriteSwap);
  struct Step {
    const char* what;
    glm::vec2 at;
    bool down;
    State state;
    engine::Sprite* shown;
  };
  const Step steps[] = {
      {"pointer over", {50, 50}, false, State::Highlighted, highlighted},
      {"pressed", {50, 50}, true, State::Pressed, pressed},
      {"released", {50, 50}, false, State::Highlighted, highlighted},
      {"pointer away", {300, 300}, false, State::Normal, normal},
  };
  for (const auto& s : steps) {
    Mouse(s.at, s.down);
    EXPECT_EQ(button->currentSelectionState(), s.state) << s.what;
    EXPECT_EQ(image->overrideSprite(), s.shown) << s.what;
  }
  // Only the override changed along the way; the assigned sprite is untouched, which is what lets
  // the normal look come back.
  EXPECT_EQ(image->sprite(), normal);
  EXPECT_EQ(clicks, 1);

  button->setInteractable(false);
  EXPECT_EQ(image->overrideSprite(), disabled);
  // The last step left the pointer off the button, so it returns to the normal sprite rather than
  // the highlighted one.
  button->setInteractable(true);
  EXPECT_EQ(image->overrideSprite(), normal);
}

TEST_F(ButtonTest, ColourTintGoesToTheRendererNotTheGraphicColour) {
  button->setTransition(Selectable::Transition::ColorTint);
  image->setColor({1, 0, 0, 1});
  Mouse({50, 50}, false);
  Mouse({50, 50}, true);
  // Read straight after the sample with no frame stepped in between, so the tint has to be in
  // place at once.
  EXPECT_EQ(image->canvasRenderer()->GetColor(), button->colors().pressedColor);
  EXPECT_EQ(image->color(), engine::Color(1, 0, 0, 1));
  EXPECT_EQ(image->overrideSprite(), normal);  // no sprite swap with a tint
  // The pointer is still held down here, so the disabled colour has to win over the pressed one.
  button->setInteractable(false);
  EXPECT_EQ(image->canvasRenderer()->GetColor(), button->colors().disabledColor);
}

// Each case sets all three switches, so nothing carries over from the case before. The expected
// count is for one way of pressing; it is doubled below because the pointer and Press() each get a
// try.
TEST_F(ButtonTest, ClicksOnlyWhileInteractableInAnInteractableGroup) {
  struct Case {
    bool interactable;
    bool groupInteractable;
    bool enabled;
    int clicks;
  };
  const Case cases[] = {
      {true, true, true, 1},
      {false, true, true, 0},
      {true, false, true, 0},
      {true, true, false, 0},
  };
  auto* group = buttonObject->AddComponent<engine::CanvasGroup>();
  for (const auto& c : cases) {
    clicks = 0;
    button->setInteractable(c.interactable);
    // A plain field, written without a call on the button, which is why the state is checked only
    // after a frame has been stepped.
    group->interactable = c.groupInteractable;
    button->setEnabled(c.enabled);
    Mouse({50, 50}, true);
    Mouse({50, 50}, false);
    button->Press();  // code presses obey the same rule
    EXPECT_EQ(clicks, 2 * c.clicks) << c.interactable << c.groupInteractable << c.enabled;
    if (!c.groupInteractable) {
      engine::Engine::Get().Step();  // the state follows the group by the end of the frame
      EXPECT_EQ(button->currentSelectionState(), State::Disabled);
    }
    // Takes the pointer off the button so the next case doesn't start out hovering.
    Mouse({300, 300}, false);
  }
}

}  // namespace
