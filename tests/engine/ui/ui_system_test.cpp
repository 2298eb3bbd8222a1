/*
 * Runs the UI as a running program does: injected pointer events, layout and drawing go through
 * the engine's frame step by way of the hooks that the fixture installs. Other tests call the
 * layout pass alone, or reach components by name through the registry, by cloning and from a scene
 * file, and check that layout, quads and event wiring follow. Pointer positions are given from the
 * top left, rectangles from the bottom left. A tap takes two steps to show its click, so the tests
 * step twice before counting.
 */
#include "engine/ui/ui_system.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/reflect/clone.h"
#include "engine/reflect/data_file.h"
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
  // The base set-up has to come first because it creates the engine whose hooks are filled here.
  // The input hook pumps the injected events on a step, and the event system's object is what
  // turns them into clicks.
  void SetUp() override {
    UITest::SetUp();
    engine::Input::Reset();
    engine::Screen::SetSize(800, 600);
    engine::Engine::Get().hooks().input = [] { engine::Input::PumpEvents(); };
    engine::UISystem::AttachToEngine();
    engine::SceneObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
  }
  // Pointer source and input state are static and would outlive the test, so they are reset before
  // the base class shuts the engine down.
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
  // Down and up are queued together before any step. After the first step no click has arrived
  // yet; the second one delivers it.
  engine::Input::InjectPointerUp(50, 550);
  engine::Engine::Get().Step();
  EXPECT_EQ(clicks, 0);
  engine::Engine::Get().Step();
  EXPECT_EQ(clicks, 1);
  // The draw hook built the frame's list: the button's quad.
  EXPECT_EQ(engine::UISystem::lastDrawList().vertices.size(), 4u);

  // 500 across and 600 - 100 = 500 from the bottom, far outside the 100 × 100 button, so the count
  // has to stay at 1.
  engine::Input::InjectPointerDown(500, 100);  // elsewhere
  engine::Input::InjectPointerUp(500, 100);
  engine::Engine::Get().Step();
  engine::Engine::Get().Step();
  EXPECT_EQ(clicks, 1);
}

TEST_F(UISystemTest, TheLayoutHookFollowsAScreenResize) {
  auto* stretched = Rt(Make("Full", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}));
  // The fixture calls UpdateRect itself after setting its screen size. Nothing does so here, so
  // the canvas and the stretched child have to pick up the new size through the step.
  engine::Canvas::SetScreenSize({1024, 768});
  engine::Engine::Get().Step();
  EXPECT_EQ(stretched->rect().width, 1024);
  EXPECT_EQ(stretched->rect().height, 768);
}

// The layout pass goes only where something changed since it last went through. Read
// through the local position, which lays nothing out on demand: only the pass can have put
// these nodes in place.
TEST_F(UISystemTest, AfterAQuietPassTheLayoutPassStillPlacesWhatChanged) {
  struct Case {
    const char* change;
    std::function<engine::Transform*(engine::SceneObject* panel)> apply;  // the node to look at
    glm::vec2 localPosition;
  };
  // Beneath the panel, Corner sits at 200 - 5 and 100 - 5, that is (195, 95). Once the panel's
  // node is no rectangle there is no corner to add, and (-5, -5) is left.
  const Case cases[] = {
      {"an object made under the panel",
       [](engine::SceneObject* panel) {
         return engine::SceneObject::CreateUI("New", panel->transform())->transform();
       },
       {100, 50}},  // the middle of the panel, whose pivot is its bottom-left corner
      {"the panel's node replaced by a plain one",
       [](engine::SceneObject* panel) {
         // Fetched before the replacement, while the panel still has its old node. The child has
         // to survive the exchange, since it is the node looked at afterwards.
         engine::Transform* corner = panel->transform()->GetChild(0);
         panel->AddComponent<engine::Transform>();
         return corner;
       },
       {-5, -5}},  // no rectangle above any more: the anchored position alone
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.change);
    auto* panel = Make("Panel", ui_test::At(10, 10, 200, 100));
    Make("Corner", panel, {{1, 1}, {1, 1}, {1, 1}, {-5, -5}, {20, 20}});
    engine::UISystem::RunLayout();
    // The change has to come after a pass that found no work; otherwise leftover work from
    // building the panel could place the node and hide a change that went unnoticed.
    engine::UISystem::RunLayout();  // quiet: nothing left to lay out
    engine::Transform* node = k.apply(panel);
    engine::UISystem::RunLayout();
    EXPECT_EQ(glm::vec2(node->localPosition()), k.localPosition);
    // Removes the panel with its children, so the next case starts from the bare canvas.
    engine::Object::DestroyImmediate(panel);
  }
}

TEST_F(UISystemTest, KindsAndFieldsAreReachableByName) {
  // Scene files name components by these strings, so each one has to be registered and creatable.
  for (const char* kind :
       {"RectTransform", "Canvas", "CanvasScaler", "CanvasGroup", "Image", "RawImage", "Text", "Mask",
        "HorizontalMirror", "Button", "Slider", "GridLayoutGroup", "EventSystem", "EventTrigger"}) {
    const engine::KindInfo* info = engine::Registry::Find(kind);
    ASSERT_NE(info, nullptr) << kind;
    EXPECT_TRUE(info->canCreate()) << kind;
  }
  auto* panel = Make("Panel", ui_test::At(0, 0, 200, 100));
  auto* child = Rt(Make("Child", panel, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}));
  std::string error;
  // The child stretches with zero sizeDelta, so its width equals the panel's. Writing the field
  // without the setter's work could leave the child at 200.
  ASSERT_TRUE(engine::Registry::Set(Rt(panel), "sizeDelta", glm::vec2(300, 50), &error)) << error;
  EXPECT_EQ(child->rect().width, 300);  // set through the setter: the layout followed
  auto value = engine::Registry::Get(child, "anchorMax");
  ASSERT_TRUE(value.has_value());
  ASSERT_NE(value->as<glm::vec2>(), nullptr);
  EXPECT_EQ(*value->as<glm::vec2>(), glm::vec2(1, 1));

  // A slider's stored value is kept within its range whatever order a file sets them in.
  auto* slider = Make("Slider", ui_test::At(0, 0, 100, 10))->AddComponent<engine::Slider>();
  // Value before maximum is the hard order: if 70 were cut to the range of that moment and then
  // forgotten, raising the maximum could not bring it back.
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
  // Reading the quads here makes the image build them from the first sprite, so the check after
  // the change would catch quads kept from before.
  EXPECT_EQ(image->quads()[0].v[2].uv, glm::vec2(1, 1));
  std::string error;
  ASSERT_TRUE(
      engine::Registry::Set(image, "sprite", engine::Value(engine::Ref<engine::Object>(corner)), &error))
      << error;
  // The second sprite covers 50 of the texture's 100 pixels each way, so its top-right corner maps
  // to 0.5.
  EXPECT_EQ(image->quads()[0].v[2].uv, glm::vec2(0.5f, 0.5f));
}

// What the scene file below wires its events to.
class WiringProbe : public engine::Behaviour {
 public:
  // Counted apart, so a call that reaches the wrong method shows up.
  int taps = 0, presses = 0;
  void Tapped() { ++taps; }
  void Pressed() { ++presses; }
};

TEST_F(UISystemTest, AClonedSubtreeKeepsItsLayoutAndWiring) {
  auto* panel = Make("Panel", ui_test::At(10, 20, 200, 100));
  auto* child = Make("Child", panel, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}});
  auto* button = child->AddComponent<engine::Button>();
  child->AddComponent<engine::Image>();
  engine::PersistentListener wire;
  // The listener points at a button inside the subtree being cloned. The copy therefore has to aim
  // at its own button, not at the original.
  wire.target = button;
  wire.method = "Press";
  button->onClick().persistentListeners().push_back(wire);

  engine::SceneObject* copy = engine::Instantiate(panel, canvasObject->transform());
  ASSERT_NE(copy, nullptr);
  auto* copiedChild = Rt(copy->transform()->Find("Child")->gameObject());
  // The child stretches across the panel with a sizeDelta of -20: 200 - 20 = 180, and 400 - 20 =
  // 380 after the copy is widened.
  EXPECT_EQ(copiedChild->rect().width, 180);
  Rt(copy)->setSizeDelta({400, 100});
  EXPECT_EQ(copiedChild->rect().width, 380);  // still stretching, with its own parent
  // Widening the copy must leave the original alone, which shows that the two share no parent or
  // layout state.
  EXPECT_EQ(Rt(child)->rect().width, 180);
  auto* copiedButton = copiedChild->gameObject()->GetComponent<engine::Button>();
  ASSERT_EQ(copiedButton->onClick().persistentListeners().size(), 1u);
  // Compares the pointers themselves: a copied listener that still held the original button would
  // press the wrong one.
  EXPECT_EQ(copiedButton->onClick().persistentListeners()[0].target.get(), copiedButton);
}

}  // namespace

// Makes the probe's kind and its two methods known by name, which is what lets the scene text
// below create it and wire events to "Tapped" and "Pressed".
HIKAYA_REFLECT(WiringProbe, engine::Behaviour) {
  kind.method("Tapped", &WiringProbe::Tapped).method("Pressed", &WiringProbe::Pressed);
}

namespace {

// Button A and trigger B both refer to the id "probe", which is defined on the last child, after
// its uses. Loading therefore has to cope with references to components further down the file.
constexpr const char* kScene = R"({"objects": [
  {"name": "Root", "components": [{"kind": "RectTransform"}, {"kind": "Canvas"}], "children": [
    {"name": "Grid", "components": [
       {"kind": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                            "sizeDelta": [300, 100]}},
       {"kind": "GridLayoutGroup", "fields": {"cellSize": [100, 100], "startCorner": "UpperRight",
                                              "padding": {"left": 0, "right": 0, "top": 0, "bottom": 0}}}],
     "children": [
       {"name": "A", "components": [{"kind": "RectTransform"}, {"kind": "Image", "fields": {"color": "#FF0000"}},
          {"kind": "Button", "fields": {"transition": "SpriteSwap",
                                        "onClick": [{"target": {"ref": "probe"}, "method": "Tapped"}]}}]},
       {"name": "B", "components": [{"kind": "RectTransform"}, {"kind": "Image"},
          {"kind": "EventTrigger", "fields": {"triggers": [
             {"eventID": "PointerDown", "callback": [{"target": {"ref": "probe"}, "method": "Pressed"}]}]}}]}]},
    {"name": "Probe", "components": [{"kind": "WiringProbe", "id": "probe"}]}]}]})";

TEST_F(UISystemTest, ASceneFileWiresButtonsAndTriggersToMethods) {
  // From here on canvasObject and canvas point to destroyed objects, so this test must not use
  // Make without a parent.
  engine::Object::DestroyImmediate(canvasObject);  // the file brings its own canvas
  std::string error;
  auto roots = engine::DataFile::LoadObjects(kScene, "Scenes/Test", nullptr, &error);
  ASSERT_EQ(roots.size(), 1u) << error;
  auto* probe = roots[0]->GetComponentInChildren<WiringProbe>();
  ASSERT_NE(probe, nullptr);
  // The layout pass places the cells right to left inside a block as wide as the children
  // (the alignment keeps the block at the left): A at 100..200, B at 0..100.
  engine::Engine::Get().Step();

  auto* a = Rt(roots[0]->transform()->Find("Grid/A")->gameObject());
  glm::vec3 c[4];
  a->GetWorldCorners(c);
  // Corner 0 is the bottom left. A is the first child but lands in the right-hand cell of the two,
  // because the grid starts at the upper right.
  EXPECT_NEAR(c[0].x, 100, 1e-3f);
  EXPECT_EQ(a->gameObject()->GetComponent<engine::Button>()->transition(),
            engine::Selectable::Transition::SpriteSwap);

  // 550 from the top is 50 from the bottom, inside the row of 100 high cells; x 150 falls in A's
  // 100 to 200 and x 50 in B's 0 to 100.
  engine::Input::InjectPointerDown(150, 550);  // over A
  engine::Input::InjectPointerUp(150, 550);
  engine::Engine::Get().Step();
  engine::Engine::Get().Step();
  engine::Input::InjectPointerDown(50, 550);  // over B
  engine::Input::InjectPointerUp(50, 550);
  engine::Engine::Get().Step();
  engine::Engine::Get().Step();
  // A has only the button and B only the trigger, so one of each shows that both events reached
  // their own method once and neither tap hit the other cell.
  EXPECT_EQ(probe->taps, 1);
  EXPECT_EQ(probe->presses, 1);
}

}  // namespace
