/*
 * Forwards pointer events to listeners wired in data: the overridden handlers call raise with an
 * id, and raise invokes the callback of each entry in triggers bearing it.
 */
#include "engine/ui/event_trigger.h"

#include "engine/reflect/registry.h"

namespace engine {

// Returns the first match when ids repeat. The reference points into triggers, so it is good only
// until an entry is added or removed.
EventTrigger::Entry& EventTrigger::GetOrAddEntry(EventTriggerType id) {
  for (auto& e : triggers)
    if (e.eventID == id) return e;
  triggers.emplace_back();
  triggers.back().eventID = id;
  return triggers.back();
}

// Entries sharing an id all fire, in order; size() is read anew each round, so one a listener
// appends for the same id fires in this same call.
void EventTrigger::raise(EventTriggerType id, PointerEventData& e) {
  // By index: a listener may add entries, which can move the vector.
  for (size_t i = 0; i < triggers.size(); ++i)
    if (triggers[i].eventID == id) {
      UIEvent<PointerEventData*> event = triggers[i].callback;  // survives entries being changed meanwhile
      event.Invoke(&e);
    }
}

// Data files ---------------------------------------------------------------------------------------

HIKAYA_REFLECT_ENUM(EventTriggerType, {"PointerEnter", EventTriggerType::PointerEnter},
                    {"PointerExit", EventTriggerType::PointerExit},
                    {"PointerDown", EventTriggerType::PointerDown},
                    {"PointerUp", EventTriggerType::PointerUp},
                    {"PointerClick", EventTriggerType::PointerClick}, {"Drag", EventTriggerType::Drag},
                    {"Drop", EventTriggerType::Drop}, {"BeginDrag", EventTriggerType::BeginDrag},
                    {"EndDrag", EventTriggerType::EndDrag});

using EventTriggerEntry = EventTrigger::Entry;
HIKAYA_REFLECT_IMPL(EventTriggerEntry, void, "EventTrigger.Entry", true) {
  kind.field("eventID", &EventTriggerEntry::eventID).field("callback", &EventTriggerEntry::callback);
}

HIKAYA_REFLECT(EventTrigger, Behaviour) { kind.field("triggers", &EventTrigger::triggers); }

}  // namespace engine
