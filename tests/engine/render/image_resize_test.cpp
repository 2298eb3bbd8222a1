/*
 * Shrinks small synthetic images and checks their size, colours and recorded source size, then
 * puts such images into textures. The plain tests work on pixel buffers alone: a bound is turned
 * into a size that fits, and area averaging fills it. The fixture tests need the display, because
 * they ask whether a reduced texture is too small for a new bound and whether replaced pixels
 * reach the screen. The source size links the two halves: it is zero until an image is reduced,
 * and later tells how much detail was given up.
 */
#include "engine/render/image_resize.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/platform/log.h"
#include "render_fixture.h"

namespace engine {
namespace {

using testing_render::kBlue;
using testing_render::kRed;
using testing_render::RenderTest;

// An image of w × h whose pixel (x, y) is `at(x, y)`.
DecodedImage Image(int w, int h, const std::function<Color32(int, int)>& at, bool opaque = true) {
  DecodedImage image;
  image.width = w;
  image.height = h;
  image.format = TextureFormat::RGBA32;
  // This is the caller's claim and is not derived from the pixels, so images with transparency
  // must pass false.
  image.opaque = opaque;
  // Rows are appended in order, which puts pixel (x, y) at index y * w + x.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.pixels.push_back(at(x, y));
  return image;
}

double MeanOf(const DecodedImage& image, int channel) {
  double sum = 0;
  // Indexing from r reads channels 0 to 3 as r, g, b, a, which relies on Color32 holding them as
  // consecutive bytes.
  for (const Color32& p : image.pixels) sum += (&p.r)[channel];
  return sum / double(image.pixels.size());
}

TEST(ImageResize, FitsWithinTheBoundKeepingTheAspect) {
  struct Case {
    ImageSize art, bound, held;
  };
  // The smaller of the two ratios decides: 1280 × 1600 in 1280 × 800 gives 1 and 0.5, so 640 ×
  // 800. For 5000 × 3 the ratio 0.256 leaves a height of 0.768, held as 1.
  const Case cases[] = {
      {{1280, 1600}, {1280, 800}, {640, 800}},   // large art on a landscape screen
      {{780, 975}, {1280, 800}, {640, 800}},     // the bundled books' pages
      {{2560, 1600}, {1280, 800}, {1280, 800}},  // exactly twice the screen
      {{1280, 1600}, {800, 1280}, {800, 1000}},  // portrait: the width binds
      {{2000, 100}, {1280, 800}, {1280, 64}},
      {{5000, 3}, {1280, 800}, {1280, 1}},  // never below a pixel
      {{640, 800}, {1280, 800}, {640, 800}},    // fits: its own size
      {{1280, 1600}, {0, 0}, {1280, 1600}},     // no screen known: no bound
  };
  for (const Case& c : cases) {
    const ImageSize held = FitWithin(c.art, c.bound);
    EXPECT_EQ(held.width, c.held.width) << c.art.width << "x" << c.art.height;
    EXPECT_EQ(held.height, c.held.height) << c.art.width << "x" << c.art.height;
  }
}

TEST(ImageResize, ExactHalvingIsTheMeanOfEachTwoByTwoBlock) {
  // Values whose quarter sums hit every rounding case (…, .25, .5, .75).
  auto at = [](int x, int y) {
    // Red exceeds 255 for larger x and y and wraps in the cast. That is harmless, as the expected
    // sums call this same function.
    return Color32{uint8_t(x * 37 + y * 101), uint8_t(x * 3 + y), uint8_t(255 - x * 13 - y * 7), 255};
  };
  const DecodedImage source = Image(8, 6, at);
  const auto half = ResizeByAreaAverage(source, 4, 3);
  ASSERT_TRUE(half);
  EXPECT_EQ(half->sourceWidth, 8);
  EXPECT_EQ(half->sourceHeight, 6);
  EXPECT_TRUE(half->opaque);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x)
      for (int c = 0; c < 4; ++c) {
        int sum = 0;
        for (int dy = 0; dy < 2; ++dy)
          for (int dx = 0; dx < 2; ++dx) {
            const Color32 p = at(2 * x + dx, 2 * y + dy);
            sum += (&p.r)[c];
          }
        // Adding 2 before dividing by 4 rounds to nearest with halves up: a sum of 5 gives 1, a
        // sum of 6 gives 2. The comparison is exact, alpha included.
        EXPECT_EQ((&half->pixels[size_t(y * 4 + x)].r)[c], (sum + 2) / 4) << x << "," << y << " channel " << c;
      }
}

TEST(ImageResize, NonIntegerFactorsKeepTheMeanColour) {
  struct Case {
    const char* name;
    std::function<Color32(int, int)> at;
    int w, h, outW, outH;
  };
  // With 7 columns going to 3, an output pixel spans 2 1/3 source columns, so columns on a
  // boundary are shared between neighbours by weight. The last three cases cover sides that are
  // one pixel long.
  const Case cases[] = {
      {"flat", [](int, int) { return Color32{10, 200, 37, 255}; }, 7, 5, 3, 2},
      {"columns of black and white", [](int x, int) { return x % 2 ? Color32{255, 255, 255, 255} : Color32{0, 0, 0, 255}; },
       9, 4, 4, 3},
      {"rows of red and blue", [](int, int y) { return y % 3 ? kRed : kBlue; }, 6, 15, 5, 4},
      {"to one pixel wide", [](int x, int y) { return Color32{uint8_t(x * 40), uint8_t(y * 20), 9, 255}; }, 5, 6, 1, 4},
      {"to one pixel", [](int x, int y) { return Color32{uint8_t(x * 40), uint8_t(y * 20), 9, 255}; }, 5, 6, 1, 1},
      {"from one pixel wide", [](int, int y) { return Color32{uint8_t(y * 25), 0, 0, 255}; }, 1, 10, 1, 3},
  };
  for (const Case& c : cases) {
    const DecodedImage source = Image(c.w, c.h, c.at);
    const auto out = ResizeByAreaAverage(source, c.outW, c.outH);
    ASSERT_TRUE(out) << c.name;
    ASSERT_EQ(out->pixels.size(), size_t(c.outW * c.outH)) << c.name;
    // Every output pixel covers the same share of the source, so the means agree but for
    // each pixel's rounding.
    for (int ch = 0; ch < 4; ++ch) EXPECT_NEAR(MeanOf(*out, ch), MeanOf(source, ch), 0.5) << c.name << " channel " << ch;
  }
  // Flat stays flat, to the value.
  const auto flat = ResizeByAreaAverage(Image(7, 5, cases[0].at), 3, 2);
  // Weights that did not add up to a whole would shift a flat colour, so no tolerance is given
  // here.
  for (const Color32& p : flat->pixels) EXPECT_EQ(p, (Color32{10, 200, 37, 255}));
}

TEST(ImageResize, TransparentPixelsDoNotDarkenTheirNeighbours) {
  struct Case {
    const char* name;
    Color32 left, right, mean;
  };
  // Colours are weighted by alpha, while alpha is averaged plainly. For the green and white pair,
  // red is 255 · 255 / (128 + 255), about 170, and alpha is 383 / 2, rounded to 192. When all
  // weights are zero there is no colour to recover, and the result is transparent black.
  const Case cases[] = {
      {"opaque red beside transparent black", {255, 0, 0, 255}, {0, 0, 0, 0}, {255, 0, 0, 128}},
      {"opaque blue beside transparent white", {0, 0, 255, 255}, {255, 255, 255, 0}, {0, 0, 255, 128}},
      {"half-covered green beside opaque white", {0, 255, 0, 128}, {255, 255, 255, 255}, {170, 255, 170, 192}},
      {"nothing but transparent pixels", {200, 10, 10, 0}, {10, 200, 10, 0}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const auto out = ResizeByAreaAverage(Image(2, 1, [&](int x, int) { return x ? c.right : c.left; }, false), 1, 1);
    ASSERT_TRUE(out) << c.name;
    EXPECT_EQ(out->pixels[0], c.mean) << c.name;
    EXPECT_FALSE(out->opaque) << c.name;
  }
}

TEST(ImageResize, ArtThatFitsIsLeftExactlyAsItIs) {
  const DecodedImage source = Image(6, 4, [](int x, int y) { return Color32{uint8_t(x), uint8_t(y), 7, 255}; });
  DecodedImage image = source;
  // A bound equal to the image's size already counts as fitting. False means that nothing was
  // changed, and a larger bound does not enlarge the art.
  EXPECT_FALSE(ReduceToFit(image, {6, 4}));
  EXPECT_FALSE(ReduceToFit(image, {1280, 800}));
  EXPECT_EQ(image.pixels, source.pixels);
  EXPECT_EQ(image.width, 6);
  EXPECT_EQ(image.sourceWidth, 0);  // not a reduction

  // The ratios are 3 / 6 and 3 / 4, so the width binds and the height becomes 2. The size before
  // the reduction is kept as the source size.
  EXPECT_TRUE(ReduceToFit(image, {3, 3}));
  EXPECT_EQ(image.width, 3);
  EXPECT_EQ(image.height, 2);
  EXPECT_EQ(image.sourceWidth, 6);
  EXPECT_EQ(image.sourceHeight, 4);
  // An image without pixels or a target side of zero yields no result, so callers must test the
  // return value before using it.
  EXPECT_FALSE(ResizeByAreaAverage(DecodedImage{}, 1, 1));
  EXPECT_FALSE(ResizeByAreaAverage(source, 0, 1));
}

class ReducedTextureTest : public RenderTest {};

TEST_F(ReducedTextureTest, KnowsWhetherALargerScreenWantsMorePixels) {
  DecodedImage art = Image(8, 10, [](int, int) { return kRed; });
  ASSERT_TRUE(ReduceToFit(art, {8, 5}));  // held at 4 × 5
  Texture reduced(std::move(art));
  EXPECT_EQ(reduced.width(), 4);
  EXPECT_EQ(reduced.sourceWidth(), 8);
  EXPECT_EQ(reduced.sourceHeight(), 10);
  // Has the same 4 × 5 pixels as the reduced texture but no recorded source size, which shows that
  // the answer does not depend on the held size alone.
  Texture whole(Image(4, 5, [](int, int) { return kRed; }));
  struct Case {
    ImageSize bound;
    bool reducedBelow;
  };
  // The 8 × 10 source is fitted to the new bound and compared with the 4 × 5 held. A bound of 5 ×
  // 8 gives the ratio 0.625, hence 5 × 6.25 and more pixels than there are; 4 × 4 needs only 3.2 ×
  // 4.
  const Case cases[] = {
      {{8, 5}, false},    // the bound it was reduced for
      {{4, 4}, false},    // a smaller one: more pixels than needed, none missing
      {{5, 8}, true},     // turned: 5 × 6.25
      {{16, 16}, true},   // room for the whole image
      {{0, 0}, true},     // no bound: the whole image
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReducedBelow(reduced, c.bound), c.reducedBelow) << c.bound.width << "x" << c.bound.height;
    EXPECT_FALSE(ReducedBelow(whole, c.bound)) << "art never reduced";
  }
}

TEST_F(ReducedTextureTest, AnImageSetInPlaceIsWhatTheTextureShowsNext) {
  Texture t(Image(2, 2, [](int, int) { return kRed; }));
  t.Apply();
  DrawList list;
  AddQuad(list, 0, 0, 64, 48, {255, 255, 255, 255}, &t);
  // The pixel is read before Present, while the frame is still being drawn. Both calls use the
  // same list and clear colour, so only the texture's content differs between the frames, and that
  // alone must cause a redraw.
  auto drawFrame = [&] {
    Display::Get().BeginFrame({0, 0, 0, 255});
    Display::Get().Draw(list);
    const Color32 shown = ScreenPixel(10, 10);
    Display::Get().Present();
    return shown;
  };
  EXPECT_EQ(drawFrame(), kRed);

  DecodedImage larger = Image(4, 4, [](int, int) { return kBlue; });
  // Set by hand to stand for a reduction from 8 × 8, so that the check below shows SetImage takes
  // over the source size too.
  larger.sourceWidth = larger.sourceHeight = 8;
  ASSERT_TRUE(t.SetImage(std::move(larger)));
  t.ApplySoon();
  EXPECT_EQ(t.width(), 4);
  EXPECT_EQ(t.sourceWidth(), 8);
  EXPECT_EQ(drawFrame(), kBlue);

  // A buffer that does not match its size is refused, the texture kept.
  LogCapture log;
  DecodedImage broken = Image(3, 3, [](int, int) { return kRed; });
  // Leaves 8 pixels where 3 × 3 needs 9. The checks after the refusal cover both size and content,
  // since a partly applied image could change just one of them.
  broken.pixels.pop_back();
  EXPECT_FALSE(t.SetImage(std::move(broken)));
  EXPECT_TRUE(log.containsText("Texture: SetImage needs 3 x 3 pixels, got 8"));
  EXPECT_EQ(t.width(), 4);
  EXPECT_EQ(t.GetPixel(0, 0), kBlue);
}

}  // namespace
}  // namespace engine
