#pragma once
// REF: members of objects read and written by name at run time, through the kind registry,
// and the search for the component fields that hold a given object. For tools and
// debugging; nothing in the app depends on it.
//
//   auto page = REF::GetComponentValue<int>(controller, "currentPage");
//   REF::SetComponentValue<std::string>(themed, "sprite.path", "UI/StarOn");   // one level deep
//   for (auto& [component, field] : REF::GetSceneObjectsAllFields(texture)) ...
//
// A lookup walks from the object's own kind through its bases, stopping before the root
// kind: on each kind first a public property of exactly the asked type that can be both
// read and written, then an instance field of that name (public or not). A dotted name uses
// its first two parts: the first names a member of the component (a property that can be
// read and written, else a field), the second a member of that member's value (an object,
// or a record such as a vector or a link). Failures are logged and give none or change
// nothing.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/reflect/registry.h"
#include "engine/reflect/type_desc.h"
#include "engine/reflect/value.h"

namespace hikaya {

class REF {
 public:
  REF() = delete;

  struct ComponentField {
    engine::Component* component;
    const engine::FieldInfo* fieldInfo;
  };

  template <class T>
  static std::optional<T> GetObjectValue(const engine::Object* object, std::string_view name) {
    return As<T>(GetObjectValue(object, name, engine::TypeOf<T>()));
  }
  template <class T>
  static void SetObjectValue(engine::Object* object, std::string_view name, const T& value) {
    SetObjectValue(object, name, engine::TypeOf<T>(), engine::ToValue(value));
  }
  template <class T>
  static std::optional<T> GetComponentValue(const engine::Component* component, std::string_view name) {
    return As<T>(GetComponentValue(component, name, engine::TypeOf<T>()));
  }
  template <class T>
  static void SetComponentValue(engine::Component* component, std::string_view name, const T& value) {
    SetComponentValue(component, name, engine::TypeOf<T>(), engine::ToValue(value));
  }
  template <class T>
  static std::optional<T> GetComponentStaticValue(const engine::KindInfo& kind, std::string_view name) {
    return As<T>(GetComponentStaticValue(kind, name, engine::TypeOf<T>()));
  }
  template <class T>
  static void SetComponentStaticValue(const engine::KindInfo& kind, std::string_view name, const T& value) {
    SetComponentStaticValue(kind, name, engine::TypeOf<T>(), engine::ToValue(value));
  }

  // Instance fields of the object's kind, then of each base, that hold this very object.
  static std::vector<const engine::FieldInfo*> GetObjectAllFields(const engine::Object* object,
                                                                  const engine::Object* value);
  static std::vector<ComponentField> GetSceneObjectAllFields(const engine::SceneObject* sceneObject,
                                                             const engine::Object* value);
  // Over every scene object the engine holds, active or not, in its order.
  static std::vector<ComponentField> GetSceneObjectsAllFields(const engine::Object* value);

  // The type-erased forms behind the templates: `type` is the asked type T.
  static std::optional<engine::Value> GetObjectValue(const engine::Object* object, std::string_view name,
                                                     const engine::TypeDesc& type);
  static void SetObjectValue(engine::Object* object, std::string_view name, const engine::TypeDesc& type,
                             const engine::Value& value);
  static std::optional<engine::Value> GetComponentValue(const engine::Component* component, std::string_view name,
                                                        const engine::TypeDesc& type);
  static void SetComponentValue(engine::Component* component, std::string_view name, const engine::TypeDesc& type,
                                const engine::Value& value);
  static std::optional<engine::Value> GetComponentStaticValue(const engine::KindInfo& kind, std::string_view name,
                                                              const engine::TypeDesc& type);
  static void SetComponentStaticValue(const engine::KindInfo& kind, std::string_view name,
                                      const engine::TypeDesc& type, const engine::Value& value);

 private:
  template <class T>
  static std::optional<T> As(const std::optional<engine::Value>& value) {
    if (!value || value->isNone()) return std::nullopt;
    T out{};
    if (!engine::FromValue(*value, out)) return std::nullopt;
    return out;
  }
};

}  // namespace hikaya
