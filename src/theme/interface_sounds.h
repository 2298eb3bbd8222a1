#pragma once
// InterfaceSounds: the feedback sounds of the interface below its object, from the audio
// directory: a tap for every button, a chime for the rating stars instead, and a paper
// rustle after every page the book turns. It attaches itself to the buttons it finds when
// enabled (hidden pages included) and lets go when disabled, so the scene wires it once.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/ui/selectable.h"
#include "src/reader/book_controller.h"

namespace hikaya {

class InterfaceSounds : public engine::Behaviour {
 public:
  engine::Ref<BookController> book;                   // its turns rustle; may be none
  std::vector<engine::Ref<engine::Button>> starButtons;  // chime instead of tap

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct Attached {
    engine::Ref<engine::Button> button;
    engine::ListenerId id;
  };
  std::vector<Attached> attached_;
  engine::ListenerId flipListener_;
  engine::Ref<BookController> listenedBook_;
};

}  // namespace hikaya
