/*
 * Checks how sprites are cut from a texture, either directly by rect or from a JSON list kept
 * beside the image. Before each test the fixture builds a blank 128 x 64 sheet, and the expected
 * UVs and bounds errors follow from that size. Some tests pass the sheet straight to the sprite
 * code; the last one writes it out as PNG files, so that image and list are found by path. A bad
 * list has to give no sprites at all, plus a message naming the faulty entry.
 */
#include "engine/render/sprite.h"

#include <gtest/gtest.h>

#include "engine/platform/file_io.h"
#include "engine/platform/log.h"
#include "render_fixture.h"
#include "tests/support/scratch_dir.h"

namespace engine {
namespace {

using testing_render::RenderTest;

class SpriteTest : public RenderTest {
 protected:
  Texture* sheet = nullptr;
  void SetUp() override {
    RenderTest::SetUp();
    sheet = Object::Create<Texture>(128, 64, TextureFormat::RGBA32, false, "Stars");
  }
  // A failed ASSERT leaves only this helper, so the calling test is marked as failed but still
  // runs on.
  void WriteImage(const std::string& path) {
    auto png = sheet->EncodeToPNG();
    ASSERT_TRUE(FileIO::WriteFileAtomically(path, std::string(png.begin(), png.end())));
  }
};

TEST_F(SpriteTest, WholeTextureSpriteAndUvs) {
  Sprite* whole = Sprite::Create(sheet);
  EXPECT_EQ(whole->name(), "Stars");
  EXPECT_EQ(whole->rect().width, 128);
  Sprite* part = Sprite::Create(sheet, {32, 16, 32, 16}, {0, 0}, 100, "part");
  // UVs are the rect divided by the sheet size: 32/128 and 16/64 give 0.25, (32+32)/128 and
  // (16+16)/64 give 0.5.
  EXPECT_EQ(part->uvMin(), glm::vec2(0.25f, 0.25f));
  EXPECT_EQ(part->uvMax(), glm::vec2(0.5f, 0.5f));
  Object::DestroyImmediate(sheet);
  EXPECT_EQ(part->texture(), nullptr);  // a handle, not a dangling pointer
}

TEST_F(SpriteTest, SidecarListCutsNamedSprites) {
  std::vector<Sprite*> sprites;
  std::string error;
  // The list contains a // comment, so the parser has to accept comments for this to pass.
  ASSERT_TRUE(SpriteSheet::ParseSidecar(R"([
      {"name": "on", "rect": [0, 0, 64, 64], "pivot": [0, 1]},
      {"name": "off", "rect": [64, 0, 64, 64]}   // pivot defaults to the centre
    ])",
                                        "Stars.sprites.json", sheet, sprites, &error))
      << error;
  ASSERT_EQ(sprites.size(), 2u);
  EXPECT_EQ(sprites[0]->name(), "on");
  EXPECT_EQ(sprites[0]->pivot(), glm::vec2(0, 1));
  EXPECT_EQ(sprites[1]->name(), "off");
  EXPECT_EQ(sprites[1]->rect().x, 64);
  EXPECT_EQ(sprites[1]->pivot(), glm::vec2(0.5f, 0.5f));
  EXPECT_EQ(sprites[1]->texture(), sheet);
}

TEST_F(SpriteTest, MalformedSidecarsMakeNoSpritesAndSayWhy) {
  struct Case {
    const char* json;
    const char* error;
  };
  // "S" is the source name passed to the parser, which starts each message. An entry is called by
  // its index until its name is known, then by name. The rect starting at 100 would end at 164,
  // past the width of 128; an empty rect gets the same message.
  const Case cases[] = {
      {R"({"name": "on"})", "S: expected an array of sprites"},
      {R"([{"rect": [0, 0, 1, 1]}])", "S: sprite 0: missing \"name\""},
      {R"([{"name": "a", "rect": [0, 0, 1, 1]}, {"name": "b"}])", "S: sprite \"b\": missing \"rect\""},
      {R"([{"name": "a", "rect": [0, 0, "1", 1]}])",
       "S: sprite \"a\": \"rect\" must be an array of 4 numbers"},
      {R"([{"name": "a", "rect": [0, 0, 1, 1], "pivot": [0.5]}])",
       "S: sprite \"a\": \"pivot\" must be an array of 2 numbers"},
      {R"([{"name": "a", "rect": [100, 0, 64, 64]}])",
       "S: sprite \"a\": rect lies outside the 128 x 64 image"},
      {R"([{"name": "a", "rect": [0, 0, 0, 10]}])", "S: sprite \"a\": rect lies outside the 128 x 64 image"},
  };
  for (const Case& c : cases) {
    std::vector<Sprite*> sprites;
    std::string error;
    EXPECT_FALSE(SpriteSheet::ParseSidecar(c.json, "S", sheet, sprites, &error)) << c.json;
    EXPECT_EQ(error, c.error);
    EXPECT_TRUE(sprites.empty()) << c.json;  // the valid first entry is not left behind either
  }
}

TEST_F(SpriteTest, LoadAllFromFilesWithAndWithoutSidecar) {
  testing_support::ScratchDir dir;
  const std::string plain = dir.str() + "/Cover.png", cut = dir.str() + "/Stars.png",
                    bad = dir.str() + "/Bad.png";
  // All three images hold the same pixels, so any difference in loading comes from the sidecar,
  // found as the image's path with .png replaced by .sprites.json.
  WriteImage(plain);
  WriteImage(cut);
  WriteImage(bad);
  ASSERT_TRUE(FileIO::WriteFileAtomically(
      dir.str() + "/Stars.sprites.json",
      R"([{"name": "a", "rect": [0, 0, 8, 8]}, {"name": "b", "rect": [8, 0, 8, 8]}])"));
  ASSERT_TRUE(FileIO::WriteFileAtomically(dir.str() + "/Bad.sprites.json", "[{"));

  // Without a sidecar the whole image becomes one sprite, named after the file without its
  // extension.
  auto one = SpriteSheet::LoadAll(plain);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0]->name(), "Cover");
  EXPECT_EQ(one[0]->rect().width, 128);

  auto two = SpriteSheet::LoadAll(cut);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[1]->name(), "b");

  // The capture starts just before the bad load, and the count is taken before the missing file is
  // tried, so the single error belongs to Bad alone.
  LogCapture log;
  EXPECT_TRUE(SpriteSheet::LoadAll(bad).empty());
  ASSERT_EQ(log.messages(LogLevel::Error).size(), 1u);
  EXPECT_TRUE(log.containsText("Bad.sprites.json"));
  EXPECT_TRUE(SpriteSheet::LoadAll(dir.str() + "/Missing.png").empty());
}

}  // namespace
}  // namespace engine
