/*
 * Feeds pointer samples to an event system over small UI trees and checks which object is hit and
 * which handlers run, in what order. Each ProcessPointers call acts as one frame and carries the
 * state of the pointers, not their changes; presses, drags and releases follow from comparing it
 * with the frame before. Recorder components append to a log shared through a global pointer, and
 * the tests compare that log with the expected sequence.
 */
#include "engine/ui/event_system.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/platform/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/image.h"
#include "engine/ui/mask.h"
#include "engine/ui/selectable.h"
#include "tests/engine/ui/ui_fixture.h"

namespace {

using engine::PointerEventData;
using engine::PointerSample;
using engine::SceneObject;
using ui_test::At;

// Set to the fixture's log for the length of a test and null otherwise, in which case the
// recorders write nothing.
std::vector<std::string>* gLog = nullptr;

// Writes "<object>:<event>" for the pointer events it takes.
class PressRecorder : public engine::Behaviour,
                      public engine::IPointerDownHandler,
                      public engine::IPointerUpHandler,
                      public engine::IPointerClickHandler {
 public:
  void OnPointerDown(PointerEventData&) override { note("down"); }
  void OnPointerUp(PointerEventData&) override { note("up"); }
  // The click count is part of the text, so a double click shows up as click2.
  void OnPointerClick(PointerEventData& e) override { note("click" + std::to_string(e.clickCount)); }

 protected:
  void note(const std::string& what) {
    if (gLog) gLog->push_back(gameObject()->name() + ":" + what);
  }
};

// Takes the press events as well as the drag events, so one object can be both pressed and
// dragged.
class DragRecorder : public PressRecorder,
                     public engine::IBeginDragHandler,
                     public engine::IDragHandler,
                     public engine::IEndDragHandler {
 public:
  void OnBeginDrag(PointerEventData&) override { note("begin"); }
  // Logs the horizontal movement since the previous sample, cut to a whole number, and not the
  // distance from the press.
  void OnDrag(PointerEventData& e) override { note("drag" + std::to_string(int(e.delta.x))); }
  void OnEndDrag(PointerEventData&) override { note("end"); }
};

class EventSystemTest : public ui_test::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    gLog = &log;
    auto* esObject = SceneObject::Create("EventSystem");
    events = esObject->AddComponent<engine::EventSystem>();
  }
  void TearDown() override {
    // Cleared before the base tears the scene down, so a handler called on the way out finds null.
    gLog = nullptr;
    UITest::TearDown();
  }

  // Inside this fixture the plain name Image means this helper, which is why the component type
  // has to be written engine::Image.
  SceneObject* Image(const std::string& name, SceneObject* parent, ui_test::Placement p) {
    SceneObject* o = Make(name, parent, p);
    o->AddComponent<engine::Image>();
    return o;
  }
  SceneObject* Image(const std::string& name, ui_test::Placement p) { return Image(name, nullptr, p); }

  std::string HitAt(glm::vec2 p) {
    auto hit = engine::EventSystem::RaycastTopmost(p);
    return hit.isValid() ? hit.gameObject->name() : "none";
  }

  // One frame of the mouse.
  void Mouse(glm::vec2 p, bool pressed) { events->ProcessPointers({PointerSample{-1, p, pressed}}); }

  engine::EventSystem* events = nullptr;
  std::vector<std::string> log;
};

TEST_F(EventSystemTest, HitsTheTopmostGraphicThePointerCanReach) {
  Image("Back", At(0, 0, 800, 600));
  Image("Left", At(0, 0, 400, 600));
  SceneObject* window = Image("Window", At(500, 100, 200, 200));
  window->AddComponent<engine::Mask>();
  // Placed relative to the window, this covers x 400 to 800 and y 0 to 400 on the canvas, but the
  // mask leaves only 500 to 700 by 100 to 300 reachable. The point (450, 50) is therefore within
  // the child and still misses it.
  Image("Inside", window, At(-100, -100, 400, 400));
  Image("Ghost", At(0, 0, 200, 200))->GetComponent<engine::Image>()->setRaycastTarget(false);
  // The group object has no graphic of its own, so only its child could be hit, and the group's
  // flag rules that out.
  SceneObject* group = Make("Group", At(0, 0, 800, 600));
  group->AddComponent<engine::CanvasGroup>()->blocksRaycasts = false;
  Image("Passive", group, At(0, 400, 200, 200));
  Image("Hidden", At(300, 400, 100, 100))->SetActive(false);
  Image("Off", At(600, 400, 100, 100))->GetComponent<engine::Image>()->setEnabled(false);

  struct Case {
    glm::vec2 point;
    const char* expected;
  };
  const Case cases[] = {
      {{700, 550}, "Back"},    // only the background there
      {{300, 300}, "Left"},    // later sibling covers earlier
      {{600, 200}, "Inside"},  // child inside its mask
      {{450, 50}, "Back"},     // child outside its mask misses
      {{100, 100}, "Left"},    // raycastTarget off lets it through
      {{100, 500}, "Left"},    // group not blocking raycasts
      {{350, 450}, "Left"},    // inactive object
      {{650, 450}, "Back"},    // disabled graphic
      {{900, 700}, "none"},    // off the canvas
  };
  for (const auto& c : cases) EXPECT_EQ(HitAt(c.point), c.expected) << c.point.x << "," << c.point.y;
}

TEST_F(EventSystemTest, RotatedMaskClipsTheHitArea) {
  SceneObject* mask = Make("Mask", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100}});
  mask->AddComponent<engine::Mask>();
  Rt(mask)->setLocalEulerAngles({0, 0, 45});
  // Larger than the mask and turned along with it, so the mask alone decides what can be hit.
  Image("Content", mask, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {200, 200}});
  EXPECT_EQ(HitAt({400, 300}), "Content");
  // This point lies 65 above the centre: beyond the 50 of an unrotated square, but within the
  // diamond.
  EXPECT_EQ(HitAt({400, 365}), "Content");  // inside the diamond (half diagonal 70.7)
  // A point is in the diamond when its x and y offsets add up to at most 70.7; here they are 45 +
  // 45 = 90.
  EXPECT_EQ(HitAt({445, 345}), "none");     // inside the axis-aligned box, outside the diamond
}

TEST_F(EventSystemTest, ClicksAndDragsFollowThePressSequence) {
  SceneObject* panel = Image("Panel", At(0, 0, 400, 300));
  panel->AddComponent<DragRecorder>();
  // The button is a child of the panel and handles presses but not drags, so a drag that starts on
  // it goes to the panel. The third image stands outside that tree and has no drag handler at all.
  SceneObject* button = Image("Button", panel, At(10, 10, 100, 100));
  button->AddComponent<PressRecorder>();
  SceneObject* other = Image("Other", At(500, 0, 100, 100));
  other->AddComponent<PressRecorder>();

  struct Step {
    glm::vec2 at;
    bool pressed;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> expected;
  };
  // A move of (5, 3) stays below the drag threshold, and one of 30 passes it. When the drag
  // belongs to another object, the pressed one gets its up at once and no click. When both are the
  // same object the press is kept, and the release gives up, click and end in that order. A press
  // that started on nothing, or is released over a different button, never clicks.
  const std::vector<Case> cases = {
      {"tap", {{{50, 50}, true}, {{50, 50}, false}}, {"Button:down", "Button:up", "Button:click1"}},
      {"small wobble is still a tap",
       {{{50, 50}, true}, {{55, 53}, true}, {{55, 53}, false}},
       {"Button:down", "Button:up", "Button:click1"}},
      {"released over another object",
       {{{50, 50}, true}, {{550, 50}, true}, {{550, 50}, false}},
       {"Button:down", "Panel:begin", "Button:up", "Panel:drag500", "Panel:end"}},
      {"drag from the button hands the press to the panel",
       {{{50, 50}, true}, {{80, 50}, true}, {{90, 50}, true}, {{90, 50}, false}},
       {"Button:down", "Panel:begin", "Button:up", "Panel:drag30", "Panel:drag10", "Panel:end"}},
      {"drag on the panel itself still clicks it",
       {{{200, 200}, true}, {{230, 200}, true}, {{230, 200}, false}},
       {"Panel:down", "Panel:begin", "Panel:drag30", "Panel:up", "Panel:click1", "Panel:end"}},
      {"press on nothing", {{{700, 500}, true}, {{50, 50}, false}}, {}},
      {"press and release on different buttons",
       {{{550, 50}, true}, {{50, 50}, false}},
       {"Other:down", "Other:up"}},
  };
  for (const auto& c : cases) {
    log.clear();
    for (const auto& s : c.steps) Mouse(s.at, s.pressed);
    EXPECT_EQ(log, c.expected) << c.name;
    engine::Engine::Get().Step(1.0);  // keeps the next case's press from counting as a double click
  }
}

TEST_F(EventSystemTest, QuickSecondClickOnTheSameObjectCountsUp) {
  Image("Button", At(0, 0, 100, 100))->AddComponent<PressRecorder>();
  // The clock is not stepped between the two clicks, so no time passes and the second one counts
  // as a continuation of the first.
  for (int i = 0; i < 2; ++i) {
    Mouse({50, 50}, true);
    Mouse({50, 50}, false);
  }
  EXPECT_EQ(log.back(), "Button:click2");
}

TEST_F(EventSystemTest, ALiftedTouchIsReleasedWhereItWas) {
  Image("Button", At(0, 0, 100, 100))->AddComponent<PressRecorder>();
  events->ProcessPointers({PointerSample{0, {50, 50}, true}});
  // The touch is simply absent from this frame. The system takes that as a release at the last
  // known position, which is still over the button, so the click counts.
  events->ProcessPointers({});
  EXPECT_EQ(log, (std::vector<std::string>{"Button:down", "Button:up", "Button:click1"}));
}

TEST_F(EventSystemTest, TwoFingersPressTwoButtonsIndependently) {
  Image("Left", At(0, 0, 100, 100))->AddComponent<PressRecorder>();
  Image("Right", At(200, 0, 100, 100))->AddComponent<PressRecorder>();
  events->ProcessPointers({PointerSample{0, {50, 50}, true}});
  events->ProcessPointers({PointerSample{0, {50, 50}, true}, PointerSample{1, {250, 50}, true}});
  // Finger 0 lifts while finger 1 still holds, so the left button must complete its click without
  // disturbing the press on the right. The next frame leaves finger 0 out altogether, and as it
  // was already up, nothing more is sent for it.
  events->ProcessPointers({PointerSample{0, {50, 50}, false}, PointerSample{1, {250, 50}, true}});
  events->ProcessPointers({PointerSample{1, {250, 50}, false}});
  EXPECT_EQ(log, (std::vector<std::string>{"Left:down", "Right:down", "Left:up", "Left:click1", "Right:up",
                                           "Right:click1"}));
}

TEST_F(EventSystemTest, AFullScreenBlockerCatchesEveryTouch) {
  Image("Button", At(0, 0, 100, 100))->AddComponent<PressRecorder>();
  // Anchors from (0, 0) to (1, 1) with no extra size stretch the blocker over the whole canvas.
  // Made last, it lies above the button.
  SceneObject* blocker = Image("Blocker", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  // Full transparency does not take a graphic out of hit testing, so an invisible image can still
  // block.
  blocker->GetComponent<engine::Image>()->setColor(engine::Color::clear());
  Mouse({50, 50}, true);
  Mouse({50, 50}, false);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(HitAt({799, 599}), "Blocker");
  blocker->SetActive(false);
  Mouse({50, 50}, true);
  Mouse({50, 50}, false);
  // With the blocker inactive the button gets its usual down, up and click.
  EXPECT_EQ(log.size(), 3u);
}

TEST_F(EventSystemTest, EventTriggerRaisesTheWiredEntries) {
  SceneObject* hot = Image("HotSpot", At(0, 0, 100, 100));
  auto* trigger = hot->AddComponent<engine::EventTrigger>();
  std::vector<std::string> seen;
  // Only the wired entries show up in the list; the click and the start of the drag have none and
  // pass unrecorded. The numbers are pointer positions, not movements, so the drag reads 40 and
  // not 30.
  trigger->GetOrAddEntry(engine::EventTriggerType::PointerDown)
      .callback.AddListener(
          [&](PointerEventData* e) { seen.push_back("down@" + std::to_string(int(e->position.x))); });
  trigger->GetOrAddEntry(engine::EventTriggerType::Drag).callback.AddListener([&](PointerEventData* e) {
    seen.push_back("drag@" + std::to_string(int(e->position.x)));
  });
  trigger->GetOrAddEntry(engine::EventTriggerType::PointerUp).callback.AddListener([&](PointerEventData*) {
    seen.push_back("up");
  });

  Mouse({10, 10}, true);
  Mouse({40, 10}, true);
  Mouse({40, 10}, false);
  EXPECT_EQ(seen, (std::vector<std::string>{"down@10", "drag@40", "up"}));
}

TEST_F(EventSystemTest, TheFrameHookFeedsTheInstalledPointerSource) {
  Image("Button", At(0, 0, 100, 100))->AddComponent<PressRecorder>();
  bool down = true;
  // The source captures the flag by reference, so changing it between the two frames is enough to
  // turn the press into a release.
  engine::EventSystem::SetPointerSource([&](std::vector<PointerSample>& out) {
    out.push_back({-1, {50, 50}, down});
  });
  engine::EventSystem::ProcessFrame();
  down = false;
  engine::EventSystem::ProcessFrame();
  // The source is static and holds a reference to a local variable, so it has to be removed before
  // this test returns.
  engine::EventSystem::SetPointerSource(nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"Button:down", "Button:up", "Button:click1"}));
}

// Does something drastic when pressed.
class Saboteur : public engine::Behaviour, public engine::IPointerDownHandler {
 public:
  enum class Act { DestroyOwnObject, DisableEventSystem, Throw } act = Act::Throw;
  engine::EventSystem* events = nullptr;
  void OnPointerDown(PointerEventData&) override {
    switch (act) {
      case Act::DestroyOwnObject:
        // This destroys the handler in the middle of its own call, so nothing after it in this
        // function may touch a member.
        engine::Object::DestroyImmediate(gameObject());
        break;
      case Act::DisableEventSystem:
        events->setEnabled(false);
        break;
      case Act::Throw:
        throw std::runtime_error("boom");
    }
  }
};

TEST_F(EventSystemTest, SurvivesHandlersThatDestroyDisableOrThrow) {
  const Saboteur::Act acts[] = {Saboteur::Act::DestroyOwnObject, Saboteur::Act::DisableEventSystem,
                                Saboteur::Act::Throw};
  for (auto act : acts) {
    // A fresh capture for each act, so the expected message cannot come from an earlier round.
    engine::LogCapture capture;
    SceneObject* o = Image("Saboteur", At(0, 0, 100, 100));
    // The handle turns null when the object is destroyed. In the first round the raw pointers
    // dangle after the press, so the cleanup below must ask the handle whether anything is left.
    engine::Ref<SceneObject> handle = o;
    auto* s = o->AddComponent<Saboteur>();
    s->act = act;
    s->events = events;
    // Shares the object with the saboteur, so its log shows that an exception from one handler
    // does not keep the down, up and click from the others.
    o->AddComponent<PressRecorder>();
    Mouse({50, 50}, true);
    // The press is followed by a move and a release, so the system has to carry on with a pointer
    // whose target has been destroyed, or while it is itself disabled.
    Mouse({60, 50}, true);
    Mouse({60, 50}, false);
    if (act == Saboteur::Act::Throw) {
      EXPECT_TRUE(capture.contains("UI: pointer event handler failed: boom")) << int(act);
      EXPECT_EQ(log, (std::vector<std::string>{"Saboteur:down", "Saboteur:up", "Saboteur:click1"}));
    }
    if (act == Saboteur::Act::DisableEventSystem) {
      // A disabled event system is not the current one; it is enabled again so the next round has
      // one to work with.
      EXPECT_EQ(engine::EventSystem::current(), nullptr);
      events->setEnabled(true);
    }
    if (handle) engine::Object::DestroyImmediate(handle.get());
    log.clear();
  }
}

}  // namespace
