#include "main/wiring.h"

#include "engine/audio/audio_system.h"
#include "engine/automation/scene_dump.h"
#include "engine/core/engine.h"
#include "engine/platform/application.h"
#include "engine/platform/paths.h"
#include "engine/platform/settings_store.h"
#include "engine/input/input.h"
#include "engine/reflect/data_file.h"
#include "engine/render/display.h"
#include "engine/services/local/local_services.h"
#include "engine/services/remote/remote_services.h"
#include "engine/services/services.h"
#include "engine/ui/ui_system.h"
#include "src/app/app_controller.h"
#include "src/app/start_book.h"
#include "src/books/books_collection.h"

namespace hikaya {

std::string CheckStartOptions(const CommandLine& cmd) {
  if (!cmd.account.empty()) {
    std::string why = engine::LocalSignInClient::CheckAccountName(cmd.account);
    if (!why.empty()) return "--account: " + why;
  }
  if (!cmd.server.empty() && cmd.server != "local") {
    std::string why = engine::RemoteServices::CheckServerUrl(cmd.server);
    if (!why.empty()) return "--server: " + why;
  }
  return {};
}

std::string ApplyStartBook(const CommandLine& cmd) {
  if (cmd.reader.empty()) return {};
  BooksCollection* catalogue = BooksCollection::Instance();
  const std::vector<BookItem> none;
  const std::vector<BookItem>& books = catalogue ? catalogue->books : none;
  if (std::string why = StartBook::Check(books, cmd.reader); !why.empty()) return "--reader: " + why;
  AppController::SetStartBook(cmd.reader);
  // Back from the book leads to its own shelf, which lists the books of the interface
  // language: without --lang, the interface takes the book's language.
  auto book = StartBook::FindBook(books, cmd.reader);
  if (book && cmd.language.empty()) engine::SettingsStore::Get().SetInt("CurrentLanguage", int(book->Language));
  return {};
}

void ApplyStartOptions(const CommandLine& cmd) {
  if (!cmd.account.empty()) engine::LocalSignInClient::SetAccountName(cmd.account);
  engine::RemoteServices::ApplyServerOption(cmd.server, engine::Paths::PersistentDataPath());
  // The language of the command line is stored as if chosen in the menu, so it stays.
  if (!cmd.language.empty()) engine::SettingsStore::Get().SetInt("CurrentLanguage", cmd.language == "ar" ? 1 : 0);

}

void AttachSubsystems() {
  engine::InstallDataFileLoading();
  auto& hooks = engine::Engine::Get().hooks();
  auto previous = hooks.input;
  hooks.input = [previous] {
    engine::Input::PumpEvents();
    if (previous) previous();
  };
  engine::UISystem::AttachToEngine();
  engine::Display::AttachToEngine();
  // Headless runs keep the silent backend: same timing, no device needed.
  if (!engine::Application::isHeadless()) engine::AudioSystem::StartMixer();
}

void DetachSubsystems() {
  // Pending cloud tasks end before the settings store closes: their completions may write it.
  engine::Services::Shutdown();
  engine::AudioSystem::Shutdown();
}

std::string DumpScene() { return engine::DumpSceneJson(engine::Display::Get().height()); }

}  // namespace hikaya
