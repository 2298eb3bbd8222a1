#pragma once
// A running engine whose resource folder is this suite's fixtures, with data-file loading
// installed.

#include <string>

#include "engine/platform/paths.h"
#include "engine/reflect/data_file.h"
#include "engine/reflect/resources.h"
#include "tests/support/engine_test.h"

namespace reflect_test {

inline std::string FixturesDir() { return std::string(HIKAYA_SOURCE_DIR) + "/tests/engine/reflect/fixtures"; }

class DataTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Paths::SetResourcesOverride(FixturesDir());
    engine::InstallDataFileLoading();
  }
  void TearDown() override {
    EngineTest::TearDown();
    engine::Resources::ClearCache();
    engine::Paths::SetResourcesOverride("");
  }
};

}  // namespace reflect_test
