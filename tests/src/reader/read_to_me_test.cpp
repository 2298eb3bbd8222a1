// Read to me on the manual clock: the word lit follows the voice, the spread is read in
// reading order, the page turns through the flipper when the clip ends, a touch stops it.
#include "src/reader/read_to_me.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/input/input.h"
#include "engine/platform/paths.h"
#include "engine/platform/settings_store.h"
#include "src/narration/voice_recordings.h"
#include "src/reader/book_flipper.h"
#include "src/reader/page_caption.h"
#include "tests/src/books/book_text_test_files.h"
#include "tests/src/reader/caption_scene.h"
#include "tests/src/reader/reader_test.h"

namespace {

using hikaya::Languages;
using hikaya::ReadToMe;
using hikaya::WordTiming;

constexpr const char* kLandscape = "MainScene-Landscape";
constexpr const char* kPortrait = "MainScene-Portrait";

// Pages 1 to 4 narrated, each a clip of 1 s of three words; page 5 has a caption only.
constexpr const char* kTextLayer = R"({"pages": [
  {"page": 1, "caption": "Pip woke up.", "narration": "N1.wav", "words": [[0, 0.3], [0.3, 0.6], [0.6, 0.95]]},
  {"page": 2, "caption": "He ate lunch.", "narration": "N2.wav", "words": [[0, 0.3], [0.3, 0.6], [0.6, 0.95]]},
  {"page": 3, "caption": "Then he swam.", "narration": "N3.wav", "words": [[0, 0.3], [0.3, 0.6], [0.6, 0.95]]},
  {"page": 4, "caption": "Pip slept well.", "narration": "N4.wav", "words": [[0, 0.3], [0.3, 0.6], [0.6, 0.95]]},
  {"page": 5, "caption": "The end."}
]})";
// The same, in vowelled Arabic.
constexpr const char* kArabicLayer = R"({"pages": [
  {"page": 1, "caption": "اِسْتَيْقَظَ بِيبْ مُبَكِّرًا.", "narration": "N1.wav", "words": [[0, 0.3], [0.3, 0.6], [0.6, 0.95]]},
  {"page": 2, "caption": "أَكَلَ غَدَاءَهُ ثُمَّ", "narration": "N2.wav", "words": [[0, 0.3], [0.3, 0.6], [0.6, 0.95]]},
  {"page": 3, "caption": "سَبَحَ فِي الْبِرْكَةِ.", "narration": "N3.wav", "words": [[0, 0.3], [0.3, 0.6], [0.6, 0.95]]},
  {"page": 4, "caption": "وَنَامَ بِيبْ جَيِّدًا.", "narration": "N4.wav", "words": [[0, 0.3], [0.3, 0.6], [0.6, 0.95]]},
  {"page": 5, "caption": "النِّهَايَةُ."}
]})";

class ReadToMeTest : public reader_test::ReaderTest {
 protected:
  void SetUp() override {
    ReaderTest::SetUp();
    engine::Paths::SetDataDirOverride(data.str());
    engine::SettingsStore::Get().DeleteKey("EnableSound");
    // Pointer input is taken in at the start of every frame, as the program does.
    engine::Engine::Get().hooks().input = [] { engine::Input::PumpEvents(); };
    if (!fonts.Find()) GTEST_SKIP() << "the fonts are not installed";
  }
  void TearDown() override {
    hikaya::VoiceRecordings::setRecordingNow(false);
    engine::Input::Reset();
    ReaderTest::TearDown();
    engine::Paths::SetDataDirOverride("");
  }

  void Open(const char* sceneName, Languages language, int page, const char* layer = kTextLayer) {
    EnterScene(sceneName);
    item = reader_test::MakeBook(language, 7);
    reader_test::WritePages(resources.str(), item, 4, 4);
    book_text_test::WriteTextLayer(resources.str(), item, layer);
    for (int i = 1; i <= 4; ++i) book_text_test::WriteClip(resources.str(), item, "N" + std::to_string(i) + ".wav", 1.0);
    scene = reader_test::BuildBookScene();
    auto* area = scene.pagePrefab->img->transform()->parent();
    scene.pagePrefab->caption = reader_test::MakeCaption(area, fonts);
    flipper = scene.readerObject->AddComponent<hikaya::BookFlipper>();
    flipper->ControledBook = scene.book;
    // Filled in before it comes alive, as scene data is.
    auto* chrome = reader_test::Fill("Chrome", scene.canvasObject->transform());
    chrome->SetActive(false);
    button = reader_test::Fill("ReadButton", chrome->transform());
    reader = chrome->AddComponent<ReadToMe>();
    reader->book = scene.book;
    reader->flipper = flipper;
    reader->button = button;
    chrome->SetActive(true);
    scene.Open(item, page);
    Step();
    Step();
  }
  hikaya::PageCaption* CaptionOf(int page) const {
    for (engine::RectTransform* holder : {scene.left.nextRoot, scene.right.nextRoot})
      for (int i = 0; i < holder->childCount(); ++i)
        if (auto* view = holder->GetChild(i)->gameObject()->GetComponent<hikaya::BookPage>();
            view && view->pageIndex() == page)
          return view->caption.get();
    return nullptr;
  }
  // Runs frames until `done` holds, at most `seconds` of clock.
  template <class F>
  bool RunUntil(F done, double seconds = 5) {
    for (double t = 0; t < seconds; t += 1.0 / 60)
      if (done()) return true;
      else Step();
    return done();
  }
  // Taps the screen at a point of the canvas (bottom-left origin).
  static void Touch(float x, float y) {
    engine::Input::InjectPointerDown(x, 800 - y);
    Step();
    engine::Input::InjectPointerUp(x, 800 - y);
    Step();
  }

  reader_test::CaptionFonts fonts;
  testing_support::ScratchDir data{"hikaya-read-to-me-data"};
  hikaya::BookItem item;
  reader_test::BookScene scene;
  hikaya::BookFlipper* flipper = nullptr;
  engine::SceneObject* button = nullptr;
  ReadToMe* reader = nullptr;
};

TEST(ReadToMeWords, TheWordSpokenIsTheLastOneBegunUntilTheLastEnds) {
  const std::vector<WordTiming> words = {{0.1f, 0.4f}, {0.5f, 0.8f}, {0.8f, 0.8f}, {0.8f, 1.2f}};
  struct Case {
    float t;
    int word;
  } cases[] = {{0.0f, -1}, {0.1f, 0}, {0.45f, 0}, {0.5f, 1}, {0.79f, 1},
               {0.8f, 3},  // a word of no length is passed over
               {1.19f, 3}, {1.2f, -1}, {5.0f, -1}};
  for (const Case& c : cases) EXPECT_EQ(ReadToMe::WordAt(words, c.t), c.word) << c.t;
  EXPECT_EQ(ReadToMe::WordAt({}, 0.5f), -1);
}

TEST_F(ReadToMeTest, LightsTheWordsOnTheVoicesClockThenTurnsAndReadsTheSpreadInOrder) {
  struct Case {
    const char* name;
    Languages language;
    const char* layer;
  } cases[] = {{"English", Languages::English, kTextLayer}, {"Arabic with its marks", Languages::Arabic, kArabicLayer}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open(kLandscape, c.language, 1, c.layer);
    ASSERT_EQ(scene.book->currentPage(), 1);
    EXPECT_TRUE(button->activeSelf());

    reader->Toggle();
    ASSERT_TRUE(reader->reading());
    EXPECT_EQ(reader->readingPage(), 1);
    EXPECT_EQ(reader->playingFile(), (book_text_test::BookFolder(resources.str(), item) / "N1.wav").string());
    hikaya::PageCaption* caption = CaptionOf(1);
    ASSERT_NE(caption, nullptr);

    Step(0.1);
    EXPECT_EQ(reader->litWord(), 0);
    EXPECT_EQ(caption->litWord(), 0);
    Step(0.3);  // 0.4 s in
    EXPECT_EQ(caption->litWord(), 1);
    ASSERT_EQ(caption->highlight->boxes().size(), 1u);
    EXPECT_EQ(caption->highlight->boxes(), caption->WordBoxes(1));
    Step(0.3);  // 0.7 s
    EXPECT_EQ(caption->litWord(), 2);

    // The clip ends: nothing is lit, and the flipper turns the page forward (its curl
    // puts new page views in the holders).
    Step(0.35);
    EXPECT_EQ(reader->litWord(), -1);
    EXPECT_EQ(reader->readingPage(), -1);
    ASSERT_TRUE(RunUntil([&] { return scene.book->currentPage() == 3; }));
    // The new spread is 2 and 3: read in that order, the first at once.
    Step();
    EXPECT_EQ(reader->readingPage(), 2);
    ASSERT_TRUE(RunUntil([&] { return reader->readingPage() == 3; }, 1.5));
    EXPECT_EQ(scene.book->currentPage(), 3);
    // Page 5 of the next spread has no narration, page 4 has: on to 4, then to the end.
    ASSERT_TRUE(RunUntil([&] { return reader->readingPage() == 4; }, 5));
    EXPECT_EQ(scene.book->currentPage(), 5);
    ASSERT_TRUE(RunUntil([&] { return !reader->reading(); }, 5));
    // Reading does not turn past what it can read: page 5 is the last with text, and the
    // book goes on to 6 only when the child turns it.
    EXPECT_EQ(scene.book->currentPage(), 5);
    EXPECT_EQ(flipper->autoFlip, 0);
  }
}

TEST_F(ReadToMeTest, ATouchOnTheBookOrTheButtonAgainStopsIt) {
  Open(kLandscape, Languages::English, 3);
  reader->Toggle();
  Step(0.4);
  ASSERT_EQ(CaptionOf(2)->litWord(), 1);

  Touch(40, 400);  // beside the book: reading goes on
  EXPECT_TRUE(reader->reading());

  Touch(800, 300);  // on the book
  EXPECT_FALSE(reader->reading());
  EXPECT_EQ(CaptionOf(2)->litWord(), -1);
  EXPECT_TRUE(CaptionOf(2)->highlight->boxes().empty());
  EXPECT_FALSE(reader->GetComponent<engine::AudioSource>()->isPlaying());
  Step(2);
  EXPECT_EQ(scene.book->currentPage(), 3) << "a stopped reading turned the page";

  reader->Toggle();
  EXPECT_TRUE(reader->reading());
  reader->Toggle();
  EXPECT_FALSE(reader->reading());
  EXPECT_FALSE(reader->GetComponent<engine::AudioSource>()->isPlaying());
}

TEST_F(ReadToMeTest, AStopWhileThePageIsAskedToTurnCallsTheTurnOff) {
  Open(kLandscape, Languages::English, 1);
  reader->Toggle();
  Step(1.0);
  Step();
  ASSERT_TRUE(reader->reading());
  ASSERT_EQ(reader->readingPage(), -1);  // between pages
  reader->Toggle();
  RunUntil([&] { return false; }, 2.5);
  // A turn that had begun may finish; none is left queued.
  EXPECT_EQ(flipper->autoFlip, 0);
  EXPECT_LE(scene.book->currentPage(), 3);
  EXPECT_FALSE(reader->reading());
}

TEST_F(ReadToMeTest, TheButtonShowsOnlyForPagesWithAVoice) {
  Open(kPortrait, Languages::English, 5);
  ASSERT_EQ(reader->ShownPages(), std::vector<int>{5});
  EXPECT_FALSE(button->activeSelf());
  reader->Toggle();
  EXPECT_FALSE(reader->reading());

  // A parent's recording of the page is something to read.
  const std::string file = hikaya::VoiceRecordings::PathFor(item.ResourceName, 5, item.pagesCount);
  ASSERT_FALSE(file.empty());
  std::filesystem::create_directories(std::filesystem::path(file).parent_path());
  std::ofstream(file, std::ios::binary) << book_text_test::WavBytes(0.5);
  hikaya::VoiceRecordings::OnChanged().Invoke(item.ResourceName, 5);
  EXPECT_TRUE(button->activeSelf());
  reader->Toggle();
  EXPECT_EQ(reader->readingPage(), 5);
  EXPECT_EQ(reader->playingFile(), file);
  Step(0.2);
  EXPECT_EQ(reader->litWord(), -1);  // a recording of a page without timings lights nothing
}

TEST_F(ReadToMeTest, ARecordingReplacesTheVoiceAndItsWordsAreLitAtItsPace) {
  Open(kPortrait, Languages::English, 2);
  ASSERT_EQ(reader->ShownPages(), std::vector<int>{2});
  const std::string file = hikaya::VoiceRecordings::PathFor(item.ResourceName, 2, item.pagesCount);
  std::filesystem::create_directories(std::filesystem::path(file).parent_path());
  std::ofstream(file, std::ios::binary) << book_text_test::WavBytes(2.0);  // twice the generated voice

  reader->Toggle();
  EXPECT_EQ(reader->playingFile(), file);
  Step(0.5);  // 0.25 s of the generated timings: the first word
  EXPECT_EQ(reader->litWord(), 0);
  Step(0.5);  // 0.5 s: the second
  EXPECT_EQ(reader->litWord(), 1);
  Step(0.5);  // 0.75 s: the third
  EXPECT_EQ(reader->litWord(), 2);
  Step(0.45);
  EXPECT_TRUE(reader->reading()) << "the recording was cut at the generated voice's length";
}

TEST_F(ReadToMeTest, NothingIsReadAloudWhileAParentRecords) {
  Open(kPortrait, Languages::English, 1);
  reader->Toggle();
  ASSERT_TRUE(reader->reading());
  hikaya::VoiceRecordings::setRecordingNow(true);
  Step();
  EXPECT_FALSE(reader->reading());
  reader->Toggle();
  EXPECT_FALSE(reader->reading());
  hikaya::VoiceRecordings::setRecordingNow(false);
  reader->Toggle();
  EXPECT_TRUE(reader->reading());
}

TEST_F(ReadToMeTest, WithTheSoundOffTheReadingGoesOnSilently) {
  engine::SettingsStore::Get().SetInt("EnableSound", 0);
  Open(kPortrait, Languages::English, 1);
  reader->Toggle();
  Step(0.4);
  EXPECT_TRUE(reader->GetComponent<engine::AudioSource>()->mute);
  EXPECT_EQ(reader->litWord(), 1);
  engine::SettingsStore::Get().DeleteKey("EnableSound");
}

}  // namespace
