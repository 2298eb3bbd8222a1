#pragma once
// EventTrigger: pointer events of its object wired, in scene data, to methods. Each entry
// names an event and holds a UI event whose listeners receive the pointer data.
// The ids are the ones scene files store.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/ui/event_system.h"

namespace engine {

enum class EventTriggerType {
  PointerEnter = 0,
  PointerExit = 1,
  PointerDown = 2,
  PointerUp = 3,
  PointerClick = 4,
  Drag = 5,
  Drop = 6,
  BeginDrag = 13,
  EndDrag = 14,
};

class EventTrigger : public Behaviour,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IDropHandler {
 public:
  struct Entry {
    EventTriggerType eventID = EventTriggerType::PointerClick;
    UIEvent<PointerEventData*> callback;
  };
  std::vector<Entry> triggers;

  // The entry for an event, added when missing (code wiring its own listeners).
  Entry& GetOrAddEntry(EventTriggerType id);

  void OnPointerEnter(PointerEventData& e) override { raise(EventTriggerType::PointerEnter, e); }
  void OnPointerExit(PointerEventData& e) override { raise(EventTriggerType::PointerExit, e); }
  void OnPointerDown(PointerEventData& e) override { raise(EventTriggerType::PointerDown, e); }
  void OnPointerUp(PointerEventData& e) override { raise(EventTriggerType::PointerUp, e); }
  void OnPointerClick(PointerEventData& e) override { raise(EventTriggerType::PointerClick, e); }
  void OnBeginDrag(PointerEventData& e) override { raise(EventTriggerType::BeginDrag, e); }
  void OnDrag(PointerEventData& e) override { raise(EventTriggerType::Drag, e); }
  void OnEndDrag(PointerEventData& e) override { raise(EventTriggerType::EndDrag, e); }
  void OnDrop(PointerEventData& e) override { raise(EventTriggerType::Drop, e); }

 private:
  void raise(EventTriggerType id, PointerEventData& e);
};

}  // namespace engine
