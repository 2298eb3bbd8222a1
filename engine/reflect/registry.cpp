/*
 * Keeps process-wide tables of registered kinds, enums and type descriptors, and uses them to
 * read, write and call members of objects by name. Registration runs during static initialisation
 * and fills the tables; later calls go from an object's runtime type to its kind, then up the base
 * chain to a field, property or method, whose stored accessor does the work. The helpers in detail
 * convert records and enums to and from Value through the same lookups. Only the descriptor table
 * is locked, so kinds and enums must all be registered before threads start reading. Failures come
 * back as null, false or an empty optional, usually with a message in an optional error string.
 */
#include "engine/reflect/registry.h"

#include <cstdio>
#include <deque>
#include <mutex>
#include <unordered_map>

#include "engine/platform/log.h"

namespace engine {

namespace {

// Filled from static initialisers before main, read-only afterwards.
struct Tables {
  // A deque, because the indexes below and the callers of Add hold pointers and references to
  // elements, and emplace_back on a deque leaves existing elements where they are. A vector would
  // move them as it grew.
  std::deque<KindInfo> kinds;
  std::deque<KindInfo> rejected;  // duplicate registrations land here, out of every index
  std::unordered_map<std::string, KindInfo*> byName;
  std::unordered_map<std::type_index, KindInfo*> byType;
  std::deque<EnumInfo> enums;
  std::unordered_map<std::type_index, EnumInfo*> enumsByType;
  std::unordered_map<std::type_index, const TypeDesc*> descs;
  std::mutex descLock;  // TypeOf may first run on any thread
};

// The tables are built on the first call, so a registration in any source file finds them ready
// whatever order static initialisers run in.
Tables& tables() {
  static Tables t;
  return t;
}

// Searches the kind itself before its bases, so a member of a derived kind hides one of the same
// name further up. The result points into the kind's own list, which is why pick has to return a
// reference.
template <class Info, class Pick>
const Info* Walk(const KindInfo* kind, std::string_view name, Pick pick) {
  for (; kind; kind = kind->base())
    for (const Info& info : pick(*kind))
      if (info.name == name) return &info;
  return nullptr;
}

}  // namespace

// TypeDesc --------------------------------------------------------------------------------------

std::string TypeDesc::name() const {
  switch (kind) {
    case TypeKind::Bool:
      return "bool";
    case TypeKind::Int:
      return "int";
    case TypeKind::Float:
      return "float";
    case TypeKind::String:
      return "string";
    case TypeKind::Vec2:
      return "vec2";
    case TypeKind::Vec3:
      return "vec3";
    case TypeKind::Vec4:
      return "vec4";
    case TypeKind::Color:
      return "Color";
    case TypeKind::Quat:
      return "quat";
    case TypeKind::Event:
      return "event";
    case TypeKind::Enum: {
      const EnumInfo* e = enumInfo();
      return e ? e->name() : std::string("enum");
    }
    case TypeKind::Record: {
      const KindInfo* r = record();
      return r ? r->name() : std::string("record");
    }
    // An unregistered target is shown as Ref<Object>, so the message stays readable but names no
    // exact type.
    case TypeKind::Reference: {
      const KindInfo* k = Registry::Find(*target);
      return "Ref<" + (k ? k->name() : std::string("Object")) + ">";
    }
    case TypeKind::List:
      // Recurses into the element: a list of lists of int reads "list of list of int".
      return "list of " + element->name();
  }
  return "?";
}

// Null has two meanings here: the type is not a record, or it is one that nobody registered.
// Callers have to test for it either way.
const KindInfo* TypeDesc::record() const {
  return kind == TypeKind::Record ? Registry::Find(*type) : nullptr;
}
const EnumInfo* TypeDesc::enumInfo() const {
  return kind == TypeKind::Enum ? Registry::FindEnum(*type) : nullptr;
}

// Tells whether a value of this type could hold an object reference at any depth, judged from the
// type alone. Events count because each listener has a target. A record counts as soon as one of
// its fields does, inherited ones included.
bool TypeDesc::holdsReferences() const {
  switch (kind) {
    case TypeKind::Reference:
    case TypeKind::Event:
      return true;
    case TypeKind::List:
      return element->holdsReferences();
    case TypeKind::Record: {
      const KindInfo* r = record();
      if (!r) return false;
      for (const FieldInfo* f : r->AllFields())
        if (f->type->holdsReferences()) return true;
      return false;
    }
    default:
      return false;
  }
}

const TypeDesc* FindTypeDesc(const std::type_info& type) {
  auto& t = tables();
  std::lock_guard lock(t.descLock);
  auto it = t.descs.find(type);
  return it == t.descs.end() ? nullptr : it->second;
}

namespace detail {

// emplace keeps the first descriptor stored for a type and ignores later ones, so lookups keep
// giving the same pointer. Only the pointer is kept: the descriptor must outlive every later
// lookup.
void RememberTypeDesc(const TypeDesc* desc) {
  auto& t = tables();
  std::lock_guard lock(t.descLock);
  t.descs.emplace(*desc->type, desc);
}

// The result is false in every case, so a setter can report the mismatch and fail in one return
// statement.
bool WrongType(const TypeDesc& desc, const Value& value, std::string* error) {
  if (error) *error = "expected " + desc.name() + ", not " + value.typeName();
  return false;
}

// Base fields come first, as in AllFields. Static fields are left out because they are not part of
// the instance, and an unregistered type gives an empty record.
Value ReadRecord(const std::type_info& type, const void* storage) {
  Value::Record record;
  if (const KindInfo* kind = Registry::Find(type))
    for (const FieldInfo* f : kind->AllFields())
      if (!f->isStatic) record.emplace_back(f->name, f->get(storage));
  return Value(std::move(record));
}

// Fields are written straight into storage in the record's order: when the third is refused, the
// first two keep their new values. Fields the record does not mention are left as they were. A
// caller that needs all or nothing must write to a copy.
bool WriteRecord(const std::type_info& type, void* storage, const Value& value, std::string* error) {
  const KindInfo* kind = Registry::Find(type);
  if (!kind) {
    if (error) *error = std::string("record type ") + type.name() + " is not registered";
    return false;
  }
  auto* record = value.as<Value::Record>();
  if (!record) {
    if (error) *error = "expected " + kind->name() + ", not " + value.typeName();
    return false;
  }
  for (const auto& [name, v] : *record) {
    const FieldInfo* f = kind->FindField(name);
    if (!f || f->isStatic) {
      if (error) *error = kind->name() + " has no field \"" + name + "\"";
      return false;
    }
    std::string why;
    // Each level puts its own field name in front of the reason, so a failure inside nested
    // records reads as a path, such as: field "a": field "b": followed by the cause.
    if (!f->set(storage, v, &why)) {
      if (error) *error = "field \"" + name + "\": " + why;
      return false;
    }
  }
  return true;
}

// Takes a number or a registered name, and leaves out untouched on failure.
bool EnumFromValue(const std::type_info& type, const Value& value, int& out, std::string* error) {
  const EnumInfo* e = Registry::FindEnum(type);
  const std::string enumName = e ? e->name() : std::string(type.name());
  if (!e) {
    if (error) *error = "enum " + enumName + " is not registered";
    return false;
  }
  if (auto* i = value.as<int>()) {
    // A number passes only if it has a name. With values 0 and 1 registered, 2 is refused, and so
    // is a combination of flags that has no name of its own.
    if (e->NameOf(*i)) {
      out = *i;
      return true;
    }
    if (error) *error = std::to_string(*i) + " is not a value of " + enumName;
    return false;
  }
  if (auto* s = value.as<std::string>()) {
    if (auto v = e->ValueOf(*s)) {
      out = *v;
      return true;
    }
    if (error) *error = "\"" + *s + "\" is not a value of " + enumName;
    return false;
  }
  if (error) *error = "expected " + enumName + ", not " + value.typeName();
  return false;
}

}  // namespace detail

// KindInfo ---------------------------------------------------------------------------------------

const KindInfo* KindInfo::base() const {
  // The base is looked up on first use, not at registration, since static initialisers may
  // register a derived kind before its base. A hit is cached; an unregistered base gives null,
  // which ends every walk up the chain, and is looked up again next time.
  if (!base_ && baseType_) base_ = Registry::Find(*baseType_);
  return base_;
}

// Comparing addresses is enough because each type has at most one indexed KindInfo. A kind counts
// as being itself.
bool KindInfo::IsA(const KindInfo& other) const {
  for (const KindInfo* k = this; k; k = k->base())
    if (k == &other) return true;
  return false;
}

// Null when no factory was registered, as for an abstract kind.
std::unique_ptr<Object> KindInfo::Create() const { return make_ ? make_() : nullptr; }
Object* KindInfo::CreateFreeStanding() const { return makeFreeStanding_ ? makeFreeStanding_() : nullptr; }

const FieldInfo* KindInfo::FindField(std::string_view name) const {
  // The auto& return type matters: plain auto would copy the list, and Walk would return a pointer
  // into a destroyed temporary.
  return Walk<FieldInfo>(
      this, name, [](const KindInfo& k) -> auto& { return k.fields_; });
}
const PropertyInfo* KindInfo::FindProperty(std::string_view name) const {
  return Walk<PropertyInfo>(
      this, name, [](const KindInfo& k) -> auto& { return k.properties_; });
}
const MethodInfo* KindInfo::FindMethod(std::string_view name) const {
  return Walk<MethodInfo>(
      this, name, [](const KindInfo& k) -> auto& { return k.methods_; });
}

// Gathers the chain from derived to root, then reads it backwards, so for C : B : A the fields of
// A come first, then those of B, then C. Unlike FindField, it does not drop a base field hidden by
// a derived one.
std::vector<const FieldInfo*> KindInfo::AllFields() const {
  std::vector<const KindInfo*> chain;
  for (const KindInfo* k = this; k; k = k->base()) chain.push_back(k);
  std::vector<const FieldInfo*> out;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    for (const FieldInfo& f : (*it)->fields_) out.push_back(&f);
  return out;
}

// EnumInfo ---------------------------------------------------------------------------------------

const std::string* EnumInfo::NameOf(int value) const {
  // When several names share a value, the first one registered is returned.
  for (const auto& [n, v] : values_)
    if (v == value) return &n;
  return nullptr;
}

std::optional<int> EnumInfo::ValueOf(std::string_view name) const {
  for (const auto& [n, v] : values_)
    if (n == name) return v;
  return std::nullopt;
}

// Registry ---------------------------------------------------------------------------------------

KindInfo& Registry::Add(std::string name, const std::type_info& type, const std::type_info* base,
                        bool isRecord) {
  auto& t = tables();
  // Either clash is enough to refuse, so that a name and a type each lead to one kind.
  if (t.byName.count(name) || t.byType.count(type)) {
    // Static initialisation: the log may not be ready yet, so this goes straight out.
    std::fprintf(stderr, "Reflection: kind \"%s\" is registered twice; the second registration is ignored\n",
                 name.c_str());
    // The caller goes on filling in the reference it gets, so a refused registration needs an
    // entry of its own; returning the existing kind would add the members to it a second time.
    return t.rejected.emplace_back();
  }
  KindInfo& info = t.kinds.emplace_back();
  info.name_ = std::move(name);
  info.type_ = &type;
  info.baseType_ = base;
  info.isRecord_ = isRecord;
  // Uses info.name_ because name has been moved from by now.
  t.byName[info.name_] = &info;
  t.byType[type] = &info;
  return info;
}

void Registry::AddEnum(std::string name, const std::type_info& type,
                       std::vector<std::pair<std::string, int>> values) {
  auto& t = tables();
  // Enums are indexed by type only, so a repeated name on another type is accepted.
  if (t.enumsByType.count(type)) {
    std::fprintf(stderr, "Reflection: enum \"%s\" is registered twice; the second registration is ignored\n",
                 name.c_str());
    return;
  }
  EnumInfo& info = t.enums.emplace_back();
  info.name_ = std::move(name);
  info.values_ = std::move(values);
  t.enumsByType[type] = &info;
}

const KindInfo* Registry::Find(std::string_view name) {
  auto& t = tables();
  auto it = t.byName.find(std::string(name));
  return it == t.byName.end() ? nullptr : it->second;
}

const KindInfo* Registry::Find(const std::type_info& type) {
  auto& t = tables();
  auto it = t.byType.find(type);
  return it == t.byType.end() ? nullptr : it->second;
}

// typeid looks at the object's runtime type and the match is exact: an instance of an unregistered
// subclass gives null, not its nearest registered base.
const KindInfo* Registry::KindOf(const Object* object) { return object ? Find(typeid(*object)) : nullptr; }

const EnumInfo* Registry::FindEnum(const std::type_info& type) {
  auto& t = tables();
  auto it = t.enumsByType.find(type);
  return it == t.enumsByType.end() ? nullptr : it->second;
}

std::vector<const KindInfo*> Registry::AllKinds() {
  std::vector<const KindInfo*> out;
  for (const KindInfo& k : tables().kinds) out.push_back(&k);
  return out;
}

bool Registry::IsA(const std::type_info& kind, const std::type_info& base) {
  // Tested first so that a type counts as itself even when it is not registered.
  if (kind == base) return true;
  const KindInfo* k = Find(kind);
  const KindInfo* b = Find(base);
  return k && b && k->IsA(*b);
}

std::unique_ptr<Object> Registry::Create(std::string_view kindName) {
  const KindInfo* kind = Find(kindName);
  if (!kind) {
    Debug::LogError("Reflection: unknown kind \"" + std::string(kindName) + "\"");
    return nullptr;
  }
  if (!kind->canCreate()) {
    Debug::LogError("Reflection: kind \"" + std::string(kindName) + "\" cannot be created (abstract)");
    return nullptr;
  }
  return kind->Create();
}

namespace {
// A null kind stands for an unregistered type or a null object, as KindOf returns null for both.
std::string NoMember(const KindInfo* kind, std::string_view member, const char* what) {
  return std::string(kind ? kind->name() : "an unregistered kind") + " has no " + what + " \"" +
         std::string(member) + "\"";
}
}  // namespace

std::optional<Value> Registry::Get(const Object* object, std::string_view member, std::string* error) {
  const KindInfo* kind = KindOf(object);
  if (kind) {
    // Fields are tried before properties over the whole chain, so an inherited field wins over a
    // property of the same name in a derived kind. The owner's self turns the Object pointer into
    // the one the accessor expects.
    if (const FieldInfo* f = kind->FindField(member)) return f->get(f->owner->self(object));
    // Only the nearest property of that name is considered: if it cannot be read, the call fails
    // even if a base has a readable one.
    if (const PropertyInfo* p = kind->FindProperty(member); p && p->readable)
      return p->get(p->isStatic ? nullptr : p->owner->self(object));
  }
  if (error) *error = NoMember(kind, member, "readable member");
  return std::nullopt;
}

bool Registry::Set(Object* object, std::string_view member, const Value& value, std::string* error) {
  const KindInfo* kind = KindOf(object);
  if (kind) {
    if (const FieldInfo* f = kind->FindField(member)) return f->set(f->owner->self(object), value, error);
    if (const PropertyInfo* p = kind->FindProperty(member); p && p->writable)
      return p->set(p->isStatic ? nullptr : p->owner->self(object), value, error);
  }
  if (error) *error = NoMember(kind, member, "writable member");
  return false;
}

std::optional<Value> Registry::GetStatic(const KindInfo& kind, std::string_view member, std::string* error) {
  // With no object at hand, an instance field cannot be read here; finding one falls through to
  // the static properties.
  if (const FieldInfo* f = kind.FindField(member); f && f->isStatic) return f->get(nullptr);
  if (const PropertyInfo* p = kind.FindProperty(member); p && p->isStatic && p->readable)
    return p->get(nullptr);
  if (error) *error = NoMember(&kind, member, "readable static member");
  return std::nullopt;
}

bool Registry::SetStatic(const KindInfo& kind, std::string_view member, const Value& value,
                         std::string* error) {
  if (const FieldInfo* f = kind.FindField(member); f && f->isStatic) return f->set(nullptr, value, error);
  if (const PropertyInfo* p = kind.FindProperty(member); p && p->isStatic && p->writable)
    return p->set(nullptr, value, error);
  if (error) *error = NoMember(&kind, member, "writable static member");
  return false;
}

bool Registry::Invoke(Object* object, std::string_view method, const Value* argument, std::string* error) {
  const KindInfo* kind = KindOf(object);
  const MethodInfo* m = kind ? kind->FindMethod(method) : nullptr;
  if (!m) {
    if (error) *error = NoMember(kind, method, "method");
    return false;
  }
  return m->invoke(m->owner->self(object), argument, error);
}

namespace {
// Gathers the objects a value refers to, going down through lists and records. Null references are
// skipped, but repeats are kept: a list naming one object twice adds it twice.
void CollectTargets(const Value& v, std::vector<Object*>& out) {
  switch (v.type()) {
    case Value::Type::Object:
      if (Object* o = v.object()) out.push_back(o);
      break;
    case Value::Type::List:
      for (const Value& e : *v.as<Value::List>()) CollectTargets(e, out);
      break;
    case Value::Type::Record:
      for (const auto& [n, e] : *v.as<Value::Record>()) CollectTargets(e, out);
      break;
    case Value::Type::Listeners:
      for (const auto& l : *v.as<Value::Listeners>())
        if (Object* o = l.target.get()) out.push_back(o);
      break;
    default:
      break;
  }
}
}  // namespace

std::vector<ReferenceField> Registry::ReferenceFields(const Object* object) {
  std::vector<ReferenceField> out;
  const KindInfo* kind = KindOf(object);
  if (!kind) return out;
  for (const FieldInfo* f : kind->AllFields()) {
    // Static fields are skipped since they belong to no single object. A field that can hold
    // references is listed even when its targets are empty, so callers also see unset references.
    if (f->isStatic || !f->type->holdsReferences()) continue;
    ReferenceField rf{f, {}};
    CollectTargets(f->get(f->owner->self(object)), rf.targets);
    out.push_back(std::move(rf));
  }
  return out;
}

// Builds a new value of the same shape with each reference replaced by what map returns; the input
// is not changed. Null references are passed to map as well, so it must accept null.
Value Registry::MapReferences(const Value& value, const std::function<Object*(Object*)>& map) {
  switch (value.type()) {
    case Value::Type::Object:
      return Value(map(value.object()));
    case Value::Type::List: {
      Value::List list;
      for (const Value& e : *value.as<Value::List>()) list.push_back(MapReferences(e, map));
      return Value(std::move(list));
    }
    case Value::Type::Record: {
      Value::Record record;
      for (const auto& [n, e] : *value.as<Value::Record>()) record.emplace_back(n, MapReferences(e, map));
      return Value(std::move(record));
    }
    case Value::Type::Listeners: {
      // Copies the listeners whole and then swaps only the targets, so everything else stored in
      // them carries over.
      Value::Listeners listeners = *value.as<Value::Listeners>();
      for (auto& l : listeners) l.target = map(l.target.get());
      return Value(std::move(listeners));
    }
    default:
      return value;
  }
}

}  // namespace engine
