/*
 * Shows the caption option buttons that suit the open book and tints those switched on. A toggle
 * only changes the setting; the change notice then brings control back to Refresh, which reads
 * everything anew. OnEnable subscribes to the book and the settings, while OnDisable drops only
 * the settings listener.
 */
#include "src/reader/caption_toggles.h"

#include "engine/core/scene_object.h"
#include "engine/ui/image.h"
#include "src/books/book_text.h"
#include "src/reader/book_controller.h"
#include "src/reader/caption_settings.h"

namespace hikaya {

void CaptionToggles::ToggleLargeType() { CaptionSettings::setLargeType(!CaptionSettings::LargeType()); }
void CaptionToggles::ToggleBothLanguages() { CaptionSettings::setBothLanguages(!CaptionSettings::BothLanguages()); }
void CaptionToggles::ToggleVowelMarks() { CaptionSettings::setVowelMarks(!CaptionSettings::VowelMarks()); }

void CaptionToggles::Refresh() {
  const BookController* b = book.get();
  // The text is asked for only when the controller has a book; otherwise null leads to all three
  // buttons being hidden.
  const BookText* text = b && b->book ? &b->bookText() : nullptr;
  const bool captions = text && !text->empty();
  bool translations = false;
  // One translated page is enough to offer the translation button for the whole book.
  if (captions)
    for (const PageText& page : text->pages()) translations = translations || !page.translation.empty();
  const bool arabic = captions && b->RightToLeftDirection();
  auto show = [this](engine::SceneObject* button, engine::Image* face, bool shown, bool on) {
    if (button) button->SetActive(shown);
    if (face) face->setColor(on ? onColor : engine::Color::white());
  };
  show(largeType.get(), largeTypeFace.get(), captions, CaptionSettings::LargeType());
  show(bothLanguages.get(), bothLanguagesFace.get(), translations, CaptionSettings::BothLanguages());
  show(vowelMarks.get(), vowelMarksFace.get(), arabic, CaptionSettings::VowelMarks());
}

void CaptionToggles::OnEnable() {
  // The book listener outlives OnDisable, so enabling again with the same book must not add a
  // second one. A different book moves the listener over.
  if (BookController* b = book.get(); b && listened_.get() != b) {
    if (BookController* old = listened_.get()) old->OnInitilize.RemoveListener(initListener_);
    // The book's text is loaded when the reader opens it, just before this event.
    initListener_ = b->OnInitilize.AddListener([this](int, int) { Refresh(); }, this);
    listened_ = b;
  }
  if (!listening_) {
    // The callback holds a Ref and tests it, so a notice that arrives after this object is gone
    // does nothing.
    engine::Ref<CaptionToggles> self(this);
    settingsListener_ = CaptionSettings::OnChanged().Add([self] {
      if (self) self->Refresh();
    });
    listening_ = true;
  }
  // Catches up with settings changed while this component was disabled and not listening.
  Refresh();
}

void CaptionToggles::OnDisable() {
  if (!listening_) return;
  CaptionSettings::OnChanged().Remove(settingsListener_);
  listening_ = false;
}

HIKAYA_REFLECT(CaptionToggles, engine::Behaviour) {
  kind.field("book", &CaptionToggles::book)
      .field("largeType", &CaptionToggles::largeType)
      .field("bothLanguages", &CaptionToggles::bothLanguages)
      .field("vowelMarks", &CaptionToggles::vowelMarks)
      .field("largeTypeFace", &CaptionToggles::largeTypeFace)
      .field("bothLanguagesFace", &CaptionToggles::bothLanguagesFace)
      .field("vowelMarksFace", &CaptionToggles::vowelMarksFace)
      .field("onColor", &CaptionToggles::onColor)
      .method("ToggleLargeType", &CaptionToggles::ToggleLargeType)
      .method("ToggleBothLanguages", &CaptionToggles::ToggleBothLanguages)
      .method("ToggleVowelMarks", &CaptionToggles::ToggleVowelMarks)
      .method("Refresh", &CaptionToggles::Refresh);
}

}  // namespace hikaya
