#pragma once
// The kind registry: object kinds and records with their fields, properties and methods.
//
// Registration lives in each kind's own source file, at namespace scope of the kind:
//
//   HIKAYA_REFLECT(BookController, Behaviour) {
//     kind.field("currentPage", &BookController::currentPage)
//         .field("pagePrefab", &BookController::pagePrefab)          // Ref<BookPage>
//         .property("Count", &BookController::Count)                 // read-only
//         .method("OnDrag", &BookController::OnDrag)                 // zero or one argument
//         .markers({"HideInInspector"})                              // on the last member
//         .nonPublic();                                              // so is this
//   }
//   HIKAYA_REFLECT_RECORD(BookItem) { kind.field("bookName", &BookItem::bookName); }
//   HIKAYA_REFLECT_ENUM(Language, {"English", Language::English}, {"Arabic", Language::Arabic});
//
// The body runs from a static initialiser before main (libraries are linked whole, so the
// registration survives the static link). Fields that are private are reached by putting
// HIKAYA_REFLECT_FRIEND(BookController); inside the class.
//
// Fields are what data files read and write and what cloning copies; a field may also be
// backed by a getter/setter pair (kind.field("localPosition", &T::localPosition,
// &T::setLocalPosition)). Properties are getter/setter pairs visible to lookups by name but
// not serialised. Kinds are looked up by name or by C++ type; a kind's members include its
// base kinds' (searched from the kind itself towards Object).

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/reflect/type_desc.h"
#include "engine/reflect/value.h"

namespace engine {

class KindInfo;
namespace detail {
struct KindAccess;
}

struct MemberInfo {
  std::string name;
  const TypeDesc* type = nullptr;
  const KindInfo* owner = nullptr;  // the kind that declares it
  bool isStatic = false;
  bool isPublic = true;
  std::vector<std::string> markers;
};

// A serialised field. `self` is a pointer to the declaring kind (KindInfo::self).
struct FieldInfo : MemberInfo {
  std::function<void*(void* self)> address;  // null for a field backed by accessors
  std::function<Value(const void* self)> get;
  std::function<bool(void* self, const Value& value, std::string* error)> set;
};

struct PropertyInfo : MemberInfo {
  bool readable = false;
  bool writable = false;
  std::function<Value(const void* self)> get;                                   // when readable
  std::function<bool(void* self, const Value& value, std::string* error)> set;  // when writable
};

struct MethodInfo {
  std::string name;
  const KindInfo* owner = nullptr;
  const TypeDesc* parameter = nullptr;  // null: takes no argument
  // `argument` is converted to the parameter type (ignored when it takes none).
  std::function<bool(void* self, const Value* argument, std::string* error)> invoke;
  // Calls with a pointer to a value of exactly the parameter's C++ type.
  std::function<void(void* self, const void* argument)> invokeRaw;
};

class KindInfo {
 public:
  const std::string& name() const { return name_; }
  const std::type_info& type() const { return *type_; }
  // The registered base kind (null for Object, records, or a base nobody registered).
  const KindInfo* base() const;
  bool isRecord() const { return isRecord_; }
  // Is this kind `other` or derived from it?
  bool IsA(const KindInfo& other) const;

  // Creation: only concrete kinds with a default constructor have a factory.
  bool canCreate() const { return bool(make_); }
  std::unique_ptr<Object> Create() const;  // detached (components before AddComponent)
  Object* CreateFreeStanding() const;      // owned by the engine's object store (data assets)

  // A kind's own way of copying an object (set with copiedBy); Instantiate of an asset uses it
  // instead of copying the fields.
  bool hasCopier() const { return bool(copy_); }
  Object* Copy(const Object* source) const { return copy_ ? copy_(source) : nullptr; }

  // The object as a pointer to this kind (for member accessors), or null when it is not one.
  void* self(Object* object) const { return object && cast_ ? cast_(object) : nullptr; }
  const void* self(const Object* object) const { return self(const_cast<Object*>(object)); }

  // Own members, in registration order.
  const std::vector<FieldInfo>& ownFields() const { return fields_; }
  const std::vector<PropertyInfo>& ownProperties() const { return properties_; }
  const std::vector<MethodInfo>& ownMethods() const { return methods_; }

  // Searches from this kind through its bases; first match wins.
  const FieldInfo* FindField(std::string_view name) const;
  const PropertyInfo* FindProperty(std::string_view name) const;
  const MethodInfo* FindMethod(std::string_view name) const;
  // All fields, base kinds' first (the order data files are written in).
  std::vector<const FieldInfo*> AllFields() const;

 private:
  template <class C>
  friend class KindBuilder;
  friend class Registry;
  friend struct detail::KindAccess;
  std::string name_;
  const std::type_info* type_ = nullptr;
  const std::type_info* baseType_ = nullptr;
  mutable const KindInfo* base_ = nullptr;
  bool isRecord_ = false;
  std::function<std::unique_ptr<Object>()> make_;
  std::function<Object*()> makeFreeStanding_;
  std::function<Object*(const Object*)> copy_;
  void* (*cast_)(Object*) = nullptr;
  std::vector<FieldInfo> fields_;
  std::vector<PropertyInfo> properties_;
  std::vector<MethodInfo> methods_;
};

class EnumInfo {
 public:
  const std::string& name() const { return name_; }
  const std::vector<std::pair<std::string, int>>& values() const { return values_; }
  const std::string* NameOf(int value) const;
  std::optional<int> ValueOf(std::string_view name) const;

 private:
  friend class Registry;
  std::string name_;
  std::vector<std::pair<std::string, int>> values_;
};

// One reference-holding field of an object and the objects it refers to right now.
struct ReferenceField {
  const FieldInfo* field;
  std::vector<Object*> targets;  // live targets only, in the order the value holds them
};

class Registry {
 public:
  // Lookup ---------------------------------------------------------------------------------
  static const KindInfo* Find(std::string_view name);
  static const KindInfo* Find(const std::type_info& type);
  // The kind of an object's dynamic type; an unregistered subclass gives null.
  static const KindInfo* KindOf(const Object* object);
  static const EnumInfo* FindEnum(const std::type_info& type);
  static std::vector<const KindInfo*> AllKinds();  // registration order
  // True when `kind` is `base` or derives from it as registered (false if either is unknown).
  static bool IsA(const std::type_info& kind, const std::type_info& base);

  // Creation by name -----------------------------------------------------------------------
  // Null, with an error logged, for an unknown or abstract kind.
  static std::unique_ptr<Object> Create(std::string_view kindName);

  // Members by name ------------------------------------------------------------------------
  // A field, or else a readable property; none (with `error` set) when there is neither.
  static std::optional<Value> Get(const Object* object, std::string_view member,
                                  std::string* error = nullptr);
  // A field, or else a writable property; refuses a value of the wrong type and leaves the
  // member unchanged. Static members ignore `object`'s identity but still need its kind.
  static bool Set(Object* object, std::string_view member, const Value& value, std::string* error = nullptr);
  // Static properties and fields of a kind.
  static std::optional<Value> GetStatic(const KindInfo& kind, std::string_view member,
                                        std::string* error = nullptr);
  static bool SetStatic(const KindInfo& kind, std::string_view member, const Value& value,
                        std::string* error = nullptr);
  // Calls a method by name with no argument or with one (converted to its parameter type).
  static bool Invoke(Object* object, std::string_view method, const Value* argument = nullptr,
                     std::string* error = nullptr);

  // References -----------------------------------------------------------------------------
  // The fields of an object that hold references (directly, in lists, records or event
  // listeners), in AllFields order, each with its current live targets.
  static std::vector<ReferenceField> ReferenceFields(const Object* object);
  // Rewrites every reference held by `value` through `map` (which returns its argument to
  // keep a reference). Listeners' targets are rewritten too.
  static Value MapReferences(const Value& value, const std::function<Object*(Object*)>& map);

  // Registration (through the macros) ---------------------------------------------------------
  static KindInfo& Add(std::string name, const std::type_info& type, const std::type_info* base,
                       bool isRecord);
  static void AddEnum(std::string name, const std::type_info& type,
                      std::vector<std::pair<std::string, int>> values);
};

// Registration builder ---------------------------------------------------------------------------

namespace detail {
template <class F>
struct Getter;
template <class C, class R>
struct Getter<R (C::*)() const> {
  using Value = std::decay_t<R>;
};
template <class C, class R>
struct Getter<R (C::*)()> {
  using Value = std::decay_t<R>;
};
template <class R>
struct Getter<R (*)()> {
  using Value = std::decay_t<R>;
};
template <class F>
struct Setter;
template <class C, class R, class A>
struct Setter<R (C::*)(A)> {
  using Value = std::decay_t<A>;
};
template <class R, class A>
struct Setter<R (*)(A)> {
  using Value = std::decay_t<A>;
};
}  // namespace detail

template <class C>
class KindBuilder {
 public:
  explicit KindBuilder(KindInfo& info) : info_(info) {}

  // A field by member pointer (public unless `isPublic` is false).
  template <class M>
  KindBuilder& field(std::string name, M C::*member, bool isPublic = true) {
    FieldInfo f = member_<FieldInfo, M>(std::move(name));
    f.isPublic = isPublic;
    f.address = [member](void* self) -> void* { return &(static_cast<C*>(self)->*member); };
    f.get = [member](const void* self) { return TypeOf<M>().read(&(static_cast<const C*>(self)->*member)); };
    f.set = [member](void* self, const Value& v, std::string* error) {
      return TypeOf<M>().write(&(static_cast<C*>(self)->*member), v, error);
    };
    return addField(std::move(f));
  }
  // A serialised field kept behind a getter and a setter.
  template <class G, class S>
  KindBuilder& field(std::string name, G getter, S setter) {
    using M = typename detail::Getter<G>::Value;
    static_assert(std::is_same_v<M, typename detail::Setter<S>::Value>,
                  "getter and setter disagree on the type");
    FieldInfo f = member_<FieldInfo, M>(std::move(name));
    f.get = [getter](const void* self) {
      const M v = (static_cast<const C*>(self)->*getter)();
      return TypeOf<M>().read(&v);
    };
    f.set = [setter, getter](void* self, const Value& v, std::string* error) {
      M tmp = (static_cast<const C*>(self)->*getter)();
      if (!TypeOf<M>().write(&tmp, v, error)) return false;
      (static_cast<C*>(self)->*setter)(tmp);
      return true;
    };
    return addField(std::move(f));
  }
  template <class M>
  KindBuilder& staticField(std::string name, M* variable, bool isPublic = true) {
    FieldInfo f = member_<FieldInfo, M>(std::move(name));
    f.isStatic = true;
    f.isPublic = isPublic;
    f.address = [variable](void*) -> void* { return variable; };
    f.get = [variable](const void*) { return TypeOf<M>().read(variable); };
    f.set = [variable](void*, const Value& v, std::string* error) {
      return TypeOf<M>().write(variable, v, error);
    };
    return addField(std::move(f));
  }

  // A property: getter (const member function or static function) and optional setter.
  template <class G, class S = std::nullptr_t>
  KindBuilder& property(std::string name, G getter, S setter = nullptr) {
    using M = typename detail::Getter<G>::Value;
    PropertyInfo p = member_<PropertyInfo, M>(std::move(name));
    p.isStatic = !std::is_member_function_pointer_v<G>;
    p.readable = true;
    p.get = [getter](const void* self) {
      const M v = call(getter, self);
      return TypeOf<M>().read(&v);
    };
    if constexpr (!std::is_null_pointer_v<S>) {
      static_assert(std::is_same_v<M, typename detail::Setter<S>::Value>,
                    "getter and setter disagree on the type");
      p.writable = true;
      p.set = setterFor<M>(setter);
    }
    info_.properties_.push_back(std::move(p));
    last_ = &info_.properties_.back();
    return *this;
  }
  template <class S>
  KindBuilder& writeOnlyProperty(std::string name, S setter) {
    using M = typename detail::Setter<S>::Value;
    PropertyInfo p = member_<PropertyInfo, M>(std::move(name));
    p.isStatic = !std::is_member_function_pointer_v<S>;
    p.writable = true;
    p.set = setterFor<M>(setter);
    info_.properties_.push_back(std::move(p));
    last_ = &info_.properties_.back();
    return *this;
  }

  // A method with no argument or one; its result, if any, is dropped.
  template <class R>
  KindBuilder& method(std::string name, R (C::*m)()) {
    MethodInfo mi;
    mi.name = std::move(name);
    mi.owner = &info_;
    mi.invoke = [m](void* self, const Value*, std::string*) {
      (static_cast<C*>(self)->*m)();
      return true;
    };
    mi.invokeRaw = [m](void* self, const void*) { (static_cast<C*>(self)->*m)(); };
    info_.methods_.push_back(std::move(mi));
    return *this;
  }
  template <class R, class A>
  KindBuilder& method(std::string name, R (C::*m)(A)) {
    using P = std::decay_t<A>;
    MethodInfo mi;
    mi.name = std::move(name);
    mi.owner = &info_;
    mi.parameter = &TypeOf<P>();
    mi.invoke = [m](void* self, const Value* arg, std::string* error) {
      P tmp{};
      if (!arg) {
        if (error) *error = "needs an argument of type " + TypeOf<P>().name();
        return false;
      }
      if (!TypeOf<P>().write(&tmp, *arg, error)) return false;
      (static_cast<C*>(self)->*m)(tmp);
      return true;
    };
    mi.invokeRaw = [m](void* self, const void* arg) {
      (static_cast<C*>(self)->*m)(*static_cast<const P*>(arg));
    };
    info_.methods_.push_back(std::move(mi));
    return *this;
  }

  // The kind copies itself (a free-standing copy, e.g. Material::Clone) when its fields do not
  // say everything.
  template <class R>
  KindBuilder& copiedBy(R* (C::*clone)() const) {
    static_assert(std::is_base_of_v<Object, C> && std::is_base_of_v<Object, R>);
    info_.copy_ = [clone](const Object* o) -> Object* { return (static_cast<const C*>(o)->*clone)(); };
    return *this;
  }

  // Markers (attributes) of the field or property added last.
  KindBuilder& markers(std::initializer_list<std::string> list) {
    if (last_) last_->markers.insert(last_->markers.end(), list.begin(), list.end());
    return *this;
  }
  // The field or property added last is not public (lookups that want public members skip it).
  KindBuilder& nonPublic() {
    if (last_) last_->isPublic = false;
    return *this;
  }

 private:
  template <class Info, class M>
  Info member_(std::string name) {
    Info info;
    info.name = std::move(name);
    info.type = &TypeOf<M>();
    info.owner = &info_;
    return info;
  }
  KindBuilder& addField(FieldInfo f) {
    info_.fields_.push_back(std::move(f));
    last_ = &info_.fields_.back();
    return *this;
  }
  template <class G>
  static auto call(G getter, const void* self) {
    if constexpr (std::is_member_function_pointer_v<G>)
      return (static_cast<const C*>(self)->*getter)();
    else
      return getter();
  }
  template <class M, class S>
  static auto setterFor(S setter) {
    return [setter](void* self, const Value& v, std::string* error) {
      M tmp{};
      if (!TypeOf<M>().write(&tmp, v, error)) return false;
      if constexpr (std::is_member_function_pointer_v<S>)
        (static_cast<C*>(self)->*setter)(tmp);
      else
        setter(tmp);
      return true;
    };
  }

  KindInfo& info_;
  MemberInfo* last_ = nullptr;
};

namespace detail {
struct KindAccess {
  static void SetCast(KindInfo& info, void* (*cast)(Object*)) { info.cast_ = cast; }
  static void SetFactories(KindInfo& info, std::function<std::unique_ptr<Object>()> make,
                           std::function<Object*()> makeFreeStanding) {
    info.make_ = std::move(make);
    info.makeFreeStanding_ = std::move(makeFreeStanding);
  }
};

template <class T, class Base>
bool RegisterKind(const char* name, void (*build)(KindBuilder<T>&), bool isRecord) {
  const std::type_info* base = nullptr;
  if constexpr (!std::is_void_v<Base>) base = &typeid(Base);
  KindInfo& info = Registry::Add(name, typeid(T), base, isRecord);
  if constexpr (std::is_base_of_v<Object, T>) {
    KindAccess::SetCast(info, [](Object* o) -> void* { return dynamic_cast<T*>(o); });
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
      KindAccess::SetFactories(
          info, [] { return std::unique_ptr<Object>(std::make_unique<T>()); },
          []() -> Object* { return Object::Create<T>(); });
    }
  }
  KindBuilder<T> builder(info);
  build(builder);
  return true;
}
template <class E>
bool RegisterEnum(const char* name, std::initializer_list<std::pair<const char*, E>> values) {
  std::vector<std::pair<std::string, int>> list;
  for (auto& [n, v] : values) list.emplace_back(n, int(v));
  Registry::AddEnum(name, typeid(E), std::move(list));
  return true;
}
}  // namespace detail

}  // namespace engine

#define HIKAYA_REFLECT_IMPL(Type, Base, Name, IsRecord)                                         \
  struct HikayaReflect_##Type {                                                                 \
    static void Build(::engine::KindBuilder<Type>& kind);                                       \
  };                                                                                            \
  [[maybe_unused]] static const bool hikayaReflected_##Type =                                   \
      ::engine::detail::RegisterKind<Type, Base>(Name, &HikayaReflect_##Type::Build, IsRecord); \
  void HikayaReflect_##Type::Build([[maybe_unused]] ::engine::KindBuilder<Type>& kind)

// A kind derived from Base (an Object kind), named like the class.
#define HIKAYA_REFLECT(Type, Base) HIKAYA_REFLECT_IMPL(Type, Base, #Type, false)
// The same with an explicit kind name.
#define HIKAYA_REFLECT_NAMED(Type, Base, Name) HIKAYA_REFLECT_IMPL(Type, Base, Name, false)
// A plain record (a struct held by value in fields).
#define HIKAYA_REFLECT_RECORD(Type) HIKAYA_REFLECT_IMPL(Type, void, #Type, true)
// Inside a class whose private members are registered.
#define HIKAYA_REFLECT_FRIEND(Type) friend struct HikayaReflect_##Type
// An enum and the names data files use for its values.
#define HIKAYA_REFLECT_ENUM(Type, ...)                            \
  [[maybe_unused]] static const bool hikayaReflectedEnum_##Type = \
      ::engine::detail::RegisterEnum<Type>(#Type, {__VA_ARGS__})
