/*
 * Checks what Instantiate makes of scene objects, single components, templates and data assets.
 * SetUp builds a small graph whose references point both into and out of the Root subtree, so a
 * test can clone it and see which pointers moved to the copy and which still name the original
 * target. Values recorded by the gadgets (countAtAwake, pokes, total) show what was in place when
 * a copy woke and which object a listener reached. The last tests cover components that are left
 * out, copies that destroy themselves and sources that are refused.
 */
#include "engine/reflect/clone.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/platform/log.h"
#include "engine/reflect/resources.h"
#include "tests/engine/reflect/data_test.h"
#include "tests/engine/reflect/gadgets.h"

namespace reflect_test {
namespace {

using engine::Instantiate;
using engine::SceneObject;

class Unlisted : public engine::Behaviour {};  // a kind the registry does not know

class CloneTest : public DataTest {
 protected:
  // Root (Gadget) with a child Knob (Gadget), and an object outside the subtree.
  void SetUp() override {
    DataTest::SetUp();
    outside = SceneObject::Create("Outside");
    outsideGadget = outside->AddComponent<Gadget>();
    root = SceneObject::Create("Root");
    // Root at (5, 6, 0) with Knob at local (1, 0, 0) puts Knob at world (6, 6, 0), which the
    // placement test relies on.
    root->transform()->setLocalPosition({5, 6, 0});
    rootGadget = root->AddComponent<Gadget>();
    knob = SceneObject::Create("Knob", root->transform());
    knob->transform()->setLocalPosition({1, 0, 0});
    knobGadget = knob->AddComponent<Gadget>();
    palette = engine::Object::Create<Palette>();
    palette->title = "shared";

    // Knob and Root's transform lie inside the subtree; Outside and the palette do not. The peers
    // list holds one of each and a null, so remapping must decide element by element and keep the
    // empty slot.
    rootGadget->count = 5;
    rootGadget->peer = knobGadget;
    rootGadget->target = outside;
    rootGadget->node = root->transform();
    rootGadget->any = palette;
    rootGadget->peers = {knobGadget, outsideGadget, nullptr};
    // This reference sits in a struct inside a list, so remapping has to descend through both to
    // reach it.
    rootGadget->sheets = {Sheet{1, {}, {}, knob}};
    rootGadget->onPoke.persistentListeners() = {{knobGadget, "Poke", false, ""},
                                                {outsideGadget, "Add", true, "2"}};
    // Closes a cycle between the two gadgets: in whatever order they are copied, one refers to a
    // copy that does not exist yet.
    knobGadget->peer = rootGadget;
  }
  SceneObject* outside = nullptr;
  Gadget* outsideGadget = nullptr;
  SceneObject* root = nullptr;
  Gadget* rootGadget = nullptr;
  SceneObject* knob = nullptr;
  Gadget* knobGadget = nullptr;
  Palette* palette = nullptr;
};

TEST_F(CloneTest, RemapsReferencesInsideTheSubtreeAndKeepsTheOthers) {
  SceneObject* copy = Instantiate(root);
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy, root);
  EXPECT_EQ(copy->name(), "Root");
  auto* copyGadget = copy->GetComponent<Gadget>();
  SceneObject* copyKnob = copy->transform()->Find("Knob")->gameObject();
  auto* copyKnobGadget = copyKnob->GetComponent<Gadget>();
  ASSERT_TRUE(copyGadget && copyKnobGadget);
  EXPECT_NE(copyKnob, knob);

  EXPECT_EQ(copyGadget->count, 5);
  EXPECT_EQ(copyGadget->peer.get(), copyKnobGadget);
  EXPECT_EQ(copyKnobGadget->peer.get(), copyGadget);
  EXPECT_EQ(copyGadget->node.get(), copy->transform());
  EXPECT_EQ(copyGadget->target.get(), outside);
  EXPECT_EQ(copyGadget->any.get(), palette);
  ASSERT_EQ(copyGadget->peers.size(), 3u);
  EXPECT_EQ(copyGadget->peers[0].get(), copyKnobGadget);
  EXPECT_EQ(copyGadget->peers[1].get(), outsideGadget);
  EXPECT_FALSE(copyGadget->peers[2]);
  EXPECT_EQ(copyGadget->sheets[0].owner.get(), copyKnob);

  const auto& wired = copyGadget->onPoke.persistentListeners();
  ASSERT_EQ(wired.size(), 2u);
  EXPECT_EQ(wired[0].target.get(), copyKnobGadget);
  EXPECT_EQ(wired[1].target.get(), outsideGadget);
  EXPECT_EQ(wired[1].argument, "2");
  // Runs both copied listeners. The first must reach the copied Knob and not the source; the
  // second turns its text "2" into the number added to the outside gadget, whose total becomes 2.
  copyGadget->onPoke.Invoke();
  EXPECT_EQ(copyKnobGadget->pokes, 1);
  EXPECT_EQ(knobGadget->pokes, 0);
  EXPECT_EQ(outsideGadget->total, 2);

  // The source is untouched.
  EXPECT_EQ(rootGadget->peer.get(), knobGadget);
  EXPECT_EQ(rootGadget->onPoke.persistentListeners()[0].target.get(), knobGadget);
}

TEST_F(CloneTest, CopiesWakeUpWithTheirFieldsInPlaceAndKeepActiveFlags) {
  SceneObject* hidden = SceneObject::Create("Hidden", root->transform());
  hidden->SetActive(false);
  knobGadget->setEnabled(false);
  SceneObject* copy = Instantiate(root);
  // The gadget notes its count in Awake, so 5 proves that fields are copied before the copy wakes.
  EXPECT_EQ(copy->GetComponent<Gadget>()->countAtAwake, 5);
  EXPECT_TRUE(copy->activeInHierarchy());
  EXPECT_FALSE(copy->transform()->Find("Hidden")->gameObject()->activeSelf());
  EXPECT_FALSE(copy->transform()->Find("Knob")->gameObject()->GetComponent<Gadget>()->enabled());
  EXPECT_EQ(copy->scene(), &E().activeScene());
}

TEST_F(CloneTest, PlacesTheCopyLocallyUnderAParentOrAtTheSourcesWorldPlacement) {
  SceneObject* holder = SceneObject::Create("Holder");
  holder->transform()->setLocalPosition({100, 0, 0});

  SceneObject* local = Instantiate(knob, holder->transform());
  EXPECT_EQ(local->parent(), holder);
  // By default the local position is kept under the new parent, so this copy stands at world (101,
  // 0, 0), not where Knob is.
  EXPECT_EQ(local->transform()->localPosition(), glm::vec3(1, 0, 0));

  // With true the world position is kept instead: under a holder at (100, 0, 0) that takes a local
  // position of (-94, 6, 0).
  SceneObject* kept = Instantiate(knob, holder->transform(), true);
  EXPECT_EQ(kept->transform()->position(), glm::vec3(6, 6, 0));

  // Without a parent argument the copy becomes a root and does not join Knob's parent, yet it
  // keeps Knob's world position rather than its local (1, 0, 0).
  SceneObject* loose = Instantiate(knob);
  EXPECT_EQ(loose->parent(), nullptr);
  EXPECT_EQ(loose->transform()->position(), glm::vec3(6, 6, 0));
}

// Cloning a component copies its whole object and returns the counterpart at the same place. Root
// already has a gadget with count 5, so the count of 9 and index 1 show that the second one was
// matched, not simply the first of its type.
TEST_F(CloneTest, ACloneOfAComponentIsTheMatchingComponentOfTheCopiedObject) {
  auto* second = root->AddComponent<Gadget>();
  second->count = 9;
  Gadget* copy = Instantiate(second);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, second);
  EXPECT_EQ(copy->count, 9);
  EXPECT_EQ(copy->gameObject()->name(), "Root");
  EXPECT_EQ(copy->gameObject()->GetComponents<Gadget>()[1], copy);
}

TEST_F(CloneTest, ClonesOfATemplateAreLiveAndLeaveTheTemplateAsItWas) {
  auto* widget = engine::Resources::Load<SceneObject>("Templates/Widget");
  ASSERT_NE(widget, nullptr);
  SceneObject* copy = Instantiate(widget);
  EXPECT_TRUE(copy->activeInHierarchy());
  EXPECT_EQ(copy->scene(), &E().activeScene());
  auto* gadget = copy->GetComponent<Gadget>();
  EXPECT_EQ(gadget->countAtAwake, 3);
  EXPECT_EQ(gadget->peer.get(), copy->transform()->Find("Knob")->gameObject()->GetComponent<Gadget>());
  EXPECT_EQ(widget->parent(), E().templateHolder());
  // Still -1, unlike the copy's 3: the template's own gadget has not run Awake, neither on loading
  // nor through being cloned.
  EXPECT_EQ(widget->GetComponent<Gadget>()->countAtAwake, -1);
}

TEST_F(CloneTest, CopiesAssetsFieldByField) {
  palette->colors = {engine::Color::white()};
  Palette* copy = Instantiate(palette);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, palette);
  EXPECT_EQ(copy->title, "shared");
  EXPECT_EQ(copy->colors, palette->colors);
  copy->title = "own";
  EXPECT_EQ(palette->title, "shared");
}

TEST_F(CloneTest, AssetsWithTheirOwnCopierAreCopiedByIt) {
  auto* stamp = engine::Object::Create<Stamp>();
  stamp->setName("Seal");
  stamp->mark = 42;
  Stamp* copy = Instantiate(stamp);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, stamp);
  EXPECT_EQ(copy->mark, 42);
  EXPECT_EQ(copy->name(), "Seal");
  // The counter is read on the source, so it shows that the asset's own copier ran, and ran once.
  EXPECT_EQ(stamp->copies, 1);
}

TEST_F(CloneTest, LeavesOutComponentsOfUnknownKindsWithAWarning) {
  knob->AddComponent<Unlisted>();
  // Capturing starts after the setup, and the whole list is compared below, so Instantiate must
  // log exactly one warning.
  engine::LogCapture log;
  SceneObject* copy = Instantiate(knob);
  EXPECT_EQ(copy->GetComponent<Unlisted>(), nullptr);
  EXPECT_NE(copy->GetComponent<Gadget>(), nullptr);
  EXPECT_EQ(log.messages(engine::LogLevel::Warning),
            std::vector<std::string>{
                "Instantiate: a component of \"Knob\" has an unregistered kind and is not copied"});
}

TEST_F(CloneTest, ACopyThatDestroysItselfOnWakingIsNone) {
  SceneObject* doomed = SceneObject::Create("Doomed");
  doomed->AddComponent<Wrecker>()->victim = doomed;  // set after its own Awake; remapped to the copy
  // Counted with Doomed already in the scene, so an equal count afterwards means the failed copy
  // left no root behind.
  const size_t roots = E().activeScene().roots().size();
  EXPECT_EQ(Instantiate(doomed), nullptr);
  EXPECT_TRUE(E().templateHolder()->children().empty());
  EXPECT_EQ(E().activeScene().roots().size(), roots);
  EXPECT_TRUE(doomed->activeInHierarchy());
}

TEST_F(CloneTest, RefusesNothingToCopy) {
  engine::LogCapture log;
  EXPECT_EQ(Instantiate(static_cast<SceneObject*>(nullptr)), nullptr);
  // No frame runs between this call and the next line, so an object just handed to Destroy must be
  // refused like a null, with one error logged for each.
  engine::Object::Destroy(root);
  EXPECT_EQ(Instantiate(root), nullptr);
  EXPECT_EQ(log.messages(engine::LogLevel::Error).size(), 2u);
}

}  // namespace
}  // namespace reflect_test
