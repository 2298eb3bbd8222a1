#pragma once
// Descriptions of the C++ value types a reflected member may have, and how each converts
// to and from a Value. TypeOf<T>() gives the one description of T.
//
// Supported: bool, int, float, std::string, enums (registered with their names, see
// registry.h), glm::vec2/vec3/vec4, Color, glm::quat, Ref<T> for any Object kind T,
// std::vector of any supported type, records (plain structs registered as record kinds)
// and UIEvent<...> (its persistent listeners).

#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "engine/core/event.h"
#include "engine/reflect/value.h"

namespace engine {

class KindInfo;
class EnumInfo;

enum class TypeKind {
  Bool,
  Int,
  Float,
  String,
  Enum,
  Vec2,
  Vec3,
  Vec4,
  Color,
  Quat,
  Reference,
  List,
  Record,
  Event
};

struct TypeDesc {
  TypeKind kind;
  const std::type_info* type;                       // the C++ type itself
  const TypeDesc* element = nullptr;                // List: the element type
  const std::type_info* target = nullptr;           // Reference: the referenced kind
  const void* (*accepts)(const Object*) = nullptr;  // Reference: non-null when the object is of that kind
  Value (*read)(const void* storage) = nullptr;
  // Type-checked: on a mismatch nothing changes and `error` says what was expected.
  bool (*write)(void* storage, const Value& value, std::string* error) = nullptr;

  // "bool", "int", "float", "string", "vec2", ..., the enum or record kind name,
  // "Ref<Texture>" (the registered kind name when known), "list of <element>", "event".
  std::string name() const;
  // Record and enum details, looked up in the registry (null when not registered).
  const KindInfo* record() const;
  const EnumInfo* enumInfo() const;
  // True when the type holds object references anywhere (references, lists or records of
  // them, event listeners).
  bool holdsReferences() const;
};

// The description of a C++ type already seen by TypeOf (used to convert the argument of an
// event passed to a wired method); null when unknown.
const TypeDesc* FindTypeDesc(const std::type_info& type);

namespace detail {
void RememberTypeDesc(const TypeDesc* desc);
bool WrongType(const TypeDesc& desc, const Value& value, std::string* error);
Value ReadRecord(const std::type_info& type, const void* storage);
bool WriteRecord(const std::type_info& type, void* storage, const Value& value, std::string* error);
bool EnumFromValue(const std::type_info& type, const Value& value, int& out, std::string* error);

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {
  using Element = T;
};
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
  using Target = T;
};
template <class T>
struct IsEvent : std::false_type {};
template <class... A>
struct IsEvent<UIEvent<A...>> : std::true_type {};

template <class T>
constexpr TypeKind KindOfType() {
  if constexpr (std::is_same_v<T, bool>)
    return TypeKind::Bool;
  else if constexpr (std::is_same_v<T, int>)
    return TypeKind::Int;
  else if constexpr (std::is_same_v<T, float>)
    return TypeKind::Float;
  else if constexpr (std::is_same_v<T, std::string>)
    return TypeKind::String;
  else if constexpr (std::is_enum_v<T>)
    return TypeKind::Enum;
  else if constexpr (std::is_same_v<T, glm::vec2>)
    return TypeKind::Vec2;
  else if constexpr (std::is_same_v<T, glm::vec3>)
    return TypeKind::Vec3;
  else if constexpr (std::is_same_v<T, glm::vec4>)
    return TypeKind::Vec4;
  else if constexpr (std::is_same_v<T, Color>)
    return TypeKind::Color;
  else if constexpr (std::is_same_v<T, glm::quat>)
    return TypeKind::Quat;
  else if constexpr (IsRef<T>::value)
    return TypeKind::Reference;
  else if constexpr (IsVector<T>::value)
    return TypeKind::List;
  else if constexpr (IsEvent<T>::value)
    return TypeKind::Event;
  else {
    static_assert(std::is_class_v<T> && !std::is_base_of_v<Object, T>,
                  "reflected members hold values or Ref<T>; an object is referenced through Ref<T>");
    return TypeKind::Record;
  }
}

// Same-type values are assigned; an Int is accepted where a Float is expected.
template <class T>
bool WritePlain(const TypeDesc& desc, void* storage, const Value& value, std::string* error) {
  if constexpr (std::is_same_v<T, float>) {
    if (auto* i = value.as<int>()) {
      *static_cast<float*>(storage) = float(*i);
      return true;
    }
  }
  if (auto* v = value.as<T>()) {
    *static_cast<T*>(storage) = *v;
    return true;
  }
  return WrongType(desc, value, error);
}
}  // namespace detail

template <class T>
const TypeDesc& TypeOf();

namespace detail {
template <class T>
TypeDesc MakeTypeDesc() {
  TypeDesc d{KindOfType<T>(), &typeid(T)};
  constexpr TypeKind kind = KindOfType<T>();
  if constexpr (kind == TypeKind::Enum) {
    d.read = [](const void* p) { return Value(int(*static_cast<const T*>(p))); };
    d.write = [](void* p, const Value& v, std::string* error) {
      int raw = 0;
      if (!EnumFromValue(typeid(T), v, raw, error)) return false;
      *static_cast<T*>(p) = T(raw);
      return true;
    };
  } else if constexpr (kind == TypeKind::Reference) {
    using Target = typename IsRef<T>::Target;
    d.target = &typeid(Target);
    d.accepts = [](const Object* o) -> const void* { return dynamic_cast<const Target*>(o); };
    d.read = [](const void* p) {  // none for a null or destroyed target
      Object* o = static_cast<const T*>(p)->get();
      return o ? Value(Ref<Object>(o)) : Value();
    };
    d.write = [](void* p, const Value& v, std::string* error) {
      if (v.isNone()) {
        *static_cast<T*>(p) = nullptr;
        return true;
      }
      if (!v.as<Ref<Object>>()) return WrongType(TypeOf<T>(), v, error);
      Object* o = v.object();
      auto* typed = dynamic_cast<Target*>(o);
      if (o && !typed) {
        if (error)
          *error = "expected a reference to " + TypeOf<T>().name() + ", not to \"" + o->name() + "\"";
        return false;
      }
      *static_cast<T*>(p) = typed;
      return true;
    };
  } else if constexpr (kind == TypeKind::List) {
    using E = typename IsVector<T>::Element;
    d.element = &TypeOf<E>();
    d.read = [](const void* p) {
      Value::List list;
      for (const E& e : *static_cast<const T*>(p)) list.push_back(TypeOf<E>().read(&e));
      return Value(std::move(list));
    };
    d.write = [](void* p, const Value& v, std::string* error) {
      auto* list = v.as<Value::List>();
      if (!list) return WrongType(TypeOf<T>(), v, error);
      T fresh;  // all or nothing
      fresh.reserve(list->size());
      for (size_t i = 0; i < list->size(); ++i) {
        E e{};
        std::string why;
        if (!TypeOf<E>().write(&e, (*list)[i], &why)) {
          if (error) *error = "element " + std::to_string(i) + ": " + why;
          return false;
        }
        fresh.push_back(std::move(e));
      }
      *static_cast<T*>(p) = std::move(fresh);
      return true;
    };
  } else if constexpr (kind == TypeKind::Event) {
    d.read = [](const void* p) { return Value(static_cast<const T*>(p)->persistentListeners()); };
    d.write = [](void* p, const Value& v, std::string* error) {
      auto* listeners = v.as<Value::Listeners>();
      if (!listeners) return WrongType(TypeOf<T>(), v, error);
      static_cast<T*>(p)->persistentListeners() = *listeners;  // runtime listeners stay
      return true;
    };
  } else if constexpr (kind == TypeKind::Record) {
    d.read = [](const void* p) { return ReadRecord(typeid(T), p); };
    d.write = [](void* p, const Value& v, std::string* error) {
      T fresh = *static_cast<T*>(p);  // all or nothing
      if (!WriteRecord(typeid(T), &fresh, v, error)) return false;
      *static_cast<T*>(p) = std::move(fresh);
      return true;
    };
  } else {
    d.read = [](const void* p) { return Value(*static_cast<const T*>(p)); };
    d.write = [](void* p, const Value& v, std::string* error) {
      return WritePlain<T>(TypeOf<T>(), p, v, error);
    };
  }
  return d;
}
}  // namespace detail

template <class T>
const TypeDesc& TypeOf() {
  static const TypeDesc* desc = [] {
    auto* d = new TypeDesc(detail::MakeTypeDesc<T>());  // lives for the process
    detail::RememberTypeDesc(d);
    return d;
  }();
  return *desc;
}

// Typed conversions through a type's description: the same checks as a member write.
template <class T>
Value ToValue(const T& value) {
  return TypeOf<T>().read(&value);
}
template <class T>
bool FromValue(const Value& value, T& out, std::string* error = nullptr) {
  T fresh = out;
  if (!TypeOf<T>().write(&fresh, value, error)) return false;
  out = std::move(fresh);
  return true;
}
// Is the member's type T? (Compare descriptions by C++ type: each library may hold its own
// copy of a description.)
template <class T>
bool IsType(const TypeDesc* type) {
  return type && *type->type == typeid(T);
}

}  // namespace engine
