#include "engine/ui/event_trigger.h"

namespace engine {

EventTrigger::Entry& EventTrigger::GetOrAddEntry(EventTriggerType id) {
  for (auto& e : triggers)
    if (e.eventID == id) return e;
  triggers.emplace_back();
  triggers.back().eventID = id;
  return triggers.back();
}

void EventTrigger::raise(EventTriggerType id, PointerEventData& e) {
  // By index: a listener may add entries, which can move the vector.
  for (size_t i = 0; i < triggers.size(); ++i)
    if (triggers[i].eventID == id) {
      UIEvent<PointerEventData*> event = triggers[i].callback;  // survives entries being changed meanwhile
      event.Invoke(&e);
    }
}

}  // namespace engine
