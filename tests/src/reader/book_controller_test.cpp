/*
 * Drives a BookController through page layout, corner drags, release tweens and fades, and checks
 * the holders, the label, the events and the stored page after each. The usual path is to enter a
 * named scene, write page images, build the book scene, open it at a stored page and step one
 * frame, since the controller lays out a frame after it is enabled. From then on each Step moves
 * the drag or the tween on by one frame. The scene name and the book's language together decide
 * which pages form a spread and how the label counts them. The last suite repeats the layout and
 * the start of a turn on a reader loaded from a JSON file, where the wiring comes from the data.
 */
#include "src/reader/book_controller.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/platform/log.h"
#include "engine/reflect/data_file.h"
#include "engine/reflect/registry.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "src/reader/page_prefetcher.h"
#include "tests/src/reader/reader_test.h"

namespace {

using hikaya::BookController;
using hikaya::BookPageDirection;
using hikaya::Languages;
using reader_test::Shows;

// The same stored page rests differently under these two names: page 24 of a 24-page English book
// opens at 13 in landscape and at 23 in portrait.
constexpr const char* kLandscape = "MainScene-Landscape";
constexpr const char* kPortrait = "MainScene-Portrait";

// Builds the reader scene in code. Tests that loop over a table call TearDown and SetUp
// themselves, so that each row starts from a fresh environment; the first TearDown pairs with the
// SetUp the framework already ran, and the framework's own TearDown closes the last row.
class BookControllerTest : public reader_test::ReaderTest {
 protected:
  // Opens `item` at `storedPage` in the named scene and runs the frame the controller
  // waits before laying out.
  void OpenBook(const char* sceneName, hikaya::BookItem item, int storedPage, std::set<int> missing = {}) {
    EnterScene(sceneName);
    // The images have to be on disk before the book is opened, because the layout one frame later
    // looks for them. Page numbers in `missing` get no image.
    reader_test::WritePages(resources.str(), item, 4, 4, missing);
    scene = reader_test::BuildBookScene();
    scene.Open(item, storedPage);
    // Without this frame the holders and the label would still be in the state from before the
    // layout.
    Step();
    book = scene.book;
  }
  std::string Left() const { return Shows(scene.left.nextRoot); }
  std::string Right() const { return Shows(scene.right.nextRoot); }
  std::string Label() const { return scene.label->text(); }
  // Runs the release tween to its end (it waits in real time, a few frames).
  void FinishTween() {
    // The loop is bounded, so a tween that does not end fails the caller's next check instead of
    // hanging the run. It returns at once when no tween is running.
    for (int i = 0; i < 30 && book->currentCoroutine; ++i) Step();
  }

  reader_test::BookScene scene;
  // A plain pointer into `scene`, set by OpenBook. Tests that build the scene by hand leave it
  // null and go through scene.book, and a row that calls TearDown has to open a book again before
  // using it.
  BookController* book = nullptr;
};

// In landscape the book rests on odd pages, with the even page before it on the other half: 4
// becomes 5 and shows p4 beside p5. A landscape page at or past the count first falls back to half
// of it, so 24 of 24 goes to 12 and then to 13. Arabic puts the higher page on the left.
TEST_F(BookControllerTest, EnablingNormalisesTheStoredPageForTheScene) {
  struct Case {
    const char* scene;
    Languages language;
    int pagesCount, stored;
    int page;
    const char* label;
    const char* left;
    const char* right;
  };
  // Landscape labels show the page over the page count. Portrait labels count one page fewer, so
  // 24 pages give "/23", and Arabic there also takes one off the page: page 2 reads "1/23" and
  // page 30 reads "29/23".
  const Case cases[] = {
      {kLandscape, Languages::English, 24, 4, 5, "5/24", "p4", "p5"},
      {kLandscape, Languages::English, 24, 30, 13, "13/24", "p12", "p13"},  // 30 → 12 → 13
      {kLandscape, Languages::English, 24, 24, 13, "13/24", "p12", "p13"},  // 24 → 12 → 13
      {kLandscape, Languages::English, 24, 23, 23, "23/24", "p22", "p23"},
      {kLandscape, Languages::English, 24, 0, 1, "1/24", "FirstCover", "p1"},
      {kLandscape, Languages::English, 25, 24, 23, "23/25", "p22", "p23"},  // 24 + 1 reaches the end: − 2
      {kLandscape, Languages::Arabic, 24, 1, 1, "1/24", "p1", "LastCover"},
      {kLandscape, Languages::Arabic, 24, 6, 7, "7/24", "p7", "p6"},
      {kPortrait, Languages::Arabic, 24, 0, 2, "1/23", "p2", "p1"},
      {kPortrait, Languages::English, 24, 24, 23, "23/23", "p22", "p23"},
      {kPortrait, Languages::English, 24, 0, 1, "1/23", "FirstCover", "p1"},
      {kPortrait, Languages::Arabic, 24, 30, 30, "29/23", "FirstCover",
       "LastCover"},  // only English is clamped
      // Damaged stored pages never leave the book's range of spreads in landscape.
      {kLandscape, Languages::English, 24, -7, 1, "1/24", "FirstCover", "p1"},
      {kLandscape, Languages::English, 1, 0, 1, "1/1", "FirstCover", "LastCover"},
      {kPortrait, Languages::English, 1, 0, 1, "1/0", "FirstCover", "LastCover"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.scene) + " " + hikaya::LanguageName(k.language) + " stored " +
                 std::to_string(k.stored));
    TearDown();
    SetUp();
    int recorded = 0;
    // Added before the book opens, so that a report raised by the layout frame itself cannot be
    // missed.
    BookController::OnCurrentPageChanged().Add([&](const hikaya::BookItem&, int) { ++recorded; });
    OpenBook(k.scene, reader_test::MakeBook(k.language, k.pagesCount), k.stored);
    recorded = 0;  // the shelf's own set of the stored page counts; normalising must not
    Step();
    EXPECT_EQ(book->currentPage(), k.page);
    EXPECT_EQ(Label(), k.label);
    EXPECT_EQ(Left(), k.left);
    EXPECT_EQ(Right(), k.right);
    EXPECT_EQ(recorded, 0);
  }
}

// The reader object stays inactive here, so the value comes from the getter alone and not from the
// enabling step.
TEST_F(BookControllerTest, WithoutASetPageTheStoredReaderPageIsRead) {
  engine::SettingsStore::Get().SetInt(BookController::kStoredPageKey, 7);
  EnterScene(kLandscape);
  scene = reader_test::BuildBookScene();
  scene.book->book = reader_test::MakeBook(Languages::English, 24);
  EXPECT_EQ(scene.book->currentPage(), 7);
  // Changing the store behind the controller shows that the first read was kept: the getter still
  // answers 7, not 9.
  engine::SettingsStore::Get().SetInt(BookController::kStoredPageKey, 9);
  EXPECT_EQ(scene.book->currentPage(), 7);  // read once
}

TEST_F(BookControllerTest, OnlyRealChangesOfThePageReachTheProfileSeam) {
  OpenBook(kLandscape, reader_test::MakeBook(Languages::English, 24), 5);
  std::vector<std::pair<std::string, int>> recorded;
  BookController::OnCurrentPageChanged().Add(
      [&](const hikaya::BookItem& item, int page) { recorded.emplace_back(item.Name, page); });
  // The book already rests on 5, so setting 5 again must stay silent. Otherwise a profile
  // listening here would record a page change that did not happen.
  book->setCurrentPage(5);
  EXPECT_TRUE(recorded.empty());
  book->setCurrentPage(9);
  EXPECT_EQ(recorded, (std::vector<std::pair<std::string, int>>{{"Test (en)", 9}}));
}

// Listeners are attached before Open, because the events come from the first layout. The stored 4
// is already normalised when OnInitilize is raised, hence "init 5/24", and OnSelectChanged(false)
// follows it.
TEST_F(BookControllerTest, EnablingWaitsAFrameThenRaisesItsEventsOnce) {
  EnterScene(kLandscape);
  reader_test::WritePages(resources.str(), reader_test::MakeBook(Languages::English, 24), 4, 4);
  scene = reader_test::BuildBookScene();
  std::vector<std::string> events;
  scene.book->OnInitilize.AddListener([&](int page, int count) {
    events.push_back("init " + std::to_string(page) + "/" + std::to_string(count));
  });
  scene.book->OnSelectChanged.AddListener(
      [&](bool on) { events.push_back(on ? "select true" : "select false"); });
  scene.Open(reader_test::MakeBook(Languages::English, 24), 4);
  EXPECT_TRUE(events.empty());
  Step();
  EXPECT_EQ(events, (std::vector<std::string>{"init 5/24", "select false"}));
  EXPECT_FALSE(scene.left.transform->gameObject()->activeSelf());
  EXPECT_TRUE(scene.left.hotSpot->gameObject()->activeSelf());
  // More frames must not repeat the start-up events: the list still holds the two from the first
  // layout.
  Steps(3);
  EXPECT_EQ(events.size(), 2u);
  // Not interactable: the hot spots are hidden on the next enabling.
  scene.readerObject->SetActive(false);
  // The flag is changed while the reader is hidden because the hot spots are brought in line with
  // it during enabling; the frame after SetActive(true) applies it.
  scene.book->interactable = false;
  scene.readerObject->SetActive(true);
  Step();
  EXPECT_FALSE(scene.left.hotSpot->gameObject()->activeSelf());
  EXPECT_FALSE(scene.right.hotSpot->gameObject()->activeSelf());
}

TEST_F(BookControllerTest, EnablingWithoutABookSaysSoAndShowsNothing) {
  EnterScene(kLandscape);
  scene = reader_test::BuildBookScene();
  engine::LogCapture log;
  scene.readerObject->SetActive(true);
  Step();
  EXPECT_TRUE(log.contains("BookController: enabled without a book; nothing to show"));
  EXPECT_EQ(Shows(scene.left.nextRoot), "");
  // With no book there is no sheet to fill, so a drag has to be refused before it marks itself as
  // running.
  scene.book->DragRightPageToPoint({0, 0, 0});
  EXPECT_FALSE(scene.book->pageDragging);
}

// A turning sheet needs three pages at once. English at 5 shows p4 and p5; turning the right page
// lifts p5, carries p6 on its back and uncovers p7. Turning the left page mirrors this with p4, p3
// and p2. In Arabic the right page leads back, so from 7 it gives p6, p5 and p4.
TEST_F(BookControllerTest, ADragStartFillsTheThreeHoldersOfTheTurningSheet) {
  struct Case {
    Languages language;
    bool rightPage;
    int page;
    const char* front;  // holder of the sheet's front face
    const char* back;   // its back face
    const char* under;  // the page uncovered beneath
    int pages = 24;
  };
  const Case cases[] = {
      {Languages::English, true, 5, "p5", "p6", "p7"},
      {Languages::English, false, 5, "p4", "p3", "p2"},
      {Languages::Arabic, true, 7, "p6", "p5", "p4"},
      {Languages::Arabic, false, 7, "p7", "p8", "p9"},
      // Onto the last spread of a book with an odd count: its right side is the cover.
      {Languages::English, true, 21, "p21", "p22", "LastCover", 23},
      // Back onto the first spread of an Arabic book: the cover lies beneath.
      {Languages::Arabic, true, 3, "p2", "p1", "LastCover"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(hikaya::LanguageName(k.language)) + (k.rightPage ? " right " : " left ") +
                 std::to_string(k.page));
    TearDown();
    SetUp();
    OpenBook(kLandscape, reader_test::MakeBook(k.language, k.pages), k.page);
    ASSERT_EQ(book->currentPage(), k.page);
    // The corner is pulled 50 units inwards and 50 up from its resting place, which is enough to
    // start the turn without carrying it over.
    if (k.rightPage)
      book->DragRightPageToPoint(book->ebr + glm::vec3(-50, 50, 0));
    else
      book->DragLeftPageToPoint(book->ebl + glm::vec3(50, 50, 0));
    ASSERT_TRUE(book->pageDragging);
    // The front face is held by the opposite side's root, while the back face and the uncovered
    // page belong to the side being turned. Swapping the two would print the sheet's faces the
    // wrong way round.
    const auto& turning = k.rightPage ? scene.right : scene.left;
    const auto& other = k.rightPage ? scene.left : scene.right;
    EXPECT_EQ(Shows(other.root), k.front);
    EXPECT_EQ(Shows(turning.root), k.back);
    EXPECT_EQ(Shows(turning.nextRoot), k.under);
    EXPECT_EQ(book->mode, k.rightPage ? BookPageDirection::RightToLeft : BookPageDirection::LeftToRight);
    EXPECT_TRUE(scene.left.transform->gameObject()->activeSelf());
    EXPECT_TRUE(scene.right.transform->gameObject()->activeSelf());
    EXPECT_TRUE(turning.shadow->gameObject()->activeSelf());
    EXPECT_FALSE(other.shadow->gameObject()->activeSelf());
    // The two masks are mirrored by the side being turned: for a right page NextPageClip pivots on
    // its left edge (x 0) and ClippingPlane on its right edge (x 1), and for a left page the other
    // way about.
    auto* nextClip = book->NextPageClip->rectTransform();
    auto* clip = book->ClippingPlane->rectTransform();
    EXPECT_EQ(nextClip->pivot(), k.rightPage ? glm::vec2(0, 0.12f) : glm::vec2(1, 0.12f));
    EXPECT_EQ(clip->pivot(), k.rightPage ? glm::vec2(1, 0.35f) : glm::vec2(0, 0.35f));
    // The other side's static page stays, drawn beneath everything.
    EXPECT_EQ(other.pageNext->GetSiblingIndex(), 0);
  }
}

TEST_F(BookControllerTest, NoCornerOfTheFirstOrLastSpreadTurns) {
  struct Case {
    const char* scene;
    Languages language;
    bool rightPage;
    int page;
  };
  // A turn there would land on the endpapers ("17/16", "0/16"): the corner stays put and
  // nothing is raised. Portrait Arabic shows page currentPage − 1, so it starts at 2.
  const Case cases[] = {
      {kLandscape, Languages::English, true, 23},  {kLandscape, Languages::English, false, 1},
      {kLandscape, Languages::Arabic, false, 23},  {kLandscape, Languages::Arabic, true, 1},
      {kPortrait, Languages::English, true, 23},   {kPortrait, Languages::English, false, 1},
      {kPortrait, Languages::Arabic, false, 24},   {kPortrait, Languages::Arabic, true, 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.scene) + " " + hikaya::LanguageName(k.language) + (k.rightPage ? " right " : " left ") +
                 std::to_string(k.page));
    TearDown();
    SetUp();
    OpenBook(k.scene, reader_test::MakeBook(k.language, 24), k.page);
    // Confirms that normalising left the page on the end spread; a row that had moved off it would
    // be testing an ordinary turn.
    ASSERT_EQ(book->currentPage(), k.page);
    int flips = 0;
    book->OnFlip.AddListener([&](int, int) { ++flips; });
    // Carried all the way over and let go, as a child would.
    if (k.rightPage)
      book->DragRightPageToPoint(book->ebr);
    else
      book->DragLeftPageToPoint(book->ebl);
    EXPECT_FALSE(book->pageDragging);
    // Releasing after a refused drag must be harmless: no tween starts, so FinishTween has nothing
    // to wait for and the page and the flip count stay as they were.
    book->ReleasePage();
    FinishTween();
    EXPECT_EQ(book->currentPage(), k.page);
    EXPECT_EQ(flips, 0);
    EXPECT_FALSE(scene.left.transform->gameObject()->activeSelf());
  }
}

// The corner's distance to the two bottom corners decides. A right page let go at x -200 is nearer
// ebl and completes, taking English from 5 to 7; at 200 it falls back and the page stays 5. A tie
// at 0 counts as turned. Which side reads on depends on the language, so the same left turn gives
// 3 in English and 7 in Arabic.
TEST_F(BookControllerTest, ReleaseTurnsWhenTheCornerCrossedHalfwayAndCancelsOtherwise) {
  struct Case {
    Languages language;
    bool rightPage;
    float cornerX;  // panel x of the corner at release, on the bottom edge
    int pageAfter;
  };
  const Case cases[] = {
      {Languages::English, true, -200, 7},  // nearer ebl: turned
      {Languages::English, true, 200, 5},   // nearer ebr: cancelled
      {Languages::English, true, 0, 7},     // exactly halfway: turned
      {Languages::English, false, 200, 3},  // left page carried over: back two pages
      {Languages::English, false, -200, 5},
      {Languages::Arabic, false, 200, 7},  // Arabic reads on by turning the left page
      {Languages::Arabic, true, -200, 3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(hikaya::LanguageName(k.language)) + (k.rightPage ? " right " : " left ") +
                 std::to_string(k.cornerX));
    TearDown();
    SetUp();
    OpenBook(kLandscape, reader_test::MakeBook(k.language, 24), 5);
    std::vector<std::string> flips;
    book->OnFlip.AddListener(
        [&](int p, int n) { flips.push_back(std::to_string(p) + "/" + std::to_string(n)); });
    // Placed at the height of the bottom edge, so that only x separates the distances to ebl and
    // ebr.
    const glm::vec3 corner{k.cornerX, book->sb.y, 0};
    if (k.rightPage)
      book->DragRightPageToPoint(corner);
    else
      book->DragLeftPageToPoint(corner);
    book->ReleasePage();
    EXPECT_FALSE(book->pageDragging);
    FinishTween();
    // FinishTween gives up after 30 frames, so the end of the tween is asserted before any result
    // is read.
    ASSERT_FALSE(book->currentCoroutine);
    EXPECT_EQ(book->currentPage(), k.pageAfter);
    const bool turned = k.pageAfter != 5;
    // OnFlip is raised once for a completed turn, with the new page and the count as in "7/24",
    // and not at all for a cancelled one.
    EXPECT_EQ(flips, turned ? std::vector<std::string>{std::to_string(k.pageAfter) + "/24"}
                            : std::vector<std::string>{});
    EXPECT_EQ(Label(), std::to_string(k.pageAfter) + "/24");
    // Resting again: faces hidden, every piece back under the panel, the new spread shown.
    EXPECT_FALSE(scene.left.transform->gameObject()->activeSelf());
    EXPECT_FALSE(scene.right.transform->gameObject()->activeSelf());
    const auto& turning = k.rightPage ? scene.right : scene.left;
    // During a turn these pieces hang under the masks. If one stayed there, the next layout would
    // be clipped and placed relative to the wrong parent.
    EXPECT_EQ(turning.pageNext->parent(), scene.panel);
    EXPECT_EQ(turning.transform->parent(), scene.panel);
    // After a turn to 7, English shows p6 on the left and p7 on the right, and Arabic shows the
    // same two pages the other way round.
    const bool english = k.language == Languages::English;
    EXPECT_EQ(english ? Left() : Right(), "p" + std::to_string(k.pageAfter - 1));
    EXPECT_EQ(english ? Right() : Left(), "p" + std::to_string(k.pageAfter));
  }
}

TEST_F(BookControllerTest, TheReleaseTweenMovesOnEveryFrameInRealTimeAndLandsOnTheCorner) {
  OpenBook(kLandscape, reader_test::MakeBook(Languages::English, 24), 5);
  // With game time stopped, a tween that counted scaled time would not move at all, so the checks
  // below hold only for real time.
  engine::Time::setTimeScale(0);
  book->DragRightPageToPoint({-100, book->sb.y, 0});
  const glm::vec3 start = book->f;
  book->ReleasePage();
  // 0.125 s of real time (the 0.15 s tween less its last step), placed from the time gone
  // by on every 60 Hz frame, even while the game is paused.
  float last = start.x;
  for (int frame = 1; frame <= 7; ++frame) {
    Step(1.0 / 60);
    SCOPED_TRACE(frame);
    // Linear in the time gone by: frame 1 is 0.0167 / 0.125, about 13% of the way, and frame 7 is
    // about 93%. Frame 8 would be past the end, which is why min caps the share at 1.
    const float expected = start.x + (book->ebl.x - start.x) * std::min(1.0f, float(frame / 60.0 / 0.125));
    EXPECT_NEAR(book->f.x, expected, 0.05f);
    EXPECT_LT(book->f.x, last);
    last = book->f.x;
    // The page changes only once the corner has landed, so an interrupted tween leaves it
    // untouched.
    EXPECT_EQ(book->currentPage(), 5);
  }
  Step(1.0 / 60);  // 0.133 s: at the corner, then the turn completes
  EXPECT_FALSE(book->currentCoroutine);
  EXPECT_NEAR(book->f.x, book->ebl.x, 1e-3f);
  EXPECT_EQ(book->currentPage(), 7);
}

// The turn takes 21 to 23, which equals the page count. In an English book that place shows the
// last cover instead of a page image, so p22 stands beside LastCover.
TEST_F(BookControllerTest, ATurnOntoALastSpreadWithOnePageShowsTheCoverBesideIt) {
  OpenBook(kLandscape, reader_test::MakeBook(Languages::English, 23), 21);
  book->DragRightPageToPoint(book->ebl);
  book->ReleasePage();
  FinishTween();
  EXPECT_EQ(book->currentPage(), 23);
  EXPECT_EQ(Left(), "p22");
  EXPECT_EQ(Right(), "LastCover");
  // The scene's own covers never move.
  EXPECT_EQ(scene.lastCover->parent(), scene.canvasObject->transform());
  EXPECT_FALSE(scene.lastCover->gameObject()->activeSelf());
}

// Fade moves by one page where a turn moves by two, and `mode` gives the direction: right to left
// reads on in English and back in Arabic. Portrait Arabic takes one off for the label, so page 6
// reads "5/23". The landscape row ends on the even page 6, which shows that Fade does not
// normalise.
TEST_F(BookControllerTest, FadeChangesOnePageAndCountsTheRightHandPageInPortrait) {
  struct Case {
    const char* scene;
    Languages language;
    BookPageDirection mode;
    int page, pageAfter;
    const char* label;
  };
  const Case cases[] = {
      {kPortrait, Languages::English, BookPageDirection::RightToLeft, 5, 6, "6/23"},
      {kPortrait, Languages::English, BookPageDirection::LeftToRight, 5, 4, "4/23"},
      {kPortrait, Languages::Arabic, BookPageDirection::LeftToRight, 5, 6, "5/23"},
      {kPortrait, Languages::Arabic, BookPageDirection::RightToLeft, 5, 4, "3/23"},
      {kLandscape, Languages::English, BookPageDirection::RightToLeft, 5, 6, "6/24"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.scene) + " " + hikaya::LanguageName(k.language));
    TearDown();
    SetUp();
    OpenBook(k.scene, reader_test::MakeBook(k.language, 24), k.page);
    int recorded = -1;
    // Added after OpenBook, so the page it records comes from Fade and not from opening the book.
    BookController::OnCurrentPageChanged().Add([&](const hikaya::BookItem&, int p) { recorded = p; });
    // Has to be set before the call, since Fade takes no argument and reads its direction from
    // here.
    book->mode = k.mode;
    book->Fade();
    EXPECT_EQ(book->currentPage(), k.pageAfter);
    EXPECT_EQ(recorded, k.pageAfter);
    EXPECT_EQ(Label(), k.label);
  }
}

TEST_F(BookControllerTest, AMissingPageImageGivesABlankPageAndNothingElseChanges) {
  // Page 4 is the left half of the spread at 5, so the gap falls on a visible page while its
  // neighbour and the label can still be checked.
  OpenBook(kLandscape, reader_test::MakeBook(Languages::English, 24), 5, {4});
  EXPECT_EQ(Left(), "blank");
  EXPECT_EQ(Right(), "p5");
  EXPECT_EQ(Label(), "5/24");
}

// Laying out repeatedly and starting the same drag twice must replace what a holder shows. Views
// left behind would pile up and could cover the current page.
TEST_F(BookControllerTest, HoldersKeepOnePageViewHoweverOftenTheSpreadIsLaidOut) {
  OpenBook(kLandscape, reader_test::MakeBook(Languages::English, 24), 5);
  for (int i = 0; i < 3; ++i) book->UpdateSprites();
  book->DragRightPageToPoint(book->ebr);
  book->DragRightPageToPoint(book->ebr);
  EXPECT_EQ(Left(), "p4");
  EXPECT_EQ(Shows(scene.right.nextRoot), "p7");
  EXPECT_EQ(Shows(scene.left.root), "p5");
  // A page view fills its holder.
  auto* view = reader_test::Rt(scene.left.nextRoot->GetChild(0));
  EXPECT_EQ(view->anchorMin(), glm::vec2(0, 0));
  EXPECT_EQ(view->anchorMax(), glm::vec2(1, 1));
  EXPECT_EQ(view->sizeDelta(), glm::vec2(0, 0));
  // The anchors and the zero size delta describe the stretch; the equal width shows that it took
  // effect.
  EXPECT_EQ(view->rect().width, scene.left.nextRoot->rect().width);
}

TEST_F(BookControllerTest, TheHotSpotsStartTheDragAndThePointerLeadsTheCorner) {
  OpenBook(kLandscape, reader_test::MakeBook(Languages::English, 24), 5);
  // The pointer at the bottom-right corner of the book: screen (640 + 500, 400 − 300).
  engine::Input::InjectPointerDown(1130, 800 - 110);
  Step();
  book->OnMouseDragRightPage();
  ASSERT_TRUE(book->pageDragging);
  // The pointer is in screen coordinates and the corner in the panel's, so it has to be converted
  // before the two can be compared.
  const glm::vec3 pointer = book->transformPoint(engine::Input::mousePosition());
  EXPECT_NEAR(book->f.x, pointer.x, 1e-3f);
  engine::Input::InjectPointerMove(700, 800 - 200);
  Step(0.1);  // a long frame lands the target on the pointer
  const glm::vec3 moved = book->transformPoint(engine::Input::mousePosition());
  EXPECT_NEAR(book->f.x, moved.x, 1e-2f);
  EXPECT_NEAR(book->f.y, moved.y, 1e-2f);
  book->interactable = false;
  book->OnMouseRelease();  // ignored while not interactable
  // The ignored release leaves the drag running. The flag has to be set back to true before a
  // second release can end it.
  EXPECT_TRUE(book->pageDragging);
  book->interactable = true;
  book->OnMouseRelease();
  EXPECT_FALSE(book->pageDragging);
}

// Hiding the reader can stop a turn in the middle of a drag or of its tween, with sheets still
// under the masks and shadows on. Enabling has to undo all of that, whichever side was turning and
// whichever way the tween was heading.
TEST_F(BookControllerTest, ShowingTheReaderAgainAfterAnInterruptedTurnPutsTheBookBackAtRest) {
  struct Case {
    const char* name;
    bool rightPage;
    float cornerX;    // panel x of the corner, on the bottom edge
    int tweenFrames;  // frames of the release tween run before hiding; −1: hidden mid-drag
  };
  const Case cases[] = {
      {"right page, mid-drag", true, -100, -1},
      {"left page, mid-drag", false, 100, -1},
      {"right page, tweening forward", true, -200, 2},
      {"right page, tweening back", true, 200, 2},
      {"left page, tweening forward", false, 200, 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TearDown();
    SetUp();
    OpenBook(kLandscape, reader_test::MakeBook(Languages::English, 24), 5);
    const glm::vec3 corner{k.cornerX, book->sb.y + 40, 0};
    if (k.rightPage) book->DragRightPageToPoint(corner);
    else book->DragLeftPageToPoint(corner);
    ASSERT_TRUE(book->pageDragging);
    if (k.tweenFrames >= 0) {
      book->ReleasePage();
      // Two 60 Hz frames are about 0.033 s, well short of the 0.125 s the tween needs, so it is
      // still running when the reader is hidden.
      Steps(k.tweenFrames);
      ASSERT_TRUE(book->currentCoroutine.running());
    }
    scene.readerObject->SetActive(false);
    scene.readerObject->SetActive(true);
    // At once: the frame the layout waits must not follow the pointer with the old drag.
    EXPECT_FALSE(book->pageDragging);
    engine::Input::InjectPointerMove(300, 300);
    // Taken after the pointer has moved but before the frame runs, so any following of the pointer
    // would show up as a difference.
    const glm::vec3 cornerBefore = book->c;
    Step();
    EXPECT_EQ(book->c, cornerBefore) << "the corner followed the pointer";
    EXPECT_FALSE(book->pageDragging);
    EXPECT_FALSE(book->currentCoroutine.running());
    for (const reader_test::Side* side : {&scene.left, &scene.right}) {
      EXPECT_EQ(side->pageNext->parent(), scene.panel) << side->pageNext->name();
      EXPECT_EQ(side->transform->parent(), scene.panel) << side->transform->name();
      EXPECT_FALSE(side->transform->gameObject()->activeSelf()) << side->transform->name();
      EXPECT_FALSE(side->shadow->gameObject()->activeSelf()) << side->shadow->name();
    }
    // This holds for the forward rows too: with the corner at -200 the right page was on its way
    // to 7, but the page is only committed when the tween ends.
    EXPECT_EQ(book->currentPage(), 5) << "an interrupted turn turns nothing";
    EXPECT_EQ(Left(), "p4");
    EXPECT_EQ(Right(), "p5");
    // And the next turn runs as on a fresh book.
    book->DragRightPageToPoint({-200, book->sb.y, 0});
    book->ReleasePage();
    FinishTween();
    EXPECT_EQ(book->currentPage(), 7);
    EXPECT_EQ(Left(), "p6");
    EXPECT_EQ(Right(), "p7");
    EXPECT_EQ(scene.right.pageNext->parent(), scene.panel);
  }
}

TEST_F(BookControllerTest, ATurnCarriedFromCodeHoldsThePointerOffTheBookUntilItIsReleased) {
  OpenBook(kLandscape, reader_test::MakeBook(Languages::English, 24), 5);
  engine::Input::InjectPointerMove(1130, 800 - 110);
  Step();
  // Set before the drag starts, so that no frame of the carried turn can be steered by the
  // pointer, which is resting over the book.
  book->setPointerHeld(true);
  book->DragRightPageToPoint({300, book->sb.y + 50, 0});
  ASSERT_TRUE(book->pageDragging);
  const glm::vec3 corner = book->c;
  engine::Input::InjectPointerMove(700, 800 - 200);
  Step(0.1);  // a frame long enough to land the corner on the pointer, were it followed
  EXPECT_EQ(book->c, corner);
  // The hot spots cannot restart or drop the turn being carried.
  book->OnMouseDragLeftPage();
  // A left drag that got through would have switched the mode to LeftToRight.
  EXPECT_EQ(book->mode, BookPageDirection::RightToLeft);
  book->OnMouseRelease();
  EXPECT_TRUE(book->pageDragging);
  EXPECT_TRUE(book->interactable) << "the scene's setting is not touched";
  // Releasing the page lets go of the pointer.
  book->ReleasePage();
  EXPECT_FALSE(book->pointerHeld());
  // The old tween has to end first, so that the drag below starts from a book at rest and shows
  // that the hot spots work again.
  FinishTween();
  book->OnMouseDragRightPage();
  EXPECT_TRUE(book->pageDragging);
}

// Scene files refer to kinds, methods and fields by these strings. Renaming one in the
// registration without changing the data would leave a reader that cannot be created or wired, so
// a rename has to be made here as well.
TEST_F(BookControllerTest, SceneDataCanCreateAndWireEveryReaderKind) {
  for (const char* kind : {"BookController", "BookPage", "BookSheets", "BookPagePreview"}) {
    const engine::KindInfo* info = engine::Registry::Find(kind);
    ASSERT_NE(info, nullptr) << kind;
    EXPECT_TRUE(info->canCreate()) << kind;
  }
  // Needs no null check of its own: the loop above already asserted this kind, and a failed
  // assertion leaves the test.
  const engine::KindInfo* controller = engine::Registry::Find("BookController");
  for (const char* method : {"OnMouseDragRightPage", "OnMouseDragLeftPage", "OnMouseRelease", "Flip", "Fade"})
    EXPECT_NE(controller->FindMethod(method), nullptr) << method;
  for (const char* field : {"canvas", "BookPanel", "firstCoverPage", "lastCoverPage", "bookPagePrefab",
                            "page", "interactable", "enableShadowEffect", "_LeftPage", "_RightPage",
                            "ClippingPlane", "NextPageClip", "OnInitilize", "OnFlip", "OnSelectChanged"})
    EXPECT_NE(controller->FindField(field), nullptr) << field;
  EXPECT_NE(engine::Registry::FindEnum(typeid(BookPageDirection)), nullptr);
}

}  // namespace

namespace {

// Adds nothing to the base fixture; the scene comes from data, so the members that build one in
// code are not needed.
class ReaderSceneFileTest : public reader_test::ReaderTest {};

TEST_F(ReaderSceneFileTest, AReaderWrittenAsSceneDataLaysOutAndTurnsFromItsHotSpots) {
  EnterScene(kLandscape);
  const auto item = reader_test::MakeBook(Languages::English, 24);
  reader_test::WritePages(resources.str(), item, 4, 4);
  std::string error;
  // The loader's message is kept in `error`, so that a file that does not load reports its reason
  // in the assertion on the root count.
  auto roots = engine::DataFile::LoadObjectsFile(HIKAYA_SOURCE_DIR "/tests/src/reader/data/reader_scene.json",
                                                 nullptr, &error);
  ASSERT_EQ(roots.size(), 1u) << error;
  auto* canvasNode = roots[0]->transform();
  auto* reader = canvasNode->Find("Reader")->gameObject();
  auto* book = reader->GetComponent<BookController>();
  ASSERT_NE(book, nullptr);
  // The book and the page are set while the reader is still inactive: enabling it without a book
  // would lay out nothing.
  book->book = item;
  book->setCurrentPage(5);
  reader->SetActive(true);
  Step();
  auto* panel = canvasNode->Find("BookPanel");
  EXPECT_EQ(Shows(reader_test::Rt(panel->Find("LeftNext/Root"))), "p4");
  EXPECT_EQ(Shows(reader_test::Rt(panel->Find("RightNext/Root"))), "p5");
  EXPECT_EQ(canvasNode->Find("PageLabel")->gameObject()->GetComponent<engine::Text>()->text(), "5/24");

  // The right hot spot's pointer-down starts a right-page turn, its pointer-up releases it.
  auto* trigger = panel->Find("RightHotSpot")->gameObject()->GetComponent<engine::EventTrigger>();
  engine::PointerEventData data;
  // The entry is invoked directly, without going through pointer input. Nothing in the test adds a
  // listener, so the drag can only start through the wiring stored in the scene file.
  trigger->GetOrAddEntry(engine::EventTriggerType::PointerDown).callback.Invoke(&data);
  EXPECT_TRUE(book->pageDragging);
  EXPECT_EQ(book->mode, BookPageDirection::RightToLeft);
  // (The sheet now hangs under the masks, so it is reached through the controller.)
  EXPECT_EQ(Shows(book->_RightPage.root), "p6");
  // The release goes through the file's wiring as well. The drag flag drops at once, before the
  // tween has run, so no further frame is needed.
  trigger->GetOrAddEntry(engine::EventTriggerType::PointerUp).callback.Invoke(&data);
  EXPECT_FALSE(book->pageDragging);
}

}  // namespace
