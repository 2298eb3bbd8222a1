/*
 * Runs page turns on a sprite book built in code and checks what its images draw before, during
 * and after a turn. Build wires the book, the tests then call the book or its flipper directly,
 * and Step, StepSeconds or Settle lets frames pass so that coroutines can finish. Results are read
 * through sprite names, active flags, currentPage and the count of OnFlip calls. The
 * automatic-turn tests add a flipper to the same panel, so Build has to come before AddFlipper.
 */
#include "src/reader/book_go.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/platform/log.h"
#include "engine/reflect/registry.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/mask.h"
#include "engine/ui/rect_transform.h"
#include "src/reader/auto_flip_book_go.h"
#include "tests/src/reader/reader_test.h"

namespace {

using hikaya::AutoFlipBookGO;
using hikaya::FlipMode;
using hikaya::SpriteBookGO;
using reader_test::MakeUI;
using reader_test::Rt;

// A sprite book of two 500 × 600 pages centred on the screen, its pages "s0", "s1", ... and
// the background "bg". Nothing runs until the first Step.
class BookGOTest : public reader_test::ReaderTest {
 protected:
  // Wires the book by hand and runs no frame, so a test can still change fields or add a flipper
  // before its first Step. The caller picks currentPage freely, even past the last page, as
  // nothing here clamps it.
  void Build(int pages, int currentPage) {
    auto* canvasObject = engine::SceneObject::CreateUI("Canvas");
    auto* canvas = canvasObject->AddComponent<engine::Canvas>();
    canvas->UpdateRect();
    auto* panel = MakeUI("BookPanel", canvasObject->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0},
                         {1000, 600});
    // The anchor serves as both minimum and maximum and the pivot is the bottom left corner, so
    // size is absolute and the anchor alone places the piece: {0.5, 0} on the 1000 wide panel puts
    // the left edge of RightNext at 500, the spine.
    auto image = [&](const std::string& name, glm::vec2 anchor, glm::vec2 size, bool active) {
      auto* o = MakeUI(name, panel->transform(), anchor, anchor, {0, 0}, {0, 0}, size);
      o->SetActive(active);
      return o->AddComponent<engine::Image>();
    };
    book = panel->AddComponent<SpriteBookGO>();
    book->canvas = canvas;
    book->BookPanel = Rt(panel);
    book->LeftNext = image("LeftNext", {0, 0}, {500, 600}, true);
    book->RightNext = image("RightNext", {0.5f, 0}, {500, 600}, true);
    book->Left = image("Left", {0, 0}, {500, 600}, true);
    book->Right = image("Right", {0, 0}, {500, 600}, true);
    book->Shadow = image("Shadow", {0, 0}, {50, 50}, false);
    book->ShadowLTR = image("ShadowLTR", {0, 0}, {50, 50}, false);
    for (auto* mask : {&book->ClippingPlane, &book->NextPageClip}) {
      *mask = image(mask == &book->ClippingPlane ? "ClippingPlane" : "NextPageClip", {0.5f, 0.5f}, {100, 100}, true);
      (*mask)->gameObject()->AddComponent<engine::Mask>()->setShowMaskGraphic(false);
    }
    for (int i = 0; i < pages; ++i) book->bookPages.push_back(MakeSprite("s" + std::to_string(i)));
    book->background = MakeSprite("bg");
    book->currentPage = currentPage;
    // Counts completed turns apart from currentPage, so a test can tell a cancelled turn from one
    // that went through.
    book->OnFlip.AddListener([this] { ++flips; });
  }
  // The tests compare sprites by name only, so a 2 × 2 texture with no set content is enough.
  static engine::Sprite* MakeSprite(const std::string& name) {
    auto* texture = engine::Object::Create<engine::Texture>(2, 2);
    return engine::Sprite::Create(texture, {0, 0}, name);
  }
  // The sprite an image draws, "none" when it draws nothing.
  static std::string Shows(const engine::Ref<engine::Image>& image) {
    if (!image->enabled() || !image->sprite()) return "none";
    return image->sprite()->name();
  }
  static bool Active(const engine::Ref<engine::Image>& image) { return image->gameObject()->activeSelf(); }
  // A turn passes from the drag to the release tween, and a flipper's request can be pending
  // before either begins, so all three are checked. The flipper is null in tests that never call
  // AddFlipper.
  bool Busy() const { return book->pageDragging || book->currentCoroutine.running() || (flipper && flipper->isFlipping); }
  // The 2000 frame cap turns a hung turn into a failure instead of an endless loop. The assertion
  // leaves only this helper, so the calling test carries on with its own checks.
  void Settle() {
    for (int frame = 0; frame < 2000 && Busy(); ++frame) Step();
    ASSERT_FALSE(Busy()) << "the turn never ended";
  }
  // Counts a Step as 1/60 s. The small tolerance absorbs rounding in the running sum, so 1 s gives
  // 60 steps and not a 61st.
  void StepSeconds(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += 1.0 / 60) Step();
  }

  SpriteBookGO* book = nullptr;
  AutoFlipBookGO* flipper = nullptr;
  int flips = 0;
};

// currentPage is the index of the right page and the left one is currentPage - 1. At 10 of 10
// pages the left is still s9 while the right is outside; at 11 both are outside.
TEST_F(BookGOTest, StaticPagesShowTheSpreadOrTheBackgroundOutsideTheBook) {
  struct Row {
    int currentPage;
    const char* left;
    const char* right;
  };
  Build(10, 0);
  Step();
  for (const Row& r : {Row{0, "bg", "s0"}, Row{1, "s0", "s1"}, Row{9, "s8", "s9"}, Row{10, "s9", "bg"},
                       Row{11, "bg", "bg"}}) {
    SCOPED_TRACE(r.currentPage);
    book->currentPage = r.currentPage;
    book->UpdateSprites();
    EXPECT_EQ(Shows(book->LeftNext), r.left);
    EXPECT_EQ(Shows(book->RightNext), r.right);
  }
  // Without a background nothing is drawn there, rather than a blank sheet over the scene.
  book->background = nullptr;
  book->UpdateSprites();
  EXPECT_EQ(Shows(book->LeftNext), "none");
  EXPECT_EQ(Shows(book->RightNext), "none");
}

// The open spread is s8 and s9. Turning s9 has no page for its back or for the sheet beneath, so
// both show the background, and the turn still adds two: 9 becomes 11, past the page count.
TEST_F(BookGOTest, TurningTheLastRightPageShowsTheBackgroundBehindAndBeneath) {
  Build(10, 9);
  Step();
  EXPECT_FALSE(Active(book->Left));
  EXPECT_FALSE(Active(book->Right));
  book->DragRightPageToPoint(book->EndBottomRight());
  ASSERT_TRUE(book->pageDragging);
  EXPECT_EQ(Shows(book->Left), "s9");
  EXPECT_EQ(Shows(book->Right), "bg");
  EXPECT_EQ(Shows(book->RightNext), "bg");
  EXPECT_TRUE(Active(book->Shadow));
  // Carries the curl to the far corner first, since a release near the starting corner would
  // cancel the turn.
  book->UpdateBookRTLToPoint(book->EndBottomLeft());
  book->ReleasePage();
  Settle();
  EXPECT_EQ(book->currentPage, 11);
  EXPECT_EQ(flips, 1);
  EXPECT_EQ(Shows(book->LeftNext), "bg");
  EXPECT_EQ(Shows(book->RightNext), "bg");
  EXPECT_FALSE(Active(book->Left));
  EXPECT_FALSE(Active(book->Right));
  EXPECT_FALSE(Active(book->Shadow));
  for (auto* piece : {&book->Left, &book->Right, &book->LeftNext, &book->RightNext})
    EXPECT_EQ((*piece)->rectTransform()->parent(), book->BookPanel.get());
}

TEST_F(BookGOTest, TheFirstPageCannotBeTurnedBack) {
  Build(10, 0);
  Step();
  book->DragLeftPageToPoint(book->EndBottomLeft());
  EXPECT_FALSE(book->pageDragging);
  EXPECT_FALSE(Active(book->Right));
  EXPECT_FALSE(Active(book->ShadowLTR));
}

// From the spread s3 and s4, the lifted page is s3, its back is s2 and s1 lies beneath. Released
// where it was picked up, it must restore s3 on the left and report no flip.
TEST_F(BookGOTest, ALeftTurnReleasedNearItsStartIsCancelled) {
  Build(10, 4);
  Step();
  book->DragLeftPageToPoint(book->EndBottomLeft());
  EXPECT_EQ(Shows(book->Right), "s3");
  EXPECT_EQ(Shows(book->Left), "s2");
  EXPECT_EQ(Shows(book->LeftNext), "s1");
  book->ReleasePage();
  Settle();
  EXPECT_EQ(book->currentPage, 4);
  EXPECT_EQ(flips, 0);
  EXPECT_EQ(Shows(book->LeftNext), "s3");
  EXPECT_EQ(Shows(book->RightNext), "s4");
  EXPECT_FALSE(Active(book->Left));
  EXPECT_EQ(book->LeftNext->rectTransform()->parent(), book->BookPanel.get());
}

// The drag starts at the far corner, so the release is bound to complete. At time scale 0, 60
// frames must leave the tween running and the page at 2; once time resumes it ends at 4.
TEST_F(BookGOTest, TheReleaseTweenStandsStillWhileTheGameIsPaused) {
  Build(10, 2);
  Step();
  book->DragRightPageToPoint(book->EndBottomLeft());
  book->ReleasePage();
  engine::Time::setTimeScale(0);
  StepSeconds(1);
  EXPECT_TRUE(book->currentCoroutine.running());
  EXPECT_EQ(book->currentPage, 2);
  engine::Time::setTimeScale(1);
  Settle();
  EXPECT_EQ(book->currentPage, 4);
}

// The digits after the colon are a minimum width, so 123 is not cut to two. Doubled braces give
// literal ones, and an unclosed placeholder is returned unchanged.
TEST_F(BookGOTest, PagesLoadFromTheResourceFolderByTheirFormattedName) {
  struct Row {
    const char* format;
    int number;
    const char* name;
  };
  for (const Row& r : {Row{"1_Page_{0:00}", 1, "1_Page_01"}, Row{"1_Page_{0:00}", 123, "1_Page_123"},
                       Row{"p{0}", 7, "p7"}, Row{"{{x}}{0:000}", 5, "{x}005"}, Row{"a{0", 3, "a{0"}}) {
    EXPECT_EQ(hikaya::BookGO::FormatPageName(r.format, r.number), r.name) << r.format;
  }

  // No path or format is set on the book below, so this file has to match the defaults of BookGO.
  // Index 0 maps to file number 01.
  const std::filesystem::path file = std::filesystem::path(resources.str()) / "series1/A walk to the park/1_Page_01.png";
  std::filesystem::create_directories(file.parent_path());
  auto* texture = engine::Object::Create<engine::Texture>(2, 2);
  const std::vector<uint8_t> png = texture->EncodeToPNG();
  // The temporary stream closes at the end of this statement, so the image is fully written before
  // getPage looks for it.
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));

  auto* plain = engine::SceneObject::Create("Book")->AddComponent<hikaya::BookGO>();
  engine::Sprite* first = plain->getPage(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->name(), "1_Page_01");
  engine::LogCapture quiet;
  EXPECT_EQ(plain->getPage(1), nullptr);  // missing file: the page stays blank
}

// Automatic turns ===============================================================================

class AutoFlipBookGOTest : public BookGOTest {
 protected:
  // The settings are assigned after the component is added but before any Step, in time for the
  // run to use them.
  void AddFlipper(bool autoStart) {
    flipper = book->gameObject()->AddComponent<AutoFlipBookGO>();
    flipper->AutoStartFlip = autoStart;
    flipper->TimeBetweenPages = 2;  // each turn over before the next starts
    flipper->DelayBeforeStarting = 0.5f;
  }
};

// The last row starts at 7 in a book of 6 pages, already past the end, so the run must not turn at
// all.
TEST_F(AutoFlipBookGOTest, TheRunTurnsToTheEndOfTheBookInItsDirectionThenStops) {
  struct Row {
    FlipMode mode;
    int start;
    std::vector<int> pages;  // currentPage after each second
  };
  // Turns start at 0.5, 2.5, 4.5 s and each is over 1.125 s later (the curl's 1 s, the
  // release tween's 0.125 s), so the page has changed when seconds 2, 4 and 6 are read.
  const Row rows[] = {
      {FlipMode::RightToLeft, 0, {2, 2, 4, 4, 6, 6, 6, 6}},
      {FlipMode::LeftToRight, 6, {4, 4, 2, 2, 0, 0, 0, 0}},
      {FlipMode::RightToLeft, 7, {7, 7}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(int(r.mode) * 100 + r.start);
    Build(6, r.start);
    AddFlipper(true);
    flipper->Mode = r.mode;
    StepSeconds(0.4);
    EXPECT_FALSE(book->pageDragging) << "the run waits DelayBeforeStarting first";
    // Together with the 0.4 s above this makes one full second, so the first reading in the loop
    // falls at second 2.
    StepSeconds(0.6);
    std::vector<int> seen;
    for (size_t i = 0; i < r.pages.size(); ++i) {
      StepSeconds(1);
      seen.push_back(book->currentPage);
    }
    EXPECT_EQ(seen, r.pages);
    // Removes the whole canvas tree so that the old book does not keep running beside the next
    // one. book and flipper dangle until Build and AddFlipper replace them.
    engine::Object::DestroyImmediate(book->BookPanel->root()->gameObject());
  }
}

// Four requests give one turn, from 2 to 4. Had a repeat been queued, flips would exceed 1.
TEST_F(AutoFlipBookGOTest, ARequestMadeBeforeTheFirstFrameWaitsForTheLayoutAndRepeatsAreDropped) {
  // What the page-turn screen transition does with a freshly cloned book of four pictures.
  Build(4, 2);
  AddFlipper(false);
  flipper->FlipRightPage();
  flipper->FlipRightPage();
  EXPECT_TRUE(flipper->isFlipping);
  Step();
  flipper->FlipRightPage();
  flipper->FlipLeftPage();
  Settle();
  EXPECT_EQ(book->currentPage, 4);
  EXPECT_EQ(flips, 1);
  EXPECT_FALSE(flipper->isFlipping);
  flipper->FlipRightPage();  // nothing left to turn
  EXPECT_FALSE(flipper->isFlipping);
}

// A request made while paused is accepted and stays pending through 120 frames, then turns 2 back
// to 0.
TEST_F(AutoFlipBookGOTest, ARequestedTurnRunsInGameTime) {
  Build(4, 2);
  AddFlipper(false);
  Step();
  engine::Time::setTimeScale(0);
  flipper->FlipLeftPage();
  StepSeconds(2);
  EXPECT_TRUE(flipper->isFlipping);
  EXPECT_EQ(book->currentPage, 2);
  engine::Time::setTimeScale(1);
  Settle();
  EXPECT_EQ(book->currentPage, 0);
}

// The piece is destroyed before the first frame, so the flipper meets an incomplete book when it
// tries to turn. It must clear isFlipping, or later requests would be dropped as repeats.
TEST_F(AutoFlipBookGOTest, ABookMissingAPieceEndsTheRequestInsteadOfTurningForever) {
  Build(4, 2);
  engine::Object::DestroyImmediate(book->ClippingPlane->gameObject());
  AddFlipper(false);
  engine::LogCapture log;
  flipper->FlipRightPage();
  Steps(3);
  EXPECT_FALSE(flipper->isFlipping);
  EXPECT_EQ(book->currentPage, 2);
  EXPECT_TRUE(log.contains("AutoFlipBookGO: the book has no geometry to turn a page on"));
}

// Data refers to kinds, fields and methods by these strings, so renaming one in the registry
// breaks it. The assertion in the loop ends the test on an unknown kind, which lets the lookups
// below it dereference Find directly.
TEST_F(AutoFlipBookGOTest, EveryKindCanBeMadeAndWiredFromData) {
  for (const char* kind : {"BookGO", "SpriteBookGO", "AutoFlipBookGO", "BookFlipper"}) {
    const engine::KindInfo* info = engine::Registry::Find(kind);
    ASSERT_NE(info, nullptr) << kind;
    EXPECT_TRUE(info->canCreate()) << kind;
  }
  EXPECT_NE(engine::Registry::Find("SpriteBookGO")->FindField("resPath"), nullptr);
  EXPECT_NE(engine::Registry::Find("AutoFlipBookGO")->FindMethod("FlipRightPage"), nullptr);
  EXPECT_NE(engine::Registry::Find("BookFlipper")->FindMethod("nextPage"), nullptr);
}

}  // namespace
