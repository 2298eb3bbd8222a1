/*
 * Loads textures, sprites and materials through `Resources` from files written to a scratch
 * folder. `SetUp` points the resource root at that folder and writes two images, one with a sprite
 * list beside it; tests add their own files and load them by path without an extension. Hand-made
 * PNG headers let the size limits be tested without storing any pixels.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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
    // At 32 x 16 the sheet splits into the two 16 x 16 sprites listed below; the red pixel lets a
    // test follow the image through encoding and loading.
    Texture image(32, 16, TextureFormat::RGBA32);
    image.SetPixel(0, 0, {255, 0, 0, 255});
    auto png = image.EncodeToPNG();
    Write("UI/Stars.png", std::string(png.begin(), png.end()));
    Write("UI/Stars.sprites.json",
          R"([{"name": "on", "rect": [0, 0, 16, 16]}, {"name": "off", "rect": [16, 0, 16, 16]}])");
    Write("UI/Logo.png", std::string(png.begin(), png.end()));
  }
  void TearDown() override {
    // The next test writes the same paths again, so an asset left in the cache could answer for
    // its file. This also runs before the base fixture closes the display and engine.
    Resources::ClearCache();
    Paths::SetResourcesOverride("");
    RenderTest::TearDown();
  }
  // A failed assertion returns from this helper only: the test is marked failed but carries on.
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
  // One sprite from Logo, which has no sprite list, plus two from Stars.
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0]->name(), "Logo");
}

// A PNG signature and header chunk stating `w` × `h`, and nothing after it.
std::string PngHeader(uint32_t w, uint32_t h) {
  std::string b = "\x89PNG\r\n\x1a\n";
  // The explicit length matters, since a plain C string would end at the first zero byte. The
  // stated chunk size 13 is two four-byte sides plus the five bytes appended last.
  b += std::string("\0\0\0\x0dIHDR", 8);
  // Sides are written high byte first, as PNG requires: 4097 becomes 0, 0, 16, 1.
  for (uint32_t v : {w, h})
    for (int shift = 24; shift >= 0; shift -= 8) b += char((v >> shift) & 0xFF);
  return b + std::string("\x08\x06\0\0\0", 5);
}

TEST_F(ResourceLoadersTest, MissingBrokenOrOversizedImagesAreNoneAndSaySo) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;
  };
  // 4097 is one past the limit on a single side, and the height of 10 shows that a small area does
  // not excuse it.
  const Case cases[] = {
      {"Broken", "not an image", "UI/Broken.png is not a PNG or JPEG image"},
      // A few bytes asking for a gigabyte of pixels: refused before any decoding.
      {"Huge", PngHeader(16384, 16384), "refused an image of 16384 x 16384 pixels (at most 4096 a side)"},
      {"Wide", PngHeader(4097, 10), "refused an image of 4097 x 10 pixels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write(std::string("UI/") + c.name + ".png", c.bytes);
    LogCapture log;
    EXPECT_EQ(Resources::Load<Texture>(std::string("UI/") + c.name), nullptr);
    EXPECT_TRUE(Resources::LoadAll<Sprite>(std::string("UI/") + c.name).empty());
    EXPECT_TRUE(log.containsText(c.message)) << c.message;
  }
  LogCapture log;
  EXPECT_EQ(Resources::Load<Texture>("UI/Nothing"), nullptr);
}

TEST_F(ResourceLoadersTest, AFileFarLargerThanItsImageIsRefusedUnread) {
  // A small image's header at the front of three gigabytes (sparse: nothing is written).
  Write("UI/Padded.png", PngHeader(64, 64));
  const std::string file = dir.str() + "/UI/Padded.png";
  // The `ull` suffix is needed because 3 << 30 is 3221225472, too large for a 32-bit int. Growing
  // the file keeps the header at its front.
  std::filesystem::resize_file(file, 3ull << 30);
  std::string error;
  EXPECT_FALSE(Texture::ReadImageFile(file, &error));
  EXPECT_NE(error.find("refused a file of 3221225472 bytes for an image of 64 x 64 pixels"), std::string::npos)
      << error;
}

TEST_F(ResourceLoadersTest, MaterialsAreDataAssets) {
  // As a data asset the keywords go under `shaderKeywords`, whereas `Material::FromJson` reads
  // them from `keywords`.
  Write("Effects/Dissolve.json",
        R"({"kind": "Material", "fields": {"effect": "Dissolve", "shaderKeywords": ["LEFT_DIR"]}})");
  Material* m = Resources::Load<Material>("Effects/Dissolve");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->effect(), "Dissolve");
  EXPECT_TRUE(m->IsKeywordEnabled("LEFT_DIR"));
}

}  // namespace
}  // namespace engine
