#include "engine/render/display.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/platform/file_io.h"
#include "engine/platform/log.h"
#include "engine/render/soft_raster.h"
#include "render_fixture.h"
#include "tests/support/scratch_dir.h"

namespace engine {
namespace {

using namespace testing_render;

class DisplayTest : public RenderTest {};

// A 2 × 2 texture of one colour, applied.
Texture* Solid(Color32 c, TextureFormat format = TextureFormat::RGB24) {
  auto* t = Object::Create<Texture>(2, 2, format);
  for (int x = 0; x < 2; ++x)
    for (int y = 0; y < 2; ++y) t->SetPixel(x, y, c);
  t->Apply();
  return t;
}

TEST_F(DisplayTest, AQuadLandsWherePositionsSayWithTheOriginAtTheBottomLeft) {
  DrawList list;
  AddQuad(list, 10, 5, 10, 8, kRed);  // x 10..20, y 5..13 from the bottom
  Display& d = Display::Get();
  d.BeginFrame(kBlack);
  d.Draw(list);

  struct Probe {
    int x, y;
    Color32 expected;
  };
  const Probe probes[] = {
      {10, 5, kRed},  {19, 12, kRed},  {15, 9, kRed},                      // corners and middle inside
      {9, 9, kBlack}, {20, 9, kBlack}, {15, 4, kBlack}, {15, 13, kBlack},  // just outside
  };
  for (const Probe& p : probes) EXPECT_EQ(ScreenPixel(p.x, p.y), p.expected) << p.x << "," << p.y;

  // The same pixel through the top-left read of the renderer: row H-1-y.
  std::vector<Color32> row;
  ASSERT_TRUE(d.ReadTargetPixels(10, kScreenH - 1 - 5, 1, 1, row));
  EXPECT_EQ(row[0], kRed);
}

TEST_F(DisplayTest, TranslucentColourBlendsOverWhatIsDrawn) {
  DrawList list;
  AddQuad(list, 0, 0, 8, 8, {0, 0, 0, 128});
  Display::Get().BeginFrame(kWhite);
  Display::Get().Draw(list);
  Color32 c = ScreenPixel(4, 4);
  EXPECT_NEAR(c.r, 127, 2);
  EXPECT_NEAR(c.g, 127, 2);
  EXPECT_EQ(ScreenPixel(10, 10), kWhite);
}

TEST_F(DisplayTest, TexturesAreSampledWithUvOriginAtTheBottomLeftWhateverCornerTheQuadStartsAt) {
  auto* t = Object::Create<Texture>(2, 2, TextureFormat::RGBA32);
  t->setFilterMode(FilterMode::Point);
  t->SetPixel(0, 0, kRed);    // bottom-left
  t->SetPixel(1, 0, kGreen);  // bottom-right
  t->SetPixel(0, 1, kBlue);   // top-left
  t->SetPixel(1, 1, kWhite);
  t->Apply();
  const DrawVertex corners[4] = {{{0, 0}, {0, 0}, kWhite},
                                 {{0, 20}, {0, 1}, kWhite},
                                 {{20, 20}, {1, 1}, kWhite},
                                 {{20, 0}, {1, 0}, kWhite}};
  for (int start = 0; start < 4; ++start) {
    DrawVertex quad[4];
    for (int k = 0; k < 4; ++k) quad[k] = corners[(start + k) % 4];
    DrawList list;
    list.addPolygon(quad, 4, t, nullptr);
    Display::Get().BeginFrame(kBlack);
    Display::Get().Draw(list);
    EXPECT_EQ(ScreenPixel(5, 5), kRed) << "fan from corner " << start;
    EXPECT_EQ(ScreenPixel(15, 5), kGreen) << "fan from corner " << start;
    EXPECT_EQ(ScreenPixel(5, 15), kBlue) << "fan from corner " << start;
    EXPECT_EQ(ScreenPixel(15, 15), kWhite) << "fan from corner " << start;
  }
}

TEST_F(DisplayTest, VertexColourTintsTheTextureAndItsAlphaBlends) {
  auto* t = Object::Create<Texture>(1, 1, TextureFormat::RGB24);
  t->SetPixel(0, 0, kWhite);
  DrawList list;
  AddQuad(list, 0, 0, 8, 8, {255, 0, 0, 255}, t);
  AddQuad(list, 10, 0, 8, 8, {0, 0, 0, 128}, t);  // half-transparent black over white
  Display::Get().BeginFrame(kWhite);
  Display::Get().Draw(list);
  EXPECT_EQ(ScreenPixel(4, 4), kRed);
  EXPECT_NEAR(ScreenPixel(14, 4).g, 127, 2);
}

TEST_F(DisplayTest, GuiDrawsInCallOrderWithTheOriginAtTheTopLeft) {
  auto* red = Object::Create<Texture>(1, 1, TextureFormat::RGB24);
  red->SetPixel(0, 0, kRed);
  auto* blue = Object::Create<Texture>(1, 1, TextureFormat::RGB24);
  blue->SetPixel(0, 0, kBlue);
  Display::Get().BeginFrame(kBlack);
  GUI::DrawTexture(0, 0, 10, 10, red);   // top-left corner of the screen
  GUI::DrawTexture(5, 0, 10, 10, blue);  // overlaps it, drawn later: on top
  EXPECT_EQ(ScreenPixel(2, kScreenH - 2), kRed);
  EXPECT_EQ(ScreenPixel(7, kScreenH - 2), kBlue);
  EXPECT_EQ(ScreenPixel(2, kScreenH - 12), kBlack);  // below the 10-pixel band
}

TEST_F(DisplayTest, RenderTextureReceivesDrawsAndCanBeDrawnAndReadBack) {
  auto* target = Object::Create<RenderTexture>(16, 16);
  DrawList inner;
  AddQuad(inner, 0, 0, 8, 16, kGreen);  // left half
  Display& d = Display::Get();
  d.BeginFrame(kBlack);
  d.DrawInto(target, inner, {0, 0, 255, 255});
  EXPECT_EQ(d.renderTarget(), nullptr);

  // Read back while it is the target.
  d.SetRenderTarget(target);
  Texture copy(16, 16, TextureFormat::RGB24);
  copy.ReadPixels(0, 0, 16, 16, 0, 0);
  d.SetRenderTarget(nullptr);
  EXPECT_EQ(copy.GetPixel(2, 2), kGreen);
  EXPECT_EQ(copy.GetPixel(12, 12), kBlue);

  // And drawn on the screen like any texture.
  DrawList outer;
  AddQuad(outer, 0, 0, 16, 16, kWhite, target);
  d.Draw(outer);
  EXPECT_EQ(ScreenPixel(2, 8), kGreen);
  EXPECT_EQ(ScreenPixel(12, 8), kBlue);
}

TEST_F(DisplayTest, DestroyingTheActiveRenderTextureFallsBackToTheScreen) {
  auto* target = Object::Create<RenderTexture>(8, 8);
  Display& d = Display::Get();
  d.BeginFrame(kBlack);
  d.SetRenderTarget(target);
  Object::DestroyImmediate(target);
  EXPECT_EQ(d.renderTarget(), nullptr);
  DrawList list;
  AddQuad(list, 0, 0, 4, 4, kRed);
  d.Draw(list);
  EXPECT_EQ(ScreenPixel(1, 1), kRed);
}

TEST_F(DisplayTest, ScreenshotWritesTheLastFrameTopRowFirst) {
  testing_support::ScratchDir dir;
  DrawList list;
  AddQuad(list, 0, 0, float(kScreenW), 4, kRed);  // the bottom band
  Display& d = Display::Get();
  d.BeginFrame(kBlue);
  d.Draw(list);
  d.Present();
  const std::string path = dir.str() + "/shots/frame.png";
  ASSERT_TRUE(d.Screenshot(path));
  auto bytes = FileIO::ReadFile(path);
  ASSERT_TRUE(bytes);
  Texture loaded(1, 1);
  ASSERT_TRUE(loaded.LoadImage(*bytes));
  EXPECT_EQ(loaded.width(), kScreenW);
  EXPECT_EQ(loaded.height(), kScreenH);
  EXPECT_EQ(loaded.GetPixel(3, 1), kRed);
  EXPECT_EQ(loaded.GetPixel(3, kScreenH - 1), kBlue);
}

TEST_F(DisplayTest, AFrameThatDrawsWhatTheLastOneDrewIsNotDrawnAgain) {
  Display& d = Display::Get();
  Texture* t = Solid(kRed, TextureFormat::RGBA32);
  auto frame = [&](Color32 clear, float x) {
    DrawList list;
    AddQuad(list, x, 0, 8, 8, kWhite, t);
    d.BeginFrame(clear);
    d.Draw(list);
    d.Present();
  };
  struct Step {
    const char* what;
    Color32 clear;
    float x;
    bool recolour;  // the texture's pixels change between the frames
    bool drawn;
    Color32 at4, at12;  // pixels (4, 4) and (12, 4) after the frame
  };
  const Step steps[] = {
      {"first frame", kBlack, 0, false, true, kRed, kBlack},
      {"the same again", kBlack, 0, false, false, kRed, kBlack},
      {"moved", kBlack, 8, false, true, kBlack, kRed},
      {"another clear colour", kWhite, 8, false, true, kWhite, kRed},
      {"the texture repainted", kWhite, 8, true, true, kWhite, kGreen},
      {"the same again", kWhite, 8, false, false, kWhite, kGreen},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.recolour) {
      for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 2; ++y) t->SetPixel(x, y, kGreen);
      t->Apply();
    }
    const int64_t unchanged = d.unchangedFrames();
    frame(s.clear, s.x);
    EXPECT_EQ(d.unchangedFrames() - unchanged, s.drawn ? 0 : 1);
    EXPECT_EQ(ScreenPixel(4, 4), s.at4);
    EXPECT_EQ(ScreenPixel(12, 4), s.at12);
  }
  // Read back in the middle of a frame: what has been drawn so far is there.
  DrawList list;
  AddQuad(list, 0, 0, 4, 4, kBlue);
  d.BeginFrame(kBlack);
  d.Draw(list);
  EXPECT_EQ(ScreenPixel(1, 1), kBlue);
  EXPECT_EQ(ScreenPixel(12, 4), kBlack);
  d.Present();
}

TEST_F(DisplayTest, NothingUnderAnOpaqueFullScreenLayerIsDrawn) {
  Display& d = Display::Get();
  Texture* background = Solid(kBlue);
  struct Case {
    const char* what;
    uint8_t backgroundAlpha;  // of the full-screen quad's colour
    uint64_t filled;          // pixels written without blending
  };
  const uint64_t screen = uint64_t(kScreenW) * kScreenH;
  const Case cases[] = {
      // The red quad beneath is not drawn: only the background's own pixels.
      {"opaque", 255, screen},
      // A see-through background shows the clear and the red quad beneath: both drawn.
      {"translucent", 200, screen + 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int frame = 0; frame < 2; ++frame) {  // the first one uploads the texture
      DrawList list;
      AddQuad(list, 2, 2, 4, 4, kRed);
      AddQuad(list, 0, 0, float(kScreenW), float(kScreenH), {255, 255, 255, c.backgroundAlpha}, background);
      SoftRasterCounters() = {};
      d.BeginFrame(frame ? kWhite : kBlack);
      d.Draw(list);
      d.Present();
    }
    EXPECT_EQ(SoftRasterCounters().filled, c.filled);
    if (c.backgroundAlpha == 255) {
      EXPECT_EQ(ScreenPixel(3, 3), kBlue);
    }
  }
}

TEST_F(DisplayTest, WhatLaterOpaqueRectanglesCoverIsNotDrawnBeneathThem) {
  Display& d = Display::Get();
  Texture* blue = Solid(kBlue);
  Texture* green = Solid(kGreen);
  struct Case {
    const char* what;
    bool greenCovers;  // the green quad drawn last covers the middle whole
    Color32 middle;    // what shows at (30, 30)
    uint64_t drawn;    // pixels written or blended
  };
  const uint64_t screen = uint64_t(kScreenW) * kScreenH;
  // Under a translucent red quad over the blue background, then green over the middle.
  const Color32 purple{128, 0, 127, 255};
  const Case cases[] = {
      // The background and the red quad are not drawn under the green one.
      {"an opaque quad", true, kGreen, screen + 40 * 40 + 20 * 20 - 2 * 20 * 20},
      {"a translucent one", false, kGreen, screen + 40 * 40 + 20 * 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int frame = 0; frame < 2; ++frame) {  // the first one uploads the textures
      DrawList list;
      AddQuad(list, 0, 0, float(kScreenW), float(kScreenH), kWhite, blue);
      AddQuad(list, 10, 5, 40, 40, {255, 0, 0, 128});
      AddQuad(list, 20, 20, 20, 20, {255, 255, 255, uint8_t(c.greenCovers ? 255 : 254)}, green);
      SoftRasterCounters() = {};
      d.BeginFrame(frame ? kWhite : kBlack);  // a frame unlike the last, so drawn again
      d.Draw(list);
      d.Present();
    }
    EXPECT_EQ(SoftRasterCounters().filled + SoftRasterCounters().blended, c.drawn);
    for (int channel = 0; channel < 3; ++channel) {
      const Color32 m = ScreenPixel(30, 30);
      const uint8_t got[3] = {m.r, m.g, m.b}, want[3] = {c.middle.r, c.middle.g, c.middle.b};
      EXPECT_NEAR(got[channel], want[channel], 1) << channel;
    }
    const Color32 edge = ScreenPixel(12, 12);  // red over blue, not under the green
    EXPECT_NEAR(edge.r, purple.r, 1);
    EXPECT_NEAR(edge.b, purple.b, 1);
    EXPECT_EQ(ScreenPixel(5, 5), kBlue);
  }
}

// Six frames of the lists `frame` makes, drawn with partial redraw and again drawn whole:
// every frame's screen must be the same. Returns the pixels the rasteriser drew either way.
template <typename MakeFrame>
std::pair<uint64_t, uint64_t> DrawnPartlyAndWhole(MakeFrame&& frame) {
  Display& d = Display::Get();
  auto frames = [&](bool partial) {
    Display::SetPartialRedraw(partial);
    std::vector<std::vector<Color32>> screens;
    uint64_t drawn = 0;
    for (int f = 0; f < 6; ++f) {
      const DrawList list = frame(f);
      SoftRasterCounters() = {};
      d.BeginFrame(kBlack);
      d.Draw(list);
      d.Present();
      drawn += SoftRasterCounters().filled + SoftRasterCounters().blended;
      std::vector<Color32> screen;
      EXPECT_TRUE(d.ReadTargetPixels(0, 0, kScreenW, kScreenH, screen));
      screens.push_back(screen);
    }
    Display::SetPartialRedraw(true);
    return std::make_pair(screens, drawn);
  };
  const auto [whole, drawnWhole] = frames(false);
  const auto [partial, drawnPartial] = frames(true);
  for (size_t f = 0; f < whole.size(); ++f) {
    int differing = 0;
    for (size_t i = 0; i < whole[f].size(); ++i) {
      const Color32 a = whole[f][i], b = partial[f][i];
      differing += std::abs(a.r - b.r) > 1 || std::abs(a.g - b.g) > 1 || std::abs(a.b - b.b) > 1;
    }
    EXPECT_EQ(differing, 0) << "frame " << f;
  }
  return {drawnPartial, drawnWhole};
}

TEST_F(DisplayTest, AFrameRedrawsOnlyWhatChangedAndLooksAsIfDrawnWhole) {
  // A quad sliding over a picture beside one that stays.
  Texture* blue = Solid(kBlue);
  Texture* red = Solid(kRed, TextureFormat::RGBA32);
  const auto [drawnPartial, drawnWhole] = DrawnPartlyAndWhole([&](int frame) {
    DrawList list;
    AddQuad(list, 0, 0, float(kScreenW), float(kScreenH), kWhite, blue);
    AddQuad(list, 40, 30, 12, 10, {0, 255, 0, 255});                                     // stays
    AddQuad(list, 3.5f + 4.25f * float(frame), 6, 10.5f, 9, {255, 255, 255, 140}, red);  // slides
    if (frame == 4) AddQuad(list, 44, 2, 6, 6, {255, 255, 0, 200}, blue);                 // comes and goes
    return list;
  });
  // After the first frame, drawn whole, only about the sliding quad's old and new places.
  EXPECT_LT(drawnPartial, drawnWhole / 3);
}

TEST_F(DisplayTest, InABatchOfShapesOnlyThoseThatChangedAreDrawnAgain) {
  // One command of plain quads far apart (a batch, as the UI sends a page's shadows): one
  // stays, one slides, one comes between them for two frames. The one that stays is not
  // drawn again with the others (redrawing the batch's whole box would draw about three
  // quarters of what drawing every frame whole does).
  Texture* blue = Solid(kBlue);
  const auto [drawnPartial, drawnWhole] = DrawnPartlyAndWhole([&](int frame) {
    DrawList list;
    AddQuad(list, 0, 0, float(kScreenW), float(kScreenH), kWhite, blue);
    AddQuad(list, 2, 30, 8, 8, {0, 255, 0, 255});                                  // stays
    if (frame == 3 || frame == 4) AddQuad(list, 30, 20, 6, 6, {255, 255, 0, 200});  // comes and goes
    AddQuad(list, 50 - 2.0f * float(frame), 4, 8, 8, {255, 255, 255, 140});         // slides
    return list;
  });
  EXPECT_LT(double(drawnPartial), 0.4 * double(drawnWhole));
}

TEST_F(DisplayTest, HalfAScreenOnTheScreensCornersDoesNotHideWhatIsBeneathIt) {
  // Six indices on the screen's corners whose two triangles are the same half: the clear
  // and the red quad under the other half must still be drawn.
  Display& d = Display::Get();
  Texture* blue = Solid(kBlue);
  for (int frame = 0; frame < 2; ++frame) {
    DrawList list;
    AddQuad(list, 0, 0, float(kScreenW), float(kScreenH), kRed);
    const float w = float(kScreenW), h = float(kScreenH);
    const DrawVertex corners[4] = {
        {{0, 0}, {0, 0}, kWhite}, {{0, h}, {0, 1}, kWhite}, {{w, h}, {1, 1}, kWhite}, {{w, 0}, {1, 0}, kWhite}};
    const int first = int(list.vertices.size());
    list.vertices.insert(list.vertices.end(), corners, corners + 4);
    const uint32_t at = uint32_t(list.indices.size());
    for (int i : {0, 1, 2, 0, 1, 2}) list.indices.push_back(first + i);  // above the diagonal, twice
    list.commands.push_back({blue, nullptr, at, 6});
    d.BeginFrame(kBlack);
    d.Draw(list);
    d.Present();
  }
  EXPECT_EQ(ScreenPixel(5, kScreenH - 5), kBlue);  // top left: the half drawn
  EXPECT_EQ(ScreenPixel(kScreenW - 5, 5), kRed);   // bottom right: the red beneath
}

TEST_F(DisplayTest, ScreenshotIntoAnUnwritablePlaceFailsWithAnError) {
  LogCapture log;
  Display::Get().Present();
  EXPECT_FALSE(Display::Get().Screenshot("/proc/no/such/place.png"));
  EXPECT_EQ(log.messages(LogLevel::Error).size(), 1u);
}

TEST_F(DisplayTest, ResizeChangesTheScreenAndTexturesStillDraw) {
  auto* t = Object::Create<Texture>(1, 1, TextureFormat::RGB24);
  t->SetPixel(0, 0, kGreen);
  Display& d = Display::Get();
  DrawList list;
  AddQuad(list, 0, 0, 4, 4, kWhite, t);
  d.Draw(list);  // uploaded to the old renderer
  int seenW = 0, seenH = 0;
  d.onResized = [&](int w, int h) { seenW = w, seenH = h; };
  d.Resize(100, 30);
  EXPECT_EQ(d.width(), 100);
  EXPECT_EQ(d.height(), 30);
  EXPECT_EQ(seenW, 100);
  EXPECT_EQ(seenH, 30);
  d.BeginFrame(kBlack);
  d.Draw(list);
  EXPECT_EQ(ScreenPixel(1, 1), kGreen);
  EXPECT_EQ(ScreenPixel(99, 29), kBlack);
}

TEST_F(DisplayTest, BadDrawCommandsAreSkippedNotFollowed) {
  LogCapture log;
  DrawList list;
  AddQuad(list, 0, 0, 4, 4, kRed);
  list.commands.push_back({nullptr, nullptr, 0, 600});  // past the index list
  list.indices.push_back(99);                           // a vertex that does not exist
  list.commands.push_back({nullptr, nullptr, uint32_t(list.indices.size() - 1), 1});
  Display::Get().BeginFrame(kBlack);
  Display::Get().Draw(list);
  EXPECT_EQ(ScreenPixel(1, 1), kRed);
  EXPECT_EQ(log.messages(LogLevel::Error).size(), 2u);
}

TEST_F(DisplayTest, TheEngineFramePresentsTheDisplay) {
  Display::AttachToEngine();
  const auto before = Display::Get().presentedFrames();
  Engine::Get().Step();
  Engine::Get().Step();
  EXPECT_EQ(Display::Get().presentedFrames(), before + 2);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// A window on SDL's dummy video driver: the off-screen frame, Present's copy to the window
// and reading the last frame after Present.
TEST(WindowedDisplay, DrawsPresentsAndKeepsTheLastFrameReadable) {
  Engine::Init();
  if (!Display::Open({40, 30, false, "windowed"})) GTEST_SKIP() << "no video driver here";
  Display& d = Display::Get();
  EXPECT_FALSE(d.headless());
  EXPECT_EQ(d.width(), 40);
  DrawList list;
  testing_render::RenderTest::AddQuad(list, 0, 0, 10, 10, testing_render::kRed);
  d.BeginFrame(testing_render::kBlack);
  d.Draw(list);
  d.Present();
  std::vector<Color32> pixel;
  ASSERT_TRUE(d.ReadTargetPixels(5, 30 - 1 - 5, 1, 1, pixel));
  EXPECT_EQ(pixel[0], testing_render::kRed);
  // The same frame again is shown, not drawn; a different one is drawn.
  d.BeginFrame(testing_render::kBlack);
  d.Draw(list);
  d.Present();
  EXPECT_EQ(d.unchangedFrames(), 1);
  ASSERT_TRUE(d.ReadTargetPixels(5, 30 - 1 - 5, 1, 1, pixel));
  EXPECT_EQ(pixel[0], testing_render::kRed);
  d.BeginFrame(testing_render::kWhite);
  d.Present();
  EXPECT_EQ(d.unchangedFrames(), 1);
  ASSERT_TRUE(d.ReadTargetPixels(5, 30 - 1 - 5, 1, 1, pixel));
  EXPECT_EQ(pixel[0], testing_render::kWhite);
  Display::Close();
  Engine::Shutdown();
}

}  // namespace
}  // namespace engine
