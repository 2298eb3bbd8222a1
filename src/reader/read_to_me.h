#pragma once
// ReadToMe: the reader reads the book aloud. A press of its button plays the narration of
// the page on screen (a parent's own recording of the page instead, when there is one),
// lights each word of the caption as it is spoken, and when the clip ends turns the page
// through the flipper's automatic turns and carries on with the next page; a spread is
// read page by page in reading order before it turns, and the book turns only onto pages
// it can read. A touch on the book, or the button
// again, stops it, and so does closing the reader or reaching a page with nothing to read.
//
// The words follow the audio clock: the voice's own play position. A recording has no
// timings of its own; its words are lit on the page's generated timings stretched to the
// recording's length when the page has them, else none is lit.
//
// The button shows only while something on the shown pages can be read, and follows the
// recordings as a parent makes or removes them. Nothing is read aloud while a parent
// records (the microphone would hear it). With the sound switched off the reading goes on
// silently, words lit and pages turned.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/reflect/registry.h"

namespace engine {
class AudioClip;
class AudioSource;
class RectTransform;
class SceneObject;
}  // namespace engine

namespace hikaya {

class BookController;
class BookFlipper;
class PageCaption;
struct PageText;
struct WordTiming;

class ReadToMe : public engine::Behaviour {
 public:
  // Scene-set ------------------------------------------------------------------------------
  engine::Ref<BookController> book;
  engine::Ref<BookFlipper> flipper;
  engine::Ref<engine::SceneObject> button;    // hidden while there is nothing to read
  engine::Ref<engine::SceneObject> playIcon;  // shown while not reading
  engine::Ref<engine::SceneObject> stopIcon;  // shown while reading
  // Where a touch stops the reading; none takes the book's panel.
  engine::Ref<engine::RectTransform> touchArea;
  // The voice; none adds one to this object when first needed.
  engine::Ref<engine::AudioSource> voice;
  // Seconds of real time a requested turn may take before the reading gives up on it.
  float turnTimeout = 5;

  // Reading -----------------------------------------------------------------------------------
  void Toggle();  // the button
  void Play();    // reads the shown pages from the first in reading order
  void Stop();
  bool reading() const { return state_ != State::Idle; }
  // The page being read aloud; −1 when none (not reading, or between pages).
  int readingPage() const { return state_ == State::Playing ? page_ : -1; }
  // The word lit on that page; −1 when none.
  int litWord() const { return lit_; }
  // The clip file playing; empty when none.
  const std::string& playingFile() const { return file_; }

  // The pages on screen in reading order: the spread's two in landscape, one in portrait.
  std::vector<int> ShownPages() const;
  // Whether page `page` has a narration clip or a recording.
  bool CanRead(int page) const;
  // The word spoken at `seconds` into a clip timed by `words`: the last one begun, and
  // none before the first begins or after the last ends.
  static int WordAt(const std::vector<WordTiming>& words, float seconds);
  // The sound switch of the settings store (the application's, which the reader cannot
  // ask directly): on unless it holds a value other than 1.
  static bool SoundOn();

 protected:
  void OnEnable() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  HIKAYA_REFLECT_FRIEND(ReadToMe);
  enum class State { Idle, Playing, Turning };
  // The pages on screen after `turnsAhead` more turns forward, in reading order.
  std::vector<int> PagesAt(int turnsAhead) const;
  void PagesChanged();
  void ReadFrom(const std::vector<int>& queue);
  void StartPage(int page);
  void PageEnded();
  void RefreshButton();
  void Light(int word);
  void ReleaseClip();
  bool TouchedTheBook() const;
  PageCaption* CaptionOf(int page) const;
  const PageText* TextOf(int page) const;
  engine::AudioSource* Voice();

  State state_ = State::Idle;
  std::vector<int> queue_;  // pages of the spread still to read after this one
  int page_ = -1;
  int lit_ = -1;
  float stretch_ = 1;     // timings' seconds per second of the clip
  bool timed_ = false;    // the words can be lit
  double turnAsked_ = 0;  // real time the turn was requested
  int turnStep_ = 0;      // what the request added to the flipper's queue
  std::string file_;
  engine::Ref<engine::AudioClip> clip_;
  engine::Ref<BookController> listened_;
  engine::ListenerId initListener_, flipListener_, recordingsListener_;
  bool listeningToRecordings_ = false;
};

}  // namespace hikaya
