// UTILES textures as text and from files.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/platform/crypto.h"
#include "engine/platform/log.h"
#include "engine/render/texture.h"
#include "src/util/utiles.h"
#include "tests/support/scratch_dir.h"

namespace hikaya {
namespace {

using engine::Color32;
using engine::Texture;

// Textures are engine objects here, so each test runs between Init and Shutdown and leaves the
// textures it creates to the engine.
class UtilesTexture : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Init();
    engine::Time::SetClock(std::make_unique<engine::ManualClock>());
  }
  void TearDown() override { engine::Engine::Shutdown(); }

  // 4 x 3 with a different colour in every pixel.
  Texture* Picture() {
    // RGB24 has no alpha channel, which is why every pixel is written with alpha 255: the
    // comparison after a round trip then holds for all four channels. The largest values, 3 * 60 =
    // 180 and 2 * 100 = 200, still fit in a byte.
    auto* t = engine::Object::Create<Texture>(4, 3, engine::TextureFormat::RGB24);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) t->SetPixel(x, y, {uint8_t(x * 60), uint8_t(y * 100), uint8_t(x + y), 255});
    return t;
  }
};

TEST_F(UtilesTexture, StringDataStartsWithTheSizeAndRoundTrips) {
  auto* large = engine::Object::Create<Texture>(512, 256);
  // Searching backwards from position 0 can match only at the very start, so a result of 0 means
  // that the text begins with the size.
  EXPECT_EQ(UTILES::getStringData(large).rfind("512imageW256imageH", 0), 0u);

  Texture* source = Picture();
  const std::string data = UTILES::getStringData(source);
  // The target starts as 1 x 1, so its final size can only have come from the data.
  auto* target = engine::Object::Create<Texture>(1, 1);
  ASSERT_TRUE(UTILES::setFromStringData(target, data));
  EXPECT_EQ(target->width(), 4);
  EXPECT_EQ(target->height(), 3);
  EXPECT_EQ(target->GetPixels32(), source->GetPixels32());
}

TEST_F(UtilesTexture, BadStringDataIsLoggedAndLeavesTheTextureAlone) {
  // Cutting off the size prefix leaves the bare Base64 image, which the cases below join to broken
  // prefixes. Each of them then fails for its prefix and not for its picture.
  const std::string png = UTILES::getStringData(Picture()).substr(std::string("4imageW3imageH").size());
  struct Case {
    std::string data, message;
  } cases[] = {
      {"", "empty data"},
      {"no markers at all", "no image width in data"},
      {"4imageW3" + png, "no image height in data"},
      {"fourimageW3imageH" + png, "texture data has no valid size before its image"},
      {"4imageW-3imageH" + png, "texture data has no valid size before its image"},
      {"0imageW3imageH" + png, "texture data has no valid size before its image"},
      {"99999999imageW3imageH" + png, "texture data has no valid size before its image"},
      {"3imageH4imageW" + png, "texture data has no valid size before its image"},
      {"4imageW3imageH***", "texture data image is not base64"},
  };
  // The odd size and the one marked pixel are the witnesses: after all the failed loads both must
  // still be there.
  auto* target = engine::Object::Create<Texture>(2, 5);
  target->SetPixel(1, 1, {1, 2, 3, 4});
  for (const Case& c : cases) {
    // A new capture for each case keeps the messages apart, so the comparison also proves that one
    // failure logs exactly one error.
    engine::LogCapture log;
    EXPECT_FALSE(UTILES::setFromStringData(target, c.data)) << c.data.substr(0, 30);
    EXPECT_EQ(log.messages(engine::LogLevel::Error), std::vector<std::string>{c.message})
        << c.data.substr(0, 30);
  }
  engine::LogCapture log;
  // Size and Base64 are valid here and the bytes are not an image. The wording belongs to the
  // decoder, so the test asks only that some error was logged.
  EXPECT_FALSE(UTILES::setFromStringData(target, "4imageW3imageH" + engine::Base64::Encode("not a picture")));
  EXPECT_FALSE(log.messages(engine::LogLevel::Error).empty());  // the decoder says why
  EXPECT_EQ(target->width(), 2);
  EXPECT_EQ(target->height(), 5);
  EXPECT_EQ(target->GetPixel(1, 1), Color32(1, 2, 3, 4));
}

TEST_F(UtilesTexture, LoadPngReadsFilesAndIgnoresMissingOnesQuietly) {
  testing_support::ScratchDir dir{"loadpng"};
  const std::vector<uint8_t> png = Picture()->EncodeToPNG();
  // The stream is a temporary that closes at the end of the statement, so the whole file is on
  // disk before LoadPNG opens it.
  std::ofstream(dir.path() / "page.png", std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  std::ofstream(dir.path() / "notes.png") << "just text";

  Texture* loaded = UTILES::LoadPNG((dir.path() / "page.png").string());
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->width(), 4);
  EXPECT_EQ(loaded->height(), 3);

  // The order matters: the missing file is tried first and must leave the log empty, then the file
  // that is no picture must add an entry to the same capture.
  engine::LogCapture log;
  EXPECT_EQ(UTILES::LoadPNG((dir.path() / "missing.png").string()), nullptr);
  EXPECT_TRUE(log.entries().empty());
  EXPECT_EQ(UTILES::LoadPNG((dir.path() / "notes.png").string()), nullptr);
  EXPECT_FALSE(log.entries().empty());
}

}  // namespace
}  // namespace hikaya
