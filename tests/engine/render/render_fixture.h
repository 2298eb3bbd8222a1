#pragma once
// A running engine with a manual clock and a small headless screen.

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/render/display.h"
#include "engine/render/texture.h"

namespace engine::testing_render {

inline constexpr int kScreenW = 64;
inline constexpr int kScreenH = 48;

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Init();
    Time::SetClock(std::make_unique<ManualClock>());
    ASSERT_TRUE(Display::Open({kScreenW, kScreenH, true, "test"}));
  }
  void TearDown() override {
    Display::Close();
    Engine::Shutdown();
  }

 public:
  // A quad of one colour, pixels with the origin bottom-left.
  static void AddQuad(DrawList& list, float x, float y, float w, float h, Color32 c,
                      const Texture* t = nullptr) {
    DrawVertex quad[4] = {
        {{x, y}, {0, 0}, c}, {{x, y + h}, {0, 1}, c}, {{x + w, y + h}, {1, 1}, c}, {{x + w, y}, {1, 0}, c}};
    list.addPolygon(quad, 4, t, nullptr);
  }

  // One screen pixel, origin bottom-left, read through the texture read-back.
  static Color32 ScreenPixel(int x, int y) {
    Texture probe(1, 1, TextureFormat::RGBA32);
    probe.ReadPixels(float(x), float(y), 1, 1, 0, 0);
    return probe.GetPixel(0, 0);
  }
};

inline constexpr Color32 kRed{255, 0, 0, 255};
inline constexpr Color32 kGreen{0, 255, 0, 255};
inline constexpr Color32 kBlue{0, 0, 255, 255};
inline constexpr Color32 kBlack{0, 0, 0, 255};
inline constexpr Color32 kWhite{255, 255, 255, 255};

}  // namespace engine::testing_render

namespace engine {
inline std::ostream& operator<<(std::ostream& os, const Color32& c) {
  return os << "(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a) << ")";
}
}  // namespace engine
