/*
 * Reads the shown pages aloud one after another, lighting each timed word in the page's caption,
 * and asks for a page turn once the spread is read. Play gathers the readable pages, StartPage
 * starts the first, and Update polls the voice until PageEnded takes the next one or requests a
 * turn. While that turn is pending the state is Turning; the book's flip event then reaches
 * PagesChanged, which starts afresh on the new spread. Stop is the one way back to Idle, and page_
 * must still name the old page whenever its word is put out.
 */
#include "src/reader/read_to_me.h"

#include <glm/glm.hpp>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/platform/log.h"
#include "engine/platform/settings_store.h"
#include "engine/ui/rect_transform.h"
#include "src/books/book_text.h"
#include "src/narration/voice_recordings.h"
#include "src/reader/book_controller.h"
#include "src/reader/book_flipper.h"
#include "src/reader/book_page.h"
#include "src/reader/page_caption.h"

namespace hikaya {

// Pages and clips ===================================================================================

std::vector<int> ReadToMe::ShownPages() const { return PagesAt(0); }

std::vector<int> ReadToMe::PagesAt(int turnsAhead) const {
  const BookController* b = book.get();
  return b ? b->ShownStoryPages(turnsAhead) : std::vector<int>{};
}

const PageText* ReadToMe::TextOf(int page) const {
  return book ? book->bookText().Page(page) : nullptr;
}

bool ReadToMe::CanRead(int page) const {
  if (!book || !book->book) return false;
  const PageText* text = TextOf(page);
  if (text && text->hasNarration()) return true;
  return !VoiceRecordings::ClipPath(book->book->ResourceName, page).empty();
}

// Expects words in order of start. A pause keeps the word before it: with words at 0.0–0.4 and
// 0.6–1.0, 0.5 gives 0, while 1.0, the last end, gives −1.
int ReadToMe::WordAt(const std::vector<WordTiming>& words, float seconds) {
  if (words.empty() || seconds < words.front().start || seconds >= words.back().end) return -1;
  int spoken = -1;
  for (int i = 0; i < int(words.size()) && words[size_t(i)].start <= seconds; ++i) spoken = i;
  return spoken;
}

bool ReadToMe::SoundOn() { return engine::SettingsStore::Get().GetInt("EnableSound", 1) == 1; }

engine::AudioSource* ReadToMe::Voice() {
  if (!voice) {
    voice = gameObject()->AddComponent<engine::AudioSource>();
    voice->playOnAwake = false;
  }
  return voice.get();
}

// Looks through the page views under both holders on each call, so no pointer to a caption is kept
// across a change of views.
PageCaption* ReadToMe::CaptionOf(int page) const {
  if (!book) return nullptr;
  for (const engine::Ref<engine::RectTransform>* holder : {&book->_LeftPage.nextRoot, &book->_RightPage.nextRoot}) {
    if (!*holder) continue;
    for (int i = 0; i < (*holder)->childCount(); ++i) {
      const BookPage* view = (*holder)->GetChild(i)->gameObject()->GetComponent<BookPage>();
      if (view && view->pageIndex() == page && view->caption) return view->caption.get();
    }
  }
  return nullptr;
}

// Reading ============================================================================================

void ReadToMe::Toggle() {
  if (reading())
    Stop();
  else
    Play();
}

void ReadToMe::Play() {
  if (VoiceRecordings::recordingNow()) return;
  std::vector<int> queue;
  for (int page : ShownPages())
    if (CanRead(page)) queue.push_back(page);
  ReadFrom(queue);
}

// An empty queue ends the reading. Callers pass only pages that CanRead accepted, which also
// establishes the book that StartPage dereferences.
void ReadToMe::ReadFrom(const std::vector<int>& queue) {
  if (queue.empty()) {
    Stop();
    return;
  }
  queue_.assign(queue.begin() + 1, queue.end());
  StartPage(queue.front());
  RefreshButton();
}

void ReadToMe::StartPage(int page) {
  // Must come before page_ changes, because Light finds the caption to clear through page_.
  Light(-1);
  ReleaseClip();
  state_ = State::Playing;
  page_ = page;
  const PageText* text = TextOf(page);
  const std::string recording = VoiceRecordings::ClipPath(book->book->ResourceName, page);
  // A voice recording takes precedence over the page's own narration file.
  file_ = !recording.empty() ? recording : (text ? text->narrationFile : std::string());
  engine::AudioClip* clip = engine::AudioClip::FromFile("Narration " + std::to_string(page), file_, true);
  clip_ = clip;
  // The page's own timings; a recording is read at its own pace, so they are stretched to
  // its length.
  timed_ = text && !text->words.empty();
  stretch_ = 1;
  // With a narrationLength of 20 and a recording of 25, stretch_ is 0.8, so 10 seconds into the
  // recording looks up the word at 8. If either length is zero the page is read without lighting
  // words, which also avoids dividing by zero.
  if (timed_ && !recording.empty()) {
    timed_ = clip->length() > 0 && text->narrationLength > 0;
    if (timed_) stretch_ = text->narrationLength / clip->length();
  }
  engine::AudioSource* v = Voice();
  // Sound off only mutes the voice; playback is started all the same, and Update applies a changed
  // setting during the page.
  v->mute = !SoundOn();
  v->clip = clip;
  v->Play();
}

void ReadToMe::PageEnded() {
  Light(-1);
  if (!queue_.empty()) {
    const int next = queue_.front();
    queue_.erase(queue_.begin());
    StartPage(next);
    return;
  }
  ReleaseClip();
  page_ = -1;
  BookController* b = book.get();
  BookFlipper* f = flipper.get();
  // Only the spread one turn ahead is checked. If nothing on it can be read, reading ends here,
  // even if later spreads have narration.
  bool more = b && f && b->HasPageTowards(true);
  if (more) {
    more = false;
    for (int page : PagesAt(1)) more = more || CanRead(page);
  }
  if (!more) {
    // The end of the book, or of what it can read: the child stays on the last page read.
    Stop();
    return;
  }
  // The flipper's automatic turns: the same curl as its buttons, one turn forward.
  state_ = State::Turning;
  turnAsked_ = engine::Time::unscaledTime();
  // Kept so that Stop can take back exactly this step, whichever way the book reads.
  turnStep_ = b->RightToLeftDirection() ? -1 : 1;
  f->autoFlip += turnStep_;
}

// The state is noted before it is reset, since only a reading that was waiting for a turn may
// touch autoFlip. With turnStep_ −1 and autoFlip −1 the product is 1 and autoFlip returns to 0; if
// it is already 0, it is left alone.
void ReadToMe::Stop() {
  Light(-1);
  ReleaseClip();
  const bool wasTurning = state_ == State::Turning;
  state_ = State::Idle;
  page_ = -1;
  queue_.clear();
  // A turn asked for and not yet begun is called off; one under way finishes.
  if (wasTurning && flipper && flipper->autoFlip * turnStep_ > 0) flipper->autoFlip -= turnStep_;
  RefreshButton();
}

// The voice lets go of the clip before the clip is destroyed. Calling this again with nothing
// loaded does no harm.
void ReadToMe::ReleaseClip() {
  if (voice) {
    voice->Stop();
    voice->clip = nullptr;
  }
  if (clip_) engine::Object::Destroy(clip_.get());
  clip_ = nullptr;
  file_.clear();
}

// Only a repeated −1 returns early. A repeated word is still compared with the caption's own
// litWord, so a caption that has lost its highlight gets it back.
void ReadToMe::Light(int word) {
  if (word == lit_ && word < 0) return;
  if (PageCaption* caption = CaptionOf(page_); caption && caption->litWord() != word) caption->LightWord(word);
  lit_ = word;
}

// Pages left in the old queue are dropped, and a new spread with nothing to read stops the
// reading.
void ReadToMe::PagesChanged() {
  if (state_ != State::Idle) {
    // A turn done (ours, or the next button's while reading): read on from the new pages.
    Light(-1);
    std::vector<int> queue;
    for (int page : ShownPages())
      if (CanRead(page)) queue.push_back(page);
    ReadFrom(queue);
  }
  RefreshButton();
}

// While reading, the button stays up even if no shown page can be read, so the reading can still
// be stopped.
void ReadToMe::RefreshButton() {
  bool readable = reading();
  for (int page : ShownPages()) readable = readable || CanRead(page);
  if (button) button->SetActive(readable);
  if (playIcon) playIcon->SetActive(!reading());
  if (stopIcon) stopIcon->SetActive(reading());
}

// True only on the frame of the press. The area is tested as the upright box around its four
// corners, edges included, and compares world corners with the pointer directly, so both must
// share the same coordinates.
bool ReadToMe::TouchedTheBook() const {
  if (!engine::Input::GetMouseButtonDown(0)) return false;
  const engine::RectTransform* area = touchArea ? touchArea.get() : (book ? book->BookPanel.get() : nullptr);
  if (!area) return false;
  glm::vec3 corners[4];
  area->GetWorldCorners(corners);
  glm::vec2 lo(corners[0]), hi(corners[0]);
  for (const glm::vec3& c : corners) {
    lo = glm::min(lo, glm::vec2(c));
    hi = glm::max(hi, glm::vec2(c));
  }
  const glm::vec2 p(engine::Input::mousePosition());
  return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y;
}

// Lifecycle ===============================================================================================

void ReadToMe::OnEnable() {
  // Enabling again with the same book adds no second listener; a different book first has the old
  // one's listeners removed.
  if (BookController* b = book.get(); b && listened_.get() != b) {
    if (BookController* old = listened_.get()) {
      old->OnInitilize.RemoveListener(initListener_);
      old->OnFlip.RemoveListener(flipListener_);
    }
    auto changed = [this](int, int) { PagesChanged(); };
    initListener_ = b->OnInitilize.AddListener(changed, this);
    flipListener_ = b->OnFlip.AddListener(changed, this);
    listened_ = b;
  }
  if (!listeningToRecordings_) {
    engine::Ref<ReadToMe> self(this);
    recordingsListener_ = VoiceRecordings::OnChanged().Add([self](const std::string&, int) {
      if (self) self->RefreshButton();
    });
    listeningToRecordings_ = true;
  }
  RefreshButton();
}

// The listeners stay attached until OnDestroy. With the state back at Idle, a page change
// meanwhile only refreshes the button.
void ReadToMe::OnDisable() {
  // The reader closed: the voice stops with it.
  if (reading()) Stop();
}

void ReadToMe::OnDestroy() {
  ReleaseClip();
  if (listeningToRecordings_) VoiceRecordings::OnChanged().Remove(recordingsListener_);
  if (BookController* old = listened_.get()) {
    old->OnInitilize.RemoveListener(initListener_);
    old->OnFlip.RemoveListener(flipListener_);
  }
}

void ReadToMe::Update() {
  if (state_ == State::Idle) return;
  // Checked before the state is looked at, so a touch also calls off a turn that is still waiting.
  if (TouchedTheBook() || VoiceRecordings::recordingNow()) {
    Stop();
    return;
  }
  if (state_ == State::Turning) {
    // Without this limit, a turn that never raises the flip event would leave the state at
    // Turning. Unscaled time keeps the limit independent of the game's time scale.
    if (engine::Time::unscaledTime() - turnAsked_ > turnTimeout) {
      engine::Debug::LogWarning("ReadToMe: the page did not turn; reading stops", this);
      Stop();
    }
    return;
  }
  engine::AudioSource* v = Voice();
  v->mute = !SoundOn();
  // A voice that is not playing counts as a finished page, whatever the reason.
  if (!v->isPlaying()) {
    PageEnded();
    return;
  }
  const PageText* text = TextOf(page_);
  Light(timed_ && text ? WordAt(text->words, v->time() * stretch_) : -1);
}

HIKAYA_REFLECT(ReadToMe, engine::Behaviour) {
  kind.field("book", &ReadToMe::book)
      .field("flipper", &ReadToMe::flipper)
      .field("button", &ReadToMe::button)
      .field("playIcon", &ReadToMe::playIcon)
      .field("stopIcon", &ReadToMe::stopIcon)
      .field("touchArea", &ReadToMe::touchArea)
      .field("voice", &ReadToMe::voice)
      .field("turnTimeout", &ReadToMe::turnTimeout)
      .method("Toggle", &ReadToMe::Toggle)
      .method("Play", &ReadToMe::Play)
      .method("Stop", &ReadToMe::Stop);
}

}  // namespace hikaya
