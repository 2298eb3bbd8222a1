#include "src/reader/book_flipper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/input/swipe_recognizer.h"
#include "engine/platform/log.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "src/reader/book_controller.h"
#include "src/reader/book_page.h"
#include "src/reader/flipper_curl_path.h"
#include "tests/src/reader/reader_test.h"

namespace {

using hikaya::BookController;
using hikaya::BookFlipper;
using hikaya::BookPageDirection;
using hikaya::Languages;
using engine::SwipeDirection;

// The reader scene with a flipper on the reader's object and the two end buttons.
class BookFlipperTest : public reader_test::ReaderTest {
 protected:
  void TearDown() override {
    BookFlipper::InputLocked() = nullptr;
    engine::Input::Reset();
    ReaderTest::TearDown();
  }

  // Builds the scene, in the named scene when one is given (the portrait one, say).
  void Build(const char* sceneName = nullptr) {
    if (sceneName) EnterScene(sceneName);
    engine::Engine::Get().hooks().input = [] { engine::Input::PumpEvents(); };
    scene = reader_test::BuildBookScene();
    book = scene.book;
    flipper = scene.readerObject->AddComponent<BookFlipper>();
    next = engine::SceneObject::CreateUI("Next", scene.canvasObject->transform())->AddComponent<engine::Button>();
    prev = engine::SceneObject::CreateUI("Prev", scene.canvasObject->transform())->AddComponent<engine::Button>();
    flipper->_nextButton = next;
    flipper->_prevButton = prev;
    book->OnFlip.AddListener([this](int page, int) { completedTurns.push_back(page); });
    flipper->OnFlip.AddListener([this] { ++flipperFlips; });
  }
  // Opens the book at a stored page and lets the controller lay out its spread.
  void Open(Languages language, int pages, int storedPage) {
    item = reader_test::MakeBook(language, pages);
    scene.Open(item, storedPage);
    Steps(2);
  }
  bool Busy() const {
    return flipper->IsFlipping() || flipper->autoFlip != 0 || book->pageDragging || book->currentCoroutine.running();
  }
  // Runs frames until every turn, running or queued, is over.
  void Settle() {
    for (int frame = 0; frame < 2000 && Busy(); ++frame) Step();
    ASSERT_FALSE(Busy()) << "the turns never ended";
  }
  static void Swipe(SwipeDirection direction) { engine::SwipeRecognizer::OnSwipe().Invoke(0, {640, 400}, direction, 2000); }
  bool Shown(engine::Button* button) const { return button->gameObject()->activeSelf(); }

 public:  // the case tables arrange the fixture from outside
  reader_test::BookScene scene;
  hikaya::BookItem item;
  BookController* book = nullptr;
  BookFlipper* flipper = nullptr;
  engine::Button* next = nullptr;
  engine::Button* prev = nullptr;
  std::vector<int> completedTurns;
  int flipperFlips = 0;
};

TEST(CurlPath, FortyStepsOverOneSecondGoATwentiethOfTheHalfWidthEachFrameOfAQuarterTenth) {
  const auto path = hikaya::CurlPath::ForBook({500, -300, 0}, {-500, -300, 0}, 1.0f, 40);
  EXPECT_FLOAT_EQ(path.xc, 0);
  EXPECT_FLOAT_EQ(path.xl, 450);
  EXPECT_FLOAT_EQ(path.h, 270);
  EXPECT_FLOAT_EQ(path.frameTime, 0.025f);
  EXPECT_FLOAT_EQ(path.dx, path.xl / 20);
  // Lifted near the bottom at both ends, over the spine at the pivot's height.
  EXPECT_FLOAT_EQ(path.y(path.xc + path.xl), -path.h);
  EXPECT_FLOAT_EQ(path.y(path.xc - path.xl), -path.h);
  EXPECT_FLOAT_EQ(path.y(path.xc), 0);
  EXPECT_TRUE(path.usable());
  // A book not laid out yet has both corners at its pivot; no steps is no animation.
  EXPECT_FALSE(hikaya::CurlPath::ForBook({0, 0, 0}, {0, 0, 0}, 1.0f, 40).usable());
  EXPECT_FALSE(hikaya::CurlPath::ForBook({500, -300, 0}, {-500, -300, 0}, 1.0f, 0).usable());
}

struct EndCase {
  Languages language;
  int page;
  bool nextButtonShown;  // the button wired as _nextButton
  bool prevButtonShown;  // the button wired as _prevButton
  BookPageDirection refusedSide;
};

class BookFlipperEndsTest : public BookFlipperTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(BookFlipperEndsTest, EndButtonsShowOnlyWhereAPageLiesAndTurnsPastTheEndAreRefused) {
  const EndCase& c = GetParam();
  Build();
  Open(c.language, 24, c.page);
  EXPECT_EQ(Shown(next), c.nextButtonShown);
  EXPECT_EQ(Shown(prev), c.prevButtonShown);
  if (c.refusedSide == BookPageDirection::RightToLeft) flipper->FlipRightPage();
  else flipper->FlipLeftPage();
  EXPECT_FALSE(flipper->IsFlipping());
  EXPECT_FALSE(book->pageDragging);
  EXPECT_EQ(flipperFlips, 0);
}

// An Arabic book swaps the roles: _prevButton is its next button.
INSTANTIATE_TEST_SUITE_P(LandscapeEnds, BookFlipperEndsTest,
                         ::testing::Values(EndCase{Languages::English, 23, false, true, BookPageDirection::RightToLeft},
                                           EndCase{Languages::English, 1, true, false, BookPageDirection::LeftToRight},
                                           EndCase{Languages::Arabic, 23, true, false, BookPageDirection::LeftToRight},
                                           EndCase{Languages::Arabic, 1, false, true, BookPageDirection::RightToLeft}));

TEST_F(BookFlipperTest, ALandscapeTurnKeepsTheCornerOnItsPathWhileThePointerRestsElsewhere) {
  Build();
  Open(Languages::English, 24, 5);
  // A book that also followed the pointer would pull the corner off the curl between steps.
  engine::Input::InjectPointerMove(1140, 700);
  next->Press();
  EXPECT_TRUE(flipper->IsFlipping());
  EXPECT_EQ(flipperFlips, 1);
  EXPECT_EQ(book->mode, BookPageDirection::RightToLeft);
  const hikaya::CurlPath path = flipper->Path();
  int framesOnPath = 0;
  while (book->pageDragging) {
    Step();
    if (!book->pageDragging) break;
    ASSERT_NEAR(book->c.y, path.y(book->c.x), 0.5f) << "frame " << framesOnPath;
    ++framesOnPath;
  }
  EXPECT_GT(framesOnPath, 40);
  Settle();
  EXPECT_EQ(completedTurns, std::vector<int>{7});
  EXPECT_TRUE(book->interactable) << "the book gets the pointer back after the curl";
  EXPECT_TRUE(Shown(prev));
}

TEST_F(BookFlipperTest, ALandscapeTurnRunsInRealTimeWhileTheGameIsPaused) {
  Build();
  Open(Languages::English, 24, 5);
  engine::Time::setTimeScale(0);
  flipper->FlipRightPage();
  Settle();
  EXPECT_EQ(completedTurns, std::vector<int>{7});
}

TEST_F(BookFlipperTest, ATurnThatDoesNotCompleteStillEndsTheFlipping) {
  struct Case {
    const char* name;
    int steps;  // AnimationFramesCount of the turn
    bool closeReaderHalfWay;
  };
  // One step leaves the corner where it started, so the book tweens back and never flips.
  const Case cases[] = {{"cancelled by the book", 1, false}, {"reader closed half way", 40, true}};
  Build();
  Open(Languages::English, 24, 5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int page = book->currentPage();
    flipper->AnimationFramesCount = c.steps;
    flipper->FlipRightPage();
    if (c.closeReaderHalfWay) {
      Steps(20);
      scene.readerObject->SetActive(false);
      scene.readerObject->SetActive(true);
    }
    Settle();
    EXPECT_EQ(book->currentPage(), page);
    EXPECT_TRUE(book->interactable);
    flipper->AnimationFramesCount = 40;
    next->Press();  // the flipper is free again
    Settle();
    EXPECT_EQ(book->currentPage(), page + 2);
  }
}

TEST_F(BookFlipperTest, ACurlLeavesTheBooksInteractableSettingToTheScene) {
  Build();
  Open(Languages::English, 24, 5);
  next->Press();
  Steps(10);
  ASSERT_TRUE(book->pageDragging);
  EXPECT_TRUE(book->interactable);
  EXPECT_TRUE(book->pointerHeld());
  // The app locks the reader while the curl runs: the lock outlasts the curl.
  book->interactable = false;
  Settle();
  EXPECT_EQ(completedTurns, std::vector<int>{7});
  EXPECT_FALSE(book->interactable);
  EXPECT_FALSE(book->pointerHeld());
}

TEST_F(BookFlipperTest, AFlipperBesideTheReaderStopsCarryingAPageTheReaderPutBackAtRest) {
  Build();
  // A second flipper on an object of its own: hiding the reader leaves its curl running.
  auto* aside = engine::SceneObject::CreateUI("Flipper", scene.canvasObject->transform())->AddComponent<BookFlipper>();
  aside->ControledBook = book;
  Open(Languages::English, 24, 5);
  aside->FlipRightPage();
  Steps(20);
  ASSERT_TRUE(book->pageDragging);
  scene.readerObject->SetActive(false);
  scene.readerObject->SetActive(true);
  for (int frame = 0; frame < 200 && aside->IsFlipping(); ++frame) Step();
  EXPECT_FALSE(aside->IsFlipping());
  EXPECT_EQ(book->currentPage(), 5);
  EXPECT_EQ(scene.right.pageNext->parent(), scene.panel) << "the static page was left under a mask";
  EXPECT_EQ(scene.left.pageNext->parent(), scene.panel);
  EXPECT_FALSE(scene.right.transform->gameObject()->activeSelf());
  EXPECT_FALSE(book->pointerHeld());
  aside->FlipRightPage();  // and it turns pages again
  for (int frame = 0; frame < 200 && (aside->IsFlipping() || book->currentCoroutine.running()); ++frame) Step();
  EXPECT_EQ(book->currentPage(), 7);
}

TEST_F(BookFlipperTest, PressesDuringATurnAreQueuedAndRunOneAfterAnother) {
  Build();
  Open(Languages::English, 24, 5);
  next->Press();
  for (int i = 0; i < 3; ++i) next->Press();
  EXPECT_EQ(flipper->autoFlip, 3);
  Settle();
  EXPECT_EQ(completedTurns, (std::vector<int>{7, 9, 11, 13}));
  EXPECT_EQ(flipperFlips, 4);

  // Backward requests count down; a queued turn that no longer has a page is dropped.
  flipper->FlipLeftPage();
  flipper->autoFlip = -10;
  Settle();
  EXPECT_EQ(book->currentPage(), 1);
}

TEST_F(BookFlipperTest, AnArabicBookTurnsItsLeftPageForNextFromButtonAndSwipe) {
  Build();
  Open(Languages::Arabic, 24, 5);
  prev->Press();  // wired as the Arabic next button
  EXPECT_EQ(book->mode, BookPageDirection::LeftToRight);
  Settle();
  Swipe(SwipeDirection::Right);
  EXPECT_EQ(book->mode, BookPageDirection::LeftToRight);
  Settle();
  EXPECT_EQ(completedTurns, (std::vector<int>{7, 9}));
  Swipe(SwipeDirection::Left);  // previous for Arabic
  Settle();
  EXPECT_EQ(book->currentPage(), 7);
}

TEST_F(BookFlipperTest, SwipesAreIgnoredWhenLockedPreviewedDisabledOrVertical) {
  struct Case {
    const char* name;
    void (*arrange)(BookFlipperTest&);
    SwipeDirection direction;
  };
  const Case cases[] = {
      {"input locked", [](BookFlipperTest&) { BookFlipper::InputLocked() = [] { return true; }; },
       SwipeDirection::Left},
      {"preview open", [](BookFlipperTest& t) { t.scene.preview->gameObject()->SetActive(true); },
       SwipeDirection::Left},
      {"flipper disabled", [](BookFlipperTest& t) { t.flipper->setEnabled(false); }, SwipeDirection::Left},
      {"upward swipe", [](BookFlipperTest&) {}, SwipeDirection::Up},
  };
  Build();
  Open(Languages::English, 24, 5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange(*this);
    Swipe(c.direction);
    EXPECT_FALSE(flipper->IsFlipping());
    EXPECT_EQ(flipper->autoFlip, 0);
    BookFlipper::InputLocked() = nullptr;
    scene.preview->gameObject()->SetActive(false);
    flipper->setEnabled(true);
  }
  // A locked menu also stops the buttons.
  BookFlipper::InputLocked() = [] { return true; };
  next->Press();
  EXPECT_FALSE(flipper->IsFlipping());
}

TEST_F(BookFlipperTest, ACornerDragIsADragOrAFlickAndItsSwipeNeverTurnsAgain) {
  struct Case {
    const char* name;
    float toX;     // where the finger lets go, screen x (the corner is at 1130, the spine at 640)
    int frames;    // 60 Hz frames the finger takes to get there
    int pagesOn;   // pages the reader ends up on, relative to where it began
  };
  const Case cases[] = {
      // Let go before the middle: the page falls back, and nothing follows it.
      {"slow drag let go short of the spine", 800, 60, 0},
      // A slow drag carried past the middle turns the page.
      {"slow drag past the spine", 300, 60, 2},
      // The corner lags far behind a flick; the flick still turns, once, without a restart.
      {"flick towards the spine", 900, 3, 2},
      // A flick back out towards the edge it came from keeps the page.
      {"flick back out", 1270, 2, 0},
  };
  Build();
  Open(Languages::English, 24, 5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    completedTurns.clear();
    const int page = book->currentPage();
    engine::Input::InjectPointerDown(1130, 800 - 110);
    Step();
    book->OnMouseDragRightPage();  // the hot spot's press
    ASSERT_TRUE(book->pageDragging);
    for (int i = 1; i <= c.frames; ++i) {
      engine::Input::InjectPointerMove(1130 + (c.toX - 1130) * float(i) / float(c.frames), 800 - 110);
      Step(1.0 / 60);
      book->OnMouseDragRightPage();  // the hot spot's drag, on every move
    }
    engine::Input::InjectPointerUp(c.toX, 800 - 110);
    Step(1.0 / 60);
    book->OnMouseRelease();
    Swipe(c.toX < 1130 ? SwipeDirection::Left : SwipeDirection::Right);  // the same touch, as a swipe
    // The tween of the release runs on every frame from where the corner is: the corner
    // never goes back before it goes on.
    const float before = book->f.x;
    Step(1.0 / 60);
    if (c.pagesOn > 0 && book->currentCoroutine) {
      EXPECT_LT(book->f.x, before);
    }
    for (int i = 0; i < 120; ++i) Step(1.0 / 60);
    EXPECT_FALSE(Busy());
    EXPECT_EQ(book->currentPage(), page + c.pagesOn);
    EXPECT_EQ(completedTurns, c.pagesOn ? std::vector<int>{page + c.pagesOn} : std::vector<int>{});
  }
  // A swipe that did not come from a corner still turns.
  Swipe(SwipeDirection::Left);
  Settle();
  EXPECT_EQ(completedTurns.size(), 1u);
}

TEST_F(BookFlipperTest, TurnsAskedBeforeTheFirstLayoutWaitForItOrAreRefusedWithAMessage) {
  Build();
  flipper->autoFlip = 2;  // as a scene may set it
  item = reader_test::MakeBook(Languages::English, 24);
  scene.Open(item, 5);
  engine::LogCapture log;
  flipper->FlipRightPage();  // the controller has not laid the book out yet
  EXPECT_FALSE(flipper->IsFlipping());
  EXPECT_TRUE(log.contains("BookFlipper: the book is not laid out yet; the turn is dropped"));
  Settle();
  EXPECT_EQ(completedTurns, (std::vector<int>{7, 9}));
}

TEST_F(BookFlipperTest, APageTapOpensThePreviewOnlyWhileNoTurnRuns) {
  Build();
  item = reader_test::MakeBook(Languages::English, 24);
  reader_test::WritePages(resources.str(), item, 4, 4);
  Open(Languages::English, 24, 5);
  next->Press();
  auto* leftView = scene.left.nextRoot->GetChild(0)->gameObject()->GetComponent<hikaya::BookPage>();
  ASSERT_NE(leftView, nullptr);
  leftView->OpenPreview();
  EXPECT_FALSE(scene.preview->gameObject()->activeSelf());
  Settle();
  auto* rightView = scene.right.nextRoot->GetChild(0)->gameObject()->GetComponent<hikaya::BookPage>();
  ASSERT_NE(rightView, nullptr);
  rightView->OpenPreview();
  EXPECT_TRUE(scene.preview->gameObject()->activeSelf());
  ASSERT_NE(rightView->img->texture(), nullptr);
  EXPECT_EQ(scene.preview->img->texture(), rightView->img->texture());
}

TEST_F(BookFlipperTest, PortraitChangesOnePageAtOnceAndStopsAtTheLastPage) {
  Build(BookController::kPortraitScene);
  Open(Languages::English, 24, 22);
  flipper->nextPage();
  EXPECT_FALSE(flipper->IsFlipping());
  EXPECT_EQ(book->currentPage(), 23);
  EXPECT_EQ(flipperFlips, 1);
  EXPECT_FALSE(Shown(next));
  EXPECT_TRUE(Shown(prev));
  // Page 23 of 0 … 23 is the last: a swipe on goes nowhere (it showed "24/23").
  Swipe(SwipeDirection::Left);
  EXPECT_EQ(book->currentPage(), 23);
  EXPECT_EQ(flipperFlips, 1);
  prev->Press();
  EXPECT_EQ(book->currentPage(), 22);
  EXPECT_EQ(book->mode, BookPageDirection::LeftToRight);
}

TEST_F(BookFlipperTest, PortraitArabicButtonsCountTheExtraCoverPage) {
  Build(BookController::kPortraitScene);
  Open(Languages::Arabic, 24, 5);
  struct Row {
    int page;
    bool nextShown, prevShown;
  };
  for (const Row& r : {Row{2, true, false}, Row{3, true, true}, Row{23, true, true}, Row{24, false, true}}) {
    SCOPED_TRACE(r.page);
    flipper->PageFlipped(r.page, 24);
    EXPECT_EQ(Shown(flipper->nextButton()), r.nextShown);
    EXPECT_EQ(Shown(flipper->prevButton()), r.prevShown);
  }
  EXPECT_EQ(flipper->nextButton(), prev);
}

TEST_F(BookFlipperTest, KeysTurnPagesInTheBooksReadingDirection) {
  struct Case {
    Languages language;
    const char* key;
    int pagesOn;
  };
  // The arrows point the way the page moves on screen: forward is left for an Arabic book.
  const Case cases[] = {
      {Languages::English, "right", 2},   {Languages::English, "left", -2},  {Languages::English, "pagedown", 2},
      {Languages::English, "pageup", -2}, {Languages::English, "space", 2},  {Languages::Arabic, "left", 2},
      {Languages::Arabic, "right", -2},   {Languages::Arabic, "pagedown", 2}, {Languages::Arabic, "pageup", -2},
      {Languages::English, "up", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(hikaya::LanguageName(c.language)) + " " + c.key);
    TearDown();
    SetUp();
    Build();
    Open(c.language, 24, 7);
    engine::Input::InjectKey(c.key);
    Step();
    Settle();
    EXPECT_EQ(book->currentPage(), 7 + c.pagesOn);
  }
  // Not while the preview is open or the menu holds the input.
  scene.preview->gameObject()->SetActive(true);
  engine::Input::InjectKey("space");
  Step();
  EXPECT_FALSE(Busy());
  scene.preview->gameObject()->SetActive(false);
  BookFlipper::InputLocked() = [] { return true; };
  engine::Input::InjectKey("space");
  Step();
  EXPECT_FALSE(Busy());
}

}  // namespace
