/*
 * Hooks sounds onto the buttons below the object and onto the book's page flip, and undoes this on
 * disable. OnEnable records each button with its listener id, and OnDisable uses those records to
 * remove exactly what was added.
 */
#include "src/theme/interface_sounds.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/reflect/registry.h"
#include "src/theme/audio_directory.h"

namespace hikaya {

namespace {
// The directory is looked up when the sound is due, not when the listener is added; with none
// present the tap is silent.
void PlayTap() {
  if (AudioDirectory* directory = AudioDirectory::Instance()) directory->PlayTap();
}
void PlayStar() {
  if (AudioDirectory* directory = AudioDirectory::Instance()) directory->PlayStar();
}
void PlayPageTurn() {
  if (AudioDirectory* directory = AudioDirectory::Instance()) directory->PlayPageTurn();
}
}  // namespace

void InterfaceSounds::OnEnable() {
  std::vector<engine::Button*> buttons;
  gameObject()->GetComponentsInChildren(buttons, /*includeInactive=*/true);
  for (engine::Button* button : buttons) {
    const bool star = std::any_of(starButtons.begin(), starButtons.end(),
                                  [button](const engine::Ref<engine::Button>& s) { return s.get() == button; });
    // Each button gets one sound: the star chime if it is listed in starButtons, otherwise the
    // tap.
    attached_.push_back({button, button->onClick().AddListener(star ? &PlayStar : &PlayTap, this)});
  }
  if (BookController* controller = book.get()) {
    flipListener_ = controller->OnFlip.AddListener([](int, int) { PlayPageTurn(); }, this);
    // The book listened to is remembered apart from the public field, so OnDisable removes the
    // listener from the right one even if the field has changed since.
    listenedBook_ = controller;
  }
}

void InterfaceSounds::OnDisable() {
  for (Attached& a : attached_)
    if (engine::Button* button = a.button.get()) button->onClick().RemoveListener(a.id);
  attached_.clear();
  if (BookController* controller = listenedBook_.get()) controller->OnFlip.RemoveListener(flipListener_);
  listenedBook_.reset();
}

HIKAYA_REFLECT(InterfaceSounds, engine::Behaviour) {
  kind.field("book", &InterfaceSounds::book).field("starButtons", &InterfaceSounds::starButtons);
}

}  // namespace hikaya
