// Every screen of the app — logo, categories, about page, profile panel, shelf, reader — in
// English and Arabic at five screen sizes, photographed from the built binary and compared
// with the committed golden images. The goldens are kept at a reduced size (a box filter of
// the screenshot), enough to catch a widget moved, cut off or covered, without committing
// megapixels.
//
// HIKAYA_UPDATE_GOLDEN=1 writes the screenshots of this run over the golden images.

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/app/app_script.h"

namespace {

using namespace app_e2e;

const fs::path kGolden = fs::path(HIKAYA_SOURCE_DIR) / "tests/e2e/app/golden";
constexpr int kGoldenWidth = 480;  // at most, keeping the screen's shape

// The screenshot shrunk by a whole factor so that it is at most kGoldenWidth wide.
testing_support::Pixels Reduce(const testing_support::Pixels& full) {
  return testing_support::Reduce(full, (full.w + kGoldenWidth - 1) / kGoldenWidth);
}

struct Size {
  const char* name;
  int w, h;
};
void PrintTo(const Size& size, std::ostream* os) { *os << size.name; }

class AppScreens : public ::testing::TestWithParam<std::tuple<Size, const char*>> {};

TEST_P(AppScreens, EveryScreenFitsAndMatchesItsGolden) {
  const auto [size, lang] = GetParam();
  testing_support::ScratchDir scratch("hikaya-app-screens");
  const std::string data = (scratch.path() / "data").string();
  App app(scratch, data, {"--size", std::to_string(size.w) + "x" + std::to_string(size.h), "--lang", lang});
  const fs::path shots = scratch.path();

  auto categories = app.Dump(Wait(kToCategories));
  Point category = Centre(categories, "Canvas/CategoriesPage/Category1/Card/Picture");
  Point about = Centre(categories, "Canvas/CategoriesPage/AboutSlot/About");
  Point profile = Centre(categories, "Canvas/Profile/ProfileButton");
  ASSERT_TRUE(category.valid() && about.valid() && profile.valid());
  // Every widget of the category page is on the screen.
  for (const auto& o : categories["objects"].GetArray()) {
    std::string path = o["path"].GetString();
    if (!o["active"].GetBool() || !o.HasMember("rect") || !o["rect"][0].IsNumber()) continue;
    if (path.rfind("Canvas/CategoriesPage/", 0) != 0 && path.rfind("Canvas/Profile/", 0) != 0) continue;
    const auto& r = o["rect"];
    EXPECT_GE(r[0].GetFloat(), -1.0f) << path;
    EXPECT_GE(r[1].GetFloat(), -1.0f) << path;
    EXPECT_LE(r[0].GetFloat() + r[2].GetFloat(), float(size.w) + 1) << path;
    EXPECT_LE(r[1].GetFloat() + r[3].GetFloat(), float(size.h) + 1) << path;
  }

  auto shot = [&](const std::string& name) { return "screenshot " + (shots / (name + ".png")).string() + "\n"; };
  const std::string home = Wait(3) + shot("logo") + Wait(kToCategories - 3) + shot("categories");
  // The about box and the profile panel are in once their parts have slid in.
  app.Run(home + Tap(about) + Wait(90) + shot("about") + "quit\n");
  app.Run(Wait(kToCategories) + Tap(profile) + Wait(60) + shot("profile") + "quit\n");
  const std::string toShelf = Wait(kToCategories) + Tap(category) + Wait(kShelfBuilt);
  auto shelf = app.Dump(toShelf + shot("shelf"));
  auto buttons = ShelfButtons(shelf);
  ASSERT_GE(buttons.size(), 2u);
  auto reader = app.Dump(toShelf + Tap(Centre(shelf, buttons[1])) + Wait(kSwitch + 20) + shot("reader"));
  EXPECT_TRUE(Active(reader, "Canvas/ReaderPage"));

  const bool update = std::getenv("HIKAYA_UPDATE_GOLDEN") != nullptr;
  for (const char* screen : {"logo", "categories", "about", "profile", "shelf", "reader"}) {
    auto taken = testing_support::LoadPng((shots / (std::string(screen) + ".png")).string());
    ASSERT_EQ(taken.w, size.w) << screen;
    ASSERT_EQ(taken.h, size.h) << screen;
    auto reduced = Reduce(taken);
    const fs::path golden = kGolden / (std::string(size.name) + "_" + lang + "_" + screen + ".png");
    if (update) {
      fs::create_directories(kGolden);
      ASSERT_TRUE(testing_support::SavePng(reduced, golden.string())) << golden;
      continue;
    }
    auto expected = testing_support::LoadPng(golden.string());
    ASSERT_EQ(expected.w, reduced.w) << golden << " (HIKAYA_UPDATE_GOLDEN=1 writes it)";
    ASSERT_EQ(expected.h, reduced.h) << golden;
    size_t off = testing_support::DifferingPixels(reduced, expected, 40);
    EXPECT_LE(off, reduced.rgba.size() / 4 / 200) << golden << ": " << off << " pixels differ";
  }
}

const Size kSizes[] = {{"1280x800", 1280, 800},
                       {"800x1280", 800, 1280},
                       {"1920x1080", 1920, 1080},
                       {"1024x768", 1024, 768},
                       {"2400x1080", 2400, 1080}};

INSTANTIATE_TEST_SUITE_P(SizesAndLanguages, AppScreens,
                         ::testing::Combine(::testing::ValuesIn(kSizes), ::testing::Values("en", "ar")),
                         [](const auto& info) {
                           std::string name = std::get<0>(info.param).name;
                           std::replace(name.begin(), name.end(), 'x', '_');
                           return name + "_" + std::get<1>(info.param);
                         });

}  // namespace
