/*
 * Exercises the resource cache against the fixture folder. Paths are given without an extension; a
 * loader chosen by extension and kind reads the file, and later loads of the same path return the
 * same object. The tests follow an asset from its first load through sharing, failures and
 * unloading, and count loader runs to tell a cached answer from a fresh read. Templates get their
 * own tests, because they are inactive object trees and a path can stand for the tree or for a
 * component on its root.
 */
#include "engine/reflect/resources.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/platform/file_io.h"
#include "engine/platform/log.h"
#include "engine/reflect/data_file.h"
#include "tests/engine/reflect/data_test.h"
#include "tests/engine/reflect/gadgets.h"

namespace reflect_test {
namespace {

using engine::Resources;

// A loader of another subsystem's kind: a text file is a Note.
class Note : public engine::Object {
 public:
  std::string text;
};
// Counts runs of the loader below. A cache hit leaves it unchanged.
int g_noteLoads = 0;

// Registration is a call, and a call at namespace scope needs a variable to initialise. The comma
// operator drops the call's result and yields true, so the loader is in place before the tests
// run. A file that cannot be read gives a Note with empty text.
[[maybe_unused]] const bool g_noteLoader =
    (Resources::RegisterLoader<Note>(".txt",
                                     [](const std::string& file) -> std::vector<engine::Object*> {
                                       ++g_noteLoads;
                                       auto* note = engine::Object::Create<Note>();
                                       note->text = engine::FileIO::ReadFile(file).value_or("");
                                       return {note};
                                     }),
     true);

class ResourcesTest : public DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    // The counter is global, so it would otherwise carry over from the test before.
    g_noteLoads = 0;
  }
  static std::vector<std::string> Texts(const std::vector<Note*>& notes) {
    std::vector<std::string> out;
    for (Note* n : notes) out.push_back(n->text);
    return out;
  }
};

TEST_F(ResourcesTest, LoadsByPathThroughTheLoaderOfTheKindAndCaches) {
  Note* note = Resources::Load<Note>("Notes/a");
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->text, "first note\n");
  // Three loads of one path, one of them through the base kind, give the same pointer and a single
  // loader run.
  EXPECT_EQ(Resources::Load<Note>("Notes/a"), note);
  EXPECT_EQ(Resources::Load<engine::Object>("Notes/a"), note);  // any kind
  EXPECT_EQ(g_noteLoads, 1);
  EXPECT_EQ(Resources::PathOf(note), "Notes/a");

  auto* palette = Resources::Load<Palette>("Data/Palette");
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(palette->name(), "Palette");
  EXPECT_EQ(palette->colors.size(), 2u);
  // Its fallback names Data/Palette in the file. That palette is loaded already, so the pointer
  // must be the same and not a second copy.
  auto* warm = Resources::Load<Palette>("Data/Warm");
  ASSERT_NE(warm, nullptr);
  EXPECT_EQ(warm->fallback.get(), palette);  // an asset reference shares the cached asset
}

TEST_F(ResourcesTest, MissingAssetsAreNoneWithOneWarningEach) {
  engine::LogCapture log;
  // Asked for twice but reported once: the three loads here give two warnings.
  EXPECT_EQ(Resources::Load<Palette>("Data/Nope"), nullptr);
  EXPECT_EQ(Resources::Load<Palette>("Data/Nope"), nullptr);
  // Note is not registered with the registry, so the message shows its C++ type name, where
  // Palette shows its short one.
  EXPECT_EQ(Resources::Load<Note>("Data/Palette"), nullptr);  // there, but not a Note
  EXPECT_EQ(log.messages(engine::LogLevel::Warning),
            (std::vector<std::string>{
                "Resources: no Palette at 'Data/Nope'",
                "Resources: no reflect_test::(anonymous namespace)::Note at 'Data/Palette'"}));
  EXPECT_TRUE(log.messages(engine::LogLevel::Error).empty());

  // A restarted engine starts afresh: the cache is empty and the warning comes again.
  engine::Engine::Shutdown();
  engine::Engine::Init();
  // Drops whatever was logged so far, so the next check sees only the load after the restart.
  log.clear();
  EXPECT_EQ(Resources::Load<Palette>("Data/Nope"), nullptr);
  EXPECT_EQ(log.messages(engine::LogLevel::Warning),
            std::vector<std::string>{"Resources: no Palette at 'Data/Nope'"});
}

TEST_F(ResourcesTest, RefusesPathsThatLeaveTheResourceFolder) {
  // Not only paths that lead outside are refused. "Data//Palette" and "./Data/Palette" would stay
  // inside the folder, but a path must be in its plain form, with forward slashes and no empty or
  // dot parts.
  for (const char* path : {"../fixtures/Data/Palette", "/etc/passwd", "Data//Palette", "Data\\Palette",
                           "./Data/Palette", "Data/", ""}) {
    SCOPED_TRACE(path);
    engine::LogCapture log;
    EXPECT_EQ(Resources::Load<Palette>(path), nullptr);
    EXPECT_EQ(log.messages(engine::LogLevel::Warning),
              std::vector<std::string>{"Resources: refused the path '" + std::string(path) +
                                       "': it must stay inside the resource folder"});
  }
}

TEST_F(ResourcesTest, BrokenOrSelfReferringFilesLogOneError) {
  engine::LogCapture log;
  // The two failures differ: a field of the wrong type makes the whole load fail, while a file
  // that refers to itself still loads, with the looping reference left empty.
  EXPECT_EQ(Resources::Load<Palette>("Broken/Palette"), nullptr);
  auto* loop = Resources::Load<Palette>("Cycles/Loop");
  ASSERT_NE(loop, nullptr);
  EXPECT_FALSE(loop->fallback);
  EXPECT_EQ(log.messages(engine::LogLevel::Error),
            (std::vector<std::string>{
                "Resources: Broken/Palette.json: Palette, field \"title\": expected string, not a number",
                "Resources: 'Cycles/Loop.json' refers to itself while loading"}));
  EXPECT_TRUE(log.messages(engine::LogLevel::Warning).empty());
  // The one palette that remains is the loop.
  EXPECT_TRUE(E().FindObjectsOfType<Palette>().size() == 1u);  // the broken one left nothing
}

TEST_F(ResourcesTest, LoadsEverythingOfAKindInAFolderOrAFile) {
  EXPECT_EQ(Texts(Resources::LoadAll<Note>("Notes")),
            (std::vector<std::string>{"first note\n", "second note\n", "third note\n"}));
  // A path to a single file gives a list of one. It comes from the cache, so the count below is
  // still 3.
  EXPECT_EQ(Texts(Resources::LoadAll<Note>("Notes/b")), std::vector<std::string>{"second note\n"});
  EXPECT_EQ(g_noteLoads, 3);
  engine::LogCapture log;
  std::vector<std::string> titles;
  for (Palette* p : Resources::LoadAll<Palette>("Data")) titles.push_back(p->title);
  EXPECT_EQ(titles, (std::vector<std::string>{"base", "warm"}));  // the sprite list is not an asset
  // Unlike Load, LoadAll finds nothing without a warning.
  EXPECT_TRUE(Resources::LoadAll<Note>("Nothing").empty());
  EXPECT_TRUE(log.entries().empty());
}

TEST_F(ResourcesTest, UnloadsOnlyWhatNothingButTheCacheHolds) {
  engine::Ref<Note> kept = Resources::Load<Note>("Notes/a");
  // A plain pointer does not keep an asset loaded. After the unload below, dropped, warm and base
  // point at destroyed objects and must not be used.
  Note* dropped = Resources::Load<Note>("Notes/b");
  Note* pinned = Resources::Load<Note>("Notes/sub/c");
  // The flag keeps the asset loaded although no Ref holds it.
  pinned->setHideFlags(engine::HideFlags::DontUnloadUnusedAsset);
  Palette* warm = Resources::Load<Palette>("Data/Warm");  // holds Data/Palette
  Palette* base = warm->fallback.get();
  ASSERT_TRUE(kept && dropped && pinned && base);

  // Warm has to go first, as its fallback is what holds the palette; one call must follow that
  // chain to the end.
  EXPECT_EQ(Resources::UnloadUnusedAssets(), 3);  // b, Warm, then the Palette Warm held
  EXPECT_TRUE(kept);
  EXPECT_TRUE(Resources::IsCached(kept.get()));
  EXPECT_TRUE(Resources::IsCached(pinned));
  EXPECT_EQ(E().FindObjectsOfType<Palette>().size(), 0u);
  EXPECT_EQ(E().FindObjectsOfType<Note>().size(), 2u);

  // Unloaded assets load again, fresh.
  g_noteLoads = 0;
  EXPECT_NE(Resources::Load<Note>("Notes/b"), nullptr);
  EXPECT_EQ(g_noteLoads, 1);
  // The copy of b just loaded is held by a plain pointer alone, so it goes again and leaves the
  // kept and the pinned note.
  E().UnloadUnusedAssets();  // the engine forwards to the cache
  EXPECT_EQ(E().FindObjectsOfType<Note>().size(), 2u);
}

TEST_F(ResourcesTest, TemplatesAreBuiltOnceInactiveUnderTheTemplateHolder) {
  auto* widget = Resources::Load<engine::SceneObject>("Templates/Widget");
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget->parent(), E().templateHolder());
  EXPECT_FALSE(widget->activeInHierarchy());
  EXPECT_EQ(Resources::Load<engine::SceneObject>("Templates/Widget"), widget);
  auto* gadget = widget->GetComponent<Gadget>();
  ASSERT_NE(gadget, nullptr);
  // The field starts at -1 and Awake overwrites it, so -1 shows that Awake did not run.
  EXPECT_EQ(gadget->countAtAwake, -1);  // never woken
  EXPECT_EQ(gadget->peer.get(), widget->transform()->Find("Knob")->gameObject()->GetComponent<Gadget>());
  // The default search skips inactive objects. Passing true includes them and finds the two
  // gadgets of the template.
  EXPECT_TRUE(E().FindObjectsOfType<Gadget>().empty());
  EXPECT_EQ(E().FindObjectsOfType<Gadget>(true).size(), 2u);
}

TEST_F(ResourcesTest, ATemplateAskedForAComponentKindGivesItsRootsComponent) {
  auto* gadget = Resources::Load<Gadget>("Templates/Widget");
  ASSERT_NE(gadget, nullptr);
  EXPECT_EQ(gadget->gameObject(), Resources::Load<engine::SceneObject>("Templates/Widget"));
  // The path is known for the component as well, which lets a reference to it be written as an
  // asset path.
  EXPECT_EQ(Resources::PathOf(gadget), "Templates/Widget");
  EXPECT_FALSE(Resources::IsCached(gadget));  // the template root is what is cached

  std::string error;
  auto roots = engine::DataFile::LoadObjects(
      R"({"object": {"name": "Shelf", "components": [ {"kind": "Gadget", "fields": {"peer": {"asset": "Templates/Widget"}}} ]}})",
      "t.json", nullptr, &error);
  ASSERT_EQ(roots.size(), 1u) << error;
  // The object in the data gets the template's own component, not a copy of it.
  EXPECT_EQ(roots[0]->GetComponent<Gadget>()->peer.get(), gadget);
  // Written back by the template's path, and read again as the same component.
  auto again =
      engine::DataFile::LoadObjects(engine::DataFile::WriteTemplate(roots[0]), "w.json", nullptr, &error);
  ASSERT_EQ(again.size(), 1u) << error;
  EXPECT_EQ(again[0]->GetComponent<Gadget>()->peer.get(), gadget);
}

TEST_F(ResourcesTest, TemplatesStayWhileAnythingRefersIntoThem) {
  // The Ref points at a component, not at the root that is cached, and still has to keep the whole
  // tree loaded.
  engine::Ref<Gadget> part = Resources::Load<Gadget>("Templates/Plain");
  ASSERT_TRUE(part);
  EXPECT_EQ(Resources::UnloadUnusedAssets(), 0);
  EXPECT_TRUE(part);
  part.reset();
  // The tree counts as one asset, however many objects it has.
  EXPECT_EQ(Resources::UnloadUnusedAssets(), 1);
  EXPECT_TRUE(E().templateHolder()->children().empty());
}

}  // namespace
}  // namespace reflect_test
