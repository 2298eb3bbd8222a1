#pragma once
// The main menu: the scene singleton that moves the reader between the pages of the
// interface — the logo page shown at start, the category page, the shelf of one category,
// the book reader and the about page. Every change of page is a cross-fade of two canvas
// groups over `blendDuration`, after which the page left behind is switched off.
//
//   if (auto* menu = hikaya::MainMenuController::Instance(); menu && menu->LockInput()) return;
//
// It also holds three small pieces of state that the reader and the shelf read: the
// singleton, the selected category and the input lock. The input lock is a full-screen
// blocker object: while it is active, touches do not reach the interface below it, and
// the book flipper also ignores its swipes and page buttons (every menu constructed
// installs BookFlipper::InputLocked to ask it). The menu sets the lock every frame: on
// while the shelf and the reader swap, and while the shelf builds its buttons.
//
// The profile file is written when the shelf goes back to the categories (and backed up
// when signed in), and also whenever a child could lose what they read: back from the
// reader to the shelf, when the program quits, and when the platform sends it to the
// background.

#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/render/sprite.h"
#include "engine/routine/routine.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "src/books/book_item.h"
#include "src/localization/localization.h"

namespace hikaya {

class BooksButtons;
class BookController;
class RatingHandler;

class MainMenuController : public engine::Behaviour {
 public:
  // Every menu stores itself here when it is constructed (the last one constructed wins),
  // so the singleton exists before the menu is enabled. Null before any menu exists and
  // once the last one constructed is destroyed.
  MainMenuController();
  ~MainMenuController() override;
  static MainMenuController* Instance();

  // Scene-set ---------------------------------------------------------------------------
  engine::Ref<engine::SceneObject> inputLocker;  // full-screen blocker; active = input locked
  engine::Ref<BooksButtons> booksRoot;           // the shelf; its object is the shelf page
  engine::Ref<engine::RectTransform> bookRoot;   // root of the reader page
  engine::Ref<engine::SceneObject> logoPage;     // shown at start
  engine::Ref<engine::SceneObject> aboutPage;
  engine::Ref<engine::SceneObject> categories;   // the category page
  engine::Ref<engine::SceneObject> profile;      // the profile area, shown with the category page only
  engine::UIEvent<> OnStart;                     // one frame after the menu is enabled
  engine::Ref<engine::AudioSource> audioSource;  // plays the interface sounds
  float blendDuration = 0.5f;                    // seconds of every page cross-fade
  std::vector<engine::Ref<engine::SceneObject>> alignObjects;  // mirrored for Arabic
  std::vector<engine::Ref<engine::Image>> arrows;              // their sprite follows the language
  engine::Ref<engine::Sprite> leftArrow;                       // the arrows' sprite in English
  engine::Ref<engine::Sprite> rightArrow;                      // the arrows' sprite in Arabic

  // Set by the category buttons -------------------------------------------------------------
  int categoryId = 0;           // matched against BookItem::seriesIndex
  std::string categoryTextKey;  // localization key of the category's name

  // Running routines: the about fade and the shelf/reader switch while they run.
  engine::RoutineHandle cShowAbout;
  engine::RoutineHandle cShowBooks;

  // Input lock ---------------------------------------------------------------------------
  // The blocker's own active flag (not its state in the hierarchy); false without a blocker.
  bool LockInput() const;
  // A change activates or deactivates the blocker and moves it to the last sibling place,
  // so it is drawn over its siblings and catches every touch. Setting the present value
  // does nothing at all: the menu sets the lock every frame, and re-ordering then would
  // fight every other sibling that asks to be drawn last.
  void setLockInput(bool locked);

  // Page flow ------------------------------------------------------------------------------
  // Mirrors `alignObjects` and switches the arrows' sprite when the language's direction
  // differs from the one they show; repeated calls never mirror twice.
  void SetAlignment();
  bool alignRTL() const { return alignRTL_; }
  // Plays the clip once on `audioSource` when sound is on; nothing without a clip.
  void PlayAudio(engine::Ref<engine::AudioClip> audioClip);
  void ShowCategories();  // shelf → category page; the profile is written and backed up
  void ShowSubBooks();    // category page → shelf
  // collection false: shelf → reader; true: reader → shelf. While the flipper turns pages
  // by itself, only its automatic turning stops. Ignored while a switch runs.
  void ShowBooks(bool collection);
  void ShowAbout(bool showAbout);  // fades the about page in or out over 0.25 s
  // The back button of the platform (Escape on the desktop): presses the first of
  // `backButtons` that is shown, so it does what that button does (its panel's slide, its
  // sound). Without them it closes the about page, leaves the reader for the shelf and the
  // shelf for the categories. Nothing while input is locked.
  void GoBack();
  std::vector<engine::Ref<engine::Button>> backButtons;  // scene-set, first shown wins
  // The cross-fade: `toGo` fades in, `fromGo` out, and is switched off at the end.
  engine::Routine Blend2Objects(engine::Ref<engine::SceneObject> fromGo, engine::Ref<engine::SceneObject> toGo);

  // What a tap on a book button does, from the button's fields: the reader's heading and
  // title, the book, its stars and its saved page, then the switch to the reader. Ignored
  // while input is locked or the shelf still builds.
  struct OpenRequest {
    BookItem book;
    int bookIndex = 0;  // the book's number on its shelf, 1 first
    engine::Ref<BookController> bookCtrl;
    engine::Ref<engine::Text> bookTitle;      // the reader's title
    engine::Ref<engine::Text> categoryTitle;  // the reader's heading
    engine::Ref<RatingHandler> ratingsHandler;
  };
  void OpenBook(const OpenRequest& request);
  // The state of the reader for a book, without the switch: heading, title, book, stars
  // and page.
  void PrepareBook(const OpenRequest& request);
  // The page a book opens at: its saved page, but page 2 for an Arabic book with none in
  // portrait, whose first page shows on the right-hand side that portrait never shows.
  static int OpeningPage(int savedPage, bool portrait, Languages language);

  // The book named on the command line, opened at start instead of the logo's pause, as a
  // tap on its button on its own shelf opens it (and back leads to that shelf). Names that
  // match no book were refused before the program started.
  bool OpenStartBook();

  // Writes the profile file now (atomically), when there is a profile.
  static void SaveProfileNow(const char* why);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  engine::Routine Intro();
  engine::Routine SwitchBooks(bool collection);
  engine::Routine FadeAbout(bool showAbout);
  engine::SceneObject* shelfPage() const;
  engine::SceneObject* readerPage() const;
  static void Fade(engine::SceneObject* page, float from, float to, float duration);

  bool warnedNoLocker_ = false;  // the missing blocker is reported once, not every frame
  bool alignRTL_ = false;        // the marked objects are mirrored (the scene is laid out left to right)
  LanguageListener languageListener_;
  engine::ListenerId quitting_;
  engine::ListenerId suspending_;
};

}  // namespace hikaya
