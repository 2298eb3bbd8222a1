#include "src/reader/page_prefetcher.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/platform/log.h"
#include "engine/reflect/resources.h"
#include "engine/render/texture.h"
#include "tests/src/reader/reader_test.h"

namespace {

using hikaya::Languages;
using hikaya::PagePrefetcher;

class PagePrefetcherTest : public reader_test::ReaderTest {
 protected:
  void Open(const hikaya::BookItem& item, int page, std::set<int> missing = {}) {
    EnterScene("MainScene-Landscape");
    reader_test::WritePages(resources.str(), item, 6, 4, missing);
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

}  // namespace
