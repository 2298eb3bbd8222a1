// How the player profile, built below the application controller, the reader and the
// localization table, is linked to them: the profile calls out through its hooks and
// subscribes, when enabled, to their events. The controller's cloud steps are linked here
// too. All of it is installed once, before main.

#include "engine/platform/settings_store.h"
#include "src/app/app_controller.h"
#include "src/books/player_profile.h"
#include "src/cloud/cloud_account.h"
#include "src/localization/localization.h"
#include "src/reader/book_controller.h"

namespace hikaya {
namespace {

// The profile's subscriptions while it is enabled; the returned function undoes them.
std::function<void()> SubscribeProfile(PlayerProfile& profile) {
  engine::Ref<PlayerProfile> self(&profile);
  auto call = [self](void (PlayerProfile::*member)()) {
    return [self, member] {
      if (auto* p = self.get()) (p->*member)();
    };
  };
  const auto signIn = AppController::OnSignInCallBack().Add(call(&PlayerProfile::OnSignInCallBack));
  const auto signOut = AppController::OnSignOutCallBack().Add(call(&PlayerProfile::OnSignOutCallBack));
  const auto cloud = AppController::OnCloudAuthenticated().Add(call(&PlayerProfile::OnCloudAuthenticated));
  // Every page change of the reader is the book's progress.
  const auto page = BookController::OnCurrentPageChanged().Add([self](const BookItem& book, int value) {
    if (auto* p = self.get()) p->SaveBookProgress(book.Name, value, book.pagesCount, book.Language);
  });
  engine::Ref<Localization> table(Localization::Instance());
  engine::ListenerId language{};
  if (auto* t = table.get())
    language = t->OnLanguageChanged.AddListener(call(&PlayerProfile::onLanguageChanged), &profile);
  return [signIn, signOut, cloud, page, table, language] {
    AppController::OnSignInCallBack().Remove(signIn);
    AppController::OnSignOutCallBack().Remove(signOut);
    AppController::OnCloudAuthenticated().Remove(cloud);
    BookController::OnCurrentPageChanged().Remove(page);
    if (auto* t = table.get()) t->OnLanguageChanged.RemoveListener(language);
  };
}

[[maybe_unused]] const bool linked = [] {
  auto& steps = AppController::cloudSteps();
  steps.signIn = &CloudAccount::SignIn;
  steps.signOut = &CloudAccount::SignOut;
  steps.uploadProgress = &CloudAccount::UploadProgress;
  steps.downloadProgress = &CloudAccount::DownloadProgress;
  steps.saveRatingsToCloudDB = &CloudAccount::SaveRatingsToCloudDB;

  auto& hooks = PlayerProfile::hooks();
  hooks.signIn = [] {
    if (auto* app = AppController::Instance()) app->SignIn();
  };
  hooks.signOut = [] {
    if (auto* app = AppController::Instance()) app->SignOut();
  };
  hooks.portrait = [] { return AppController::Portrait(); };
  hooks.currentLanguage = [] {
    if (auto* table = Localization::Instance()) return table->CurrentLanguage();
    return engine::SettingsStore::Get().GetInt(Localization::kLanguageKey, 0) == int(Languages::Arabic)
               ? Languages::Arabic
               : Languages::English;
  };
  hooks.onEnable.push_back(&SubscribeProfile);
  return true;
}();

}  // namespace
}  // namespace hikaya
