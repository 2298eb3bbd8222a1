#pragma once
// The fixture of the reader suites: an engine on the manual clock, a 1280 × 800 screen, a
// scratch resource folder for page images and a scene of a chosen name (the reader asks
// the active scene's name whether it runs in portrait).

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/platform/main_thread.h"
#include "engine/platform/paths.h"
#include "engine/platform/settings_store.h"
#include "engine/reflect/resources.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout_rebuilder.h"
#include "tests/src/reader/book_scene.h"
#include "tests/support/scratch_dir.h"

namespace reader_test {

class ReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::MainThread::DiscardPending();
    engine::Paths::SetResourcesOverride(resources.str());
    engine::Engine::Init();
    engine::Time::SetClock(std::make_unique<engine::ManualClock>());
    engine::Canvas::SetScreenSize({1280, 800});
    engine::SettingsStore::Get().DeleteKey(hikaya::BookController::kStoredPageKey);
    hikaya::BookController::OnCurrentPageChanged().Clear();
    hikaya::BookPage::TapBlocked() = nullptr;
  }
  void TearDown() override {
    hikaya::BookController::OnCurrentPageChanged().Clear();
    hikaya::BookPage::TapBlocked() = nullptr;
    engine::LayoutRebuilder::Clear();
    engine::Engine::Shutdown();
    engine::Resources::ClearCache();
    engine::MainThread::DiscardPending();
    engine::Paths::SetResourcesOverride("");
  }

  // Makes the active scene the one named (the portrait scene or the landscape one).
  static void EnterScene(const std::string& name) {
    engine::Engine::Get().setSceneBuilder([](const std::string&, engine::Scene&) { return true; });
    engine::Engine::Get().LoadSceneImmediately(name);
  }
  static void Step(double seconds = 1.0 / 60.0) { engine::Engine::Get().Step(seconds); }
  static void Steps(int frames) {
    for (int i = 0; i < frames; ++i) Step();
  }

  testing_support::ScratchDir resources{"hikaya-reader"};
};

}  // namespace reader_test
