#pragma once
// The building blocks of the main scenes: rectangles, graphics, labels and buttons as the
// data-file entries the engine loads. Each helper returns one scene object; the scenes are
// written as trees of them, so a widget (a round icon button, a panel, a label) is made in
// one place and looks the same everywhere.

#include <string>
#include <vector>

#include "tools/scenes/json_builder.h"

namespace scenes {

// A UI rectangle: anchors, pivot, anchored position and size delta, in canvas units.
struct Rect {
  float minX = 0.5f, minY = 0.5f, maxX = 0.5f, maxY = 0.5f;
  float pivotX = 0.5f, pivotY = 0.5f;
  float x = 0, y = 0, w = 0, h = 0;
};

// A fixed-size rectangle centred on (x, y) from the anchor point (ax, ay) of its parent.
inline Rect At(float ax, float ay, float x, float y, float w, float h) {
  return Rect{ax, ay, ax, ay, 0.5f, 0.5f, x, y, w, h};
}
// The parent's rectangle less insets on each side.
inline Rect Fill(float left = 0, float bottom = 0, float right = 0, float top = 0) {
  return Rect{0, 0, 1, 1, 0.5f, 0.5f, (left - right) / 2, (bottom - top) / 2, -(left + right), -(bottom + top)};
}
// A share of the parent: anchors from (x0, y0) to (x1, y1), no offsets.
inline Rect Share(float x0, float y0, float x1, float y1) { return Rect{x0, y0, x1, y1, 0.5f, 0.5f, 0, 0, 0, 0}; }

inline Json Vec(float a, float b) { return Json::array({a, b}); }

inline Json RectComponent(const Rect& r) {
  return Json::object({{"kind", "RectTransform"},
                       {"fields", Json::object({{"anchorMin", Vec(r.minX, r.minY)},
                                                {"anchorMax", Vec(r.maxX, r.maxY)},
                                                {"pivot", Vec(r.pivotX, r.pivotY)},
                                                {"anchoredPosition", Vec(r.x, r.y)},
                                                {"sizeDelta", Vec(r.w, r.h)}})}});
}

inline Json Ref(const std::string& id, const std::string& component = "") {
  Json ref = Json::object({{"ref", id}});
  if (!component.empty()) ref.set("component", component);
  return ref;
}
inline Json Asset(const std::string& path) { return Json::object({{"asset", path}}); }
inline Json Listener(const std::string& targetId, const std::string& method, Json argument = nullptr) {
  Json l = Json::object({{"target", Ref(targetId)}, {"method", method}});
  if (!argument.isNull()) l.set("argument", std::move(argument));
  return l;
}
inline Json Component(const std::string& kind, Json fields = Json::object(), const std::string& id = "") {
  Json c = Json::object({{"kind", kind}});
  if (!id.empty()) c.set("id", id);
  c.set("fields", std::move(fields));
  return c;
}

// A scene object: name, optional id and active flag, its components and children.
struct Node {
  std::string name;
  std::string id;
  bool active = true;
  std::vector<Json> components;
  std::vector<Json> children;

  Node(std::string n, const Rect& r, std::string i = "") : name(std::move(n)), id(std::move(i)) {
    components.push_back(RectComponent(r));
  }
  Node& add(Json component) {
    components.push_back(std::move(component));
    return *this;
  }
  Node& child(Json object) {
    children.push_back(std::move(object));
    return *this;
  }
  // The image's sprite follows the theme and the language ("<theme>/<language>/UI/<sprite>").
  Node& themed(const std::string& sprite) {
    components.push_back(Json::object(
        {{"kind", "ImageTheme"},
         {"fields", Json::object({{"sprite", Json::object({{"name", sprite}, {"path", "UI/" + sprite}})}})}}));
    return *this;
  }
  Node& inactive() {
    active = false;
    return *this;
  }
  Json json() const {
    Json o = Json::object({{"name", name}});
    if (!id.empty()) o.set("id", id);
    if (!active) o.set("active", false);
    Json comps = Json::array();
    for (const Json& c : components) comps.push(c);
    o.set("components", comps);
    if (!children.empty()) {
      Json kids = Json::array();
      for (const Json& c : children) kids.push(c);
      o.set("children", kids);
    }
    return o;
  }
  operator Json() const { return json(); }
};

// The look ------------------------------------------------------------------------------------

struct Fonts {
  static constexpr const char* Body = "Fonts/DejaVuSans";
  static constexpr const char* Bold = "Fonts/DejaVuSans-Bold";
};

struct Colors {
  static constexpr const char* Ink = "#3B2A1E";        // labels on light ground
  static constexpr const char* Heading = "#7A2E1F";    // page headings
  static constexpr const char* Paper = "#FFF8EC";
  static constexpr const char* Dim = "#1E140C99";      // behind a modal panel
  static constexpr const char* Clear = "#00000000";
};

// The interface artwork, themed by folder: "Boy/English/UI/StarOn".
inline std::string Art(const std::string& name) { return "Boy/English/UI/" + name; }

inline Json ImageComponent(const std::string& sprite, const char* color = "#FFFFFF", bool raycast = false,
                           bool preserveAspect = false, const std::string& id = "") {
  Json fields = Json::object({{"color", color}, {"raycastTarget", raycast}});
  if (!sprite.empty()) fields.set("sprite", Asset(Art(sprite)));
  if (preserveAspect) fields.set("preserveAspect", true);
  return Component("Image", fields, id);
}
// The rounded panel artwork (900 × 600) drawn nine-sliced: its rounded, shadowed edges keep
// their shape on a long strip as on a box, at half their pixels.
inline Json PanelComponent(bool raycast) {
  Json fields = Json::object({{"color", "#FFFFFF"},
                              {"raycastTarget", raycast},
                              {"sprite", Asset(Art("Panel"))},
                              {"sliceBorder", Json::array({90, 90, 90, 90})},
                              {"slicePixelScale", 0.5f}});
  return Component("Image", fields);
}
inline Json RawComponent(const char* color, bool raycast = false, const std::string& id = "") {
  return Component("RawImage", Json::object({{"color", color}, {"raycastTarget", raycast}}), id);
}
inline Json GroupComponent(float alpha = 1) { return Component("CanvasGroup", Json::object({{"alpha", alpha}})); }

enum class Align { Left, Center, Right, UpperLeft, UpperCenter };
inline const char* AlignName(Align a) {
  switch (a) {
    case Align::Left: return "MiddleLeft";
    case Align::Right: return "MiddleRight";
    case Align::UpperLeft: return "UpperLeft";
    case Align::UpperCenter: return "UpperCenter";
    case Align::Center: break;
  }
  return "MiddleCenter";
}

// A text: `text` is a localization key when `localized`, else shown as it is.
inline Node Label(const std::string& name, const Rect& r, const std::string& text, int size, bool bold = true,
                  Align align = Align::Center, const char* color = Colors::Ink, bool localized = true,
                  const std::string& id = "") {
  Node n(name, r);
  n.add(Component("ArabicText", Json::object({{"text", text},
                                              {"font", Asset(bold ? Fonts::Bold : Fonts::Body)},
                                              {"fontSize", size},
                                              {"alignment", AlignName(align)},
                                              {"color", color},
                                              {"raycastTarget", false}}),
                  id));
  if (localized) n.add(Component("UITextLocalizer", Json::object(), id.empty() ? "" : id + "Localizer"));
  if (!id.empty()) n.id = id + "Object";
  return n;
}

// A picture of the interface artwork; `themed` false for one whose sprite code sets.
inline Node Picture(const std::string& name, const Rect& r, const std::string& sprite, bool preserveAspect = true,
                    const std::string& id = "", bool themed = true) {
  Node n(name, r, id.empty() ? "" : id + "Object");
  n.add(ImageComponent(sprite, "#FFFFFF", false, preserveAspect, id));
  if (themed) n.themed(sprite);
  return n;
}

// Button colours: a soft press, a greyed disabled state.
inline Json ButtonColors() {
  return Json::object({{"normalColor", "#FFFFFF"},
                       {"highlightedColor", "#FFF6E0"},
                       {"pressedColor", "#E8D8B8"},
                       {"selectedColor", "#FFFFFF"},
                       {"disabledColor", "#BDB6AA"},
                       {"fadeDuration", 0.05f}});
}

inline Json ButtonComponent(const std::string& graphicId, std::vector<Json> onClick, const std::string& id = "") {
  Json clicks = Json::array();
  for (Json& l : onClick) clicks.push(std::move(l));
  return Component("Button",
                   Json::object({{"targetGraphic", Ref(graphicId)}, {"colors", ButtonColors()}, {"onClick", clicks}}),
                   id);
}

// A round button with an icon: the picture a child who cannot read yet looks for.
inline Node IconButton(const std::string& name, const Rect& r, const std::string& icon, std::vector<Json> onClick,
                       const std::string& id, const std::string& iconId = "") {
  Node n(name, r, id);
  n.add(ImageComponent("ButtonRound", "#FFFFFF", true, false, id + "Face"));
  n.themed("ButtonRound");
  n.add(ButtonComponent(id + "Face", std::move(onClick), id + "Button"));
  // An icon with an id is one whose sprite the menu switches itself.
  n.child(Picture("Icon", Fill(r.w * 0.16f, r.h * 0.16f, r.w * 0.16f, r.h * 0.16f), icon, true, iconId, iconId.empty()));
  return n;
}

// A pill button with an icon and a localized label.
inline Node PillButton(const std::string& name, const Rect& r, const std::string& icon, const std::string& key,
                       std::vector<Json> onClick, const std::string& id, int fontSize = 28) {
  Node n(name, r, id);
  n.add(ImageComponent("ButtonPill", "#FFFFFF", true, false, id + "Face"));
  n.themed("ButtonPill");
  n.add(ButtonComponent(id + "Face", std::move(onClick), id + "Button"));
  float iconSize = r.h * 0.7f;
  n.child(Picture("Icon", At(0, 0.5f, r.h * 0.55f, 0, iconSize, iconSize), icon));
  n.child(Label("Label", Fill(r.h * 1.0f, 4, 18, 4), key, fontSize, true, Align::Center));
  return n;
}

}  // namespace scenes
