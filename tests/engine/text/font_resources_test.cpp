/*
 * Checks that a font file under an overridden resource root loads by its path without the
 * extension, and that its bare name then resolves to that same file.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/engine.h"
#include "engine/platform/paths.h"
#include "engine/reflect/resources.h"
#include "engine/text/font.h"
#include "tests/support/scratch_dir.h"

namespace engine {
namespace {

TEST(FontResources, FontsInTheResourceFolderLoadByPathAndAreFoundByName) {
  Engine::Init();
  testing_support::ScratchDir dir;
  Paths::SetResourcesOverride(dir.str());
  std::filesystem::create_directories(dir.path() / "Fonts");
  // Copying under another name lets the check on name() tell the file's stem from the DejaVu name
  // of the font itself.
  std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                             dir.path() / "Fonts/Body.ttf");

  Font* loaded = Resources::Load<Font>("Fonts/Body");
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->name(), "Body");
  EXPECT_GT(loaded->metrics(12).lineHeight, 0);
  EXPECT_EQ(Font::ResolvePath("Body"), (dir.path() / "Fonts/Body.ttf").string());

  Resources::ClearCache();
  Paths::SetResourcesOverride("");
  Engine::Shutdown();
}

}  // namespace
}  // namespace engine
