/*
 * Runs each localization test against a fresh engine whose inputs and outputs the test controls.
 * SetUp points resource lookups at a scratch folder, forgets the stored language and installs
 * services that forward to the embedded ones except for analytics, which append to a journal. A
 * test then writes its resources with Write or Table, acts on the table and compares the journal,
 * where its own listeners can add entries beside the analytics ones to fix their order. Resources
 * must be written before the first load that needs them. TearDown undoes the global state.
 */
#pragma once
// A running engine on the manual clock with a scratch resource folder, an empty stored
// language, and analytics events recorded in a journal shared with the test.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/platform/main_thread.h"
#include "engine/platform/paths.h"
#include "engine/platform/settings_store.h"
#include "engine/reflect/data_file.h"
#include "engine/reflect/resources.h"
#include "engine/services/local/local_services.h"
#include "engine/services/services.h"
#include "src/localization/localization.h"
#include "tests/support/scratch_dir.h"

namespace hikaya::testing {

// The embedded services, except that analytics events go to a journal.
class JournalServices final : public engine::ServiceProvider {
 public:
  class Recorder final : public engine::Analytics {
   public:
    // Keeps a reference, so the vector must outlive the installed services. The fixture's journal
    // does, because TearDown shuts the services down before the members are destroyed.
    explicit Recorder(std::vector<std::string>& journal) : journal_(journal) {}
    engine::Task<> LogEvent(const std::string& name, const Parameters& = {}) override {
      journal_.push_back("analytics " + name);
      return engine::Task<>::FromResult({});
    }

   private:
    std::vector<std::string>& journal_;
  };

  JournalServices(const std::string& dataFolder, std::vector<std::string>& journal)
      : local_(dataFolder), analytics_(journal) {}
  engine::SignInClient& signIn() override { return local_.signIn(); }
  engine::CloudAuth* auth() override { return local_.auth(); }
  engine::CloudStorage& storage() override { return local_.storage(); }
  engine::CloudDatabase& database() override { return local_.database(); }
  engine::Analytics& analytics() override { return analytics_; }
  engine::HttpClient& http() override { return local_.http(); }

 private:
  engine::LocalServices local_;
  Recorder analytics_;
};

class LocalizationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Paths::SetResourcesOverride(resources.str());
    engine::MainThread::DiscardPending();
    engine::Engine::Init();
    engine::InstallDataFileLoading();
    engine::Time::SetClock(std::make_unique<engine::ManualClock>());
    // With the key gone Stored() gives -1, so a test can tell "nothing stored" from English, which
    // is stored as 0.
    engine::SettingsStore::Get().DeleteKey(Localization::kLanguageKey);
    engine::Services::Install(std::make_unique<JournalServices>(data.str(), journal));
    Localization::StartLanguageTransition = nullptr;
  }
  void TearDown() override {
    // A test's transition may capture a local object that is gone by now, so it is dropped before
    // anything else is shut down.
    Localization::StartLanguageTransition = nullptr;
    engine::Services::Shutdown();
    engine::Resources::ClearCache();
    engine::Engine::Shutdown();
    engine::SettingsStore::Get().DeleteKey(Localization::kLanguageKey);
    engine::Paths::SetResourcesOverride("");
  }

  void Write(const std::string& relative, const std::string& text) {
    std::filesystem::create_directories((resources.path() / relative).parent_path());
    std::ofstream(resources.path() / relative, std::ios::binary) << text;
  }
  // A table of three keys; the default language is the one given.
  Localization* Table(const std::string& defaultLanguage = "English") {
    // "Lonely" has one text on purpose, to exercise the fallback for a missing Arabic one. The
    // file has to exist before Instance() is called, which returns null without it.
    Write("Localization.json", R"({ "kind": "Localization", "fields": {
      "DefaultLanguage": ")" + defaultLanguage +
                                   R"(",
      "Items": [
        { "Key": "Book", "Strings": ["Book", "كتاب"], "Description": "shelf" },
        { "Key": "Stories", "Strings": ["Stories", "قصص"] },
        { "Key": "Lonely", "Strings": ["Only English"] } ] } })");
    return Localization::Instance();
  }
  static void Step() { engine::Engine::Get().Step(1.0 / 60.0); }
  static int Stored() { return engine::SettingsStore::Get().GetInt(Localization::kLanguageKey, -1); }

  testing_support::ScratchDir resources{"localization-res"};
  testing_support::ScratchDir data{"localization-data"};
  std::vector<std::string> journal;
};

}  // namespace hikaya::testing
