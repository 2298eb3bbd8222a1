#pragma once
// VoiceRecorder: a parent reads a page aloud into the microphone, and Read to me plays
// that instead of the generated voice (VoiceRecordings keeps the files).
//
// The first ToggleRecording starts recording a page shown in the reader; the second stops
// and saves it. Recording also stops by itself (and saves) after `maxSeconds`, when the page
// leaves the screen (a turn), and when the reader closes. The recording is as long as the
// time between start and stop on the engine's clock: a microphone that delivered more
// (one racing ahead in tests) is cut to that, one that delivered less is kept whole.
//
// Which page: in portrait the page on screen. A landscape spread shows two pages, so each
// press records the next of them in reading order that has no recording yet, or the last
// one again once both have; RemoveRecording takes the last recording of the spread first.
//
// While recording, the book is silent: the sound that plays is stopped and the mixer muted
// until the recording ends, so the microphone hears the parent, not the book. Without a
// microphone nothing changes but an error line ("VoiceRecorder: no microphone: <why>").
//
// Scene wiring: the record button's click calls ToggleRecording, the remove button's
// RemoveRecording. The recorder shows `recordingMark` while recording and `idleMark`
// otherwise, and shows `removeButton` only while a shown page has a recording and no
// recording runs.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"

namespace engine {
class AudioCapture;
}

namespace hikaya {

class BookController;

class VoiceRecorder : public engine::Behaviour {
 public:
  VoiceRecorder();
  ~VoiceRecorder() override;  // drops a recording still running (OnDestroy has saved it)

  // Scene-set ---------------------------------------------------------------------------------
  // The reader; none takes the book of the running BookFlipper.
  engine::Ref<BookController> book;
  engine::Ref<engine::SceneObject> recordingMark;  // shown while recording (the lit microphone)
  engine::Ref<engine::SceneObject> idleMark;       // shown while not recording
  engine::Ref<engine::SceneObject> removeButton;   // shown while a shown page has a recording
  float maxSeconds = 60;                           // seconds of real time; longer stops by itself
  int sampleRate = 22050;                          // samples per second asked of the microphone

  // Recording ----------------------------------------------------------------------------------
  void ToggleRecording();
  void StartRecording();  // nothing while recording, without a book or a page to record
  void StopRecording();   // saves what was recorded; nothing while not recording
  void RemoveRecording();
  bool isRecording() const;
  // The page being recorded, or the one the next start records; −1 when none.
  int recordingPage() const;
  // Seconds recorded so far (engine real time); 0 while not recording.
  double recordedSeconds() const;

  // The pages the reader shows, in reading order, within the book's pages 1 .. pagesCount − 1.
  static std::vector<int> ShownPages(const BookController& reader);

  // Brings the marks and the remove button in line with the state and the files.
  void Refresh();

  // The microphone, for tests that wait for its thread to deliver.
  const engine::AudioCapture& capture() const { return *capture_; }

 protected:
  void OnEnable() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  BookController* reader() const;
  int NextPageToRecord() const;
  int LastRecordedPage() const;
  void Finish();

  std::unique_ptr<engine::AudioCapture> capture_;
  int page_ = -1;            // being recorded
  std::string resource_;     // of the book being recorded
  std::string title_;
  int pagesCount_ = 0;
  double startedAt_ = 0;     // engine real time
  std::vector<int> shown_;   // at the last Refresh, to notice a page change
  std::string shownBook_;
};

}  // namespace hikaya
