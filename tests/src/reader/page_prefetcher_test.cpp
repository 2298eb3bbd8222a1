#include "src/reader/page_prefetcher.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/platform/log.h"
#include "engine/input/screen.h"
#include "engine/reflect/resources.h"
#include "engine/render/image_resize.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "tests/src/reader/reader_test.h"

namespace {

using hikaya::Languages;
using hikaya::PagePrefetcher;

class PagePrefetcherTest : public reader_test::ReaderTest {
 protected:
  void Open(const hikaya::BookItem& item, int page, std::set<int> missing = {}, int w = 6, int h = 4) {
    EnterScene("MainScene-Landscape");
    reader_test::WritePages(resources.str(), item, w, h, missing);
    scene = reader_test::BuildBookScene();
    scene.Open(item, page);
    Step();
    book = scene.book;
  }
  std::vector<std::string> Paths(const hikaya::BookItem& item, std::vector<int> pages) {
    std::vector<std::string> out;
    for (int p : pages) out.push_back(item.PagePath(p));
    return out;
  }
  // Page textures alive in the engine, however they were loaded.
  static int LivePageTextures() {
    int n = 0;
    for (auto* t : engine::Engine::Get().FindObjectsOfType<engine::Texture>(true))
      if (t->name().rfind("1_Page_", 0) == 0) ++n;
    return n;
  }
  reader_test::BookScene scene;
  hikaya::BookController* book = nullptr;
};

TEST(PagePrefetcherWindow, CoversTheSpreadAndOneSpreadEachWayInsideTheBook) {
  struct Case {
    int pagesCount, page;
    std::vector<int> pages;
  };
  const Case cases[] = {
      {24, 5, {2, 3, 4, 5, 6, 7}}, {24, 1, {1, 2, 3}}, {24, 23, {20, 21, 22, 23}},
      {24, 25, {22, 23}},          {3, 1, {1, 2}},     {1, 1, {}},
  };
  for (const Case& k : cases)
    EXPECT_EQ(PagePrefetcher::WindowPages(reader_test::MakeBook(Languages::English, k.pagesCount), k.page),
              k.pages)
        << k.pagesCount << " " << k.page;
}

TEST_F(PagePrefetcherTest, ADragStartFindsItsPagesDecodedAlready) {
  const auto item = reader_test::MakeBook(Languages::English, 24);
  Open(item, 5);
  book->prefetcher().WaitIdle();
  EXPECT_EQ(book->prefetcher().heldPaths(), Paths(item, {2, 3, 4, 5, 6, 7}));
  // The spread was laid out before: only its four neighbours were decoded on the worker.
  EXPECT_EQ(book->prefetcher().decodedCount(), 4);
  engine::Texture* six = engine::Resources::Load<engine::Texture>(item.PagePath(6));
  book->DragRightPageToPoint(book->ebr);
  EXPECT_EQ(scene.right.root->GetChild(0)->gameObject()->GetComponent<hikaya::BookPage>()->img->texture(),
            six);
  // Decoded pixels are the file's, bottom row first.
  engine::Texture* fromFile =
      engine::Texture::LoadFromFile(engine::Resources::FilePath(item.PagePath(6), ".png"));
  ASSERT_NE(fromFile, nullptr);
  EXPECT_EQ(six->width(), 6);
  EXPECT_EQ(six->height(), 4);
  EXPECT_EQ(six->GetPixels32(), fromFile->GetPixels32());
  EXPECT_EQ(six->GetPixel(0, 0).r, 255);
  EXPECT_EQ(six->GetPixel(0, 3).r, 6);
}

TEST_F(PagePrefetcherTest, ReadingAWholeBookKeepsAboutSixPagesLoaded) {
  const auto item = reader_test::MakeBook(Languages::English, 24);
  Open(item, 1);
  int most = 0;
  while (book->currentPage() < 23) {
    book->prefetcher().WaitIdle();
    book->DragRightPageToPoint(book->ebl);
    book->ReleasePage();
    for (int i = 0; i < 30 && book->currentCoroutine; ++i) Step();
    Step();  // deferred destruction of what left the window
    most = std::max(most, LivePageTextures());
  }
  EXPECT_EQ(book->currentPage(), 23);
  EXPECT_LE(most, 6);
  EXPECT_EQ(book->prefetcher().heldPaths(), Paths(item, {20, 21, 22, 23}));
}

TEST_F(PagePrefetcherTest, MissingAndDamagedPagesAreSkippedWithoutStoppingTheReader) {
  const auto item = reader_test::MakeBook(Languages::English, 24);
  EnterScene("MainScene-Landscape");
  reader_test::WritePages(resources.str(), item, 6, 4, {7});
  std::ofstream(std::filesystem::path(resources.str()) / (item.PagePath(6) + ".png"), std::ios::binary)
      << "\x89PNG\r\n\x1a\n not really a picture";
  engine::LogCapture log;
  scene = reader_test::BuildBookScene();
  scene.Open(item, 5);
  Step();
  scene.book->prefetcher().WaitIdle();
  EXPECT_TRUE(log.containsText("PagePrefetcher: '" + item.PagePath(6) + "': "));
  // Neither is held; the missing page never reached the worker.
  EXPECT_EQ(scene.book->prefetcher().heldPaths(), Paths(item, {2, 3, 4, 5}));
  EXPECT_EQ(scene.book->prefetcher().decodedCount(), 3);
  scene.book->DragRightPageToPoint(scene.book->ebr);
  EXPECT_EQ(reader_test::Shows(scene.right.root), "blank");
  EXPECT_EQ(reader_test::Shows(scene.right.nextRoot), "blank");
}

TEST_F(PagePrefetcherTest, ClosingTheReaderWhileDecodingLeavesNothingBehind) {
  const auto item = reader_test::MakeBook(Languages::English, 24);
  Open(item, 5);
  engine::Object::DestroyImmediate(scene.readerObject);
  // Results posted for the gone reader are dropped when the queue drains.
  Steps(3);
  EXPECT_EQ(engine::MainThread::pendingCount(), 0u);
}

TEST_F(PagePrefetcherTest, HidingTheReaderLetsItsNeighbourPagesGoAndShutdownStaysQuiet) {
  const auto item = reader_test::MakeBook(Languages::English, 24);
  Open(item, 5);
  book->prefetcher().WaitIdle();
  EXPECT_EQ(LivePageTextures(), 6);
  engine::LogCapture log;
  scene.readerObject->SetActive(false);
  EXPECT_TRUE(book->prefetcher().heldPaths().empty());
  // The two pages of the spread are still shown by their page views; the rest went.
  EXPECT_EQ(LivePageTextures(), 2);
  engine::Engine::Shutdown();
  EXPECT_TRUE(log.messages(engine::LogLevel::Error).empty());
}


TEST_F(PagePrefetcherTest, OneWorkerOrTwoDecodeEachPageOfTheWindowOnce) {
  const auto item = reader_test::MakeBook(Languages::English, 24);
  Open(item, 5);
  book->prefetcher().WaitIdle();
  int decoded = 4;
  struct Case {
    int workers, page;
    std::vector<int> window;
  };
  // Jumps of several spreads: the whole window waits at once, and a second worker joins.
  const Case cases[] = {{1, 15, {12, 13, 14, 15, 16, 17}}, {2, 21, {18, 19, 20, 21, 22, 23}}};
  for (const Case& c : cases) {
    PagePrefetcher::setWorkerLimit(c.workers);
    book->prefetcher().SetWindow(item, c.page);
    book->prefetcher().WaitIdle();
    decoded += 6;
    EXPECT_EQ(book->prefetcher().decodedCount(), decoded) << c.workers << " workers";
    EXPECT_EQ(book->prefetcher().heldPaths(), Paths(item, c.window)) << c.workers << " workers";
    std::map<std::string, int> textures;
    for (auto* t : engine::Engine::Get().FindObjectsOfType<engine::Texture>(true))
      if (t->name().rfind("1_Page_", 0) == 0) ++textures[t->name()];
    EXPECT_EQ(textures.size(), 8u) << "the window and the spread still shown";
    for (auto& [name, count] : textures) EXPECT_EQ(count, 1) << name;
    // Decoded as the file is, bottom row first.
    auto* page = engine::Resources::Load<engine::Texture>(item.PagePath(c.page - 1));
    EXPECT_EQ(page->GetPixel(0, 0), (engine::Color32{255, 0, 0, 255}));
    EXPECT_EQ(page->GetPixel(0, 3), (engine::Color32{uint8_t(c.page - 1), uint8_t(c.page - 1), uint8_t(c.page - 1), 255}));
  }
  PagePrefetcher::setWorkerLimit(2);
}

TEST_F(PagePrefetcherTest, PagesDecodedForAWindowLeftMeanwhileAreDropped) {
  const auto item = reader_test::MakeBook(Languages::English, 24);
  Open(item, 5);
  book->prefetcher().WaitIdle();
  const size_t before = engine::Texture::memoryInUse();
  book->prefetcher().SetWindow(item, 15);
  book->prefetcher().SetWindow(item, 5);  // back before the decodes arrived
  book->prefetcher().WaitIdle();
  EXPECT_EQ(book->prefetcher().heldPaths(), Paths(item, {2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(LivePageTextures(), 6);
  EXPECT_EQ(engine::Texture::memoryInUse(), before);
  // And a page let go gives its pixels back.
  book->prefetcher().Clear();
  EXPECT_EQ(LivePageTextures(), 2);  // the spread, shown by its page views
  EXPECT_EQ(engine::Texture::memoryInUse(), before - 4 * size_t(6 * 4 * 4));
}

// Page art larger than the screen ----------------------------------------------------------------

// What decoding a page's file at `bound` gives: the pixels every way of loading it must hold.
engine::DecodedImage DecodedAt(const hikaya::BookItem& item, int page, engine::ImageSize bound) {
  std::string error;
  auto bytes = engine::Texture::ReadImageFile(engine::Resources::FilePath(item.PagePath(page), ".png"), &error);
  EXPECT_TRUE(bytes) << error;
  auto image = engine::Texture::DecodeImage(bytes->data(), bytes->size(), &error);
  EXPECT_TRUE(image) << error;
  engine::ReduceToFit(*image, bound);
  return std::move(*image);
}

class PageArtTest : public PagePrefetcherTest {
 protected:
  // A small screen keeps the pages small: art of 48 × 60 is larger than 40 × 30.
  void SetUp() override {
    PagePrefetcherTest::SetUp();
    engine::Canvas::SetScreenSize({40, 30});
  }
  void TearDown() override {
    PagePrefetcherTest::TearDown();
    engine::Canvas::SetScreenSize({1280, 800});
  }
};

TEST_F(PageArtTest, ArtLargerThanTheScreenIsHeldAtItsSizePrefetchedOrLoadedTheOrdinaryWay) {
  struct Case {
    int artW, artH, heldW, heldH;
  };
  const Case cases[] = {{48, 60, 24, 30}, {30, 20, 30, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.artW) + "x" + std::to_string(c.artH));
    const auto item = reader_test::MakeBook(Languages::English, 24, "Art" + std::to_string(c.artW));
    Open(item, 5, {}, c.artW, c.artH);
    book->prefetcher().WaitIdle();
    // Pages 4 and 5, the spread, were loaded the ordinary way; the rest on the workers.
    ASSERT_EQ(book->prefetcher().heldPaths(), Paths(item, {2, 3, 4, 5, 6, 7}));
    for (int page = 2; page <= 7; ++page) {
      auto* t = engine::Resources::Load<engine::Texture>(item.PagePath(page));
      ASSERT_NE(t, nullptr);
      EXPECT_EQ(t->width(), c.heldW) << page;
      EXPECT_EQ(t->height(), c.heldH) << page;
      EXPECT_EQ(t->sourceWidth(), c.artW) << page;
      // The same pixels either way; art that fits is the file's own, byte for byte.
      EXPECT_EQ(t->GetPixels32(), DecodedAt(item, page, {40, 30}).pixels) << page;
    }
  }
}

TEST_F(PageArtTest, AScreenGrownDecodesPagesReducedForTheSmallerOneAgainInTheirOwnTextures) {
  struct Case {
    int artW, artH;
    engine::ImageSize grown;
    int decodedAgain, heldW, heldH;
  };
  const Case cases[] = {
      {48, 60, {30, 40}, 6, 30, 38},   // turned to portrait
      {48, 60, {80, 90}, 6, 48, 60},   // room for the whole art
      {48, 60, {30, 20}, 0, 24, 30},   // smaller: the pixels held are enough
      {48, 60, {0, 0}, 0, 24, 30},     // a window minimised: nothing decoded for it
      {12, 10, {30, 40}, 0, 12, 10},   // art that fits both is never decoded again
  };
  int folder = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.artW) + "x" + std::to_string(c.artH) + " on " + std::to_string(c.grown.width) +
                 "x" + std::to_string(c.grown.height));
    engine::Canvas::SetScreenSize({40, 30});
    const auto item = reader_test::MakeBook(Languages::English, 24, "Grown" + std::to_string(++folder));
    Open(item, 5, {}, c.artW, c.artH);
    book->prefetcher().WaitIdle();
    const int decoded = book->prefetcher().decodedCount();
    engine::Texture* shown = engine::Resources::Load<engine::Texture>(item.PagePath(5));
    engine::Texture* neighbour = engine::Resources::Load<engine::Texture>(item.PagePath(7));
    // Not in the window: only the ordinary load finds it reduced for the old screen.
    engine::Texture* away = item.getPage(12);
    engine::Ref<engine::Texture> keepAway = away;

    engine::Screen::SetSize(c.grown.width, c.grown.height);
    book->prefetcher().WaitIdle();
    EXPECT_EQ(book->prefetcher().decodedCount(), decoded + c.decodedAgain);
    EXPECT_EQ(item.getPage(12), away);
    for (auto [page, texture] : {std::pair{5, shown}, std::pair{7, neighbour}, std::pair{12, away}}) {
      // The same texture, so the page views showing it need not be laid out again.
      EXPECT_EQ(engine::Resources::Load<engine::Texture>(item.PagePath(page)), texture) << page;
      EXPECT_EQ(texture->width(), c.heldW) << page;
      EXPECT_EQ(texture->height(), c.heldH) << page;
      if (c.decodedAgain) {
        EXPECT_EQ(texture->GetPixels32(), DecodedAt(item, page, c.grown).pixels) << page;
      }
    }
    EXPECT_EQ(scene.right.nextRoot->GetChild(0)->gameObject()->GetComponent<hikaya::BookPage>()->img->texture(), shown);
    keepAway.reset();
  }
}

}  // namespace
