/*
 * Tests reading and writing scenes, templates and data assets as JSON through DataFile. Loading is
 * checked from both sides: faulty input must give one exact error text and leave no objects
 * behind, while good input must have its references linked and its fields set before anything
 * wakes. Writing is checked by loading the result again and comparing. The final test converts
 * plain text to typed values, as needed for the constant arguments of event listeners.
 */
#include "engine/reflect/data_file.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/platform/json.h"
#include "engine/platform/log.h"
#include "engine/reflect/registry.h"
#include "tests/engine/reflect/data_test.h"
#include "tests/engine/reflect/gadgets.h"

namespace reflect_test {
namespace {

using engine::DataFile;
using engine::SceneObject;

// Finds a descendant by a path relative to o, and gives null when the path matches nothing.
SceneObject* Child(SceneObject* o, const std::string& path) {
  engine::Transform* t = o->transform()->Find(path);
  return t ? t->gameObject() : nullptr;
}

class DataFileTest : public DataTest {};

// Runs a table of faulty files through LoadObjects and compares the full error text, so rewording
// a message in the loader means updating the table as well.
TEST_F(DataFileTest, RefusesMalformedFilesWithOneErrorAndLeavesNothingBehind) {
  struct Case {
    const char* json;
    const char* error;
  };
  // Some cases turn on a detail. The first text ends after 28 characters, so the parser reports
  // column 29. A child without a name appears as "?" in the path "A/?". Palette is a registered
  // kind, but not one an object can carry. The numbers -1e39 and 4e38 pass the float limit of
  // about 3.4e38, and 1e10 passes the int limit of 2147483647. "L" exists but has no Gadget to
  // offer. In the listener cases "A" stands for the object itself, while the id "g" picks its
  // gadget, whose Add takes an int.
  const Case cases[] = {
      {R"({"objects": [ {"name": "A"} )", "t.json:1:29: Missing a comma or ']' after an array element."},
      {R"([])", "t.json: expected an object at the top, not an array"},
      {R"({"objects": [], "extra": 1})", "t.json: unknown key \"extra\" at the top"},
      {R"({"things": []})", "t.json: unknown key \"things\" at the top"},
      {R"({})", "t.json: expected \"objects\" (a scene) or \"object\" (a template)"},
      {R"({"objects": [ {"name": "A", "children": [ {"active": true} ]} ]})",
       "t.json: object \"A/?\": \"name\" must be a text"},
      {R"({"objects": [ {"name": "A", "activ": false} ]})", "t.json: object \"A\": unknown key \"activ\""},
      {R"({"objects": [ {"name": "A", "active": 0} ]})",
       "t.json: object \"A\": \"active\" must be a boolean"},
      {R"({"objects": [ {"name": "A", "components": [ {"kind": "Gizmo"} ]} ]})",
       "t.json: object \"A\": unknown component kind \"Gizmo\""},
      {R"({"objects": [ {"name": "A", "components": [ {"kind": "Palette"} ]} ]})",
       "t.json: object \"A\": unknown component kind \"Palette\""},
      {R"({"objects": [ {"name": "A", "components": [ {"kind": "Transform"}, {"kind": "Transform"} ]} ]})",
       "t.json: object \"A\", component \"Transform\": an object has one node (Transform) only"},
      {R"({"objects": [ {"name": "A", "components": [ {"kind": "Gadget", "fields": {"cuont": 1}} ]} ]})",
       "t.json: object \"A\", component \"Gadget\", field \"cuont\": unknown field"},
      {R"({"objects": [ {"name": "A", "components": [ {"kind": "Gadget", "fields": {"count": "1"}} ]} ]})",
       "t.json: object \"A\", component \"Gadget\", field \"count\": expected int, not a string"},
      {R"({"objects": [ {"name": "A", "components": [ {"kind": "Gadget", "fields": {"v2": [1, 2, 3]}} ]} ]})",
       "t.json: object \"A\", component \"Gadget\", field \"v2\": expected vec2 as [x, y], not [1,2,3]"},
      {R"({"objects": [ {"name": "A", "components": [ {"kind": "Gadget", "fields": {"v2": [-1e39, 0]}} ]} ]})",
       "t.json: object \"A\", component \"Gadget\", field \"v2\": expected vec2 as [x, y], not [-1e39,0] "
       "(-1e39 is beyond the range of a float)"},
      {R"({"objects": [ {"name": "A", "components": [ {"kind": "Gadget", "fields": {"speed": 1e300}} ]} ]})",
       "t.json: object \"A\", component \"Gadget\", field \"speed\": expected float, not a number (1e300 is "
       "beyond the range of a float)"},
      {R"({"objects": [ {"name": "A", "components": [ {"kind": "Gadget", "fields": {"color": [1, 1, 4e38]}} ]} ]})",
       "t.json: object \"A\", component \"Gadget\", field \"color\": expected Color as [r, g, b], "
       "[r, g, b, a] or \"#RRGGBB[AA]\", not [1,1,4e38] (4e38 is beyond the range of a float)"},
      {R"({"objects": [ {"name": "A", "components": [ {"kind": "Gadget", "fields": {"count": 16.5}} ]} ]})",
       "t.json: object \"A\", component \"Gadget\", field \"count\": expected a whole int, not 16.5"},
      {R"({"objects": [ {"name": "A", "components": [ {"kind": "Gadget", "fields": {"count": 1e10}} ]} ]})",
       "t.json: object \"A\", component \"Gadget\", field \"count\": expected a whole int, not "
       "10000000000.0"},
      {R"({"objects": [ {"name": "A", "components": [ {"kind": "Gadget", "fields": {"mood": "Grumpy"}} ]} ]})",
       "t.json: object \"A\", component \"Gadget\", field \"mood\": \"Grumpy\" is not a value of Mood"},
      {R"({"objects": [ {"name": "A", "components": [ {"kind": "Gadget", "fields": {"sheet": {"pages": 2}}} ]} ]})",
       "t.json: object \"A\", component \"Gadget\", field \"sheet\": Sheet has no field \"pages\""},
      {R"({"objects": [ {"name": "A", "components": [ {"kind": "Gadget", "fields": {"peer": {"ref": "nobody"}}} ]} ]})",
       "t.json: object \"A\", component \"Gadget\", field \"peer\": no object with id or path \"nobody\" in "
       "this file"},
      {R"({"objects": [ {"name": "A", "components": [ {"kind": "Gadget", "fields": {"peer": {"ref": "A/B"}}} ]} ]})",
       "t.json: object \"A\", component \"Gadget\", field \"peer\": no object with id or path \"A/B\" in "
       "this file"},
      {R"({"objects": [ {"name": "A", "components": [ {"kind": "Gadget", "fields": {"peer": {"ref": "L"}}} ]},
                        {"name": "L"} ]})",
       "t.json: object \"A\", component \"Gadget\", field \"peer\": \"L\" holds nothing that fits "
       "Ref<Gadget>"},
      {R"({"objects": [ {"name": "A", "components": [ {"kind": "Gadget", "fields": {"peer": "A"}} ]} ]})",
       "t.json: object \"A\", component \"Gadget\", field \"peer\": expected null, {\"ref\": ...} or "
       "{\"asset\": ...} "
       "for Ref<Gadget>"},
      {R"({"objects": [ {"name": "A", "id": "x"}, {"name": "B", "id": "x"} ]})",
       "t.json: object \"B\": duplicate id \"x\""},
      {R"({"objects": [ {"name": "A", "components": [ {"kind": "Gadget", "fields": {"any": {"asset": "../etc/passwd"}}} ]} ]})",
       "t.json: object \"A\", component \"Gadget\", field \"any\": asset path \"../etc/passwd\" leaves the "
       "resource "
       "folder"},
      {R"({"objects": [ {"name": "A", "components": [ {"kind": "Gadget", "fields": {
            "onPoke": [ {"target": {"ref": "A"}, "method": "Explode"} ]}} ]} ]})",
       "t.json: object \"A\", component \"Gadget\", field \"onPoke\": listener 0: \"A\" (SceneObject) has no "
       "method "
       "\"Explode\""},
      {R"({"objects": [ {"name": "A", "components": [ {"kind": "Gadget", "id": "g", "fields": {
            "onPoke": [ {"target": {"ref": "g"}, "method": "Add", "argument": "lots"} ]}} ]} ]})",
       "t.json: object \"A\", component \"Gadget\", field \"onPoke\": listener 0: argument: \"lots\" is not "
       "int"},
  };
  // Taken once before the loop, so an object leaked by one case also fails the cases after it.
  const size_t before = E().AllSceneObjects().size();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    std::string error;
    // A fresh capture for each case. LoadObjects hands its error back through the string and must
    // not log it too, or the message would appear twice once the caller logs it.
    engine::LogCapture log;
    EXPECT_TRUE(DataFile::LoadObjects(c.json, "t.json", nullptr, &error).empty());
    EXPECT_EQ(error, c.error);
    EXPECT_TRUE(log.entries().empty()) << "the caller logs, once";
    EXPECT_EQ(E().AllSceneObjects().size(), before);
    // A refused file must leave nothing parked under the template holder either, which the count
    // of scene objects alone might not reveal.
    EXPECT_TRUE(E().templateHolder()->children().empty());
  }
}

// Builds 300 nested objects around a leaf, well past the limit of 256, to show that depth is
// refused with an error instead of exhausting the stack.
TEST_F(DataFileTest, RefusesObjectsNestedTooDeep) {
  std::string json = R"({"object": )";
  for (int i = 0; i < 300; ++i) json += R"({"name": "n", "children": [)";
  json += R"({"name": "leaf"})";
  // Closes in reverse order: each round ends one children array and the object that holds it.
  for (int i = 0; i < 300; ++i) json += "]}";
  json += "}";
  std::string error;
  EXPECT_TRUE(DataFile::LoadObjects(json, "deep.json", nullptr, &error).empty());
  // Searches for the phrase only, because the rest of the message may carry a very long object
  // path; the failure output is cut to 200 characters for the same reason.
  EXPECT_NE(error.find("objects nest deeper than 256 levels"), std::string::npos) << error.substr(0, 200);
  EXPECT_TRUE(E().templateHolder()->children().empty());
}

// A's Wrecker is linked to B and destroys it on waking, while the loader is still busy with the
// list of roots. The result must hold the survivor alone and no pointer to the destroyed B.
TEST_F(DataFileTest, SurvivesABehaviourThatDestroysTheNextRootWhenItWakes) {
  std::string error;
  auto roots = DataFile::LoadObjects(R"({"objects": [
      {"name": "A", "components": [ {"kind": "Wrecker", "fields": {"victim": {"ref": "B"}}} ]},
      {"name": "B"} ]})",
                                     "t.json", nullptr, &error);
  ASSERT_EQ(roots.size(), 1u) << error;
  EXPECT_EQ(roots[0]->name(), "A");
  EXPECT_TRUE(E().templateHolder()->children().empty());
}

TEST_F(DataFileTest, LinksReferencesByIdAndPathBeforeAnythingWakesUp) {
  std::string error;
  // The fixture file supplies two roots, Shelf and Lamp, and the roots come back in the order
  // checked below.
  auto roots = DataFile::LoadObjectsFile(FixturesDir() + "/Scenes/Shelf.json", nullptr, &error, "Shelf.json");
  ASSERT_EQ(roots.size(), 2u) << error;
  SceneObject* shelf = roots[0];
  EXPECT_EQ(shelf->name(), "Shelf");
  EXPECT_EQ(roots[1]->name(), "Lamp");
  EXPECT_EQ(shelf->scene(), &E().activeScene());
  EXPECT_EQ(shelf->transform()->localPosition(), glm::vec3(10, 20, 0));

  auto* left = shelf->GetComponent<Gadget>();
  auto* right = Child(shelf, "Right")->GetComponent<Gadget>();
  ASSERT_TRUE(left && right);
  EXPECT_EQ(left->peer.get(), right);                  // path of an object → its Gadget
  EXPECT_EQ(left->target.get(), right->gameObject());  // id of a component → its object
  EXPECT_EQ(left->countAtAwake, 2);                    // fields were set before Awake
  EXPECT_FALSE(Child(shelf, "Hidden")->activeSelf());
  // The field can hold different object types, so the cast also proves that the asset path was
  // loaded as a Palette.
  auto* palette = dynamic_cast<Palette*>(left->any.get());
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(palette->title, "base");

  ASSERT_EQ(left->onPoke.persistentListeners().size(), 1u);
  // Invoking the event shows that the listener read from the file is usable: it reaches the gadget
  // on Right and leaves 4 in its total.
  left->onPoke.Invoke();
  EXPECT_EQ(right->total, 4);
}

// Loads a scene, changes fields of many types, writes it, loads the text again and writes it once
// more. Equal texts cover all written fields at once; the checks after that make sure the
// references point at the new objects.
TEST_F(DataFileTest, WritesScenesThatLoadBackTheSame) {
  std::string error;
  auto roots = DataFile::LoadObjectsFile(FixturesDir() + "/Scenes/Shelf.json", nullptr, &error);
  ASSERT_EQ(roots.size(), 2u) << error;
  auto* left = roots[0]->GetComponent<Gadget>();
  left->mood = Mood::Happy;
  // Fractions such as 0.5 and 0.25 are exact in binary, so exact comparison after a trip through
  // text is sound here and for the rotation below.
  left->color = engine::Color(0.5f, 0.25f, 1, 1);
  left->turn = glm::quat(0.5f, 0.5f, 0.5f, 0.5f);
  // The owner is the second root, so this reference crosses from one root to another and can only
  // be kept when both are written together.
  left->sheets = {Sheet{2, engine::Color::white(), {1, 2}, roots[1]}};
  // Holds a reference to the gadget itself and a null; both must survive in their places.
  left->peers = {left, nullptr};
  left->setEnabled(false);

  const std::string written = DataFile::WriteScene({roots[0], roots[1]});
  // The originals go before the text is loaded, so nothing in the new scene can be linked to them
  // by mistake. Their pointers must not be used from here on.
  engine::Object::DestroyImmediate(roots[0]);
  engine::Object::DestroyImmediate(roots[1]);
  auto again = DataFile::LoadObjects(written, "written.json", nullptr, &error);
  ASSERT_EQ(again.size(), 2u) << error << "\n" << written;
  // The text is the same only if loading lost nothing that writing records, including the order of
  // the objects.
  EXPECT_EQ(DataFile::WriteScene({again[0], again[1]}), written);

  auto* copy = again[0]->GetComponent<Gadget>();
  auto* right = Child(again[0], "Right")->GetComponent<Gadget>();
  EXPECT_EQ(copy->peer.get(), right);
  // The self reference must lead to the new gadget, as the one it was written from no longer
  // exists.
  EXPECT_EQ(copy->peers[0].get(), copy);
  EXPECT_EQ(copy->sheets[0].owner.get(), again[1]);
  EXPECT_EQ(copy->mood, Mood::Happy);
  EXPECT_EQ(copy->turn, glm::quat(0.5f, 0.5f, 0.5f, 0.5f));
  EXPECT_FALSE(copy->enabled());
  EXPECT_EQ(dynamic_cast<Palette*>(copy->any.get())->title, "base");  // an asset by its path
  EXPECT_EQ(copy->onPoke.persistentListeners()[0].target.get(), right);
  EXPECT_FALSE(Child(again[0], "Hidden")->activeSelf());
}

// Two things must not reach the file: a child flagged DontSave, and a reference to an object
// outside the written tree. The child is dropped without a warning, the reference becomes none
// with one.
TEST_F(DataFileTest, LeavesOutWhatIsMarkedDontSaveAndWarnsAboutOutsideReferences) {
  SceneObject* root = SceneObject::Create("Root");
  auto* gadget = root->AddComponent<Gadget>();
  SceneObject* scratch = SceneObject::Create("Scratch", root->transform());
  scratch->setHideFlags(engine::HideFlags::DontSave);
  SceneObject* outside = SceneObject::Create("Outside");
  // Outside is a separate root and WriteTemplate is given Root alone, so the file has no object
  // this reference could name.
  gadget->target = outside;

  engine::LogCapture log;
  const std::string written = DataFile::WriteTemplate(root);
  EXPECT_EQ(
      log.messages(engine::LogLevel::Warning),
      std::vector<std::string>{"Data file: object \"Root\", component \"Gadget\", field \"target\" refers to "
                               "\"Outside\", which is neither written with it nor a loaded asset; it is "
                               "written as none"});
  EXPECT_EQ(written.find("Scratch"), std::string::npos);
  std::string error;
  auto again = DataFile::LoadObjects(written, "t.json", nullptr, &error);
  // Loading the result proves that the text is still valid after the omissions, with no child and
  // an empty target.
  ASSERT_EQ(again.size(), 1u) << error;
  EXPECT_TRUE(again[0]->children().empty());
  EXPECT_FALSE(again[0]->GetComponent<Gadget>()->target);
}

// Covers data assets in three steps: a good one is loaded, a table of faulty ones is refused, and
// a faulty set of fields is applied to the good one without changing it.
TEST_F(DataFileTest, LoadsDataAssetsAndRefusesBadOnes) {
  std::string error;
  auto* palette = dynamic_cast<Palette*>(DataFile::LoadAsset(
      R"({"kind": "Palette", "fields": {"title": "sea", "colors": ["#0000FF", [0, 1, 0, 0.5]]}})", "p.json",
      "Sea", &error));
  ASSERT_NE(palette, nullptr) << error;
  EXPECT_EQ(palette->name(), "Sea");
  // Both ways of writing a color are used. "#0000FF" has no alpha part and gets 1, while the array
  // gives its alpha as 0.5.
  EXPECT_EQ(palette->colors, (std::vector<engine::Color>{{0, 0, 1, 1}, {0, 1, 0, 0.5f}}));
  EXPECT_EQ(DataFile::WriteAsset(palette).find("\"kind\": \"Palette\"") != std::string::npos, true);

  struct Case {
    const char* json;
    const char* error;
  };
  // The kinds fail for different reasons: Gizmo is not registered, Sheet is a struct used inside
  // fields, and Gadget is a component. The key "name" is refused since the caller passes the
  // asset's name, as with "Sea" above. A "ref" needs objects in the same file, and a data asset
  // has none.
  const Case cases[] = {
      {R"({"fields": {}})", "p.json: a data asset needs a \"kind\" text"},
      {R"({"kind": "Gizmo"})", "p.json: unknown kind \"Gizmo\""},
      {R"({"kind": "Sheet"})", "p.json: unknown kind \"Sheet\""},
      {R"({"kind": "Gadget"})", "p.json: kind \"Gadget\" cannot be a data asset"},
      {R"({"kind": "Palette", "name": "x"})", "p.json: unknown key \"name\" at the top"},
      {R"({"kind": "Palette", "fields": {"title": 3}})",
       "p.json: Palette, field \"title\": expected string, not a number"},
      {R"({"kind": "Palette", "fields": {"fallback": {"ref": "x"}}})",
       "p.json: Palette, field \"fallback\": a reference to an object of the file has nothing to name here"},
  };
  // The Sea palette is alive and counted here, so the comparison after the loop looks for extra
  // palettes, such as one created before its bad field was found.
  const size_t before = E().FindObjectsOfType<Palette>().size();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(DataFile::LoadAsset(c.json, "p.json", "P", &error), nullptr);
    EXPECT_EQ(error, c.error);
  }
  EXPECT_EQ(E().FindObjectsOfType<Palette>().size(), before);

  // Fields applied to an existing object: all or nothing, the first fault reported.
  rapidjson::Document fields;
  ASSERT_TRUE(engine::Json::Parse(R"({"title": "dusk", "colors": 1})", fields, "f.json"));
  // The title is valid and comes before the bad colors, so writing fields one at a time would
  // already have changed it to "dusk". It must still be "sea", with both colors kept.
  EXPECT_FALSE(DataFile::ApplyFields(palette, fields, "f.json", &error));
  EXPECT_EQ(error, "f.json: \"Sea\", field \"colors\": expected list of Color, not a number");
  EXPECT_EQ(palette->title, "sea");
  EXPECT_EQ(palette->colors.size(), 2u);
}

// Uses plain TEST without the DataTest fixture, because these conversions involve no scene
// objects.
TEST(DataFileValues, ConstantArgumentsConvertFromText) {
  struct Case {
    const engine::TypeDesc& type;
    std::string text;
    bool ok;
    engine::Value expected;
  };
  // The whole text must convert: "12abc" is no int, although it starts with digits, and an empty
  // text is no float rather than 0. A string is taken as it stands, without quotes. An enum is
  // given by name and compared by its number, so "Happy" yields 5. Vectors use the array form of
  // the data files, and a reference cannot be made from text.
  const Case cases[] = {
      {engine::TypeOf<bool>(), "true", true, true},
      {engine::TypeOf<bool>(), "yes", false, {}},
      {engine::TypeOf<int>(), "-12", true, -12},
      {engine::TypeOf<int>(), "12abc", false, {}},
      {engine::TypeOf<float>(), "0.25", true, 0.25f},
      {engine::TypeOf<float>(), "", false, {}},
      {engine::TypeOf<std::string>(), "any text", true, "any text"},
      {engine::TypeOf<Mood>(), "Happy", true, 5},
      {engine::TypeOf<glm::vec2>(), "[1, 2]", true, glm::vec2(1, 2)},
      {engine::TypeOf<engine::Color>(), "#FF0000", true, engine::Color(1, 0, 0, 1)},
      {engine::TypeOf<engine::Ref<Gadget>>(), "x", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    engine::Value out;
    EXPECT_EQ(DataFile::ValueFromText(c.type, c.text, out, nullptr), c.ok);
    // The output is compared only after a success; what a failed conversion leaves in it is not
    // part of the test.
    if (c.ok) {
      EXPECT_EQ(out, c.expected);
    }
  }
}

}  // namespace
}  // namespace reflect_test
