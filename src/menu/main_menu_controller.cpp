/*
 * Moves between pages with routines that cross-fade canvas groups and switch the old page off once
 * the fade time has passed. The handles `cShowBooks` and `cShowAbout` mark a running fade: a
 * second request is dropped while its handle is set, and the routine clears the handle as its last
 * step. Every frame the input lock is derived from `cShowBooks` and the shelf's build routine, and
 * opening a book, going back and the flipper ask it before acting. Opening a book fills in the
 * reader first and switches pages second; the book named at start shares that preparation but
 * skips the fade.
 */
#include "src/menu/main_menu_controller.h"

#include "engine/core/application_events.h"
#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/platform/log.h"
#include "engine/reflect/registry.h"
#include "engine/ui/canvas.h"
#include "src/app/app_controller.h"
#include "src/app/start_book.h"
#include "src/books/books_collection.h"
#include "src/books/player_profile.h"
#include "src/books/rating_handler.h"
#include "src/localization/arabic_utiles.h"
#include "src/menu/book_button.h"
#include "src/menu/books_buttons.h"
#include "src/menu/category_button.h"
#include "src/reader/book_controller.h"
#include "src/reader/book_flipper.h"
#include "src/tween/ui_tweens.h"
#include "src/util/utiles.h"

namespace hikaya {

namespace {

// The slot is created on first use, so it does not depend on the order in which static objects are
// initialised.
engine::Ref<MainMenuController>& InstanceSlot() {
  static engine::Ref<MainMenuController> instance;
  return instance;
}

constexpr float kLogoSeconds = 1.25f;

engine::TextAnchor MirroredAnchor(engine::TextAnchor anchor) {
  using A = engine::TextAnchor;
  // Only the horizontal side changes; centred anchors reach the default and stay. Applying it
  // twice gives the anchor back, so the same call serves both directions of a language change.
  switch (anchor) {
    case A::UpperLeft: return A::UpperRight;
    case A::UpperRight: return A::UpperLeft;
    case A::MiddleLeft: return A::MiddleRight;
    case A::MiddleRight: return A::MiddleLeft;
    case A::LowerLeft: return A::LowerRight;
    case A::LowerRight: return A::LowerLeft;
    default: return anchor;
  }
}
constexpr float kAboutSeconds = 0.25f;

}  // namespace

MainMenuController::MainMenuController() {
  InstanceSlot() = this;
  // The reader sits below the menu and cannot ask it directly; the menu tells the flipper
  // where the lock is.
  BookFlipper::InputLocked() = [] {
    // The menu is looked up at each call instead of being captured, so the function stays valid
    // after this menu is destroyed; with no menu it answers "not locked".
    MainMenuController* menu = MainMenuController::Instance();
    return menu && menu->LockInput();
  };
  // A child who closes the program mid-book keeps the page reached.
  quitting_ = engine::ApplicationEvents::OnQuitting().Add([] { SaveProfileNow("quitting"); });
  suspending_ = engine::ApplicationEvents::OnSuspending().Add([] { SaveProfileNow("going to the background"); });
}

MainMenuController::~MainMenuController() {
  // The listeners do not refer to this object and would go on saving after it is gone; a menu
  // built later adds its own, and the file would then be written twice.
  engine::ApplicationEvents::OnQuitting().Remove(quitting_);
  engine::ApplicationEvents::OnSuspending().Remove(suspending_);
}

MainMenuController* MainMenuController::Instance() { return InstanceSlot().get(); }

void MainMenuController::SaveProfileNow(const char* why) {
  PlayerProfile* player = PlayerProfile::Instance();
  // Before the start-up has loaded the file, the list in memory is empty, not the child's:
  // writing it then would wipe the progress on disk.
  if (!player || !AppController::AppStarted()) return;
  // A failed write is only logged: the fade or shutdown that asked for it goes on.
  if (!player->SaveProfile()) engine::Debug::LogWarning(std::string("MainMenu: the profile could not be written when ") + why);
}

// Input lock ---------------------------------------------------------------------------------------

bool MainMenuController::LockInput() const {
  engine::SceneObject* locker = inputLocker.get();
  return locker && locker->activeSelf();
}

void MainMenuController::setLockInput(bool locked) {
  engine::SceneObject* locker = inputLocker.get();
  // Without a blocker `LockInput()` stays false too, so the lock holds nothing back; `cShowBooks`
  // alone still stops a second switch.
  if (!locker) {
    if (!warnedNoLocker_) {
      warnedNoLocker_ = true;
      engine::Debug::LogWarning("MainMenuController: no input locker set; input cannot be locked", this);
    }
    return;
  }
  if (locker->activeSelf() == locked) return;
  locker->SetActive(locked);
  locker->transform()->SetAsLastSibling();
}

// Pages ----------------------------------------------------------------------------------------------

engine::SceneObject* MainMenuController::shelfPage() const {
  BooksButtons* shelf = booksRoot.get();
  return shelf ? shelf->gameObject() : nullptr;
}

engine::SceneObject* MainMenuController::readerPage() const {
  engine::RectTransform* node = bookRoot.get();
  return node ? node->gameObject() : nullptr;
}

// Returns at once while the tween runs on by itself, so callers wait the same duration before they
// switch a page off.
void MainMenuController::Fade(engine::SceneObject* page, float from, float to, float duration) {
  if (!page) return;
  // The page's group starts where the fade starts, so a page switched on shows nothing of
  // its last alpha for a frame.
  if (auto* group = page->GetComponent<engine::CanvasGroup>()) group->setAlpha(from);
  TweenCanvasAlpha::Begin(page, duration, to);
}

void MainMenuController::OnEnable() {
  if (auto* page = shelfPage()) page->SetActive(false);
  if (auto* page = categories.get()) page->SetActive(false);
  if (auto* area = profile.get()) area->SetActive(false);
  if (auto* page = logoPage.get()) {
    page->SetActive(true);
    // An earlier intro has faded the logo to 0, so a menu enabled again must bring it back to
    // full.
    if (auto* group = page->GetComponent<engine::CanvasGroup>()) group->setAlpha(1);
  }
  StartRoutine(Intro());
  // The direct call covers the language already chosen, the listener the changes after it.
  SetAlignment();
  languageListener_.Listen(this, &MainMenuController::SetAlignment);
}

void MainMenuController::OnDisable() { languageListener_.Stop(); }

engine::Routine MainMenuController::Intro() {
  co_await engine::NextFrame{};
  OnStart.Invoke();
  if (!AppController::StartBook().empty()) {
    // The book opens at its saved page: wait for the start-up to have read the profile.
    engine::WaitUntil profileRead{[] { return AppController::AppStarted(); }};
    co_await profileRead;
    // When the book opens, the routine ends here; otherwise the start goes on with the logo's
    // pause and the category page.
    if (OpenStartBook()) co_return;
  }
  co_await engine::WaitForSeconds{kLogoSeconds};
  // With the default `blendDuration` the category page is fully visible 1.25 + 0.5 = 1.75 s after
  // this pause began.
  StartRoutine(Blend2Objects(logoPage, categories));
}

void MainMenuController::Update() {
  // Escape is the Android back button on the desktop.
  if (engine::Input::GetKeyDown("escape")) GoBack();
  // The lock is worked out anew each frame, so nothing has to release it by hand. `GoBack` comes
  // first so that a switch it starts locks input in the same frame.
  if (cShowBooks) {
    setLockInput(true);
    return;
  }
  BooksButtons* shelf = booksRoot.get();
  setLockInput(shelf && shelf->creatingBtns);
}

engine::Routine MainMenuController::Blend2Objects(engine::Ref<engine::SceneObject> fromGo,
                                                  engine::Ref<engine::SceneObject> toGo) {
  // Copied once, so that both fades and the wait keep the same length if `blendDuration` changes
  // meanwhile.
  float duration = blendDuration;
  if (engine::SceneObject* to = toGo.get()) {
    to->SetActive(true);
    Fade(to, 0, 1, duration);
  }
  if (engine::SceneObject* from = fromGo.get()) {
    auto* group = from->GetComponent<engine::CanvasGroup>();
    // Starts from the present alpha, so a page still fading in does not jump to full before it
    // fades out.
    Fade(from, group ? group->alpha() : 1, 0, duration);
  }
  co_await engine::WaitForSeconds{duration};
  // The references are resolved again because either object may have been destroyed during the
  // wait.
  engine::SceneObject* from = fromGo.get();
  engine::SceneObject* to = toGo.get();
  if (from) from->SetActive(false);
  engine::SceneObject* categoryPage = categories.get();
  // The profile area follows the category page: logo to categories switches it on, categories to
  // shelf switches it off, and a fade between other pages leaves it alone.
  if (engine::SceneObject* area = profile.get()) {
    if (categoryPage && to == categoryPage) area->SetActive(true);
    if (categoryPage && from == categoryPage) area->SetActive(false);
  }
}

// `categoryId` must be set before this call, because the shelf page is switched on as the fade
// begins, not at its end.
void MainMenuController::ShowSubBooks() {
  engine::SceneObject* shelf = shelfPage();
  StartRoutine(Blend2Objects(categories, shelf));
}

void MainMenuController::ShowCategories() {
  StartRoutine(Blend2Objects(shelfPage(), categories));
  if (AppController* app = AppController::Instance()) app->UploadProgress();
  else SaveProfileNow("going back to the categories");
  // Shown at once so that it is there during the fade; the end of `Blend2Objects` would switch it
  // on only after the wait.
  if (engine::SceneObject* area = profile.get()) area->SetActive(true);
}

void MainMenuController::ShowBooks(bool collection) {
  // The request is dropped, not postponed: the caller has to ask again once the pages are still.
  if (BookFlipper* flipper = BookFlipper::Instance(); flipper && flipper->IsFlipping()) {
    flipper->autoFlip = 0;
    return;
  }
  if (cShowBooks) return;
  cShowBooks = StartRoutine(SwitchBooks(collection));
}

engine::Routine MainMenuController::SwitchBooks(bool collection) {
  engine::Ref<engine::SceneObject> show = collection ? shelfPage() : readerPage();
  engine::Ref<engine::SceneObject> hide = collection ? readerPage() : shelfPage();
  float duration = blendDuration;
  // Back from the reader is where a child stops reading: the page reached goes to the file
  // now, not only when the shelf is left for the categories.
  if (collection) SaveProfileNow("leaving the reader");
  if (engine::SceneObject* page = show.get()) {
    page->SetActive(true);
    Fade(page, 0, 1, duration);
  }
  if (engine::SceneObject* page = hide.get()) {
    auto* group = page->GetComponent<engine::CanvasGroup>();
    Fade(page, group ? group->alpha() : 1, 0, duration);
  }
  co_await engine::WaitForSeconds{duration};
  if (engine::SceneObject* page = hide.get()) page->SetActive(false);
  // Clearing the handle lets `Update` release the lock. A path that left the routine without it
  // would keep input locked and refuse every later switch.
  cShowBooks = {};
}

void MainMenuController::ShowAbout(bool showAbout) {
  if (cShowAbout) return;
  cShowAbout = StartRoutine(FadeAbout(showAbout));
}

engine::Routine MainMenuController::FadeAbout(bool showAbout) {
  // A copy of the reference, so the page switched off after the wait is the one that was faded.
  engine::Ref<engine::SceneObject> page = aboutPage;
  if (engine::SceneObject* about = page.get()) {
    if (showAbout) {
      about->SetActive(true);
      Fade(about, 0, 1, kAboutSeconds);
    } else {
      auto* group = about->GetComponent<engine::CanvasGroup>();
      Fade(about, group ? group->alpha() : 1, 0, kAboutSeconds);
    }
  }
  co_await engine::WaitForSeconds{kAboutSeconds};
  if (engine::SceneObject* about = page.get(); about && !showAbout) about->SetActive(false);
  cShowAbout = {};
}

void MainMenuController::GoBack() {
  if (LockInput()) return;
  for (const auto& ref : backButtons)
    if (engine::Button* button = ref.get(); button && button->gameObject()->activeInHierarchy() && button->interactable()) {
      button->Press();
      return;
    }
  // `ShowAbout` leaves the page beneath switched on, so the about page is tested first; otherwise
  // back would act on the page under it.
  if (engine::SceneObject* about = aboutPage.get(); about && about->activeSelf()) {
    ShowAbout(false);
    return;
  }
  if (engine::SceneObject* reader = readerPage(); reader && reader->activeInHierarchy()) {
    ShowBooks(true);
    return;
  }
  // With none of these pages showing, as on the category page or the logo, back does nothing.
  if (engine::SceneObject* shelf = shelfPage(); shelf && shelf->activeInHierarchy()) ShowCategories();
}

// Alignment and sound --------------------------------------------------------------------------

void MainMenuController::SetAlignment() {
  Localization* table = Localization::Instance();
  Languages language = table ? table->CurrentLanguage() : Languages::English;
  bool wantRTL = language == Languages::Arabic;
  // The flip is relative to the present layout, so it may run only on a real change. Starting in
  // English returns here and keeps the scene's own arrows; a change to Arabic mirrors once, and
  // the change back mirrors again, which restores the layout.
  if (wantRTL == alignRTL_) return;
  alignRTL_ = wantRTL;
  for (const auto& object : alignObjects) {
    engine::SceneObject* go = object.get();
    if (!go) continue;
    if (auto* rect = go->GetComponent<engine::RectTransform>()) UTILES::FlipAnchorHorizontaly(rect);
    // A label that starts at the side where the mirrored part begins keeps starting there.
    std::vector<engine::Text*> texts;
    // Labels of the whole subtree are mirrored, so an object should not be listed beneath another
    // listed one: its labels would be mirrored twice and end as they began.
    go->GetComponentsInChildren<engine::Text>(texts, true);
    for (engine::Text* text : texts) text->setAlignment(MirroredAnchor(text->alignment()));
  }
  engine::Sprite* sprite = wantRTL ? rightArrow.get() : leftArrow.get();
  for (const auto& arrow : arrows)
    if (engine::Image* image = arrow.get()) image->setSprite(sprite);
}

void MainMenuController::PlayAudio(engine::Ref<engine::AudioClip> audioClip) {
  engine::AudioClip* clip = audioClip.get();
  if (!clip || !AppController::EnableSound()) return;
  if (engine::AudioSource* source = audioSource.get()) source->PlayOneShot(clip);
}

// Opening a book -----------------------------------------------------------------------------------

int MainMenuController::OpeningPage(int savedPage, bool portrait, Languages language) {
  // In portrait an Arabic book saved at 0 or 1 opens at 2 and one saved at 5 opens at 5; in
  // landscape 0 stays 0.
  if (savedPage <= 1 && portrait && language == Languages::Arabic) return 2;
  return savedPage;
}

void MainMenuController::OpenBook(const OpenRequest& request) {
  // `cShowBooks` is tested as well because the blocker follows it only at the next `Update`: a
  // second tap in the same frame would still find input unlocked.
  if (LockInput() || cShowBooks) return;
  PrepareBook(request);
  ShowBooks(false);
}

void MainMenuController::PrepareBook(const OpenRequest& request) {
  const BookItem& book = request.book;
  if (engine::Text* heading = request.categoryTitle.get()) {
    // If the two keys resolve to "Animals" and "Book" and the index is 3, the heading reads
    // "Animals - Book  3".
    std::string text = Localization::GetString(categoryTextKey, "") + " - " + Localization::GetString("Book", "") +
                       "  " + std::to_string(request.bookIndex);
    BooksButtons::ShowText(heading, text);
  }
  BookController* controller = request.bookCtrl.get();
  if (controller) controller->book = book;
  // Without a profile the book gets 0 stars and a saved page of 0, which `OpeningPage` may still
  // raise to 2.
  PlayerProfile* player = PlayerProfile::Instance();
  if (RatingHandler* stars = request.ratingsHandler.get())
    stars->Setup(book.Name, player ? player->GetBookStars(book.Name) : 0);
  // The book's own language decides here, not that of the interface.
  int page = OpeningPage(player ? player->GetCurrentPage(book.Name) : 0, AppController::Portrait(), book.Language);
  if (controller) controller->setCurrentPage(page);
  if (engine::Text* title = request.bookTitle.get()) BooksButtons::ShowText(title, book.Name);
}

bool MainMenuController::OpenStartBook() {
  BooksCollection* catalogue = BooksCollection::Instance();
  BooksButtons* shelf = booksRoot.get();
  BookButton* model = shelf ? shelf->buttonTemplate.get() : nullptr;
  // Both false returns come before anything is changed, so the intro can carry on as if no book
  // had been named.
  if (!catalogue || !model) return false;
  std::optional<BookItem> wanted = StartBook::FindBook(catalogue->books, AppController::StartBook());
  // `FindBook` yields a book by value, while the count below needs the catalogue's own entry, so
  // that entry is looked up by name and resource name.
  const BookItem* found = nullptr;
  for (const BookItem& book : catalogue->books)
    if (wanted && book.Name == wanted->Name && book.ResourceName == wanted->ResourceName) {
      found = &book;
      break;
    }
  if (!found) return false;
  categoryId = found->seriesIndex;
  // No category button was tapped, so the number and the key that a tap would have stored are set
  // here.
  categoryTextKey = CategoryButton::KeyOf(found->seriesIndex);
  // Its number on its own shelf: the position among the books of its language and series.
  int index = 0;
  for (const BookItem& book : catalogue->books)
    if (book.Language == found->Language && book.seriesIndex == found->seriesIndex) {
      ++index;
      // Compares addresses, so the loop must go by reference over the same list. If the shelf's
      // first and second books stand at catalogue places 1 and 3 with an Arabic one between, the
      // second gets index 2.
      if (&book == found) break;
    }
  OpenRequest request;
  request.book = *found;
  request.bookIndex = index;
  // The shelf's reader is preferred and the template's is the fallback; the title, heading and
  // stars come from the template, since no button of the row has been tapped.
  request.bookCtrl = shelf->bookCtrl ? shelf->bookCtrl : model->bookCtrl;
  request.bookTitle = model->bookTitle;
  request.categoryTitle = model->categoryTitle;
  request.ratingsHandler = model->ratingsHandler;
  // Straight from the logo to the reader, without a fade: an author checking a book gets
  // it at once, and back leads to its shelf as if it had been tapped there.
  engine::Debug::Log("MainMenu: opening \"" + found->Name + "\"", this);
  PrepareBook(request);
  if (engine::SceneObject* logo = logoPage.get()) logo->SetActive(false);
  if (engine::SceneObject* reader = readerPage()) {
    reader->SetActive(true);
    // No fade runs here to raise the alpha, so it is set to full directly.
    if (auto* group = reader->GetComponent<engine::CanvasGroup>()) group->setAlpha(1);
  }
  return true;
}

// `LockInput` is registered as a property with its setter, so a write through reflection also
// moves the blocker to the last sibling place.
HIKAYA_REFLECT(MainMenuController, engine::Behaviour) {
  kind.field("inputLocker", &MainMenuController::inputLocker)
      .field("booksRoot", &MainMenuController::booksRoot)
      .field("bookRoot", &MainMenuController::bookRoot)
      .field("logoPage", &MainMenuController::logoPage)
      .field("aboutPage", &MainMenuController::aboutPage)
      .field("categories", &MainMenuController::categories)
      .field("profile", &MainMenuController::profile)
      .field("OnStart", &MainMenuController::OnStart)
      .field("audioSource", &MainMenuController::audioSource)
      .field("blendDuration", &MainMenuController::blendDuration)
      .field("alignObjects", &MainMenuController::alignObjects)
      .field("arrows", &MainMenuController::arrows)
      .field("leftArrow", &MainMenuController::leftArrow)
      .field("rightArrow", &MainMenuController::rightArrow)
      .field("backButtons", &MainMenuController::backButtons)
      .field("categoryId", &MainMenuController::categoryId)
      .field("categoryTextKey", &MainMenuController::categoryTextKey)
      .property("LockInput", &MainMenuController::LockInput, &MainMenuController::setLockInput)
      .method("SetAlignment", &MainMenuController::SetAlignment)
      .method("PlayAudio", &MainMenuController::PlayAudio)
      .method("ShowCategories", &MainMenuController::ShowCategories)
      .method("ShowSubBooks", &MainMenuController::ShowSubBooks)
      .method("ShowBooks", &MainMenuController::ShowBooks)
      .method("ShowAbout", &MainMenuController::ShowAbout)
      .method("GoBack", &MainMenuController::GoBack);
}

}  // namespace hikaya
