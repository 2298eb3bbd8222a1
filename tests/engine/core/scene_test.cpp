/*
 * Covers scene loading and the order in which the engine enumerates its objects. A fixture
 * installs a builder callback that creates a scene's objects by name or reports failure; the tests
 * request loads from outside a frame or from a component's Update, step the engine, and read the
 * outcome from the active scene, the recorder journal and the captured log. A load asked for
 * during a frame is carried out at its end: the old scene is torn down, the new one wakes, and
 * then OnLevelWasLoaded goes out to survivors and newcomers.
 */
#include <gtest/gtest.h>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/platform/log.h"
#include "tests/support/engine_test.h"

namespace {

using engine::Object;
using engine::Ref;
using engine::SceneObject;
using testing_support::EngineTest;
using testing_support::Recorder;
using Journal = std::vector<std::string>;

// Belongs to no scene, so loading another one must leave it alone.
class Asset : public Object {
 public:
  explicit Asset(std::string name) : Object(std::move(name)) {}
};

// Installs a builder that knows two scenes and refuses other names, which gives the tests a
// successful and a failing load without any scene data.
class Scenes : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // "Menu" and "Reader" exist; each holds one root with a recorder named after the scene.
    E().setSceneBuilder([this](const std::string& name, engine::Scene& scene) {
      built.push_back(name);
      if (name != "Menu" && name != "Reader") {
        SceneObject::Create("Half-built");  // a failing builder may leave objects behind
        return false;
      }
      auto* root = SceneObject::Create(name + "Root");
      root->AddComponent<Recorder>();
      SceneObject::Create("Child", root->transform())->AddComponent<Recorder>();
      // While the builder runs, objects created without a parent land in the scene being built,
      // not in the one still active.
      EXPECT_EQ(root->scene(), &scene);
      EXPECT_FALSE(root->activeInHierarchy()) << "nothing comes alive before the build ends";
      return true;
    });
  }
  Journal built;
};

TEST_F(Scenes, LoadHappensAtTheEndOfTheFrame) {
  Recorder::Only() = {"Update", "Awake", "OnEnable", "OnDisable", "OnDestroy", "OnLevelWasLoaded", "Start"};
  auto* old = SceneObject::Create("Old");
  old->AddComponent<Recorder>()->onCall = [](Recorder&, const std::string& call) {
    if (call == "Update") engine::Engine::Get().LoadScene("Menu");
  };
  Recorder::Journal().clear();
  Step();
  EXPECT_EQ(E().activeScene().name(), "Menu");
  // The same index is handed to OnLevelWasLoaded, as the "(1)" in the journal shows.
  EXPECT_EQ(E().activeScene().buildIndex(), 1);
  EXPECT_EQ(E().loadedLevelCount(), 1);
  // Old finishes its Update before anything is torn down. Its teardown ends before MenuRoot wakes,
  // and OnLevelWasLoaded waits until root and child are both awake and enabled. Start is absent
  // because it belongs to the new scene's first frame, checked below.
  EXPECT_EQ(Recorder::Journal(),
            (Journal{"Old.Start", "Old.Update", "Old.OnDisable", "Old.OnDestroy", "MenuRoot.Awake",
                     "MenuRoot.OnEnable", "Child.Awake", "Child.OnEnable", "MenuRoot.OnLevelWasLoaded(1)",
                     "Child.OnLevelWasLoaded(1)"}));
  Recorder::Journal().clear();
  Recorder::Only() = {"Start"};
  Step();
  EXPECT_EQ(Recorder::Journal(), (Journal{"MenuRoot.Start", "Child.Start"}));
}

TEST_F(Scenes, SurvivorsStayAndHearOfTheLoad) {
  Recorder::Only() = {"OnLevelWasLoaded", "OnDestroy"};
  auto* keeper = SceneObject::Create("Keeper");
  keeper->AddComponent<Recorder>();
  auto* kid = SceneObject::Create("Kid", keeper->transform());
  Object::DontDestroyOnLoad(kid);  // a child keeps its root
  auto* asset = Object::Create<Asset>("Tex");
  Ref<Asset> assetRef = asset;
  SceneObject::Create("Template", E().templateHolder()->transform());
  E().LoadScene("Menu");
  Step();
  E().LoadScene("Reader");
  Step();
  EXPECT_EQ(keeper->scene(), &E().survivorScene());
  EXPECT_EQ(kid->scene(), &E().survivorScene());
  EXPECT_TRUE(assetRef) << "free-standing objects are not part of a scene";
  EXPECT_EQ(E().templateHolder()->transform()->childCount(), 1);
  // Keeper hears of both loads, ahead of the new scene's objects, and has no OnDestroy. Menu's
  // objects go child first when Reader replaces it.
  EXPECT_EQ(Recorder::Journal(), (Journal{"Keeper.OnLevelWasLoaded(1)", "MenuRoot.OnLevelWasLoaded(1)",
                                          "Child.OnLevelWasLoaded(1)", "Child.OnDestroy",
                                          "MenuRoot.OnDestroy", "Keeper.OnLevelWasLoaded(2)",
                                          "ReaderRoot.OnLevelWasLoaded(2)", "Child.OnLevelWasLoaded(2)"}));
}

TEST_F(Scenes, UnknownSceneKeepsTheCurrentOne) {
  engine::LogCapture log;
  // Outside a frame the load is complete when the call returns, so the roots can be read without a
  // Step().
  ASSERT_TRUE(E().LoadSceneImmediately("Menu"));
  // Held to prove that the very same root survives the failed load, not a rebuilt one of the same
  // name.
  Ref<SceneObject> root = E().activeScene().roots().front().get();
  E().LoadScene("Nowhere");
  Step();
  EXPECT_EQ(E().activeScene().name(), "Menu");
  EXPECT_TRUE(root);
  EXPECT_EQ(E().activeScene().roots().size(), 1u) << "the half-built objects are gone";
  // The one counted load is Menu; a failed attempt does not raise the number.
  EXPECT_EQ(E().loadedLevelCount(), 1);
  EXPECT_TRUE(log.contains("Scene \"Nowhere\" could not be loaded; staying in \"Menu\""));
}

TEST_F(Scenes, ImmediateLoadInsideAFrameWaitsForTheFrameEnd) {
  engine::LogCapture log;
  // Starts as true so that a false below shows that the callback ran and was turned down.
  bool answer = true;
  SceneObject::Create("Old")->AddComponent<Recorder>()->onCall = [&](Recorder&, const std::string& call) {
    if (call == "Update") answer = engine::Engine::Get().LoadSceneImmediately("Menu");
  };
  Step();
  EXPECT_FALSE(answer) << "not built yet when the call returned";
  EXPECT_EQ(E().activeScene().name(), "Menu");
  EXPECT_TRUE(log.contains("Scene \"Menu\" requested inside a frame; it loads at the end of the frame"));
}

TEST_F(Scenes, NoBuilderIsAnError) {
  engine::LogCapture log;
  E().setSceneBuilder(nullptr);
  EXPECT_FALSE(E().LoadSceneImmediately("Menu"));
  EXPECT_TRUE(log.contains("Scene \"Menu\" cannot be loaded: no scene builder is installed"));
}

TEST_F(Scenes, TemplatesCannotBeKeptAcrossLoads) {
  engine::LogCapture log;
  auto* t = SceneObject::Create("T", E().templateHolder()->transform());
  Object::DontDestroyOnLoad(t);
  EXPECT_TRUE(log.contains("A template cannot be kept across scene loads"));
  // The refusal leaves the template where it was, under its holder.
  EXPECT_EQ(t->parent(), E().templateHolder());
}

TEST_F(EngineTest, EnumerationOrderIsStable) {
  // B is made before A so that creation order and alphabetical order differ, and the expected list
  // can tell them apart.
  auto* b = SceneObject::Create("B");
  auto* a = SceneObject::Create("A");
  SceneObject::Create("A1", a->transform());
  auto* b1 = SceneObject::Create("B1", b->transform());
  auto* rec = b1->AddComponent<Recorder>();
  auto* survivor = SceneObject::Create("S");
  Object::DontDestroyOnLoad(survivor);
  SceneObject::Create("T", E().templateHolder()->transform());
  Object::Create<Asset>("Asset1");
  Object::Create<Asset>("Asset2");
  Journal names;
  E().ForEachObject([&](Object* o) {
    std::string kind = dynamic_cast<SceneObject*>(o)         ? ""
                       : dynamic_cast<engine::Transform*>(o) ? "~node"
                       : dynamic_cast<Recorder*>(o)          ? "~rec"
                                                             : "~asset";
    names.push_back(o->name() + kind);
  });
  // The active scene comes first, root by root in creation order: an object, its components, then
  // its children. After it come the survivors, the template holder with its templates, and last
  // the free-standing objects.
  EXPECT_EQ(names,
            (Journal{"B", "B~node", "B1", "B1~node", "B1~rec", "A", "A~node", "A1", "A1~node", "S", "S~node",
                     "Templates", "Templates~node", "T", "T~node", "Asset1~asset", "Asset2~asset"}));

  // Active-only by default: templates and disabled behaviours are left out.
  auto actives = E().AllSceneObjects();
  // Five objects in the active and survivor scenes plus the holder and T: unlike the typed search
  // below, this list includes the templates.
  EXPECT_EQ(actives.size(), 7u);
  std::vector<std::string> activeNames;
  for (auto* so : E().FindObjectsOfType<SceneObject>()) activeNames.push_back(so->name());
  EXPECT_EQ(activeNames, (Journal{"B", "B1", "A", "A1", "S"}));
  EXPECT_EQ(E().FindObjectsOfType<SceneObject>(true).size(), 7u);
  EXPECT_EQ(E().FindObjectOfType<Recorder>(), rec);
  // A switched-off behaviour counts as inactive although its scene object is still active.
  rec->setEnabled(false);
  EXPECT_EQ(E().FindObjectOfType<Recorder>(), nullptr);
  EXPECT_EQ(E().FindObjectOfType<Recorder>(true), rec);
  // Assets turn up without asking for inactive ones.
  EXPECT_EQ(E().FindObjectsOfType<Asset>().size(), 2u);
}

}  // namespace
