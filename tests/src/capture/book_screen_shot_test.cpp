/*
 * Checks the page turn that covers a theme change, and what happens when its template is missing.
 * Create() stops time and builds an invisible book; the next Step() captures the screen, tells the
 * listeners, restores the time scale and puts the picture on four identical pages. Listeners
 * change the interface at that moment, since the old picture then hides it. One automatic turn
 * follows, after which the transition removes itself and its picture.
 */
#include "src/capture/book_screen_shot.h"

#include <gtest/gtest.h>

#include "engine/platform/log.h"
#include "engine/reflect/registry.h"
#include "engine/render/sprite.h"
#include "engine/ui/graphic.h"
#include "src/reader/auto_flip_book_go.h"
#include "src/reader/book_go.h"
#include "tests/src/capture/capture_test.h"
#include "tests/support/scratch_dir.h"

namespace {

using capture_test::CaptureTest;
using hikaya::BookScreenShot;

class BookScreenShotTest : public CaptureTest {
 protected:
  // A mirror component that is present but disabled counts as not mirrored.
  static bool Mirrored(const engine::Ref<engine::Image>& image) {
    auto* mirror = image->gameObject()->GetComponent<engine::HorizontalMirror>();
    return mirror && mirror->enabled();
  }
};

// The transition scene of the theme change: it captures the screen, turns its page and
// removes itself, in both directions.
TEST_F(BookScreenShotTest, CapturesTurnsOnePageAndRemovesItself) {
  // What depends on the direction. The book opens at page 2 of 4 and one turn moves two pages, so
  // it ends at 4 from right to left and at 0 the other way.
  struct Row {
    bool rightToLeft;
    float panelX;        // anchored position of the book's panel (canvas 1000 units wide)
    bool rightMirrored;  // the back face of the turn reads mirrored
    bool leftMirrored;
    int pageAfterTurn;
  };
  for (const Row& r : {Row{true, -500, true, false, 4}, Row{false, 500, false, true, 0}}) {
    SCOPED_TRACE(r.rightToLeft);
    screenImage->setColor(capture_test::kRed);
    Step();
    // A scale other than 1 shows that the old value is put back, not just a default.
    engine::Time::setTimeScale(0.75f);
    engine::Ref<BookScreenShot> t = BookScreenShot::Create(r.rightToLeft);
    ASSERT_TRUE(t);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_EQ(t->rightToLeft, r.rightToLeft);
    EXPECT_EQ(t->canvasGroup->alpha(), 0.0f);
    EXPECT_EQ(t->book->BookPanel->anchoredPosition(), glm::vec2(r.panelX, 0));
    EXPECT_EQ(Mirrored(t->book->Right), r.rightMirrored);
    EXPECT_EQ(Mirrored(t->book->Left), r.leftMirrored);

    int announced = 0;
    std::vector<int> pagesAfterFlips;
    t->OnScreenShotTaken.AddListener([&] {
      ++announced;
      screenImage->setColor(capture_test::kGreen);  // the theme changes underneath now
    });
    // The book is captured by value because t becomes null when the transition removes itself.
    t->book->OnFlip.AddListener([&, book = t->book] { pagesAfterFlips.push_back(book->currentPage); });
    Step();  // the capture
    ASSERT_EQ(announced, 1);
    EXPECT_EQ(engine::Time::timeScale(), 0.75f);
    ASSERT_TRUE(t->screenshot);
    // This reference does not keep the texture alive: it tests false once the transition has
    // destroyed the picture.
    engine::Ref<engine::Texture> picture = t->screenshot;
    EXPECT_EQ(picture->width(), capture_test::kScreenW);
    EXPECT_EQ(picture->height(), capture_test::kScreenH);
    ASSERT_EQ(t->book->bookPages.size(), 4u);
    engine::Sprite* page = t->book->bookPages[0].get();
    ASSERT_NE(page, nullptr);
    for (auto& p : t->book->bookPages) EXPECT_EQ(p.get(), page) << "four identical pages";
    EXPECT_EQ(page->texture(), picture.get());
    EXPECT_EQ(page->pivot(), glm::vec2(0, 0));
    EXPECT_EQ(t->book->currentPage, 2);
    EXPECT_EQ(t->canvasGroup->alpha(), 1.0f);
    EXPECT_TRUE(t->autoFlip->isFlipping);

    Step();
    EXPECT_TRUE(IsRed(ScreenPixel(capture_test::kScreenW / 2, capture_test::kScreenH / 2)))
        << "the old picture covers the new interface";

    int frames = 0;
    // The limit of 600 frames turns a transition that never ends into a failure instead of an
    // endless loop.
    while (t && frames < 600) {
      Step();
      ++frames;
    }
    ASSERT_FALSE(t) << "the transition never ended";
    EXPECT_EQ(pagesAfterFlips, std::vector<int>{r.pageAfterTurn});
    EXPECT_FALSE(picture) << "the picture goes with the transition";
    EXPECT_EQ(CountObjects("BookScreenShot"), 0);
    EXPECT_EQ(engine::Time::timeScale(), 0.75f);
    Step();
    EXPECT_TRUE(IsGreen(ScreenPixel(capture_test::kScreenW / 2, capture_test::kScreenH / 2)));
  }
}

// The template is looked up in an empty folder. Create() must then give up without leaving time
// stopped, or the whole application would stand still with no transition to restart it.
TEST_F(BookScreenShotTest, MissingTemplateIsAnErrorAndLeavesTimeRunning) {
  testing_support::ScratchDir empty;
  engine::Paths::SetResourcesOverride(empty.str());
  engine::LogCapture log;
  EXPECT_EQ(BookScreenShot::Create(true), nullptr);
  EXPECT_TRUE(
      log.contains("BookScreenShot: no template \"Templates/BookScreenShot\" with a BookScreenShot in the "
                   "resource folder; no "
                   "transition"));
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST(BookScreenShotKind, IsRegisteredWithItsFields) {
  const engine::KindInfo* kind = engine::Registry::Find("BookScreenShot");
  ASSERT_NE(kind, nullptr);
  for (const char* m : {"book", "canvasGroup", "autoFlip", "screenshot", "timeScale", "rightToLeft",
                        "oldAntiAliasingSettings", "OnScreenShotTaken"})
    EXPECT_NE(kind->FindField(m), nullptr) << m;
}

}  // namespace
