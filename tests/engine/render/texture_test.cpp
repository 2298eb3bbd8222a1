/*
 * Checks a texture's pixel storage, its PNG and JPEG input, its reading back from the screen and
 * the moment at which changed pixels become visible. Writes go to a CPU copy; drawing keeps
 * showing the applied pixels until Apply, or until an upload queued by ApplySoon has had its turn.
 * Tests of drawing build a DrawList, send it through the shared Display and compare pixels read
 * back from the screen or a render target. Row 0 is the bottom row throughout. Refused input has
 * to leave the texture as it was.
 */
#include "engine/render/texture.h"

#include <gtest/gtest.h>

#include "engine/platform/log.h"
#include "render_fixture.h"

namespace engine {
namespace {

using testing_render::kBlack;
using testing_render::kBlue;
using testing_render::kGreen;
using testing_render::kRed;
using testing_render::RenderTest;

class TextureTest : public RenderTest {};

TEST_F(TextureTest, FormatDecidesBlankPixelsMipLevelsAndMemory) {
  struct Case {
    TextureFormat format;
    bool mips;
    int w, h;
    Color32 blank;
    int mipCount;
    size_t bytes;
  };
  // Each mip level halves both sides, but a side never drops below 1: 8 x 2 goes to 4 x 1, 2 x 1
  // and 1 x 1, hence 16 + 4 + 2 + 1 pixels. RGB24 counts 3 bytes a pixel although its pixels are
  // read as four-channel colours with alpha 255.
  const Case cases[] = {
      {TextureFormat::RGB24, false, 4, 4, {0, 0, 0, 255}, 1, 48},
      {TextureFormat::RGBA32, false, 4, 4, {0, 0, 0, 0}, 1, 64},
      {TextureFormat::RGBA32, true, 4, 4, {0, 0, 0, 0}, 3, 64 + 16 + 4},
      {TextureFormat::RGB24, true, 8, 2, {0, 0, 0, 255}, 4, (16 + 4 + 2 + 1) * 3},
  };
  for (const Case& c : cases) {
    Texture t(c.w, c.h, c.format, c.mips);
    EXPECT_EQ(t.GetPixel(1, 1), c.blank);
    EXPECT_EQ(t.mipmapCount(), c.mipCount) << c.w << "x" << c.h;
    EXPECT_EQ(t.memoryBytes(), c.bytes) << c.w << "x" << c.h;
  }
}

TEST_F(TextureTest, MemoryInUseFollowsLiveTextures) {
  // The counter is shared by all textures, so the test compares with its starting value instead of
  // zero.
  const size_t before = Texture::memoryInUse();
  auto* t = Object::Create<Texture>(16, 16, TextureFormat::RGBA32, false);
  EXPECT_EQ(Texture::memoryInUse(), before + 16 * 16 * 4);
  // Reinitialize has to give back the old 1024 bytes as well as add the new 192, or the total
  // would drift with each resize.
  t->Reinitialize(8, 8, TextureFormat::RGB24, false);
  EXPECT_EQ(Texture::memoryInUse(), before + 8 * 8 * 3);
  Object::DestroyImmediate(t);
  EXPECT_EQ(Texture::memoryInUse(), before);
}

TEST_F(TextureTest, PixelsRoundTripWithRowZeroAtTheBottom) {
  Texture t(3, 2, TextureFormat::RGBA32);
  t.SetPixel(0, 0, {1, 2, 3, 4});
  t.SetPixel(2, 1, {9, 8, 7, 6});
  t.SetPixel(5, 5, {1, 1, 1, 1});  // outside: ignored
  EXPECT_EQ(t.GetPixel(0, 0), (Color32{1, 2, 3, 4}));
  // The index is y * width + x, here 1 * 3 + 2.
  EXPECT_EQ(t.GetPixels32()[5], (Color32{9, 8, 7, 6}));  // last pixel of the top row
  EXPECT_EQ(t.GetPixel(7, 9), (Color32{9, 8, 7, 6}));    // clamped to the edge

  Texture rgb(1, 1, TextureFormat::RGB24);
  // RGB24 keeps no alpha, so the 40 is dropped and the pixel reads back as 255.
  rgb.SetPixel(0, 0, {10, 20, 30, 40});
  EXPECT_EQ(rgb.GetPixel(0, 0), (Color32{10, 20, 30, 255}));
}

TEST_F(TextureTest, SetPixelsOfTheWrongSizeIsRefused) {
  LogCapture log;
  Texture t(2, 2);
  // Gives the texture a known pixel first, so that a refused call which still wrote something
  // would show.
  t.SetPixel(0, 0, kRed);
  EXPECT_FALSE(t.SetPixels32(std::vector<Color32>(3, kBlue)));
  EXPECT_TRUE(log.contains("Texture: SetPixels32 needs 4 pixels, got 3"));
  EXPECT_EQ(t.GetPixel(0, 0), kRed);
}

TEST_F(TextureTest, PngRoundTripKeepsSizePixelsAndFormat) {
  for (TextureFormat format : {TextureFormat::RGB24, TextureFormat::RGBA32}) {
    Texture source(5, 3, format);
    // Red follows x and green follows y, so each pixel differs and a flipped or shifted image
    // cannot match. The largest values are 4 * 50, 2 * 100 and 40 + 4 * 40, all 200, so none
    // overflows a byte.
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x)
        source.SetPixel(x, y, {uint8_t(x * 50), uint8_t(y * 100), 7, uint8_t(40 + x * 40)});
    std::vector<uint8_t> png = source.EncodeToPNG();
    // Has to stop the test on failure, because the next line indexes into the bytes.
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png[1], 'P');

    Texture decoded(2, 2);  // resized by the image
    ASSERT_TRUE(decoded.LoadImage(png));
    EXPECT_EQ(decoded.width(), 5);
    EXPECT_EQ(decoded.height(), 3);
    EXPECT_EQ(decoded.format(), format);
    EXPECT_EQ(decoded.GetPixels32(), source.GetPixels32());
  }
}

TEST_F(TextureTest, MalformedImageBytesLeaveTheTextureAsItWas) {
  Texture good(1, 1);
  std::vector<uint8_t> png = good.EncodeToPNG();
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* error;  // start of the logged line
  };
  const Case cases[] = {
      {"empty", {}, "LoadImage: no image data"},
      {"text", {'h', 'e', 'l', 'l', 'o'}, "LoadImage: not a PNG or JPEG image"},
      // Other formats go to decoders that trust the size they read: a BMP claiming
      // 2^15 x 2^15 pixels would ask for gigabytes.
      {"bmp", {'B', 'M', 0x36, 0, 0, 0, 0, 0, 0, 0, 0x36, 0, 0, 0, 0x28, 0, 0, 0, 0, 0x80, 0, 0, 0, 0x80, 0, 0},
       "LoadImage: not a PNG or JPEG image"},
      {"jpeg claiming 60000 x 60000 pixels",
       {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 'J', 'F', 0xFF, 0xC0, 0x00, 0x11, 0x08, 0xEA, 0x60, 0xEA, 0x60, 0x03},
       "LoadImage: refused an image of 60000 x 60000 pixels"},
      {"truncated png", std::vector<uint8_t>(png.begin(), png.begin() + long(png.size() / 2)),
       "LoadImage: not a readable image"},
      {"png claiming 100000 x 1 pixels",
       [&] {
         // Only the width bytes change, and the chunk keeps the checksum of the 1 x 1 image. The
         // expected message is about the size, so a checksum complaint must not come first.
         auto huge = png;
         huge[16] = 0, huge[17] = 0x01, huge[18] = 0x86, huge[19] = 0xA0;  // IHDR width, big-endian
         return huge;
       }(),
       "LoadImage: refused an image of 100000 x 1 pixels"},
  };
  for (const Case& c : cases) {
    LogCapture log;
    // A new texture and a new capture for each case keep the count of one error separate from the
    // cases before.
    Texture t(3, 2);
    t.SetPixel(1, 1, kRed);
    EXPECT_FALSE(t.LoadImage(c.bytes)) << c.what;
    EXPECT_EQ(log.messages(LogLevel::Error).size(), 1u) << c.what;
    // Repeats the check above as an ASSERT, since the next line reads element 0 and must not run
    // on an empty list.
    ASSERT_EQ(log.messages(LogLevel::Error).size(), 1u) << c.what;
    // rfind with position 0 can match only at the start, so this is a prefix test; the rest of the
    // logged line may vary.
    EXPECT_EQ(log.messages(LogLevel::Error)[0].rfind(c.error, 0), 0u) << log.messages(LogLevel::Error)[0];
    EXPECT_EQ(t.width(), 3) << c.what;
    EXPECT_EQ(t.GetPixel(1, 1), kRed) << c.what;
  }
}

TEST_F(TextureTest, LoadFromAMissingFileIsNoneWithAnError) {
  LogCapture log;
  EXPECT_EQ(Texture::LoadFromFile("/nonexistent/page.png"), nullptr);
  EXPECT_TRUE(log.containsText("/nonexistent/page.png"));
}

TEST_F(TextureTest, DrawingShowsPixelsOnlyAfterApply) {
  auto* t = Object::Create<Texture>(1, 1, TextureFormat::RGB24);
  t->setFilterMode(FilterMode::Point);
  t->SetPixel(0, 0, kRed);
  // Each call clears the screen to black, draws the quad from a fresh list and reads a pixel
  // inside it, so a colour left from the previous frame cannot be mistaken for a new one.
  auto drawFrame = [&] {
    DrawList list;
    AddQuad(list, 0, 0, 10, 10, testing_render::kWhite, t);
    Display::Get().BeginFrame({0, 0, 0, 255});
    Display::Get().Draw(list);
    return ScreenPixel(5, 5);
  };
  EXPECT_EQ(drawFrame(), kRed);  // never applied: uploaded on first draw
  t->SetPixel(0, 0, kBlue);
  EXPECT_EQ(drawFrame(), kRed);  // CPU copy changed, GPU copy not yet
  t->Apply();
  EXPECT_EQ(drawFrame(), kBlue);
}

TEST_F(TextureTest, ReadPixelsCopiesTheScreenIntoTheTextureAtTheDestination) {
  DrawList list;
  AddQuad(list, 0, 0, 4, 2, kRed);  // bottom rows of the screen
  Display::Get().BeginFrame({0, 0, 255, 255});
  Display::Get().Draw(list);

  Texture t(6, 6, TextureFormat::RGB24);
  // Texel (tx, ty) comes from screen pixel (tx + 1, ty - 1): texel (3, 1) reads screen (4, 0), the
  // first column right of the 4 wide quad.
  t.ReadPixels(2, 0, 4, 4, 1, 1);                        // screen x 2..5, y 0..3 into texture (1,1)
  EXPECT_EQ(t.GetPixel(1, 1), kRed);                     // screen (2,0)
  EXPECT_EQ(t.GetPixel(2, 2), kRed);                     // screen (3,1)
  EXPECT_EQ(t.GetPixel(3, 1), kBlue);                    // screen (4,0): right of the quad
  EXPECT_EQ(t.GetPixel(1, 3), kBlue);                    // screen (2,2): above it
  EXPECT_EQ(t.GetPixel(0, 0), (Color32{0, 0, 0, 255}));  // untouched
}

TEST_F(TextureTest, ReadPixelsOutsideTheScreenReadsTheInsideAndWarns) {
  DrawList list;
  AddQuad(list, 0, 0, float(testing_render::kScreenW), float(testing_render::kScreenH), kRed);
  Display::Get().BeginFrame({0, 0, 0, 255});
  Display::Get().Draw(list);
  LogCapture log;
  Texture t(4, 4, TextureFormat::RGBA32);
  // The 4 x 4 block starts two columns before the right edge and two rows below the bottom, so
  // only its left two columns and upper two rows are on screen. Those pixels keep their place in
  // the block and are not moved to its corner.
  t.ReadPixels(float(testing_render::kScreenW - 2), -2, 4, 4, 0, 0);
  EXPECT_EQ(log.messages(LogLevel::Warning).size(), 1u);
  EXPECT_EQ(t.GetPixel(0, 2), kRed);                   // screen (W-2, 0)
  EXPECT_EQ(t.GetPixel(0, 0), (Color32{0, 0, 0, 0}));  // below the screen: untouched
  EXPECT_EQ(t.GetPixel(3, 3), (Color32{0, 0, 0, 0}));  // right of it
}


// A 2 × 2 picture of four colours, one of them half transparent, bottom row first.
DecodedImage FourColours(TextureFormat format) {
  DecodedImage image;
  image.width = 2;
  image.height = 2;
  image.format = format;
  // RGB24 has no alpha to store, so the white pixel must be fully opaque there for the picture to
  // match its format.
  const uint8_t half = format == TextureFormat::RGB24 ? 255 : 128;
  image.pixels = {kRed, kGreen, kBlue, {255, 255, 255, half}};
  image.opaque = half == 255;
  return image;
}

// Draws `t` over the whole screen (point sampled, over grey) and reads the screen back
// at the centre of each of its texels.
std::vector<Color32> DrawnTexels(Texture& t) {
  // Point sampling keeps neighbouring texels from blending into the result. The mode stays set on
  // the texture after the call.
  t.setFilterMode(FilterMode::Point);
  DrawList list;
  RenderTest::AddQuad(list, 0, 0, float(testing_render::kScreenW), float(testing_render::kScreenH),
                      testing_render::kWhite, &t);
  Display::Get().BeginFrame({100, 100, 100, 255});
  Display::Get().Draw(list);
  std::vector<Color32> out;
  // Goes bottom row first, in the order of GetPixels32. The centre of texel x is (2x + 1) / (2 *
  // width) of the screen: for a width of 2 that is a quarter and three quarters.
  for (int y = 0; y < t.height(); ++y)
    for (int x = 0; x < t.width(); ++x)
      out.push_back(RenderTest::ScreenPixel((2 * x + 1) * testing_render::kScreenW / (2 * t.width()),
                                            (2 * y + 1) * testing_render::kScreenH / (2 * t.height())));
  return out;
}

TEST_F(TextureTest, ATextureTakingDecodedPixelsDrawsLikeOneGivenThemBySetPixels) {
  for (TextureFormat format : {TextureFormat::RGB24, TextureFormat::RGBA32}) {
    DecodedImage image = FourColours(format);
    // The address and the copied texture both have to be taken before the move below, which hands
    // the pixels over and leaves the image without them.
    const Color32* buffer = image.pixels.data();
    Texture copied(2, 2, format);
    ASSERT_TRUE(copied.SetPixels32(image.pixels));
    auto* taken = Object::Create<Texture>(std::move(image), "taken");
    EXPECT_EQ(taken->GetPixels32().data(), buffer) << "the buffer is taken over, not copied";
    EXPECT_EQ(taken->format(), format);
    EXPECT_EQ(taken->isOpaque(), format == TextureFormat::RGB24);
    EXPECT_EQ(taken->GetPixels32(), copied.GetPixels32());
    EXPECT_EQ(DrawnTexels(*taken), DrawnTexels(copied));
    Object::DestroyImmediate(taken);
  }
  // A moved buffer is taken over too; one of the wrong size is refused like a copied one.
  Texture t(2, 2);
  std::vector<Color32> pixels = FourColours(TextureFormat::RGBA32).pixels;
  // Moving a vector keeps its allocation, so an equal address afterwards proves that no pixels
  // were copied.
  const Color32* buffer = pixels.data();
  ASSERT_TRUE(t.SetPixels32(std::move(pixels)));
  EXPECT_EQ(t.GetPixels32().data(), buffer);
  LogCapture log;
  EXPECT_FALSE(t.SetPixels32(std::vector<Color32>(3, kBlue)));
  EXPECT_TRUE(log.contains("Texture: SetPixels32 needs 4 pixels, got 3"));
  // Red is the first of the four colours, so the refused call has left the moved pixels in place.
  EXPECT_EQ(t.GetPixel(0, 0), kRed);
}

TEST_F(TextureTest, PixelsChangedAfterApplyAreNotDrawnUntilTheNextApply) {
  // The rasteriser draws a texture's own pixels: whatever changes them must leave the
  // applied ones on screen until Apply.
  struct Case {
    const char* how;
    void (*paint)(Texture&, Color32);
  };
  // One entry for each way of writing pixels. The lambdas capture nothing, which lets them convert
  // to the plain function pointer in Case.
  const Case cases[] = {
      {"SetPixel", [](Texture& t, Color32 c) { t.SetPixel(0, 0, c); }},
      {"SetPixels32", [](Texture& t, Color32 c) { t.SetPixels32(std::vector<Color32>{c}); }},
      {"SetPixels32 by move",
       [](Texture& t, Color32 c) {
         std::vector<Color32> pixels{c};
         t.SetPixels32(std::move(pixels));
       }},
      {"SetPixels32 of a block", [](Texture& t, Color32 c) { t.SetPixels32(0, 0, 1, 1, &c); }},
  };
  for (const Case& c : cases) {
    Texture t(1, 1, TextureFormat::RGBA32);
    c.paint(t, kRed);
    t.Apply();
    EXPECT_EQ(DrawnTexels(t), std::vector<Color32>{kRed}) << c.how;
    c.paint(t, {0, 0, 255, 0});  // transparent: the applied red must stay, opaque
    EXPECT_EQ(DrawnTexels(t), std::vector<Color32>{kRed}) << c.how;
    // A second write with no Apply between. The red on screen must survive this too, so the pixels
    // kept for drawing may not be replaced by the transparent ones written just before.
    c.paint(t, kBlue);
    EXPECT_EQ(DrawnTexels(t), std::vector<Color32>{kRed}) << c.how;
    t.Apply();
    EXPECT_EQ(DrawnTexels(t), std::vector<Color32>{kBlue}) << c.how;
  }
}

TEST_F(TextureTest, OpacityFollowsTheFormatThePixelsAndTheirChanges) {
  Texture rgb(2, 1, TextureFormat::RGB24);
  EXPECT_TRUE(rgb.isOpaque());
  Texture rgba(2, 1, TextureFormat::RGBA32);
  EXPECT_FALSE(rgba.isOpaque());  // cleared to transparent
  rgba.SetPixels32(std::vector<Color32>{kRed, kBlue});
  EXPECT_TRUE(rgba.isOpaque());
  // An alpha of 254 in one pixel is enough to lose opacity, and the single-pixel write has to
  // update the answer that the block write above set to true.
  rgba.SetPixel(1, 0, {0, 0, 255, 254});
  EXPECT_FALSE(rgba.isOpaque());

  // A decoded picture with one translucent pixel is not opaque, and covers nothing whole.
  Texture translucent(2, 2, TextureFormat::RGBA32);
  translucent.SetPixels32(FourColours(TextureFormat::RGBA32).pixels);
  std::string error;
  std::vector<uint8_t> png = translucent.EncodeToPNG();
  std::optional<DecodedImage> decoded = Texture::DecodeImage(png.data(), png.size(), &error);
  ASSERT_TRUE(decoded) << error;
  EXPECT_FALSE(decoded->opaque);
  Texture fromFile(std::move(*decoded));
  EXPECT_FALSE(fromFile.isOpaque());
  // Index 3 is the top right texel. White at alpha 128 over grey 100 gives 255 * 128/255 + 100 *
  // 127/255, about 177.8, which rounds to 178.
  EXPECT_EQ(DrawnTexels(fromFile)[3], (Color32{178, 178, 178, 255}));  // white, half over the grey
}

TEST_F(TextureTest, DecodeImageReportsWhatLoadImageLogs) {
  std::string error;
  const std::vector<uint8_t> text{'h', 'e', 'l', 'l', 'o'};
  // The reason is returned without the "LoadImage: " that starts the logged line. Null data with
  // size 0 is valid input and counts as no data.
  EXPECT_FALSE(Texture::DecodeImage(text.data(), text.size(), &error));
  EXPECT_EQ(error, "not a PNG or JPEG image");
  EXPECT_FALSE(Texture::DecodeImage(nullptr, 0, &error));
  EXPECT_EQ(error, "no image data");
}

TEST_F(TextureTest, TexturesAreTheRightWayUpInARenderTargetToo) {
  // Drawing into a render target takes SDL's renderer, which gets its own upload.
  Texture t(1, 2, TextureFormat::RGB24);
  t.SetPixels32(std::vector<Color32>{kRed, kBlue});  // red bottom, blue top
  t.setFilterMode(FilterMode::Point);
  t.Apply();
  auto* target = Object::Create<RenderTexture>(4, 4);
  DrawList list;
  AddQuad(list, 0, 0, 4, 4, testing_render::kWhite, &t);
  Display& d = Display::Get();
  d.BeginFrame(kBlack);
  d.DrawInto(target, list, kBlack);
  // ReadPixels reads from the current render target, so the target is set for the copy and reset
  // to null afterwards; otherwise later reads would not come from the screen.
  d.SetRenderTarget(target);
  Texture copy(4, 4, TextureFormat::RGB24);
  copy.ReadPixels(0, 0, 4, 4, 0, 0);
  d.SetRenderTarget(nullptr);
  // Two texels stretched over four rows put red in rows 0 and 1 and blue in rows 2 and 3. An
  // upload with its rows reversed would swap the two results.
  EXPECT_EQ(copy.GetPixel(1, 0), kRed);
  EXPECT_EQ(copy.GetPixel(1, 3), kBlue);
  Object::DestroyImmediate(target);
}

TEST_F(TextureTest, TexturesAppliedSoonAreUploadedOneAFrame) {
  // Only SDL's renderer uploads; headless, a texture it has drawn into a render target has
  // a GPU copy like a window's.
  Display& d = Display::Get();
  auto* target = Object::Create<RenderTexture>(4, 4);
  std::vector<Texture*> textures;
  // Draws each texture once while it is red, so that all of them already have a GPU copy when the
  // blue pixels are queued further down.
  for (int i = 0; i < 4; ++i) {
    auto* t = Object::Create<Texture>(1, 1, TextureFormat::RGB24);
    t->setFilterMode(FilterMode::Point);
    t->SetPixel(0, 0, kRed);
    t->Apply();
    DrawList list;
    AddQuad(list, 0, 0, 4, 4, testing_render::kWhite, t);
    d.DrawInto(target, list, kBlack);
    textures.push_back(t);
  }
  // Not a passive check: drawing a texture that is still queued uploads it at once and takes it
  // out of the queue, so a call can lower pendingUploads.
  auto shownInTarget = [&](Texture* t) {
    DrawList list;
    AddQuad(list, 0, 0, 4, 4, testing_render::kWhite, t);
    d.DrawInto(target, list, kBlack);
    d.SetRenderTarget(target);
    Texture probe(1, 1);
    probe.ReadPixels(1, 1, 1, 1, 0, 0);
    d.SetRenderTarget(nullptr);
    return probe.GetPixel(0, 0);
  };
  for (Texture* t : textures) {
    t->SetPixel(0, 0, kBlue);
    t->ApplySoon();
  }
  // The count goes from 4 to 3 with the first Present, to 2 when a queued texture is destroyed, to
  // 1 when another is drawn early, and to 0 with the second Present.
  EXPECT_EQ(d.pendingUploads(), 4);
  d.Present();
  EXPECT_EQ(d.pendingUploads(), 3);
  Object::DestroyImmediate(textures[1]);  // leaves the queue with it
  EXPECT_EQ(d.pendingUploads(), 2);
  EXPECT_EQ(shownInTarget(textures[3]), kBlue);  // drawn before its turn: uploaded then
  EXPECT_EQ(d.pendingUploads(), 1);
  d.Present();
  EXPECT_EQ(d.pendingUploads(), 0);
  // Presenting with an empty queue has to be harmless.
  d.Present();
  // textures[1] was destroyed above and its pointer must not be used again, so both loops name the
  // remaining three.
  for (Texture* t : {textures[0], textures[2], textures[3]}) EXPECT_EQ(shownInTarget(t), kBlue);
  for (Texture* t : {textures[0], textures[2], textures[3]}) Object::DestroyImmediate(t);
  Object::DestroyImmediate(target);
}

}  // namespace
}  // namespace engine
