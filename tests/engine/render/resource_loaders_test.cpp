#include <gtest/gtest.h>

#include "engine/platform/file_io.h"
#include "engine/platform/log.h"
#include "engine/platform/paths.h"
#include "engine/reflect/resources.h"
#include "engine/render/material.h"
#include "engine/render/sprite.h"
#include "render_fixture.h"
#include "tests/support/scratch_dir.h"

namespace engine {
namespace {

using testing_render::RenderTest;

class ResourceLoadersTest : public RenderTest {
 protected:
  testing_support::ScratchDir dir;
  void SetUp() override {
    RenderTest::SetUp();
    Paths::SetResourcesOverride(dir.str());
    Texture image(32, 16, TextureFormat::RGBA32);
    image.SetPixel(0, 0, {255, 0, 0, 255});
    auto png = image.EncodeToPNG();
    Write("UI/Stars.png", std::string(png.begin(), png.end()));
    Write("UI/Stars.sprites.json",
          R"([{"name": "on", "rect": [0, 0, 16, 16]}, {"name": "off", "rect": [16, 0, 16, 16]}])");
    Write("UI/Logo.png", std::string(png.begin(), png.end()));
  }
  void TearDown() override {
    Resources::ClearCache();
    Paths::SetResourcesOverride("");
    RenderTest::TearDown();
  }
  void Write(const std::string& path, const std::string& bytes) {
    ASSERT_TRUE(FileIO::WriteFileAtomically(dir.str() + "/" + path, bytes));
  }
};

TEST_F(ResourceLoadersTest, PngLoadsAsATextureAndAsItsSprites) {
  Texture* t = Resources::Load<Texture>("UI/Stars");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->name(), "Stars");
  EXPECT_EQ(t->width(), 32);
  EXPECT_EQ(Resources::Load<Texture>("UI/Stars"), t);  // cached

  auto stars = Resources::LoadAll<Sprite>("UI/Stars");
  ASSERT_EQ(stars.size(), 2u);
  EXPECT_EQ(stars[1]->name(), "off");
  ASSERT_NE(stars[0]->texture(), nullptr);
  EXPECT_EQ(stars[0]->texture()->GetPixel(0, 0), (Color32{255, 0, 0, 255}));

  // All sprites of a folder, by file: Logo (one sprite named like the file), then Stars.
  auto all = Resources::LoadAll<Sprite>("UI");
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0]->name(), "Logo");
}

TEST_F(ResourceLoadersTest, MissingOrBrokenImagesAreNone) {
  Write("UI/Broken.png", "not an image");
  LogCapture log;
  EXPECT_EQ(Resources::Load<Texture>("UI/Nothing"), nullptr);
  EXPECT_EQ(Resources::Load<Texture>("UI/Broken"), nullptr);
  EXPECT_TRUE(Resources::LoadAll<Sprite>("UI/Broken").empty());
  EXPECT_TRUE(log.containsText("LoadImage: not a PNG or JPEG image"));
}

TEST_F(ResourceLoadersTest, MaterialsAreDataAssets) {
  Write("Effects/Dissolve.json",
        R"({"kind": "Material", "fields": {"effect": "Dissolve", "shaderKeywords": ["LEFT_DIR"]}})");
  Material* m = Resources::Load<Material>("Effects/Dissolve");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->effect(), "Dissolve");
  EXPECT_TRUE(m->IsKeywordEnabled("LEFT_DIR"));
}

}  // namespace
}  // namespace engine
