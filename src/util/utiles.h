#pragma once
// UTILES: the static helpers every subsystem calls for chores on the scene hierarchy, on
// components, on lists, on values and texts, on colours and on time.
//
// Index
//   [Nodes]        NodeOf: the hierarchy node of a scene object or a component
//   [Cloning]      Clone, ClonePrefab, CloneInPlace, CloneWithParent, CloneAtTrans
//   [Paths]        GetPath, GetPathWithoutRoot, Find, FindGO, findChildByName, ...
//   [Hierarchy]    AddAsRoot, ClearChildren, enableChildrenByName, SetCompnentEnable, ...
//   [Lists]        ValidIndex, Find, IndexOf, GetMember, Populate, Swap, Shuffle, Popup, ...
//   [Text]         toString, ToText, IsNullOrEmpty, ToInt, ToLong, Frec, Clamp01, Between
//   [Arabic text]  IsArabic, IsLocalizable, FlipWords, TextComponent
//   [Elsewhere]    ToArabic, SetTextValue (src/localization), SetFadeEnable (src/hud)
//   [Colours]      ToGUIHex, ToArgb, Coloring, Styling, GetAlpha, SetAlpha
//   [Rectangles]   GetRect, GetGraphic, FlipAnchorHorizontaly, GetAchoredSize, IsVisible, ...
//   [Textures]     getStringData, setFromStringData, LoadPNG
//   [Bytes, time]  Serialize, DeserializeColor, UnixTimeStampToDateTime, GetNow
//
// Generic helpers are one template for every element or component kind. Searches return
// none when nothing matches and never log; the list helpers that pop or replace log
// "index out of the range<i>" or "list is empty" and leave the list as it was.
// Absent nodes and objects are treated as empty rather than trusted: a search from none
// finds nothing and a change to none does nothing.

#include <charconv>
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/platform/log.h"
#include "engine/reflect/clone.h"
#include "engine/render/draw_list.h"
#include "engine/render/material.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "src/util/date_time.h"
#include "src/util/random_list.h"

namespace hikaya {

// The styles of the rich-text markup (values as the text component numbers them).
enum class FontStyle : int { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

// An axis-aligned box by centre and half sizes.
struct Bounds {
  glm::vec3 center{0.0f};
  glm::vec3 extents{0.0f};
  glm::vec3 min() const { return center - extents; }
  glm::vec3 max() const { return center + extents; }
  glm::vec3 size() const { return extents * 2.0f; }
};

class UTILES {
 public:
  UTILES() = delete;

  // [Nodes] ===================================================================================
  static engine::Transform* NodeOf(const engine::SceneObject* object) {
    return object ? object->transform() : nullptr;
  }
  static engine::Transform* NodeOf(const engine::Component* component) {
    return component ? component->transform() : nullptr;
  }
  static engine::SceneObject* ObjectOf(const engine::SceneObject* object) {
    return const_cast<engine::SceneObject*>(object);
  }
  static engine::SceneObject* ObjectOf(const engine::Component* component) {
    return component ? component->gameObject() : nullptr;
  }

  // [Cloning] =================================================================================
  // A copy through the engine's cloning that carries the source's name (no clone suffix):
  // a scene object with its subtree, a component's object returning the copy's matching
  // component, or an asset (a material, a data asset). None for none.
  template <class T>
  static T* Clone(const T* source) {
    if (!alive(source)) return nullptr;
    T* copy = nullptr;
    if constexpr (std::is_base_of_v<engine::Material, T>) {
      copy = static_cast<T*>(source->Clone());
    } else {
      copy = engine::Instantiate(source);
    }
    if (!copy) return nullptr;
    if constexpr (std::is_base_of_v<engine::Component, T>) {
      if (copy->gameObject()) copy->gameObject()->setName(source->gameObject()->name());
    } else {
      copy->setName(source->name());
    }
    return copy;
  }
  template <class T>
  static T* ClonePrefab(const T* prefab) {
    return Clone(prefab);
  }
  // A sibling copy: same parent, same local placement and, for UI objects, the same
  // anchored position, size delta and anchors.
  static engine::SceneObject* CloneInPlace(const engine::SceneObject* source);
  template <class T>
  requires std::is_base_of_v<engine::Component, T>
  static T* CloneInPlace(const T* source) {
    if (!alive(source)) return nullptr;
    engine::SceneObject* copy = CloneInPlace(source->gameObject());
    return copy ? copy->template GetComponent<T>() : nullptr;
  }
  // Under `parent` at the given world position and rotation, with the source's local scale.
  static engine::SceneObject* CloneWithParent(const engine::SceneObject* source, engine::Transform* parent,
                                              glm::vec3 position, glm::quat rotation);
  // Beside the source (same parent) at the target's world position and rotation, with the
  // source's local scale.
  static engine::SceneObject* CloneAtTrans(const engine::SceneObject* source,
                                           const engine::Transform* target);

  // [Paths] ===================================================================================
  // "/Canvas/Menu" for Menu under the root Canvas; "/Canvas" for the root itself.
  static std::string GetPath(const engine::Transform* node);
  static std::string GetPath(const engine::SceneObject* object) { return GetPath(NodeOf(object)); }
  // "Menu/Button" for the chain Canvas, Menu, Button; "" for a root.
  static std::string GetPathWithoutRoot(const engine::Transform* node);
  static std::string GetPathWithoutRoot(const engine::SceneObject* object) {
    return GetPathWithoutRoot(NodeOf(object));
  }
  // The first scene object the engine holds (active or not, templates included) whose
  // path is the given one with "_inst_" after the leading "/", else the first whose path
  // is the given one. Instances made from a template win over the template itself.
  static engine::Transform* Find(std::string_view path);
  static engine::SceneObject* FindGO(std::string_view path);

  // Depth first below the object (not the object itself), a child's subtree before the
  // next sibling.
  static engine::SceneObject* findChildByName(const engine::SceneObject* object, std::string_view name);
  // The same walk; a match needs the name and a component of kind T.
  template <class T, class N>
  static T* findChildByName(const N* node, std::string_view name) {
    return findChildComponent<T>(ObjectOf(node), name);
  }
  // Among the active loaded objects of kind T, in the engine's order.
  template <class T>
  static T* findObjectByName(std::string_view name) {
    for (T* object : engine::Engine::Get().FindObjectsOfType<T>())
      if (object->name() == name) return object;
    return nullptr;
  }
  // The candidate is a parent, grandparent, ... of the node (not the node itself).
  template <class N>
  static bool isAncector(const N* node, const engine::Transform* candidate) {
    const engine::Transform* start = NodeOf(node);
    if (!start || !candidate) return false;
    for (const engine::Transform* p = start->parent(); p; p = p->parent())
      if (p == candidate) return true;
    return false;
  }
  // The kind-T component of the nearest ancestor (the node itself is not tested).
  template <class T, class N>
  static T* GetParent(const N* node) {
    const engine::SceneObject* object = ObjectOf(node);
    for (const engine::SceneObject* p = object ? object->parent() : nullptr; p; p = p->parent())
      if (T* t = p->template GetComponent<T>()) return t;
    return nullptr;
  }
  // The node's own kind-T component, else the nearest ancestor's.
  template <class T, class N>
  static T* GetComponetInParent(const N* node) {
    for (const engine::SceneObject* p = ObjectOf(node); p; p = p->parent())
      if (T* t = p->template GetComponent<T>()) return t;
    return nullptr;
  }
  // The node's own kind-T component, else the first in the children's subtrees, depth first.
  template <class T, class N>
  static T* GetComponentBy(const N* node) {
    const engine::SceneObject* object = ObjectOf(node);
    if (!alive(object)) return nullptr;
    if (T* t = object->template GetComponent<T>()) return t;
    for (auto& child : object->children())
      if (T* t = GetComponentBy<T>(child.get())) return t;
    return nullptr;
  }
  // Pre-order: the node's first kind-T component, then each child's subtree in order.
  // Inactive objects are included.
  template <class T, class N>
  static void findAllComponents(const N* node, std::vector<T*>& out) {
    const engine::SceneObject* object = ObjectOf(node);
    if (!alive(object)) return;
    if (T* t = object->template GetComponent<T>()) out.push_back(t);
    for (auto& child : object->children()) findAllComponents<T>(child.get(), out);
  }
  template <class T, class N>
  static void GetComponentsBy(const N* node, std::vector<T*>& out) {
    findAllComponents<T>(node, out);
  }
  template <class T, class N>
  static std::vector<T*> GetComponentsBy(const N* node) {
    std::vector<T*> out;
    findAllComponents<T>(node, out);
    return out;
  }
  template <class T, class N>
  static std::vector<T*> getAllComponents(const N* node) {
    return GetComponentsBy<T>(node);
  }

  // [Hierarchy] ===============================================================================
  // Under the new parent with zero position, identity rotation and unit scale.
  static void AddAsRoot(engine::SceneObject* object, engine::SceneObject* newParent);
  // Destroys every direct child right away; the node has no children when it returns.
  template <class N>
  static void ClearChildren(const N* node) {
    clearChildren(ObjectOf(node));
  }
  // Each direct child named `name` is switched and not looked into; other children are
  // searched the same way. The node itself is not tested.
  template <class N>
  static void enableChildrenByName(const N* node, bool active, std::string_view name) {
    enableWhere(ObjectOf(node), active, [&](const engine::SceneObject& o) { return o.name() == name; });
  }
  // The same walk; a child matches when its name contains the text.
  template <class N>
  static void enableByNameContain(const N* node, bool active, std::string_view text) {
    enableWhere(ObjectOf(node), active,
                [&](const engine::SceneObject& o) { return o.name().find(text) != std::string::npos; });
  }
  // The same walk; a child matches when it carries a component of kind T.
  template <class T, class N>
  static void enableByType(const N* node, bool active) {
    enableWhere(ObjectOf(node), active,
                [](const engine::SceneObject& o) { return o.template GetComponent<T>() != nullptr; });
  }
  // Switches the object's kind-T component when it has one with an enabled switch.
  template <class T, class N>
  static void SetCompnentEnable(const N* objectOrComponent, bool enabled) {
    const engine::SceneObject* object = ObjectOf(objectOrComponent);
    if (!alive(object)) return;
    T* component = object->template GetComponent<T>();
    if (!component || !component->hasEnabledSwitch()) return;
    if (auto* behaviour = dynamic_cast<engine::Behaviour*>(static_cast<engine::Component*>(component)))
      behaviour->setEnabled(enabled);
  }
  // Sets the switch of every live element that has one.
  template <class T>
  static void SetEnabled(const std::vector<T*>& components, bool enabled) {
    for (T* c : components) {
      if (!alive(c)) continue;
      if (auto* behaviour = dynamic_cast<engine::Behaviour*>(static_cast<engine::Component*>(c)))
        behaviour->setEnabled(enabled);
    }
  }
  // Marks an object as changed for the authoring tools; the running program has no editor
  // to tell, so it does nothing.
  static void setDirty(const engine::Object* /*object*/) {}

  // [Lists] ===================================================================================
  template <class T>
  static bool ValidIndex(const std::vector<T>& list, int index) {
    return index >= 0 && index < int(list.size());
  }
  template <class T>
  static bool Find(const std::vector<T>& array, const T& value) {
    return IndexOf(array, value) >= 0;
  }
  template <class T>
  static int IndexOf(const std::vector<T>& array, const T& value) {
    for (size_t i = 0; i < array.size(); ++i)
      if (array[i] == value) return int(i);
    return -1;
  }
  // The first live element named exactly `name`. Elements are pointers or Refs.
  template <class E>
  static E GetMember(const std::vector<E>& array, std::string_view name) {
    for (const E& element : array) {
      const engine::Object* object = ObjectPointer(element);
      if (alive(object) && object->name() == name) return element;
    }
    return E{};
  }
  // One provider call per slot, in index order; returns the array it was given.
  template <class T, class F>
  static std::vector<T>& Populate(std::vector<T>& array, F&& provider) {
    for (auto& slot : array) slot = provider();
    return array;
  }
  template <class T>
  static void Swap(std::vector<T>& list, int i, int j) {
    std::swap(list[size_t(i)], list[size_t(j)]);
  }
  // Fisher–Yates from the back with a fresh clock-seeded generator.
  template <class T>
  static void Shuffle(std::vector<T>& list) {
    std::mt19937 generator(ClockSeed());
    int n = int(list.size());
    while (n > 1) {
      const int k = std::uniform_int_distribution<int>(0, n - 1)(generator);
      --n;
      std::swap(list[size_t(k)], list[size_t(n)]);
    }
  }
  // Fisher–Yates from the front with the caller's generator (repeatable with a seed).
  template <class T, class Generator>
  static void Shuffle(std::vector<T>& list, Generator& generator) {
    const int count = int(list.size());
    for (int i = 0; i < count; ++i) {
      const int j = std::uniform_int_distribution<int>(i, count - 1)(generator);
      Swap(list, i, j);
    }
  }
  // A uniformly drawn element of the list after one occurrence of each excluded value has
  // been taken out; none when nothing is left. The list is not changed.
  template <class T>
  static T GetRandom(const std::vector<T>& list, const std::vector<T>* exclude = nullptr) {
    std::vector<T> pool = list;
    if (exclude)
      for (const T& x : *exclude)
        if (int i = IndexOf(pool, x); i >= 0) pool.erase(pool.begin() + i);
    if (pool.empty()) return T{};
    return pool[size_t(RandomRange(0, int(pool.size())))];
  }
  template <class T>
  static void Replace(std::vector<T>& list, const T& oldItem, const T& newItem) {
    const int index = IndexOf(list, oldItem);
    if (index < 0) {
      LogIndexError(index);
      return;
    }
    list[size_t(index)] = newItem;
  }
  template <class T>
  static T Popup(std::vector<T>& list, int index) {
    if (!ValidIndex(list, index)) {
      LogIndexError(index);
      return T{};
    }
    T item = std::move(list[size_t(index)]);
    list.erase(list.begin() + index);
    return item;
  }
  template <class T>
  static T PopupFirst(std::vector<T>& list) {
    if (list.empty()) return LogEmpty<T>();
    return Popup(list, 0);
  }
  template <class T>
  static T PopupLast(std::vector<T>& list) {
    if (list.empty()) return LogEmpty<T>();
    return Popup(list, int(list.size()) - 1);
  }
  template <class T>
  static T FirstItem(const std::vector<T>& list) {
    if (list.empty()) return LogEmpty<T>();
    return list.front();
  }
  template <class T>
  static T LastItem(const std::vector<T>& list) {
    if (list.empty()) return LogEmpty<T>();
    return list.back();
  }

  // [Text] ====================================================================================
  // " [0]   first<divider> [1]   second<divider>..."; "" for an empty array.
  template <class T>
  static std::string toString(const std::vector<T>& array, std::string_view divider) {
    std::string out;
    for (size_t i = 0; i < array.size(); ++i) {
      out += " [";
      out += std::to_string(i);
      out += "]   ";
      out += TextOf(array[i]);
      out += divider;
    }
    return out;
  }
  // The elements' texts, one per line, no line feed at the end.
  template <class T>
  static std::string ToText(const std::vector<T>& array) {
    std::string out;
    for (size_t i = 0; i < array.size(); ++i) {
      if (i) out += '\n';
      out += TextOf(array[i]);
    }
    return out;
  }
  // The text form used by toString and ToText: texts as they are, numbers in decimal,
  // True/False, engine objects by name ("null" for none), anything else through <<.
  template <class T>
  static std::string TextOf(const T& value);

  static bool IsNullOrEmpty(const char* text) { return !text || !*text; }
  static bool IsNullOrEmpty(std::string_view text) { return text.empty(); }
  static bool IsNullOrEmpty(const std::string& text) { return text.empty(); }
  static bool IsNullOrEmpty(const std::optional<std::string>& text) { return !text || text->empty(); }
  template <class S>
  static bool NotNullOrEmpty(const S& text) {
    return !IsNullOrEmpty(text);
  }

  // Rounded half to even: 2.5 gives 2, 3.5 gives 4. Saturates beyond the int range.
  static int ToInt(float value);
  static int ToInt(double value) { return ToInt(float(value)); }
  static int ToInt(bool value) { return value ? 1 : 0; }
  static int ToInt(int value) { return value; }  // keeps ToInt(3) from being ambiguous
  // Decimal, optional surrounding white space and sign; the default for none, "", text
  // that is no integer or one outside the range.
  static int ToInt(const char* text, int fallback);
  static int ToInt(std::string_view text, int fallback);
  static int64_t ToLong(const char* text, int64_t fallback);
  static int64_t ToLong(std::string_view text, int64_t fallback);

  // The fractional part with the value's sign: −1.25 gives −0.25.
  static float Frec(float value);
  static float Clamp01(float value);
  static bool Between(int value, int min, int max) { return min <= value && value <= max; }
  static bool Between(float value, float min, float max) { return min <= value && value <= max; }
  // Mixed number kinds (Between(alpha, 0, 1) with a float alpha): compared as floats when
  // any of them is one, instead of the call being ambiguous.
  template <class V, class L, class H>
  requires(std::is_arithmetic_v<V>&& std::is_arithmetic_v<L>&& std::is_arithmetic_v<H>) static bool Between(
      V value, L min, H max) {
    if constexpr (std::is_floating_point_v<V> || std::is_floating_point_v<L> || std::is_floating_point_v<H>)
      return Between(float(value), float(min), float(max));
    else
      return Between(int(value), int(min), int(max));
  }
  static bool Between(glm::vec2 v, float min, float max) {
    return Between(v.x, min, max) && Between(v.y, min, max);
  }
  static bool Between(glm::vec3 v, float min, float max) {
    return Between(v.x, min, max) && Between(v.y, min, max) && Between(v.z, min, max);
  }
  // An error line, attached to the component when one is given.
  static void LogError(const engine::Component* component, std::string_view message);

  // [Arabic text] =============================================================================
  // Any letter of the Arabic block U+0627..U+0649 (alef to alef maksura).
  static bool IsArabic(std::string_view utf8);
  // A text worth looking up as a key: no Arabic letter, not empty, and some Latin letter.
  static bool IsLocalizable(std::string_view utf8);
  // White space trimmed at both ends, then the pieces between single spaces in reverse
  // order (empty pieces kept), so a line of shaped words reads right to left.
  static std::string FlipWords(std::string_view utf8);
  // The first text component on the button's object or below it, on active objects only.
  template <class B>
  static engine::Text* TextComponent(const B* button) {
    const engine::SceneObject* object = ObjectOf(button);
    return alive(object) ? object->template GetComponentInChildren<engine::Text>(false) : nullptr;
  }

  // [Elsewhere] ===============================================================================
  // Members whose work belongs to a subsystem above this one. They are declared here so
  // every caller writes UTILES::..., and defined in the library named: a program that calls
  // one links that library.
  //
  // src/localization — the display string of a text: shaped, right to left.
  static std::string ToArabic(std::string_view text);
  // src/localization — through the object's text localizer when it has one (the new text
  // is its key), else straight into the text component.
  static void SetTextValue(engine::Text* text, std::string_view value);
  // src/hud — the object's panel fade effect, added when missing, switched on or off.
  static void SetFadeEnable(engine::SceneObject* panel, bool on);
  static void SetFadeEnable(engine::Transform* node, bool on) { SetFadeEnable(ObjectOf(node), on); }

  // [Colours] =================================================================================
  // "#RRGGBBAA", upper case; a float colour is clamped and truncated to bytes first.
  static std::string ToGUIHex(const engine::Color32& color);
  static std::string ToGUIHex(const engine::Color& color);
  // a in bits 24–31, r 16–23, g 8–15, b 0–7 (opaque colours are negative).
  static int32_t ToArgb(const engine::Color& color);
  // "<color=#RRGGBBAA>text</color>"; "" stays "".
  static std::string Coloring(std::string_view text, const engine::Color32& color);
  static std::string Coloring(std::string_view text, const engine::Color& color);
  // "<b>..</b>", "<i>..</i>" or "<b><i>..</i></b>"; "" and unknown styles stay as they are.
  static std::string Styling(std::string_view text, FontStyle style);
  static std::string Styling(std::string_view text, bool bold, bool italic);
  // Colour inside, style tags outside.
  static std::string Styling(std::string_view text, const engine::Color32& color, bool bold, bool italic);
  // The graphic's colour alpha (0 for none) / the same colour with a new alpha.
  static float GetAlpha(const engine::Graphic* graphic) { return alive(graphic) ? graphic->color().a : 0.0f; }
  static void SetAlpha(engine::Graphic* graphic, float alpha);

  // [Rectangles] ==============================================================================
  static engine::RectTransform* GetRect(const engine::SceneObject* object) {
    return alive(object) ? dynamic_cast<engine::RectTransform*>(object->transform()) : nullptr;
  }
  template <class T>
  requires std::is_base_of_v<engine::Component, T>
  static engine::RectTransform* GetRect(const T* component) {
    return alive(component) ? GetRect(component->gameObject()) : nullptr;
  }
  template <class T>
  static engine::Graphic* GetGraphic(const T* component) {
    return alive(component) ? component->template GetComponent<engine::Graphic>() : nullptr;
  }
  // Mirrors the anchors left to right; pivot, position and size stay.
  static void FlipAnchorHorizontaly(engine::RectTransform* rect);
  // Top-right minus bottom-left world corner.
  static glm::vec2 GetAchoredSize(const engine::RectTransform* rect);
  // `center` gets the world centre; the result is the centre in the parent's unit square.
  static glm::vec2 GetAchoredCenter(const engine::RectTransform* rect, glm::vec2& center);
  // Either the bottom-left or the top-right corner inside the parent (edges included).
  static bool IsVisible(const engine::RectTransform* rect, const engine::RectTransform* parent);
  // Anchors the element to where it lies in its parent, with zero offsets, so it keeps its
  // place and from then on stretches with the parent.
  static void SetCustomAnchor(engine::RectTransform* rect);
  // The box around the world corners, in the rectangle's own local space.
  static Bounds GetBounds(const engine::RectTransform* rect);
  static Bounds InternalGetBounds(const glm::vec3 (&corners)[4], const glm::mat4& matrix);

  // [Textures] ================================================================================
  // "<width>imageW<height>imageH<base64 of the PNG>".
  static std::string getStringData(const engine::Texture* texture);
  // Loads such a text into the texture; false, with the reason logged, when the text is
  // not one ("empty data", "no image width in data", "no image height in data", a size or
  // image that does not read). The texture is unchanged on failure.
  static bool setFromStringData(engine::Texture* texture, std::string_view data);
  // None, silently, when no file is there; none with an error when it is no image.
  static engine::Texture* LoadPNG(const std::string& path);

  // [Bytes, time] =============================================================================
  // Little-endian: a 16-bit count, then r, g, b, a of each colour as IEEE singles. The
  // buffer length has to fit 16 bits, so at most 4095 colours: more is logged as an
  // error and gives none rather than a buffer that does not hold them.
  static constexpr int kMaxSerializedColors = 4095;
  static std::optional<std::vector<uint8_t>> Serialize(const std::vector<engine::Color>& colors);
  static std::optional<std::vector<uint8_t>> Serialize(const std::vector<engine::Color>* colors);
  // Fewer than two bytes: an error and none. Bytes shorter than the count needs: an
  // error, the colours read so far and (0, 0, 0, 0) for the rest.
  static std::optional<std::vector<engine::Color>> DeserializeColor(const std::vector<uint8_t>* bytes);
  static std::optional<std::vector<engine::Color>> DeserializeColor(const std::vector<uint8_t>& bytes) {
    return DeserializeColor(&bytes);
  }
  // The epoch plus the milliseconds, in local time. A value outside the calendar is
  // logged as an error and gives the epoch (UTC).
  static DateTime UnixTimeStampToDateTime(int64_t milliseconds);
  // Milliseconds since the epoch, now (UTC), rounded half to even.
  static int64_t GetNow();

 private:
  template <class E>
  static const engine::Object* ObjectPointer(const E& element) {
    if constexpr (std::is_pointer_v<E>) {
      return element;
    } else {
      return element.get();  // a Ref
    }
  }
  template <class T>
  static T* findChildComponent(const engine::SceneObject* object, std::string_view name) {
    if (!alive(object)) return nullptr;
    for (auto& child : object->children()) {
      if (!alive(child.get())) continue;
      if (child->name() == name)
        if (T* t = child->template GetComponent<T>()) return t;
      if (T* t = findChildComponent<T>(child.get(), name)) return t;
    }
    return nullptr;
  }
  static void clearChildren(engine::SceneObject* object);
  static void enableWhere(engine::SceneObject* object, bool active,
                          const std::function<bool(const engine::SceneObject&)>& matches);
  static void LogIndexError(int index);
  template <class T>
  static T LogEmpty() {
    engine::Debug::LogError("list is empty");
    return T{};
  }
  static uint32_t ClockSeed();
  static std::string FloatText(float value);  // shortest text that reads back the same
  static std::string FloatText(double value);
};

// ---------------------------------------------------------------------------------------------
template <class T>
std::string UTILES::TextOf(const T& value) {
  using V = std::remove_cv_t<T>;
  if constexpr (std::is_convertible_v<const V&, std::string_view>) {
    return std::string(std::string_view(value));
  } else if constexpr (std::is_same_v<V, bool>) {
    return value ? "True" : "False";
  } else if constexpr (std::is_integral_v<V>) {
    return std::to_string(value);
  } else if constexpr (std::is_floating_point_v<V>) {
    if constexpr (std::is_same_v<V, float>)
      return FloatText(value);
    else
      return FloatText(double(value));
  } else if constexpr (std::is_enum_v<V>) {
    return std::to_string(static_cast<std::underlying_type_t<V>>(value));
  } else if constexpr (std::is_pointer_v<V> &&
                       std::is_base_of_v<engine::Object, std::remove_cv_t<std::remove_pointer_t<V>>>) {
    return alive(value) ? value->name() : std::string("null");
  } else {
    std::ostringstream out;
    out << value;
    return out.str();
  }
}

}  // namespace hikaya
