/*
 * Checks the registry from the outside: kinds are created and looked up by name, and their members
 * are read, written and called through Value. The fixture puts one Gadget on "Box" and another on
 * "Other", and most tests change the first by name and then read the C++ member to see that the
 * write arrived. Refusals are checked by their exact text, so rewording a message in the registry
 * breaks tests here. Members are looked up under the names registered in gadgets.cpp.
 */
#include "engine/reflect/registry.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/platform/log.h"
#include "tests/engine/reflect/gadgets.h"
#include "tests/support/engine_test.h"

namespace reflect_test {
namespace {

using engine::Registry;
using engine::Value;

class RegistryTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The engine has to be up before objects are created. The second gadget sits on its own
    // object, so a reference to it crosses from one object to another.
    object = engine::SceneObject::Create("Box");
    gadget = object->AddComponent<Gadget>();
    other = engine::SceneObject::Create("Other")->AddComponent<Gadget>();
  }
  engine::SceneObject* object = nullptr;
  Gadget* gadget = nullptr;
  Gadget* other = nullptr;
};

TEST_F(RegistryTest, CreatesKindsByNameAndRefusesUnknownOrAbstractOnes) {
  auto made = Registry::Create("Gadget");
  ASSERT_NE(dynamic_cast<Gadget*>(made.get()), nullptr);
  EXPECT_EQ(Registry::KindOf(made.get())->name(), "Gadget");

  // Capturing starts after the successful creation, so the list below holds just the two refusals.
  // A known kind that is abstract and a name nobody registered give different messages.
  engine::LogCapture log;
  EXPECT_EQ(Registry::Create("Behaviour"), nullptr);
  EXPECT_EQ(Registry::Create("Gizmo"), nullptr);
  EXPECT_EQ(log.messages(engine::LogLevel::Error),
            (std::vector<std::string>{"Reflection: kind \"Behaviour\" cannot be created (abstract)",
                                      "Reflection: unknown kind \"Gizmo\""}));
}

TEST_F(RegistryTest, ReadsAndWritesEveryFieldKindByName) {
  // The parts are the target, the method name, whether to pass a constant, and the constant as
  // text.
  engine::PersistentListener wired{other, "Poke", false, ""};
  const std::vector<std::pair<std::string, Value>> cases = {
      {"flag", true},
      {"count", 42},
      {"speed", 2.5f},
      {"label", "page"},
      {"mood", 5},
      {"v2", glm::vec2(1, 2)},
      {"v3", glm::vec3(1, 2, 3)},
      {"v4", glm::vec4(1, 2, 3, 4)},
      {"color", engine::Color(0.1f, 0.2f, 0.3f, 0.4f)},
      {"turn", glm::quat(0, 0, 1, 0)},
      {"target", other->gameObject()},
      {"node", other->transform()},
      {"peer", other},
      {"any", object},
      {"numbers", Value::List{1, 2, 3}},
      {"peers", Value::List{other, gadget, Value()}},
      {"sheet",
       Value::Record{
           {"count", 3}, {"tint", engine::Color::white()}, {"widths", Value::List{1.5f}}, {"owner", object}}},
      {"sheets",
       Value::List{Value::Record{
           {"count", 1}, {"tint", engine::Color::black()}, {"widths", Value::List{}}, {"owner", Value()}}}},
      {"onPoke", Value::Listeners{wired}},
      {"secret", 9},
  };
  // Each value is written by name, read back and compared, so both directions of the conversion
  // must agree. The mood goes in as the number 5 and has to come back equal to 5, not as a name.
  for (const auto& [name, value] : cases) {
    SCOPED_TRACE(name);
    std::string error;
    ASSERT_TRUE(Registry::Set(gadget, name, value, &error)) << error;
    auto back = Registry::Get(gadget, name);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, value) << back->describe() << " vs " << value.describe();
  }
  // These look at the C++ members themselves, since a matching pair of wrong conversions would
  // still pass the loop. The list of peers keeps its empty third entry, hence 3 and not 2.
  EXPECT_EQ(gadget->mood, Mood::Happy);
  EXPECT_EQ(gadget->peers.size(), 3u);
  EXPECT_EQ(gadget->sheet.owner.get(), object);
  EXPECT_EQ(gadget->secret(), 9);
  EXPECT_EQ(gadget->onPoke.persistentListeners().size(), 1u);
}

TEST_F(RegistryTest, ConvertsWhatIsSafeToConvert) {
  ASSERT_TRUE(Registry::Set(gadget, "speed", 3));  // an int where a float goes
  EXPECT_EQ(gadget->speed, 3.0f);
  ASSERT_TRUE(Registry::Set(gadget, "mood", "Happy"));  // an enum by its name
  EXPECT_EQ(gadget->mood, Mood::Happy);
  // The reference is filled first, so that clearing it makes a visible difference.
  gadget->peer = other;
  ASSERT_TRUE(Registry::Set(gadget, "peer", nullptr));  // none clears a reference
  EXPECT_FALSE(gadget->peer);
  ASSERT_TRUE(Registry::Set(gadget, "mood", Mood::Calm));
  EXPECT_EQ(gadget->mood, Mood::Calm);

  // Typed reads for callers that know the type they expect.
  std::vector<int> numbers{9};
  EXPECT_TRUE(engine::FromValue(Value::List{1, 2}, numbers));
  EXPECT_EQ(numbers, (std::vector<int>{1, 2}));
  // The first element would convert, but the second does not. The output must keep {1, 2} from the
  // call before; filling it while converting would leave {1} or an empty list.
  EXPECT_FALSE(engine::FromValue(Value::List{1, "x"}, numbers));
  EXPECT_EQ(numbers, (std::vector<int>{1, 2}));
  engine::Ref<engine::Object> any;
  // A reference to a derived kind fits where a reference to its base is wanted.
  EXPECT_TRUE(engine::FromValue(engine::ToValue(engine::Ref<Gadget>(other)), any));
  EXPECT_EQ(any.get(), other);
  EXPECT_TRUE(engine::IsType<int>(Registry::Find("Gadget")->FindProperty("Doubled")->type));
}

TEST_F(RegistryTest, RefusesValuesOfTheWrongTypeAndKeepsTheMember) {
  // Start values that differ from what the cases try to write, so that a partial write would show
  // at the end.
  gadget->count = 1;
  gadget->numbers = {5};
  gadget->sheet.count = 4;
  struct Case {
    std::string member;
    Value value;
    std::string error;
  };
  // An int is accepted for a float elsewhere, but 2.5 is refused for an int because it would lose
  // its fraction. Mood has the values 0 and 5, so 3 is refused although it is a number. Doubled
  // exists but has no setter, and gets the same message as a name that does not exist.
  const std::vector<Case> cases = {
      {"count", "three", "expected int, not a text"},
      {"count", 2.5f, "expected int, not a float"},
      {"flag", 1, "expected bool, not an int"},
      {"label", Value(), "expected string, not none"},
      {"mood", "Grumpy", "\"Grumpy\" is not a value of Mood"},
      {"mood", 3, "3 is not a value of Mood"},
      {"v3", glm::vec2(1, 2), "expected vec3, not a vec2"},
      {"peer", object, "expected a reference to Ref<Gadget>, not to \"Box\""},
      {"numbers", Value::List{1, "two"}, "element 1: expected int, not a text"},
      {"sheet", Value::Record{{"count", 9}, {"pages", 1}}, "Sheet has no field \"pages\""},
      {"sheet", Value::Record{{"count", "x"}}, "field \"count\": expected int, not a text"},
      {"onPoke", 1, "expected event, not an int"},
      {"nothing", 1, "Gadget has no writable member \"nothing\""},
      {"Doubled", 4, "Gadget has no writable member \"Doubled\""},
  };
  // SCOPED_TRACE adds the member's name to a failure, which would otherwise point at the same line
  // for each case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.member);
    std::string error;
    EXPECT_FALSE(Registry::Set(gadget, c.member, c.value, &error));
    EXPECT_EQ(error, c.error);
  }
  EXPECT_EQ(gadget->count, 1);
  // The refused list began with a valid 1, yet the old {5} stays: lists are converted whole before
  // they are stored.
  EXPECT_EQ(gadget->numbers, std::vector<int>{5});
  EXPECT_EQ(gadget->sheet.count, 4);  // a record is written all or nothing
  EXPECT_EQ(gadget->mood, Mood::Calm);
}

TEST_F(RegistryTest, DerivedKindsInheritTheirBasesMembers) {
  auto* fancy = object->AddComponent<FancyGadget>();
  const engine::KindInfo* kind = Registry::KindOf(fancy);
  ASSERT_NE(kind, nullptr);
  // Kinds are compared by address, so both lookups must give the same KindInfo.
  EXPECT_EQ(kind->base(), Registry::Find("Gadget"));
  EXPECT_TRUE(kind->IsA(*Registry::Find("Behaviour")));
  EXPECT_TRUE(Registry::IsA(typeid(FancyGadget), typeid(engine::Component)));
  // The relation runs one way: a FancyGadget is a Gadget, but not the reverse.
  EXPECT_FALSE(Registry::IsA(typeid(Gadget), typeid(FancyGadget)));

  // Neither count nor Poke is registered for FancyGadget, so these calls must climb to the base
  // kind.
  ASSERT_TRUE(Registry::Set(fancy, "count", 3));
  ASSERT_TRUE(Registry::Set(fancy, "extra", 0.5f));
  ASSERT_TRUE(Registry::Set(fancy, "enabled", false));  // from Behaviour
  EXPECT_EQ(fancy->count, 3);
  EXPECT_FALSE(fancy->enabled());
  EXPECT_TRUE(Registry::Invoke(fancy, "Poke"));
  EXPECT_EQ(fancy->pokes, 1);

  // Base kinds' fields come first, in the order data files are written.
  auto fields = kind->AllFields();
  ASSERT_GE(fields.size(), 3u);
  EXPECT_EQ(fields.front()->name, "enabled");
  EXPECT_EQ(fields.back()->name, "extra");
}

TEST_F(RegistryTest, InvokesMethodsByNameWithAndWithoutAnArgument) {
  std::string error;
  EXPECT_TRUE(Registry::Invoke(gadget, "Poke"));
  // The argument is passed by pointer, with null meaning that there is none, so it needs a
  // variable to point at.
  const Value three = 3;
  EXPECT_TRUE(Registry::Invoke(gadget, "Add", &three));
  const Value text = "Cover";
  EXPECT_TRUE(Registry::Invoke(gadget, "Rename", &text));
  EXPECT_EQ(gadget->pokes, 1);
  EXPECT_EQ(gadget->total, 3);
  EXPECT_EQ(gadget->label, "Cover");

  // A missing argument, one of the wrong type and an unknown method each fail with their own
  // message. None of them may run the method, which is why the total is still 3 at the end.
  EXPECT_FALSE(Registry::Invoke(gadget, "Add", nullptr, &error));
  EXPECT_EQ(error, "needs an argument of type int");
  EXPECT_FALSE(Registry::Invoke(gadget, "Add", &text, &error));
  EXPECT_EQ(error, "expected int, not a text");
  EXPECT_FALSE(Registry::Invoke(gadget, "Explode", nullptr, &error));
  EXPECT_EQ(error, "Gadget has no method \"Explode\"");
  EXPECT_EQ(gadget->total, 3);
}

TEST_F(RegistryTest, PropertiesReportAccessStaticnessAndMarkers) {
  const engine::KindInfo& kind = *Registry::Find("Gadget");
  const engine::PropertyInfo* doubled = kind.FindProperty("Doubled");
  ASSERT_NE(doubled, nullptr);
  EXPECT_TRUE(doubled->readable);
  EXPECT_FALSE(doubled->writable);
  EXPECT_FALSE(doubled->isStatic);
  EXPECT_EQ(doubled->markers, (std::vector<std::string>{"ReadOnly", "Tooltip"}));
  EXPECT_EQ(doubled->type->name(), "int");
  // Doubled is computed on each read: a count of 4 gives 8.
  gadget->count = 4;
  EXPECT_EQ(Registry::Get(gadget, "Doubled"), Value(8));

  const engine::PropertyInfo* level = kind.FindProperty("Level");
  ASSERT_NE(level, nullptr);
  EXPECT_TRUE(level->isStatic && level->readable && level->writable);
  // The property's setter writes level_, and the static field "level" reads the same variable, so
  // 6 written through one name comes back through the other.
  ASSERT_TRUE(Registry::SetStatic(kind, "Level", 6));
  EXPECT_EQ(Gadget::level_, 6);
  EXPECT_EQ(Registry::GetStatic(kind, "level"), Value(6));  // the static field behind it
  std::string error;
  // The member count exists, but it belongs to an instance, so a static read has nothing to read
  // from.
  EXPECT_FALSE(Registry::GetStatic(kind, "count", &error).has_value());
  EXPECT_EQ(error, "Gadget has no readable static member \"count\"");
  EXPECT_FALSE(kind.FindField("secret")->isPublic);
  EXPECT_FALSE(kind.FindProperty("Secret")->isPublic);
  EXPECT_TRUE(doubled->isPublic);
  // The variable is static and outlives the fixture, so it is put back for the tests that run
  // later in this process.
  Gadget::level_ = 0;
}

TEST(RegistryValues, PlainValuesDescribeTheirParts) {
  glm::vec3 v{1, 2, 3};
  // Runs without the fixture, as plain structs have no engine object behind them. Accessors take
  // the address of the value, and a kind can be found by its C++ type as well as by its name.
  const engine::KindInfo* vec3 = Registry::Find(typeid(glm::vec3));
  ASSERT_NE(vec3, nullptr);
  EXPECT_EQ(vec3->name(), "Vector3");
  ASSERT_TRUE(vec3->FindField("y")->set(&v, 7.0f, nullptr));
  EXPECT_EQ(v, glm::vec3(1, 7, 3));
  engine::Color c = engine::Color::white();
  ASSERT_TRUE(Registry::Find("Color")->FindField("a")->set(&c, 0.5f, nullptr));
  EXPECT_EQ(c, engine::Color(1, 1, 1, 0.5f));
  // The glm constructor used here takes w first, so w is 1 and x, y and z are 0.
  const glm::quat identity{1, 0, 0, 0};
  EXPECT_EQ(Registry::Find(typeid(glm::quat))->FindField("w")->get(&identity), Value(1.0f));
}

TEST_F(RegistryTest, ListsTheFieldsThatHoldReferences) {
  gadget->target = object;
  // The empty entry in the middle must be dropped: three peers give two targets.
  gadget->peers = {other, nullptr, gadget};
  // The owner sits inside a record inside a list, and is reported under the outer field's name,
  // "sheets".
  gadget->sheets = {Sheet{1, {}, {}, other->gameObject()}};
  // The object that a wired listener calls counts as a reference too.
  gadget->onCount.persistentListeners().push_back({other, "Add", false, ""});

  std::vector<std::pair<std::string, std::vector<engine::Object*>>> found;
  // A field that can hold a reference is listed even when it is empty, while fields such as count
  // are left out. The order is that of registration.
  for (const auto& rf : Registry::ReferenceFields(gadget)) found.emplace_back(rf.field->name, rf.targets);
  const std::vector<std::pair<std::string, std::vector<engine::Object*>>> expected = {
      {"target", {object}},
      {"node", {}},
      {"peer", {}},
      {"any", {}},
      {"peers", {other, gadget}},
      {"sheet", {}},
      {"sheets", {other->gameObject()}},
      {"onPoke", {}},
      {"onCount", {other}},
  };
  EXPECT_EQ(found, expected);
}

TEST_F(RegistryTest, CoreKindsExposePlacementActivityAndNames) {
  engine::Transform* t = object->transform();
  ASSERT_TRUE(Registry::Set(t, "localPosition", glm::vec3(1, 2, 3)));
  ASSERT_TRUE(Registry::Set(t, "localScale", glm::vec3(2)));
  EXPECT_EQ(t->localPosition(), glm::vec3(1, 2, 3));
  EXPECT_EQ(Registry::Get(t, "localScale"), Value(glm::vec3(2)));
  // SetActive is called as a method, and its effect is then read back through a property with
  // another name.
  const Value down = false;
  ASSERT_TRUE(Registry::Invoke(object, "SetActive", &down));
  EXPECT_FALSE(object->activeSelf());
  EXPECT_EQ(Registry::Get(object, "activeInHierarchy"), Value(false));
  ASSERT_TRUE(Registry::Set(object, "name", "Crate"));
  EXPECT_EQ(Registry::Get(gadget, "name"), Value("Crate"));  // components share their object's name
}

}  // namespace
}  // namespace reflect_test
