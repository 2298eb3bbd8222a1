/*
 * Checks REF, which reads and writes members by name through the registered kinds. A small family
 * of kinds is registered first, with a record, a base, a property that shares its name with a
 * field, markers, a read-only property and a static one. The tests look members up on a probe
 * component and compare both the values and the exact log lines. Failed lookups do not throw:
 * reads give an empty optional, and the log capture in the fixture shows the reason.
 */
#include "src/util/ref.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/platform/log.h"
#include "engine/render/texture.h"
#include "tests/support/engine_test.h"

namespace hikaya {

// A small family of kinds with the member shapes the lookups tell apart.
struct RefPair {
  // The defaults in these types are mostly distinct numbers, so a test can tell from the value
  // alone which member was read.
  int x = 3;
  int y = 4;
};
class RefBase : public engine::Behaviour {
 public:
  int baseCount = 1;
  engine::Ref<engine::Texture> baseTexture;
};
class RefProbe : public RefBase {
 public:
  int count = 2;
  float speed = 0.5f;  // a field beside a property of the same name and another type
  // This member is not registered itself and is reached by name through the int property "speed".
  int speedSetting = 7;
  int marked = 5;
  RefPair pair;
  engine::Ref<RefProbe> other;
  engine::Ref<engine::Texture> first, second;
  // Being static, it keeps its value from one test to the next, so a test that changes it has to
  // put it back.
  static inline int shared = 11;

  int Speed() const { return speedSetting; }
  void setSpeed(int v) { speedSetting = v; }
  int Marked() const { return marked; }
  void setMarked(int v) { marked = v; }
  int ReadOnly() const { return 42; }
  static int Shared() { return shared; }
  static void setShared(int v) { shared = v; }
};

// A record is a plain value without a base kind, so a dotted name goes through a copy of it and
// not through an object.
HIKAYA_REFLECT_RECORD(RefPair) { kind.field("x", &RefPair::x).field("y", &RefPair::y); }
HIKAYA_REFLECT(RefBase, engine::Behaviour) {
  kind.field("baseCount", &RefBase::baseCount).field("baseTexture", &RefBase::baseTexture);
}
HIKAYA_REFLECT(RefProbe, RefBase) {
  // The order of the chain matters: markers apply to the property registered just before them,
  // here Marked. Speed is registered both as a float field and as an int property, and ReadOnly
  // has no setter.
  kind.field("count", &RefProbe::count)
      .field("speed", &RefProbe::speed)
      .field("pair", &RefProbe::pair)
      .field("other", &RefProbe::other)
      .field("first", &RefProbe::first)
      .field("second", &RefProbe::second, /*isPublic=*/false)
      .property("speed", &RefProbe::Speed, &RefProbe::setSpeed)
      .property("Marked", &RefProbe::Marked, &RefProbe::setMarked)
      .markers({"Range", "Tooltip"})
      .property("ReadOnly", &RefProbe::ReadOnly)
      .property("Shared", &RefProbe::Shared, &RefProbe::setShared);
}

namespace {

using engine::LogLevel;

class REFTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The scene object owns the component, so this plain pointer is valid while that object lives.
    probe = engine::SceneObject::Create("Probe")->AddComponent<RefProbe>();
  }
  RefProbe* probe = nullptr;
  // As a member it exists before SetUp runs, so messages logged during set-up are caught as well.
  // The tests that expect an empty log depend on set-up logging nothing.
  engine::LogCapture log;
};

TEST_F(REFTest, ReadsWalkFromTheKindThroughItsBasesPropertiesOfTheAskedTypeFirst) {
  EXPECT_EQ(REF::GetObjectValue<int>(probe, "count"), 2);
  EXPECT_EQ(REF::GetObjectValue<int>(probe, "baseCount"), 1);
  EXPECT_EQ(REF::GetObjectValue<int>(probe, "speed"), 7) << "the int property";
  // Same name, other type: the property is an int and does not fit, so the lookup goes on to the
  // float field and finds 0.5.
  EXPECT_EQ(REF::GetObjectValue<float>(probe, "speed"), 0.5f) << "not an int: the float field";
  EXPECT_TRUE(log.messages(LogLevel::Error).empty());
}

TEST_F(REFTest, FailedReadsAndWritesLogWhyAndChangeNothing) {
  EXPECT_EQ(REF::GetObjectValue<int>(probe, "missing"), std::nullopt);
  EXPECT_EQ(REF::GetObjectValue<std::string>(probe, "count"), std::nullopt);
  // The getter would give 42, but a property without a setter is skipped even for reading, and no
  // field of that name exists to fall back on.
  EXPECT_EQ(REF::GetObjectValue<int>(probe, "ReadOnly"), std::nullopt) << "read-only is passed over";
  REF::SetObjectValue<int>(probe, "missing", 1);
  REF::SetObjectValue<std::string>(probe, "count", "x");
  // The whole list is compared in the order of the calls above, so the wording and spacing of each
  // message count. A missing name is reported differently by a read and by a write, while a wrong
  // type gives the same line for both.
  const std::vector<std::string> expected = {"int property not found : missing", "property value not string",
                                             "int property not found : ReadOnly", "int   missing property not found",
                                             "property value not string"};
  EXPECT_EQ(log.messages(LogLevel::Error), expected);
  EXPECT_EQ(probe->count, 2);
}

TEST_F(REFTest, APropertyWithMarkersOtherThanHiddenIsLoggedWhenFound) {
  EXPECT_EQ(REF::GetObjectValue<int>(probe, "Marked"), 5);
  // The line names the property and its first marker, Range. Finding markers does not stop the
  // read, which still returns 5.
  EXPECT_EQ(log.messages(LogLevel::Info), std::vector<std::string>{"1122=Marked___Range   2"});
}

TEST_F(REFTest, WritesGoToThePropertyOrTheFieldFound) {
  // The type of the value picks the destination: the int goes through the property into
  // speedSetting, and the float goes into the field. The third write reaches a field registered on
  // the base kind.
  REF::SetObjectValue<int>(probe, "speed", 9);
  REF::SetObjectValue<float>(probe, "speed", 1.5f);
  REF::SetObjectValue<int>(probe, "baseCount", 6);
  EXPECT_EQ(probe->speedSetting, 9);
  EXPECT_EQ(probe->speed, 1.5f);
  EXPECT_EQ(probe->baseCount, 6);
}

TEST_F(REFTest, DottedNamesGoOneLevelDeepThroughRecordsAndObjects) {
  probe->other = engine::SceneObject::Create("Other")->AddComponent<RefProbe>();
  probe->other->count = 8;
  EXPECT_EQ(REF::GetComponentValue<int>(probe, "pair.y"), 4);
  EXPECT_EQ(REF::GetComponentValue<int>(probe, "pair.y.z"), 4) << "a third part is not used";
  EXPECT_EQ(REF::GetComponentValue<int>(probe, "other.count"), 8);

  // Changing x alters a copy of the pair, which must be stored in the component again. Through
  // other no such step is needed, since it refers to an object.
  REF::SetComponentValue<int>(probe, "pair.x", 30);
  EXPECT_EQ(probe->pair.x, 30) << "the record is written back";
  REF::SetComponentValue<int>(probe, "other.count", 80);
  EXPECT_EQ(probe->other->count, 80);
  EXPECT_TRUE(log.entries().empty());

  REF::SetComponentValue<int>(probe, "nothing.x", 1);
  EXPECT_TRUE(log.entries().empty()) << "a first part that names nothing is not worth a line";
  // Unlike the write above, a read with an unknown first part is logged, with the full dotted name
  // in the message.
  EXPECT_EQ(REF::GetComponentValue<int>(probe, "nothing.x"), std::nullopt);
  EXPECT_EQ(log.messages(LogLevel::Error), std::vector<std::string>{"int property not found : nothing.x"});
}

TEST_F(REFTest, StaticPropertiesOfAKind) {
  const engine::KindInfo* kind = engine::Registry::Find("RefProbe");
  ASSERT_TRUE(kind);
  // A static property belongs to the kind, so the lookup takes the kind's description and needs no
  // component.
  EXPECT_EQ(REF::GetComponentStaticValue<int>(*kind, "Shared"), 11);
  REF::SetComponentStaticValue<int>(*kind, "Shared", 12);
  EXPECT_EQ(RefProbe::shared, 12);
  EXPECT_EQ(REF::GetComponentStaticValue<int>(*kind, "Nope"), std::nullopt);
  // A missing static name is reported as a value that is not an int, unlike the message for a
  // missing member on an object.
  EXPECT_EQ(log.messages(LogLevel::Error), std::vector<std::string>{"property value not int"});
  RefProbe::shared = 11;
}

TEST_F(REFTest, FieldsHoldingAnObjectAreFoundByIdentityAcrossComponentsAndObjects) {
  auto* texture = engine::Object::Create<engine::Texture>(2, 2);
  // It has the same size as the other texture, so a search that compared contents and not identity
  // would also return the field holding it.
  auto* lookalike = engine::Object::Create<engine::Texture>(2, 2);
  probe->first = texture;
  probe->second = texture;  // not public, still found
  probe->baseTexture = lookalike;
  std::vector<std::string> names;
  for (const engine::FieldInfo* f : REF::GetObjectAllFields(probe, texture)) names.push_back(f->name);
  // Fields come in the order they were registered. baseTexture is left out because it holds the
  // lookalike.
  EXPECT_EQ(names, (std::vector<std::string>{"first", "second"}));

  auto* elsewhere = engine::SceneObject::Create("Elsewhere")->AddComponent<RefProbe>();
  elsewhere->baseTexture = texture;
  const auto onProbe = REF::GetSceneObjectAllFields(probe->gameObject(), texture);
  ASSERT_EQ(onProbe.size(), 2u);
  EXPECT_EQ(onProbe[0].component, probe);
  const auto everywhere = REF::GetSceneObjectsAllFields(texture);
  // Two matches on the probe and one on the other object make three, with the later object's match
  // last. That one sits in a field registered on the base kind, which shows that the search covers
  // bases too.
  ASSERT_EQ(everywhere.size(), 3u);
  EXPECT_EQ(everywhere[2].component, elsewhere);
  EXPECT_EQ(everywhere[2].fieldInfo->name, "baseTexture");
}

}  // namespace
}  // namespace hikaya
