/*
 * Captures the microphone for one page of the book on screen and saves the result as that page's
 * WAV file. StartRecording opens the capture, copies what identifies the page and silences the
 * app; StopRecording leaves the rest to Finish, which takes the samples, restores the sound,
 * trims, writes the file and tells the listeners. Update compares the reader with the running
 * recording and ends it when its page is gone or its time is up. The mute and the recording-now
 * flag are shared with the whole app, so Finish and the destructor both clear them.
 */
#include "src/recorder/voice_recorder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/audio/audio_capture.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/wav_writer.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/platform/log.h"
#include "engine/reflect/registry.h"
#include "src/app/app_controller.h"
#include "src/narration/voice_recordings.h"
#include "src/reader/book_controller.h"
#include "src/reader/book_flipper.h"

namespace hikaya {

namespace {

std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", seconds);
  return text;
}

}  // namespace

VoiceRecorder::VoiceRecorder() : capture_(std::make_unique<engine::AudioCapture>()) {}

// Stops the capture and discards its samples without saving. The mute and the flag are static
// state that would outlive this object, leaving the app silent, so they are reset here too.
VoiceRecorder::~VoiceRecorder() {
  if (!isRecording()) return;
  capture_->Stop();
  engine::AudioSystem::setMuted(false);
  VoiceRecordings::setRecordingNow(false);
}

// The scene-set book wins over the running flipper's. Either source can be missing, so callers
// must check for null.
BookController* VoiceRecorder::reader() const {
  if (book) return book.get();
  BookFlipper* flipper = BookFlipper::Instance();
  return flipper ? flipper->ControledBook.get() : nullptr;
}

std::vector<int> VoiceRecorder::ShownPages(const BookController& reader) { return reader.ShownStoryPages(); }

// An empty ClipPath means the page has no recording. With pages 4 and 5 shown and only 4 recorded
// this gives 5; with both recorded the loop finds nothing and 5 is given again, to be recorded
// over.
int VoiceRecorder::NextPageToRecord() const {
  BookController* r = reader();
  if (!r || !r->book) return -1;
  const std::vector<int> pages = ShownPages(*r);
  if (pages.empty()) return -1;
  for (int p : pages)
    if (VoiceRecordings::ClipPath(r->book->ResourceName, p).empty()) return p;
  return pages.back();
}

int VoiceRecorder::LastRecordedPage() const {
  BookController* r = reader();
  if (!r || !r->book) return -1;
  const std::vector<int> pages = ShownPages(*r);
  // Walks backwards, so with pages 4 and 5 both recorded, 5 is removed first and 4 on the next
  // call.
  for (auto p = pages.rbegin(); p != pages.rend(); ++p)
    if (!VoiceRecordings::ClipPath(r->book->ResourceName, *p).empty()) return *p;
  return -1;
}

// The capture itself is the only record of this state; there is no separate flag to keep in step.
bool VoiceRecorder::isRecording() const { return capture_ && capture_->capturing(); }

int VoiceRecorder::recordingPage() const { return isRecording() ? page_ : NextPageToRecord(); }

double VoiceRecorder::recordedSeconds() const {
  return isRecording() ? engine::Time::realtimeSinceStartup() - startedAt_ : 0;
}

void VoiceRecorder::ToggleRecording() {
  if (isRecording())
    StopRecording();
  else
    StartRecording();
}

void VoiceRecorder::StartRecording() {
  if (isRecording()) return;
  BookController* r = reader();
  const int page = NextPageToRecord();
  // A page of 0 or more also proves that r->book is set, since NextPageToRecord gives −1 without
  // it; the lines below rely on that.
  if (!r || page < 0) return;
  // Comes before any other change, so a microphone that fails to start leaves the sound, the flag
  // and the marks as they were.
  if (!capture_->Start(sampleRate, maxSeconds)) {
    engine::Debug::LogError("VoiceRecorder: no microphone: " + capture_->error(), this);
    return;
  }
  // Copied now because a page turn is noticed only after the reader has moved on; Finish must save
  // under the page that was read, not the one then on screen.
  page_ = page;
  resource_ = r->book->ResourceName;
  title_ = r->book->Name;
  pagesCount_ = r->book->pagesCount;
  startedAt_ = engine::Time::realtimeSinceStartup();
  // Asked first: the controller's own lookup calls a missing controller an error, and a
  // reader without one (a test's) has no sounds to stop.
  if (engine::Engine::Get().FindObjectOfType<AppController>()) AppController::StopSounds();
  engine::AudioSystem::setMuted(true);
  VoiceRecordings::setRecordingNow(true);
  Refresh();
}

// May be called repeatedly: a second call finds no capture and returns. Refresh comes after Finish
// so that the marks and the remove button reflect the ended capture and the new file, also when
// Finish gave up early.
void VoiceRecorder::StopRecording() {
  if (!isRecording()) return;
  Finish();
  Refresh();
}

// Expects a running capture. Each early return below leaves an earlier recording of the page in
// place and sends no change event.
void VoiceRecorder::Finish() {
  const double seconds = std::max(0.0, engine::Time::realtimeSinceStartup() - startedAt_);
  const int rate = capture_->rate();
  std::vector<int16_t> samples = capture_->Stop();
  // Reset before the first early return, so that an empty or unsaved recording cannot leave the
  // app muted.
  engine::AudioSystem::setMuted(false);
  VoiceRecordings::setRecordingNow(false);
  // Rounded: frames of 1/60 s add up to a hair under whole seconds.
  const size_t heldFor = size_t(std::llround(std::min<double>(seconds, maxSeconds) * rate));
  // Cuts only, never pads. Stopped at 60.02 s with a limit of 60 and a rate of 22050, the clip
  // keeps at most 60 × 22050 = 1,323,000 samples.
  if (samples.size() > heldFor) samples.resize(heldFor);
  const std::string what = "page " + std::to_string(page_) + " of " + title_;
  if (samples.empty()) {
    engine::Debug::LogWarning("VoiceRecorder: nothing was recorded for " + what + "; any earlier recording stays",
                              this);
    return;
  }
  const std::string path = VoiceRecordings::PathFor(resource_, page_, pagesCount_);
  if (path.empty()) return;  // refused, and logged, by VoiceRecordings
  std::string error;
  if (!engine::WavWriter::Write(path, samples, rate, &error)) {
    engine::Debug::LogError("VoiceRecorder: cannot save " + what + ": " + error, this);
    return;
  }
  // One named at the other width (from before the book reached 100 pages) would be found
  // first and shadow the new one; it goes only once the new one is safely written.
  if (const std::string older = VoiceRecordings::ClipPath(resource_, page_); !older.empty() && older != path)
    VoiceRecordings::Remove(resource_, page_);
  engine::Debug::Log("VoiceRecorder: recorded " + what + " (" + Seconds(double(samples.size()) / rate) + " s)",
                     this);
  // Sent last, when the new file is written and any older one has been dealt with, so a listener
  // that looks the page up meets the final state.
  VoiceRecordings::OnChanged().Invoke(resource_, page_);
}

void VoiceRecorder::RemoveRecording() {
  if (isRecording()) return;
  BookController* r = reader();
  const int page = LastRecordedPage();
  if (!r || page < 0) return;
  // Safe to dereference: LastRecordedPage gives a page only when the reader has a book.
  const std::string resource = r->book->ResourceName;
  if (VoiceRecordings::Remove(resource, page)) {
    engine::Debug::Log("VoiceRecorder: removed the recording of page " + std::to_string(page) + " of " +
                           r->book->Name,
                       this);
    VoiceRecordings::OnChanged().Invoke(resource, page);
  }
  // Runs even if the removal failed, so the button follows the files and not the attempt.
  Refresh();
}

void VoiceRecorder::Refresh() {
  const bool recording = isRecording();
  if (recordingMark) recordingMark->SetActive(recording);
  if (idleMark) idleMark->SetActive(!recording);
  BookController* r = reader();
  // Update compares against this snapshot, so recordings are looked up again for the button only
  // after the shown pages or the book change.
  shown_ = r ? ShownPages(*r) : std::vector<int>{};
  shownBook_ = r && r->book ? r->book->ResourceName : std::string();
  if (removeButton) removeButton->SetActive(!recording && LastRecordedPage() >= 0);
}

void VoiceRecorder::OnEnable() { Refresh(); }

void VoiceRecorder::Update() {
  BookController* r = reader();
  const std::vector<int> shown = r ? ShownPages(*r) : std::vector<int>{};
  const std::string shownBook = r && r->book ? r->book->ResourceName : std::string();
  const bool moved = shown != shown_ || shownBook != shownBook_;
  if (isRecording()) {
    // The book is compared as well as the page, since another book can show the same page number.
    // With no reader the shown list is empty, which also counts as the page having left.
    const bool pageLeft = shownBook != resource_ || std::find(shown.begin(), shown.end(), page_) == shown.end();
    if (recordedSeconds() >= maxSeconds || pageLeft) {
      StopRecording();
      // StopRecording has already refreshed, so the moved check below is not needed.
      return;
    }
  }
  // Reached while recording too: going from pages 4 and 5 to page 4 alone lets a recording of page
  // 4 run on and only renews the snapshot.
  if (moved) Refresh();
}

// Leaving the reader, or a scene unloading, mid-recording keeps what was said.
void VoiceRecorder::OnDisable() { StopRecording(); }

// Does nothing when OnDisable has already ended the recording.
void VoiceRecorder::OnDestroy() { StopRecording(); }

HIKAYA_REFLECT(VoiceRecorder, engine::Behaviour) {
  kind.field("book", &VoiceRecorder::book)
      .field("recordingMark", &VoiceRecorder::recordingMark)
      .field("idleMark", &VoiceRecorder::idleMark)
      .field("removeButton", &VoiceRecorder::removeButton)
      .field("maxSeconds", &VoiceRecorder::maxSeconds)
      .field("sampleRate", &VoiceRecorder::sampleRate)
      .property("isRecording", &VoiceRecorder::isRecording)
      .property("recordingPage", &VoiceRecorder::recordingPage)
      .method("ToggleRecording", &VoiceRecorder::ToggleRecording)
      .method("StartRecording", &VoiceRecorder::StartRecording)
      .method("StopRecording", &VoiceRecorder::StopRecording)
      .method("RemoveRecording", &VoiceRecorder::RemoveRecording)
      .method("Refresh", &VoiceRecorder::Refresh);
}

}  // namespace hikaya
