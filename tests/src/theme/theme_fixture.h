#pragma once
// A running engine with the manual clock over a scratch resource folder that a test fills
// with the themed files it needs, a scratch data folder, and a fresh settings store.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/paths.h"
#include "engine/platform/settings_store.h"
#include "engine/reflect/data_file.h"
#include "engine/render/texture.h"
#include "tests/support/engine_test.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/silent_wav.h"

namespace theme_test {

namespace fs = std::filesystem;

class ThemeTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Paths::SetResourcesOverride(resources.str());
    engine::Paths::SetDataDirOverride(data.str());
    engine::SettingsStore::Get().DeleteAll();
    engine::InstallDataFileLoading();
  }
  void TearDown() override {
    EngineTest::TearDown();
    engine::SettingsStore::Get().DeleteAll();
    engine::Paths::SetResourcesOverride("");
    engine::Paths::SetDataDirOverride("");
  }

  void WriteFile(const std::string& relative, const std::string& bytes) {
    const fs::path file = resources.path() / relative;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
  }
  // A PNG of w × h pixels at "<relative>.png".
  void WritePng(const std::string& relative, int w = 2, int h = 2) {
    engine::Texture texture(w, h);
    const std::vector<uint8_t> png = texture.EncodeToPNG();
    WriteFile(relative + ".png", std::string(png.begin(), png.end()));
  }
  // A 16-bit mono WAV of `samples` frames at `rate` per second at "<relative>.wav".
  void WriteWav(const std::string& relative, int samples, int rate = 8000) {
    WriteFile(relative + ".wav", testing_support::SilentWav(uint32_t(samples), rate));
  }
  // The localization table the language lookups read, English by default.
  void WriteLocalization() {
    WriteFile("Localization.json",
              R"({"kind": "Localization", "fields": {"DefaultLanguage": "English", "Items": []}})");
  }

  testing_support::ScratchDir resources{"hikaya-theme-res"};
  testing_support::ScratchDir data{"hikaya-theme-data"};
};

}  // namespace theme_test
