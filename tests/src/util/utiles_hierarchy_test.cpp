// UTILES paths, searches and hierarchy changes on a small scene.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "src/util/utiles.h"

namespace hikaya {
namespace {

using engine::SceneObject;

// Two empty component kinds that differ only in type, so searches by kind can tell the two Buttons
// apart.
struct Marker : engine::Behaviour {};
struct Other : engine::Behaviour {};

// Builds a fresh scene for each test. It holds two objects named Button at different depths with
// different components, which lets a test see which one a search reaches first. Siblings keep
// their creation order, and the depth-first expectations depend on it, so Button must be created
// before Panel.
class UtilesHierarchy : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Init();
    engine::Time::SetClock(std::make_unique<engine::ManualClock>());
    // Canvas
    //   Menu
    //     Button (Marker)
    //       Label
    //     Panel
    //       Button (Other)
    //   Shelf (Marker)
    canvas = SceneObject::Create("Canvas");
    menu = SceneObject::Create("Menu", canvas->transform());
    button = SceneObject::Create("Button", menu->transform());
    button->AddComponent<Marker>();
    label = SceneObject::Create("Label", button->transform());
    panel = SceneObject::Create("Panel", menu->transform());
    innerButton = SceneObject::Create("Button", panel->transform());
    innerButton->AddComponent<Other>();
    shelf = SceneObject::Create("Shelf", canvas->transform());
    shelf->AddComponent<Marker>();
  }
  // Shutdown ends the life of the scene, so the raw pointers below are valid only between SetUp
  // and TearDown.
  void TearDown() override { engine::Engine::Shutdown(); }

  SceneObject *canvas, *menu, *button, *label, *panel, *innerButton, *shelf;
};

// The full path starts with a slash and includes the root. The version without root drops both, so
// for a root itself nothing is left but an empty text.
TEST_F(UtilesHierarchy, PathsNameTheChainFromTheRoot) {
  EXPECT_EQ(UTILES::GetPath(canvas), "/Canvas");
  EXPECT_EQ(UTILES::GetPathWithoutRoot(canvas), "");
  EXPECT_EQ(UTILES::GetPath(label), "/Canvas/Menu/Button/Label");
  EXPECT_EQ(UTILES::GetPathWithoutRoot(menu->transform()), "Menu");
  EXPECT_EQ(UTILES::GetPathWithoutRoot(button), "Menu/Button");
}

TEST_F(UtilesHierarchy, FindTakesFullPathsAndPrefersInstances) {
  EXPECT_EQ(UTILES::FindGO("/Canvas/Menu/Panel"), panel);
  EXPECT_EQ(UTILES::Find("/Canvas/Menu/Panel"), panel->transform());
  EXPECT_EQ(UTILES::Find("/Canvas/menu/Panel"), nullptr);  // case-sensitive
  EXPECT_EQ(UTILES::Find("Canvas/Menu"), nullptr);         // the leading "/" is part of it
  EXPECT_EQ(UTILES::FindGO(""), nullptr);

  // This root shares its name with the Menu below Canvas, but "/Menu" can only mean a root, so the
  // two do not clash.
  SceneObject* plain = SceneObject::Create("Menu");
  SceneObject* plainPanel = SceneObject::Create("Panel", plain->transform());
  EXPECT_EQ(UTILES::FindGO("/Menu/Panel"), plainPanel);
  // The prefix is not part of the requested path. Once a root named "_inst_Menu" exists, it
  // answers for "/Menu" ahead of the plain Menu, although the plain one was created first and
  // still exists.
  SceneObject* instance = SceneObject::Create("_inst_Menu");
  SceneObject* instancePanel = SceneObject::Create("Panel", instance->transform());
  EXPECT_EQ(UTILES::FindGO("/Menu/Panel"), instancePanel);

  panel->SetActive(false);  // inactive objects are found too
  EXPECT_EQ(UTILES::FindGO("/Canvas/Menu/Panel"), panel);
  EXPECT_EQ(UTILES::FindGO("/Menu"), instance);
}

TEST_F(UtilesHierarchy, TemplatesArePathRootsAndFoundEvenThoughInactive) {
  // Objects directly under the template holder count as roots: the holder's own name does not
  // appear in the path, and lookups by such a path reach into it.
  SceneObject* sfx = SceneObject::Create("SFXPlayer", engine::Engine::Get().templateHolder()->transform());
  SceneObject* source = SceneObject::Create("Source", sfx->transform());
  EXPECT_EQ(UTILES::GetPath(source), "/SFXPlayer/Source");
  EXPECT_EQ(UTILES::GetPathWithoutRoot(source), "Source");
  EXPECT_EQ(UTILES::GetPathWithoutRoot(sfx), "");
  EXPECT_EQ(UTILES::FindGO("/SFXPlayer/Source"), source);
}

TEST_F(UtilesHierarchy, ChildSearchesGoDepthFirstBelowTheObject) {
  // Depth first means that a branch is finished before the next sibling is tried.
  EXPECT_EQ(UTILES::findChildByName(canvas, "Button"), button);  // Menu/Button before Menu/Panel/Button
  EXPECT_EQ(UTILES::findChildByName(canvas, "Label"), label);
  EXPECT_EQ(UTILES::findChildByName(menu, "Menu"), nullptr);  // the object itself is not tested
  EXPECT_EQ(UTILES::findChildByName(nullptr, "Menu"), nullptr);
  // With a kind: a Button without it is searched through, not taken.
  EXPECT_EQ(UTILES::findChildByName<Other>(canvas, "Button"), innerButton->GetComponent<Other>());
  EXPECT_EQ(UTILES::findChildByName<Marker>(canvas->transform(), "Button"), button->GetComponent<Marker>());
  // Shelf matches by name but carries a Marker, and no other object has that name, so the search
  // ends with null.
  EXPECT_EQ(UTILES::findChildByName<Other>(canvas, "Shelf"), nullptr);
}

TEST_F(UtilesHierarchy, AncestorsAndComponentsUpAndDownTheTree) {
  // The first argument is the lower object and the second the supposed ancestor. An object is not
  // its own ancestor.
  EXPECT_TRUE(UTILES::isAncector(label, canvas->transform()));
  EXPECT_TRUE(UTILES::isAncector(label->transform(), button->transform()));
  EXPECT_FALSE(UTILES::isAncector(label, label->transform()));
  EXPECT_FALSE(UTILES::isAncector(canvas, canvas->transform()));
  EXPECT_FALSE(UTILES::isAncector(shelf, menu->transform()));

  Marker* buttonMarker = button->GetComponent<Marker>();
  // GetParent starts one level up, whereas GetComponetInParent below tests the object itself
  // first. For button the former gives null and the latter the button's own Marker.
  EXPECT_EQ(UTILES::GetParent<Marker>(label), buttonMarker);
  EXPECT_EQ(UTILES::GetParent<Marker>(button), nullptr);  // its own is not tested
  EXPECT_EQ(UTILES::GetComponetInParent<Marker>(button), buttonMarker);
  EXPECT_EQ(UTILES::GetComponetInParent<Marker>(label->transform()), buttonMarker);
  EXPECT_EQ(UTILES::GetComponetInParent<Other>(label), nullptr);

  // The downward search includes the starting object, as the shelf case shows. Canvas has no
  // Marker of its own, so the first one below it is returned.
  EXPECT_EQ(UTILES::GetComponentBy<Marker>(canvas), buttonMarker);
  EXPECT_EQ(UTILES::GetComponentBy<Marker>(shelf), shelf->GetComponent<Marker>());
  EXPECT_EQ(UTILES::GetComponentBy<Other>(shelf), nullptr);

  menu->SetActive(false);  // collection includes inactive objects
  const std::vector<Marker*> all = UTILES::GetComponentsBy<Marker>(canvas);
  EXPECT_EQ(all, (std::vector<Marker*>{buttonMarker, shelf->GetComponent<Marker>()}));
  // The null entry placed here beforehand must survive: findAllComponents appends to the list it
  // is given and does not clear it.
  std::vector<Marker*> appended{nullptr};
  UTILES::findAllComponents<Marker>(menu, appended);
  EXPECT_EQ(appended, (std::vector<Marker*>{nullptr, buttonMarker}));
  // A component can be the starting point too; its object's own components are part of the result.
  EXPECT_EQ(UTILES::getAllComponents<Marker>(buttonMarker), std::vector<Marker*>{buttonMarker});
}

TEST_F(UtilesHierarchy, FindObjectByNameSeesOnlyActiveObjects) {
  shelf->setName("Shelf");
  EXPECT_EQ(UTILES::findObjectByName<SceneObject>("Panel"), panel);
  panel->SetActive(false);
  EXPECT_EQ(UTILES::findObjectByName<SceneObject>("Panel"), nullptr);
  EXPECT_EQ(UTILES::findObjectByName<SceneObject>("Nothing"), nullptr);
}

// A match is switched and its subtree is then left alone, while other branches are still searched.
// That is why both Buttons under Menu change but the one nested in the first does not.
TEST_F(UtilesHierarchy, EnablingByNameStopsAtTheFirstMatchOnEachBranch) {
  // A Button inside the matched Button must not be visited.
  SceneObject* nested = SceneObject::Create("Button", button->transform());
  UTILES::enableChildrenByName(canvas, false, "Button");
  EXPECT_FALSE(button->activeSelf());
  EXPECT_FALSE(innerButton->activeSelf());
  // activeSelf is the object's own flag. The nested Button is still hidden by its inactive parent,
  // but its flag was not touched.
  EXPECT_TRUE(nested->activeSelf());
  EXPECT_TRUE(menu->activeSelf());

  // The match is a case-sensitive piece of the name: "Panel" contains "ne", "Menu" only "en".
  UTILES::enableByNameContain(canvas, false, "ne");  // Panel
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_TRUE(shelf->activeSelf());

  UTILES::enableByType<Marker>(canvas, false);
  EXPECT_FALSE(shelf->activeSelf());
  // Switching back on works only because the search also visits inactive objects; otherwise button
  // and shelf could not be reached again.
  UTILES::enableByType<Marker>(canvas->transform(), true);
  EXPECT_TRUE(button->activeSelf());
  EXPECT_TRUE(shelf->activeSelf());
  EXPECT_FALSE(innerButton->activeSelf());  // inside the inactive Panel, no Marker
}

TEST_F(UtilesHierarchy, SwitchingComponentsSkipsWhatIsMissingOrGone) {
  Marker* marker = button->GetComponent<Marker>();
  UTILES::SetCompnentEnable<Marker>(button, false);
  EXPECT_FALSE(marker->enabled());
  UTILES::SetCompnentEnable<Marker>(marker, true);  // a component stands for its object
  EXPECT_TRUE(marker->enabled());
  UTILES::SetCompnentEnable<Other>(button, false);  // none there: nothing happens
  UTILES::SetCompnentEnable<Marker>(static_cast<SceneObject*>(nullptr), false);
  // Transform has no enabled state, so this call must compile for such a kind and do nothing.
  UTILES::SetCompnentEnable<engine::Transform>(button, false);  // no enabled switch

  Marker* shelfMarker = shelf->GetComponent<Marker>();
  std::vector<Marker*> both{marker, shelfMarker, nullptr};
  engine::Object::DestroyImmediate(shelf);
  // A raw pointer does not notice that its object was destroyed. The slot is cleared by hand so
  // that SetEnabled meets null, which it skips, and not a dangling pointer.
  both[1] = nullptr;
  UTILES::SetEnabled(both, false);
  EXPECT_FALSE(marker->enabled());
}

TEST_F(UtilesHierarchy, ClearChildrenLeavesNoneBeforeItReturns) {
  // A Ref turns empty when its object is destroyed. Label is three levels below canvas, so the
  // check further down proves that the whole subtree went, and that it went during the call rather
  // than at the end of a frame.
  engine::Ref<SceneObject> gone = label;
  UTILES::ClearChildren(canvas);
  EXPECT_TRUE(canvas->children().empty());
  EXPECT_FALSE(gone);
  UTILES::ClearChildren(canvas->transform());  // nothing left: no effect
  UTILES::ClearChildren(static_cast<SceneObject*>(nullptr));
}

// The old local values are dropped, not converted to keep the world placement: position goes to
// zero, scale to one and rotation to identity, which glm::quat writes with w first.
TEST_F(UtilesHierarchy, AddAsRootResetsThePlacementUnderTheNewParent) {
  label->transform()->setLocalPosition({5, 6, 7});
  label->transform()->setLocalScale({2, 2, 2});
  label->transform()->setLocalEulerAngles({0, 0, 30});
  UTILES::AddAsRoot(label, shelf);
  EXPECT_EQ(label->parent(), shelf);
  EXPECT_EQ(label->transform()->localPosition(), glm::vec3(0));
  EXPECT_EQ(label->transform()->localScale(), glm::vec3(1));
  EXPECT_EQ(label->transform()->localRotation(), glm::quat(1, 0, 0, 0));
}

TEST_F(UtilesHierarchy, GetMemberFindsLiveObjectsByExactName) {
  // The leading null checks that empty entries are skipped instead of having their name read.
  std::vector<SceneObject*> objects{nullptr, menu, panel, shelf};
  EXPECT_EQ(UTILES::GetMember(objects, "Panel"), panel);
  EXPECT_EQ(UTILES::GetMember(objects, "panel"), nullptr);
  std::vector<engine::Ref<SceneObject>> refs{menu, shelf};
  // From here on the raw list holds a dangling pointer to shelf and must not be searched. The Ref
  // list can be, because its entry has become empty and no longer matches.
  engine::Object::DestroyImmediate(shelf);
  EXPECT_EQ(UTILES::GetMember(refs, "Shelf"), nullptr);
  EXPECT_EQ(UTILES::GetMember(refs, "Menu").get(), menu);
}

TEST_F(UtilesHierarchy, TextFormsNameObjects) {
  // Objects appear by name, separated by line breaks, and a null entry is written out as a word so
  // that the number of lines still equals the number of entries.
  EXPECT_EQ(UTILES::ToText(std::vector<SceneObject*>{menu, nullptr}), "Menu\nnull");
}

}  // namespace
}  // namespace hikaya
