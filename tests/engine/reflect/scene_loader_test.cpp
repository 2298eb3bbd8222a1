// Scenes are built by name from Scenes/<name>.json through the engine.

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/platform/log.h"
#include "tests/engine/reflect/data_test.h"
#include "tests/engine/reflect/gadgets.h"

namespace reflect_test {
namespace {

class SceneLoaderTest : public DataTest {
 protected:
  // Gives the names of the active scene's top objects in the scene's own order, which the tests
  // compare as well.
  std::vector<std::string> RootNames() {
    std::vector<std::string> out;
    for (auto& r : E().activeScene().roots()) out.push_back(r->name());
    return out;
  }
};

TEST_F(SceneLoaderTest, BuildsTheNamedSceneAndWakesItOnceComplete) {
  // This object must be gone afterwards: loading replaces the scene and does not add to it.
  engine::SceneObject::Create("Old");
  ASSERT_TRUE(E().LoadSceneImmediately("Shelf"));
  EXPECT_EQ(E().activeScene().name(), "Shelf");
  EXPECT_EQ(RootNames(), (std::vector<std::string>{"Shelf", "Lamp"}));
  auto gadgets = E().FindObjectsOfType<Gadget>();
  ASSERT_EQ(gadgets.size(), 2u);
  // Awake copies count into countAtAwake, so 2 and 5 show that the fields were filled before it
  // ran. Waking too early would record the default, 0.
  EXPECT_EQ(gadgets[0]->countAtAwake, 2);
  EXPECT_EQ(gadgets[1]->countAtAwake, 5);
  EXPECT_TRUE(E().templateHolder()->children().empty());  // nothing left staged
}

TEST_F(SceneLoaderTest, LoadsARequestedSceneAtTheEndOfTheFrame) {
  E().LoadScene("Empty");
  // LoadScene only makes the request. The old scene stays active until Step has run the frame to
  // its end.
  EXPECT_NE(E().activeScene().name(), "Empty");
  Step();
  EXPECT_EQ(E().activeScene().name(), "Empty");
  EXPECT_TRUE(RootNames().empty());
}

TEST_F(SceneLoaderTest, KeepsTheCurrentSceneWhenTheNewOneCannotBeBuilt) {
  ASSERT_TRUE(E().LoadSceneImmediately("Shelf"));
  struct Case {
    const char* name;
    const char* error;
  };
  // An unknown field, a missing file and a path that leaves the folder each stop the load at a
  // different point.
  const Case cases[] = {
      {"Broken",
       "Scenes/Broken.json: object \"Shelf\", component \"Gadget\", field \"cuont\": unknown field"},
      {"Nowhere", "Scene \"Nowhere\": no Scenes/Nowhere.json in the resource folder"},
      {"../Scenes/Shelf", "Scene \"../Scenes/Shelf\": the name must stay inside the resource folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::LogCapture log;
    EXPECT_FALSE(E().LoadSceneImmediately(c.name));
    // Two errors are expected in this order, first the cause and then the outcome.
    EXPECT_EQ(log.messages(engine::LogLevel::Error),
              (std::vector<std::string>{c.error, "Scene \"" + std::string(c.name) +
                                                     "\" could not be loaded; staying in \"Shelf\""}));
    EXPECT_EQ(E().activeScene().name(), "Shelf");
    EXPECT_EQ(RootNames(), (std::vector<std::string>{"Shelf", "Lamp"}));
    // Inactive gadgets are counted too, so parts left over from a half-built scene would raise the
    // number above 2.
    EXPECT_EQ(E().FindObjectsOfType<Gadget>(true).size(), 2u);
  }
}

}  // namespace
}  // namespace reflect_test
