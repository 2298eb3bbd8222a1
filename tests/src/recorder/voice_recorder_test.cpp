// The parent's recorder on the manual clock, with SDL's disk driver for a microphone: it
// reads the raw samples of a file we write, as fast as it can, so the recorder's own rule
// (a recording is as long as it was held on the clock) decides every length.
#include "src/recorder/voice_recorder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/audio/audio_capture.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/platform/file_io.h"
#include "engine/platform/log.h"
#include "engine/platform/main_thread.h"
#include "engine/platform/paths.h"
#include "engine/platform/settings_store.h"
#include "src/narration/voice_recordings.h"
#include "src/reader/book_controller.h"
#include "tests/support/scratch_dir.h"

namespace hikaya {
namespace {

namespace fs = std::filesystem;
using engine::SceneObject;

// The name of the active scene decides how many pages are on offer: two for a landscape spread,
// one in portrait.
constexpr const char* kLandscape = "MainScene-Landscape";
constexpr const char* kPortrait = "MainScene-Portrait";
// The raw microphone file carries no rate of its own, so expected lengths are worked out from this
// one. The lengths held give whole samples: 1.5 s is 33075, 20 frames of 1/60 s are 7350.
constexpr int kRate = 22050;

// A sawtooth that repeats every 64 samples, from -28000 up to 63 * 900 - 28000 = 28700, so it
// stays within int16_t. It is loud from sample 0, which lets a test tell a recording's true start
// from silence.
std::vector<int16_t> Tone(int count) {
  std::vector<int16_t> out(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) out[size_t(i)] = int16_t((i % 64) * 900 - 28000);
  return out;
}

// The title and the resource name differ on purpose: log lines are expected to say "The Park",
// while folders and change events use "Park".
BookItem Book(Languages language, int pagesCount) {
  BookItem item;
  item.Name = "The Park";
  item.pagesCount = pagesCount;
  item.seriesIndex = 1;
  item.ResourceName = "Park";
  item.Language = language;
  return item;
}

class VoiceRecorderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::MainThread::DiscardPending();
    engine::Paths::SetDataDirOverride(data.str());
    microphone = data.path() / "microphone.raw";
    // SDL looks these variables up when audio starts and a device opens, so they are set before
    // the engine is. The microphone file is only named here; Feed creates it, and a test that
    // skips Feed has a device that cannot open.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILEIN", microphone.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    engine::Engine::Init();
    engine::Time::SetClock(std::make_unique<engine::ManualClock>());
    engine::SettingsStore::Get().DeleteKey(BookController::kStoredPageKey);
    changes.clear();
    // The listener holds `this`, so TearDown has to remove it before the fixture is gone.
    listener = VoiceRecordings::OnChanged().Add(
        [this](const std::string& book, int page) { changes.emplace_back(book, page); });
  }
  void TearDown() override {
    VoiceRecordings::OnChanged().Remove(listener);
    engine::Engine::Shutdown();
    engine::MainThread::DiscardPending();
    engine::Paths::SetDataDirOverride("");
    // The environment outlives the test, so the process is put back on the dummy driver and the
    // scratch file's name is withdrawn before its folder disappears.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("SDL_DISKAUDIOFILEIN");
    unsetenv("SDL_DISKAUDIODELAY");
  }

  // The reader at `page` of a book, in the named scene, and a recorder with its marks.
  void Open(const char* sceneName, Languages language, int pagesCount, int page) {
    // The builder adds nothing: the scene serves for its name, and what the test needs is made by
    // hand after it is loaded.
    engine::Engine::Get().setSceneBuilder([](const std::string&, engine::Scene&) { return true; });
    engine::Engine::Get().LoadSceneImmediately(sceneName);
    SceneObject* readerObject = SceneObject::Create("Reader");
    readerObject->SetActive(false);  // its book stays as set: no pages are laid out
    reader = readerObject->AddComponent<BookController>();
    reader->book = Book(language, pagesCount);
    reader->setCurrentPage(page);
    SceneObject* chrome = SceneObject::Create("Recorder");
    // Kept inactive until the book and the three marks are set, so that the recorder does not come
    // alive with empty references. The SetActive(true) at the end must stay last.
    chrome->SetActive(false);
    recorder = chrome->AddComponent<VoiceRecorder>();
    recorder->book = reader;
    recorder->recordingMark = SceneObject::Create("Recording", chrome->transform());
    recorder->idleMark = SceneObject::Create("Idle", chrome->transform());
    recorder->removeButton = SceneObject::Create("Remove", chrome->transform());
    chrome->SetActive(true);
  }
  // Writes bare 16-bit samples, two bytes each and with no header, replacing what an earlier call
  // wrote. Call it before the recording starts, since the device opens the file then.
  void Feed(const std::vector<int16_t>& samples) const {
    std::ofstream(microphone, std::ios::binary)
        .write(reinterpret_cast<const char*>(samples.data()), std::streamsize(samples.size() * 2));
  }
  // Steps whole frames of 1/60 s; the microphone's thread is waited for first, so it has
  // delivered at least what the clock will have run.
  void Hold(int frames) {
    // The clock is counted from startup, not from the press, so after earlier recordings this asks
    // for more than needed, with 0.1 s to spare. From clock 0, Hold(90) waits for 1.6 s, or 35280
    // samples. The tone fed should be longer than that.
    const double upTo = engine::Time::realtimeSinceStartup() + frames / 60.0 + 0.1;
    // A full capture or a recording that has ended may never reach the count, so either one also
    // ends the wait.
    WaitUntil([&] { return recorder->capture().samplesCaptured() >= size_t(upTo * kRate) ||
                           recorder->capture().full() || !recorder->isRecording(); });
    for (int i = 0; i < frames; ++i) engine::Engine::Get().Step(1.0 / 60.0);
  }
  // Measures real time, because the manual clock stands still while the microphone's thread works.
  // After 20 s it returns without a failure of its own; the checks that follow have to catch what
  // is missing.
  static void WaitUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  fs::path Recording(const char* file) const { return data.path() / "Recordings" / "Park" / file; }
  // Gives -1 for a file that does not load, so a missing or unreadable recording fails the
  // comparison instead of passing for an empty one.
  static int Samples(const fs::path& file) {
    engine::AudioClip* clip = engine::AudioClip::FromFile("check", file.string());
    const int samples = clip->loadState() == engine::AudioDataLoadState::Loaded ? clip->samples() : -1;
    engine::Object::DestroyImmediate(clip);
    return samples;
  }
  bool Shown(const engine::Ref<SceneObject>& mark) const { return mark && mark->activeSelf(); }

  testing_support::ScratchDir data{"recorder"};
  fs::path microphone;
  BookController* reader = nullptr;
  VoiceRecorder* recorder = nullptr;
  std::vector<std::pair<std::string, int>> changes;
  engine::ListenerId listener{};
};

// In landscape, page 5 stands for the spread 4 and 5 in both languages. In portrait, Arabic shows
// the page before the current one: 5 gives 4, and 1 gives none. The page numbered pagesCount is
// left out too, so at page 25 a book of 24 offers nothing and a book of 25 offers 24.
TEST_F(VoiceRecorderTest, ThePagesShownAreThoseOfTheSpreadOrTheOnePageInReadingOrder) {
  struct Case {
    const char* scene;
    Languages language;
    int pagesCount, page;
    std::vector<int> shown;
  } cases[] = {
      {kLandscape, Languages::English, 24, 5, {4, 5}},
      {kLandscape, Languages::Arabic, 24, 5, {4, 5}},
      {kLandscape, Languages::English, 24, 1, {1}},  // the cover is no page of its own
      {kLandscape, Languages::English, 24, 25, {}},
      {kLandscape, Languages::English, 25, 25, {24}},
      {kPortrait, Languages::English, 24, 5, {5}},
      {kPortrait, Languages::Arabic, 24, 5, {4}},
      {kPortrait, Languages::Arabic, 24, 1, {}},
  };
  for (const Case& c : cases) {
    Open(c.scene, c.language, c.pagesCount, c.page);
    EXPECT_EQ(VoiceRecorder::ShownPages(*reader), c.shown)
        << c.scene << " " << LanguageName(c.language) << " page " << c.page;
  }
}

TEST_F(VoiceRecorderTest, APressRecordsThePageUntilTheNextPressAndSavesWhatWasHeld) {
  const std::vector<int16_t> tone = Tone(kRate * 3);
  Feed(tone);
  Open(kPortrait, Languages::English, 24, 5);
  EXPECT_TRUE(Shown(recorder->idleMark));
  EXPECT_FALSE(Shown(recorder->recordingMark));
  EXPECT_FALSE(Shown(recorder->removeButton)) << "nothing to remove yet";

  engine::LogCapture log;
  recorder->ToggleRecording();
  ASSERT_TRUE(recorder->isRecording()) << recorder->capture().error();
  EXPECT_EQ(recorder->recordingPage(), 5);
  EXPECT_TRUE(Shown(recorder->recordingMark));
  EXPECT_FALSE(Shown(recorder->idleMark));
  EXPECT_TRUE(engine::AudioSystem::muted()) << "the book keeps quiet";
  EXPECT_TRUE(VoiceRecordings::recordingNow());
  // 90 frames of 1/60 s are 1.5 s. The microphone has delivered more by then, and the surplus must
  // not reach the file.
  Hold(90);
  recorder->ToggleRecording();

  EXPECT_FALSE(recorder->isRecording());
  EXPECT_FALSE(engine::AudioSystem::muted());
  EXPECT_FALSE(VoiceRecordings::recordingNow());
  EXPECT_TRUE(log.contains("VoiceRecorder: recorded page 5 of The Park (1.5 s)"));
  ASSERT_EQ(Samples(Recording("Page_05.wav")), kRate * 3 / 2) << "1.5 s of the clock, to the sample";
  // The samples start after the 44-byte WAV header. 200 bytes are 100 samples, more than one
  // period of the tone. The length check above is an ASSERT, so the file is known to exist before
  // the result is dereferenced.
  const std::string bytes = *engine::FileIO::ReadFile(Recording("Page_05.wav").string());
  EXPECT_EQ(bytes.compare(44, 200, std::string(reinterpret_cast<const char*>(tone.data()), 200)), 0)
      << "the microphone's samples, from the first";
  EXPECT_EQ(VoiceRecordings::ClipPath("Park", 5), Recording("Page_05.wav").string());
  EXPECT_EQ(changes, (std::vector<std::pair<std::string, int>>{{"Park", 5}}));
  EXPECT_TRUE(Shown(recorder->removeButton));
  EXPECT_TRUE(Shown(recorder->idleMark));
}

TEST_F(VoiceRecorderTest, ASpreadIsRecordedPageByPageAndRemovedFromItsEnd) {
  Feed(Tone(kRate * 4));
  Open(kLandscape, Languages::English, 24, 5);
  // Each save moves the recorder on to the next page of the spread. Once both pages have a
  // recording, the last one is offered again and its file is replaced, not extended: it still
  // holds 0.5 s after two takes.
  const int expected[] = {4, 5, 5};  // then the last page again
  for (int page : expected) {
    EXPECT_EQ(recorder->recordingPage(), page);
    recorder->ToggleRecording();
    ASSERT_TRUE(recorder->isRecording());
    Hold(30);
    recorder->ToggleRecording();
  }
  EXPECT_EQ(Samples(Recording("Page_04.wav")), kRate / 2);
  EXPECT_EQ(Samples(Recording("Page_05.wav")), kRate / 2);

  engine::LogCapture log;
  // Removal works backwards from the last page of the spread that has a recording, so page 5 goes
  // first and the button stays for page 4.
  recorder->RemoveRecording();
  EXPECT_FALSE(fs::exists(Recording("Page_05.wav")));
  EXPECT_TRUE(fs::exists(Recording("Page_04.wav")));
  EXPECT_TRUE(Shown(recorder->removeButton)) << "page 4 still has one";
  recorder->RemoveRecording();
  EXPECT_FALSE(fs::exists(Recording("Page_04.wav")));
  EXPECT_FALSE(Shown(recorder->removeButton));
  EXPECT_TRUE(log.contains("VoiceRecorder: removed the recording of page 5 of The Park"));
  EXPECT_TRUE(log.contains("VoiceRecorder: removed the recording of page 4 of The Park"));
  recorder->RemoveRecording();  // nothing left: nothing happens
  EXPECT_EQ(changes.size(), 5u) << "three saves and two removals";
}

TEST_F(VoiceRecorderTest, RecordingStopsByItselfAtItsLimitOrWhenThePageTurns) {
  Feed(Tone(kRate * 4));
  Open(kLandscape, Languages::English, 24, 5);
  recorder->maxSeconds = 2;
  recorder->ToggleRecording();
  // 150 frames are 2.5 s, half a second past the limit, yet the file must hold 2 s: 44100 samples.
  Hold(150);
  EXPECT_FALSE(recorder->isRecording()) << "stopped at 2 s";
  EXPECT_EQ(Samples(Recording("Page_04.wav")), kRate * 2);

  recorder->ToggleRecording();  // page 5
  Hold(19);
  // Setting the page does not stop the recording by itself; the next frame does. The 19 frames
  // held and that one make 20, so 7350 samples are saved under page 5 although the reader is
  // already at 7.
  reader->setCurrentPage(7);
  engine::Engine::Get().Step(1.0 / 60.0);
  EXPECT_FALSE(recorder->isRecording()) << "the page left the screen";
  EXPECT_EQ(Samples(Recording("Page_05.wav")), kRate * 20 / 60)
      << "kept for the page it was made for, as long as it ran: up to the frame that noticed";
  EXPECT_EQ(recorder->recordingPage(), 6);
  EXPECT_FALSE(Shown(recorder->removeButton)) << "the new spread has no recording";
}

TEST_F(VoiceRecorderTest, ABookOfAHundredPagesOrMoreNamesItsRecordingsWithThreeDigits) {
  Feed(Tone(kRate));
  Open(kPortrait, Languages::English, 120, 7);
  // Joining an empty name leaves a trailing separator, and parent_path() takes it off, which gives
  // the book's folder. It has to exist before the old file can be written.
  fs::create_directories(Recording("").parent_path());
  std::ofstream(Recording("Page_07.wav")) << "made when the book was shorter";
  recorder->ToggleRecording();
  Hold(12);
  recorder->ToggleRecording();
  EXPECT_EQ(Samples(Recording("Page_007.wav")), kRate / 5);
  EXPECT_FALSE(fs::exists(Recording("Page_07.wav"))) << "the old name would shadow the new recording";
  EXPECT_EQ(VoiceRecordings::ClipPath("Park", 7), Recording("Page_007.wav").string());
}

TEST_F(VoiceRecorderTest, LeavingTheReaderMidRecordingKeepsWhatWasSaid) {
  Feed(Tone(kRate));
  Open(kPortrait, Languages::Arabic, 12, 3);
  recorder->ToggleRecording();
  Hold(12);
  // Switching the object off saves at once, with no further frame. In an Arabic portrait book at
  // page 3 the page shown is 2, hence the file name checked below.
  recorder->gameObject()->SetActive(false);
  EXPECT_FALSE(recorder->isRecording());
  EXPECT_FALSE(engine::AudioSystem::muted());
  EXPECT_EQ(Samples(Recording("Page_02.wav")), kRate / 5);
}

TEST_F(VoiceRecorderTest, WithoutAMicrophoneNothingChangesButAClearError) {
  Open(kPortrait, Languages::English, 24, 5);  // no microphone file: the device cannot open
  engine::LogCapture log;
  recorder->ToggleRecording();
  EXPECT_FALSE(recorder->isRecording());
  EXPECT_TRUE(log.contains("VoiceRecorder: no microphone: Couldn't open " + microphone.string()))
      << (log.entries().empty() ? "" : log.entries().back().message);
  EXPECT_TRUE(Shown(recorder->idleMark));
  EXPECT_FALSE(Shown(recorder->recordingMark));
  EXPECT_FALSE(engine::AudioSystem::muted());
  // The folder is not made until there is something to save, so a failed start leaves no trace on
  // disk.
  EXPECT_FALSE(fs::exists(data.path() / "Recordings"));
  EXPECT_TRUE(changes.empty());
}

TEST_F(VoiceRecorderTest, ARecordingThatCannotBeSavedIsReportedAndAnEarlierOneStays) {
  Feed(Tone(kRate));
  Open(kPortrait, Languages::English, 24, 5);
  recorder->ToggleRecording();
  Hold(30);
  recorder->ToggleRecording();
  const auto earlier = engine::FileIO::ReadFile(Recording("Page_05.wav").string());
  ASSERT_TRUE(earlier);

  engine::LogCapture log;
  // No frame runs between the two presses, so the recording is zero long by the clock, whatever
  // the microphone has delivered. The earlier file must stay the same byte for byte.
  recorder->ToggleRecording();
  recorder->ToggleRecording();  // held for no time at all
  EXPECT_TRUE(log.contains("VoiceRecorder: nothing was recorded for page 5 of The Park; any earlier recording stays"));
  EXPECT_EQ(engine::FileIO::ReadFile(Recording("Page_05.wav").string()), earlier);

  // No folder can be created beneath a regular file, so the save fails after a proper recording of
  // 6 frames. Such a failure must be logged and must not be announced as a change.
  engine::Paths::SetDataDirOverride((data.path() / "microphone.raw").string());  // a file, no folder
  recorder->ToggleRecording();
  Hold(6);
  recorder->ToggleRecording();
  EXPECT_TRUE(log.containsText("VoiceRecorder: cannot save page 5 of The Park: cannot write "));
  EXPECT_EQ(changes.size(), 1u) << "only the first recording was news";
}

}  // namespace
}  // namespace hikaya
