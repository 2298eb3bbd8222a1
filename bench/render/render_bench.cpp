// Per-frame costs of the UI drawing path: cutting quads against masks, material effects,
// laying text out, and drawing a frame on the software renderer.

#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/core/engine.h"
#include "engine/render/clip.h"
#include "engine/render/display.h"
#include "engine/render/material.h"
#include "engine/text/font.h"
#include "engine/text/text_generator.h"

namespace engine {
namespace {

// Corners run (x, y), (x, y + h), (x + w, y + h), (x + w, y), with texture coordinates 0 to 1
// across the quad; the corners in BM_DissolveFullScreenQuad follow the same order and must keep
// matching it.
std::array<DrawVertex, 4> Quad(float x, float y, float w, float h) {
  return {DrawVertex{{x, y}, {0, 0}, {}}, DrawVertex{{x, y + h}, {0, 1}, {}},
          DrawVertex{{x + w, y + h}, {1, 1}, {}}, DrawVertex{{x + w, y}, {1, 0}, {}}};
}

// A grid of 1000 quads, a third of them crossing the mask's edge; axis-aligned or rotated mask.
void BM_ClipQuads(benchmark::State& state) {
  const bool rotated = state.range(0) != 0;
  ClipStack clips;
  if (rotated) {
    const float c = std::cos(0.3f), s = std::sin(0.3f);
    std::array<glm::vec2, 4> corners = ClipStack::Corners(-300, -200, 600, 400);
    // Turns the corners by 0.3 radians about the origin, where the mask was centred, then moves
    // the centre to (500, 400), the middle of the unrotated mask too. Both coordinates are
    // computed before p is assigned, so the second still reads the old p.x.
    for (auto& p : corners) p = {500 + c * p.x - s * p.y, 400 + s * p.x + c * p.y};
    clips.Push(corners);
  } else {
    clips.Push(ClipStack::Corners(200, 200, 600, 400));
  }
  std::vector<std::array<DrawVertex, 4>> quads;
  // 40 columns by 25 rows; the integer division picks the row, so i = 999 lands at x = 975, y =
  // 768.
  for (int i = 0; i < 1000; ++i) quads.push_back(Quad(float(i % 40) * 25, float(i / 40) * 32, 24, 30));
  DrawList list;
  for (auto _ : state) {
    // Emptied each time, or the list would grow with every iteration.
    list.clear();
    for (auto& q : quads) clips.AddClipped(list, q.data(), 4, nullptr, nullptr);
    benchmark::DoNotOptimize(list.vertices.data());
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ClipQuads)->Arg(0)->Arg(1);

void BM_DissolveFullScreenQuad(benchmark::State& state) {
  Engine::Init();
  auto* m = Object::Create<Material>("Dissolve");
  m->SetFloat("_Level", 0.5f);
  const GraphicCorners corners{glm::vec2{0, 0}, glm::vec2{0, 800}, glm::vec2{1280, 800}, glm::vec2{1280, 0}};
  auto quad = Quad(0, 0, 1280, 800);
  PolygonBatch out;
  for (auto _ : state) {
    out.clear();
    ApplyMaterial(m, corners, quad.data(), 4, out);
    benchmark::DoNotOptimize(out.vertices.data());
  }
  Engine::Shutdown();
}
BENCHMARK(BM_DissolveFullScreenQuad);

void BM_TextLayoutParagraph(benchmark::State& state) {
  Engine::Init();
  TextGenerationSettings s;
  s.font = Font::Find("DejaVuSans");
  s.fontSize = 24;
  s.generationExtents = {600, 400};
  const std::string text =
      "Once upon a time a little fox found a book under the old olive tree, and every page she turned "
      "showed her a new friend: a heron, a camel, a patient tortoise and a very talkative hoopoe.";
  TextGenerator g;
  for (auto _ : state) {
    g.Populate(text, s);
    benchmark::DoNotOptimize(g.verts().data());
  }
  // The text is plain ASCII, so its byte count is its character count and the rate reads as
  // characters per second.
  state.SetItemsProcessed(state.iterations() * int64_t(text.size()));
  Engine::Shutdown();
}
BENCHMARK(BM_TextLayoutParagraph);

// One headless 1280×800 frame of 500 textured quads.
void BM_HeadlessFrame(benchmark::State& state) {
  Engine::Init();
  Display::Open({1280, 800, true, "bench"});
  auto* t = Object::Create<Texture>(64, 64);
  DrawList list;
  for (int i = 0; i < 500; ++i) {
    // 25 columns by 20 rows without overlap: the last quad starts at (1200, 760) and ends at
    // (1248, 798), inside the 1280×800 frame.
    auto q = Quad(float(i % 25) * 50, float(i / 25) * 40, 48, 38);
    list.addPolygon(q.data(), 4, t, nullptr);
  }
  // The list is built once above, so only clearing, drawing and presenting are timed.
  for (auto _ : state) {
    Display::Get().BeginFrame({0, 0, 0, 255});
    Display::Get().Draw(list);
    Display::Get().Present();
  }
  // Closed before the engine shuts down, the reverse of the order they were opened in.
  Display::Close();
  Engine::Shutdown();
}
BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace engine
