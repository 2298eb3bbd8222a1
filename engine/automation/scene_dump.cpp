/*
 * Walks the engine's scene objects and writes one JSON object for each that is alive and not
 * hidden, using a rapidjson writer over a string buffer. DumpSceneJson drives the walk and leaves
 * out keys that do not apply, such as the rectangle of an object without a RectTransform. Names
 * and texts pass through Utf8 and coordinates through Number, so odd data cannot break the output.
 * The writer is a stream, so keys, values and the Start and End calls must stay in matching order.
 */
#include "engine/automation/scene_dump.h"

#include <cxxabi.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace engine {

namespace {

// A flag on any ancestor hides the whole subtree, so the check climbs from the object itself to
// the root.
bool HiddenFromHierarchy(const SceneObject* o) {
  for (; o; o = o->parent())
    if (hasFlag(o->hideFlags(), HideFlags::HideInHierarchy)) return true;
  return false;
}

// Built from the leaf upward by prepending each parent's name, giving "Canvas/Reader/Page".
// Siblings with equal names get equal paths.
std::string PathOf(const SceneObject* o) {
  std::string path = o->name();
  for (const SceneObject* p = o->parent(); p; p = p->parent()) path = p->name() + "/" + path;
  return path;
}

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// Names and texts come from data files and downloads: a byte that is not UTF-8 would make
// the line unreadable to a strict JSON reader, so each such byte becomes U+FFFD.
std::string Utf8(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    // The lead byte gives the sequence length; 0 marks a stray continuation byte or an invalid
    // lead.
    const size_t length = b < 0x80             ? 1
                          : (b & 0xE0) == 0xC0 ? 2
                          : (b & 0xF0) == 0xE0 ? 3
                          : (b & 0xF8) == 0xF0 ? 4
                                               : 0;
    // A sequence cut off by the end of the text fails here, which also keeps text[i + k] below in
    // bounds.
    bool ok = length > 0 && i + length <= text.size();
    // Keeps the lead byte's payload bits, and each continuation byte adds six more: C3 A9 gives 3,
    // then 3 * 64 + 41 = 233, U+00E9.
    uint32_t cp = length == 1 ? b : length == 2 ? b & 0x1F : length == 3 ? b & 0x0F : b & 0x07;
    for (size_t k = 1; ok && k < length; ++k) {
      const auto c = static_cast<unsigned char>(text[i + k]);
      ok = (c & 0xC0) == 0x80;
      cp = cp << 6 | (c & 0x3F);
    }
    // The smallest code point that needs this length. Overlong forms fall below it: C0 80 decodes
    // to 0, under 0x80, and is refused. Surrogates and values past 10FFFF are refused as well.
    const uint32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : length == 4 ? 0x10000 : 0;
    ok = ok && cp >= least && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    if (ok) {
      out.append(text, i, length);
      i += length;
    } else {
      out += "\xEF\xBF\xBD";
      // Moves on by one byte only, so valid text after a broken sequence survives: E2 82 41
      // becomes two replacement characters and then "A".
      ++i;
    }
  }
  return out;
}

// Opens the "wired" array at the first listener and records that in open, which the caller shares
// between the button and the event trigger so both fill one array. With no listeners the key is
// never written. The caller closes the array.
void WireList(Writer& w, const std::string& event, const std::vector<PersistentListener>& listeners,
              bool& open) {
  for (const PersistentListener& l : listeners) {
    if (!open) {
      w.Key("wired");
      w.StartArray();
      open = true;
    }
    std::string target = "none";
    if (Object* t = l.target.get()) {
      // A component is shown by its object's path and its kind, a scene object by its path, and
      // anything else by its bare name.
      if (auto* c = dynamic_cast<Component*>(t); c && c->gameObject())
        target = PathOf(c->gameObject()) + "." + KindName(*c);
      else if (auto* so = dynamic_cast<SceneObject*>(t))
        target = PathOf(so);
      else
        target = t->name();
    }
    w.String(Utf8(event + " -> " + target + "." + l.method));
  }
}

// To a tenth of a pixel. JSON has no NaN or infinity (the writer would leave an empty
// slot and break the whole line), so a corner that is not finite is written as null.
void Number(Writer& w, float v) {
  if (std::isfinite(v))
    w.Double(std::round(v * 10) / 10);
  else
    w.Null();
}

const char* TriggerName(EventTriggerType t) {
  switch (t) {
    case EventTriggerType::PointerEnter:
      return "PointerEnter";
    case EventTriggerType::PointerExit:
      return "PointerExit";
    case EventTriggerType::PointerDown:
      return "PointerDown";
    case EventTriggerType::PointerUp:
      return "PointerUp";
    case EventTriggerType::PointerClick:
      return "PointerClick";
    case EventTriggerType::Drag:
      return "Drag";
    case EventTriggerType::Drop:
      return "Drop";
    case EventTriggerType::BeginDrag:
      return "BeginDrag";
    case EventTriggerType::EndDrag:
      return "EndDrag";
  }
  return "Unknown";
}

}  // namespace

// typeid gives the object's dynamic type, so a base reference still yields the derived class. The
// demangled name is cut after its last "::", turning engine::Text into Text; if demangling fails,
// the mangled name is used.
std::string KindName(const Object& object) {
  const char* mangled = typeid(object).name();
  int status = 0;
  // __cxa_demangle allocates with malloc, so the result must be released with free.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                   std::free);
  std::string name = status == 0 && demangled ? demangled.get() : mangled;
  auto colon = name.rfind("::");
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

std::string DumpSceneJson(int screenHeight) {
  rapidjson::StringBuffer buffer;
  Writer w(buffer);
  w.StartObject();
  w.Key("scene");
  w.String(Utf8(Engine::Get().activeScene().name()));
  w.Key("objects");
  w.StartArray();
  for (SceneObject* o : Engine::Get().AllSceneObjects()) {
    if (!alive(o) || HiddenFromHierarchy(o)) continue;
    w.StartObject();
    w.Key("path");
    w.String(Utf8(PathOf(o)));
    w.Key("active");
    w.Bool(o->activeInHierarchy());
    if (auto* rt = dynamic_cast<RectTransform*>(o->transform())) {
      glm::vec3 corners[4];
      rt->GetWorldCorners(corners);
      // The bounding box over all four corners also covers a rotated or mirrored rectangle, where
      // no fixed corner is the smallest.
      float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
      for (const auto& c : corners) {
        minX = std::min(minX, c.x), maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y), maxY = std::max(maxY, c.y);
      }
      w.Key("rect");
      w.StartArray();
      Number(w, minX);
      // World y grows upward while the dump counts from the top: at height 800, a top edge at 700
      // gives 100.
      Number(w, screenHeight - maxY);
      Number(w, maxX - minX);
      Number(w, maxY - minY);
      w.EndArray();
    }
    w.Key("components");
    w.StartArray();
    for (const auto& c : o->components())
      if (alive(c.get())) w.String(KindName(*c));
    w.EndArray();
    if (auto* text = o->GetComponent<Text>()) {
      w.Key("text");
      w.String(Utf8(text->text()));
    }
    if (auto* image = o->GetComponent<Image>(); image && image->sprite()) {
      w.Key("sprite");
      w.String(Utf8(image->sprite()->name()));
    }
    if (auto* raw = o->GetComponent<RawImage>(); raw && raw->texture()) {
      w.Key("texture");
      w.String(Utf8(raw->texture()->name()));
    }
    bool open = false;
    if (auto* button = o->GetComponent<Button>())
      WireList(w, "onClick", button->onClick().persistentListeners(), open);
    if (auto* trigger = o->GetComponent<EventTrigger>())
      for (const auto& entry : trigger->triggers)
        WireList(w, TriggerName(entry.eventID), entry.callback.persistentListeners(), open);
    // Closed only if some WireList call opened it; an unmatched EndArray would spoil the JSON.
    if (open) w.EndArray();
    w.EndObject();
  }
  w.EndArray();
  w.EndObject();
  return buffer.GetString();
}

}  // namespace engine
