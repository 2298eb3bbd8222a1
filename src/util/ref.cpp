/*
 * Reads and writes members of engine objects by name through the kind registry, and finds the
 * reference fields that hold a given object. Instance lookups by name end in one walk that goes
 * from the object's own kind towards its bases and serves reads and writes alike. A dotted name is
 * resolved in two stages: the first part gives a member and its current value, and the walk then
 * runs on that value. Because the value may be a copied record, a dotted write ends by setting the
 * member again. Static members take a shorter path without an object.
 */
#include "src/util/ref.h"

#include <utility>

#include "engine/core/engine.h"
#include "engine/platform/log.h"

namespace hikaya {

namespace {

using engine::FieldInfo;
using engine::KindInfo;
using engine::PropertyInfo;
using engine::TypeDesc;
using engine::Value;

constexpr const char* kHiddenFromEditor = "HideInInspector";

// What a lookup reads and writes: an object, or a record value held by a member.
struct Holder {
  // Either object is set, or record and recordValue are set together. With all three null there is
  // nothing to look in, and the dotted forms test for that before they walk.
  engine::Object* object = nullptr;
  const KindInfo* record = nullptr;
  Value* recordValue = nullptr;
};

const KindInfo* RootKind() { return engine::Registry::Find(typeid(engine::Object)); }

// A member without a type description matches nothing. The type identities behind the pointers are
// compared, so two separate descriptions of one type still count as equal.
bool SameType(const TypeDesc* a, const TypeDesc& b) { return a && *a->type == *b.type; }

// A field of type `field` can be handed out as `wanted`: the same type, or a reference to
// a kind derived from the wanted one.
bool UsableAs(const TypeDesc* field, const TypeDesc& wanted) {
  if (SameType(field, wanted)) return true;
  // The test goes one way: a field declared with a derived kind can be asked for as its base, but
  // a field declared with the base cannot be asked for as the derived kind, whatever it holds at
  // the moment.
  return field && field->kind == engine::TypeKind::Reference && wanted.kind == engine::TypeKind::Reference &&
         engine::Registry::IsA(*field->target, *wanted.target);
}

std::string NotOfType(const TypeDesc& type) { return "property value not " + type.name(); }

// Type is part of the match, so a property with the right name and another type is passed over
// without a message and the walk goes on to the fields.
const PropertyInfo* PublicProperty(const KindInfo& kind, std::string_view name, const TypeDesc& type) {
  for (const PropertyInfo& p : kind.ownProperties())
    if (p.name == name && p.isPublic && !p.isStatic && SameType(p.type, type)) return &p;
  return nullptr;
}

const FieldInfo* InstanceField(const KindInfo& kind, std::string_view name) {
  for (const FieldInfo& f : kind.ownFields())
    if (f.name == name && !f.isStatic) return &f;
  return nullptr;
}

void LogMarkers(const PropertyInfo& p) {
  if (p.markers.empty() || p.markers.front() == kHiddenFromEditor) return;
  engine::Debug::Log("1122=" + p.name + "___" + p.markers.front() + "   " + std::to_string(p.markers.size()));
}

// Gives a pointer into the record itself, so assigning through it changes the caller's value in
// place. Null means that the value holds no record or has no entry of that name.
Value* RecordEntry(Value& record, std::string_view name) {
  auto* entries = record.as<Value::Record>();
  if (!entries) return nullptr;
  for (auto& [field, value] : *entries)
    if (field == name) return &value;
  return nullptr;
}

// The walk shared by reads and writes. `write` is null for a read.
std::optional<Value> Walk(const Holder& holder, std::string_view name, const TypeDesc& type, const Value* write,
                          bool& found) {
  // found means that a member of that name was reached, not that the access worked. Callers add
  // their "not found" message only while it is false, so a type mismatch logged here is not
  // reported twice.
  found = false;
  if (holder.record) {
    // The kind supplies the field's declared type and the value supplies the entry, and both must
    // exist. Only the record's own fields are looked at, not those of a base.
    const FieldInfo* field = InstanceField(*holder.record, name);
    Value* entry = field ? RecordEntry(*holder.recordValue, name) : nullptr;
    if (!entry) return std::nullopt;
    found = true;
    if (!UsableAs(field->type, type)) {
      engine::Debug::LogError(NotOfType(type));
      return std::nullopt;
    }
    // Changes the holder's copy only; SetComponentValue has to store that copy back in the member.
    if (write) *entry = *write;
    return *entry;
  }
  const KindInfo* root = RootKind();
  void* self = nullptr;
  // The most derived kind comes first, so a member there hides one of the same name in a base. The
  // null test also ends the walk if the chain runs out before the root is met.
  for (const KindInfo* kind = engine::Registry::KindOf(holder.object); kind && kind != root; kind = kind->base()) {
    // Accessors of a kind need the pointer to that kind's part of the object, so it is worked out
    // afresh at each step of the chain.
    self = kind->self(holder.object);
    if (const PropertyInfo* p = PublicProperty(*kind, name, type)) {
      LogMarkers(*p);
      // A property that can only be read or only be written does not end the search: a field of
      // the same name on this kind, or a member of a base, may still answer.
      if (p->readable && p->writable) {
        found = true;
        if (write) {
          std::string why;
          if (!p->set(self, *write, &why)) engine::Debug::LogError(NotOfType(type));
          // A write gives no value back, whether or not the setter accepted it; failure shows in
          // the log alone.
          return std::nullopt;
        }
        return p->get(self);
      }
    }
    if (const FieldInfo* f = InstanceField(*kind, name)) {
      found = true;
      // Unlike a property, a field of an unsuitable type stops the walk here, so a base's member
      // of the same name is not tried.
      if (!UsableAs(f->type, type)) {
        engine::Debug::LogError(NotOfType(type));
        return std::nullopt;
      }
      if (write) {
        std::string why;
        if (!f->set(self, *write, &why)) engine::Debug::LogError(NotOfType(type));
        return std::nullopt;
      }
      return f->get(self);
    }
  }
  return std::nullopt;
}

// The first part of a dotted name: a readable and writable public property, else an
// instance field, of the component's kind or its bases.
struct Member {
  // FindMember fills exactly one of property and field, together with the self pointer of the kind
  // that declares it. get and set rely on this, as they use field without a test when property is
  // null.
  const PropertyInfo* property = nullptr;
  const FieldInfo* field = nullptr;
  void* self = nullptr;
  const TypeDesc* type() const { return property ? property->type : field ? field->type : nullptr; }
  Value get() const { return property ? property->get(self) : field->get(self); }
  bool set(const Value& v) const {
    std::string why;
    return property ? property->set(self, v, &why) : field->set(self, v, &why);
  }
};

// Follows the same order as Walk but asks for no type, since the caller's type belongs to the
// second part of the name. The const is cast away because a Member serves both reading and
// writing.
std::optional<Member> FindMember(const engine::Component* component, std::string_view name) {
  auto* object = const_cast<engine::Component*>(static_cast<const engine::Component*>(component));
  const KindInfo* root = RootKind();
  for (const KindInfo* kind = engine::Registry::KindOf(object); kind && kind != root; kind = kind->base()) {
    for (const PropertyInfo& p : kind->ownProperties())
      if (p.name == name && p.isPublic && !p.isStatic && p.readable && p.writable)
        return Member{&p, nullptr, kind->self(object)};
    if (const FieldInfo* f = InstanceField(*kind, name)) return Member{nullptr, f, kind->self(object)};
  }
  return std::nullopt;
}

// The holder for a member's current value: the object it refers to, or the record itself.
Holder HolderOf(const Member& member, Value& value) {
  Holder holder;
  if (engine::Object* o = value.object()) holder.object = o;
  else if (const TypeDesc* type = member.type(); type && type->kind == engine::TypeKind::Record)
    holder = {nullptr, type->record(), &value};
  return holder;
}

// "sprite.path.x" gives "sprite" and "path"; the third part is dropped. Callers check for a dot
// first, as without one both parts would be the whole name. The results are views into name and
// live no longer than its text.
std::pair<std::string_view, std::string_view> FirstTwoParts(std::string_view name) {
  const size_t dot = name.find('.');
  std::string_view first = name.substr(0, dot);
  std::string_view rest = name.substr(dot + 1);
  return {first, rest.substr(0, rest.find('.'))};
}

const PropertyInfo* StaticProperty(const KindInfo& kind, std::string_view name) {
  for (const PropertyInfo& p : kind.ownProperties())
    if (p.isStatic && p.name == name) return &p;
  return nullptr;
}

}  // namespace

std::optional<Value> REF::GetObjectValue(const engine::Object* object, std::string_view name, const TypeDesc& type) {
  bool found = false;
  // Casting away const is sound for this call because the null write pointer keeps Walk off its
  // setters.
  std::optional<Value> value = Walk({const_cast<engine::Object*>(object)}, name, type, nullptr, found);
  if (!found) engine::Debug::LogError(type.name() + " property not found : " + std::string(name));
  return value;
}

void REF::SetObjectValue(engine::Object* object, std::string_view name, const TypeDesc& type, const Value& value) {
  bool found = false;
  Walk({object}, name, type, &value, found);
  if (!found) engine::Debug::LogError(type.name() + "   " + std::string(name) + " property not found");
}

std::optional<Value> REF::GetComponentValue(const engine::Component* component, std::string_view name,
                                            const TypeDesc& type) {
  if (name.find('.') == std::string_view::npos) return GetObjectValue(component, name, type);
  const auto [first, second] = FirstTwoParts(name);
  std::optional<Member> member = FindMember(component, first);
  if (!member) {
    engine::Debug::LogError(type.name() + " property not found : " + std::string(name));
    return std::nullopt;
  }
  // Kept in a local variable because the holder may point into it while Walk runs.
  Value current = member->get();
  Holder holder = HolderOf(*member, current);
  if (!holder.object && !holder.record) {
    engine::Debug::LogError(type.name() + " property not found : " + std::string(second));
    return std::nullopt;
  }
  bool found = false;
  std::optional<Value> value = Walk(holder, second, type, nullptr, found);
  if (!found) engine::Debug::LogError(type.name() + " property not found : " + std::string(second));
  return value;
}

void REF::SetComponentValue(engine::Component* component, std::string_view name, const TypeDesc& type,
                            const Value& value) {
  if (name.find('.') == std::string_view::npos) {
    SetObjectValue(component, name, type, value);
    return;
  }
  const auto [first, second] = FirstTwoParts(name);
  std::optional<Member> member = FindMember(component, first);
  if (!member) return;
  // For a record member, Walk edits this copy, and the last statement of the method hands it back
  // to the member.
  Value current = member->get();
  Holder holder = HolderOf(*member, current);
  if (!holder.object && !holder.record) return;
  bool found = false;
  Walk(holder, second, type, &value, found);
  if (!found) {
    engine::Debug::LogError(type.name() + "   " + std::string(second) + " property not found");
    return;
  }
  // A record (a vector, a link) is a copy: the change sticks only once written back.
  member->set(current);
}

// Looks at the given kind alone, without its bases. The asked type serves only the message here;
// the template form then gives none if the value cannot be converted to T.
std::optional<Value> REF::GetComponentStaticValue(const KindInfo& kind, std::string_view name, const TypeDesc& type) {
  const PropertyInfo* p = StaticProperty(kind, name);
  if (!p || !p->readable) {
    engine::Debug::LogError(NotOfType(type));
    return std::nullopt;
  }
  // A static property belongs to no object, hence the null self pointer.
  return p->get(nullptr);
}

void REF::SetComponentStaticValue(const KindInfo& kind, std::string_view name, const TypeDesc& type,
                                  const Value& value) {
  const PropertyInfo* p = StaticProperty(kind, name);
  std::string why;
  // The tests run left to right, so the setter is called only on a property that exists and is
  // writable, and one message covers all three failures.
  if (!p || !p->writable || !p->set(nullptr, value, &why)) engine::Debug::LogError(NotOfType(type));
}

std::vector<const FieldInfo*> REF::GetObjectAllFields(const engine::Object* object, const engine::Object* value) {
  std::vector<const FieldInfo*> out;
  // A null value is refused, since otherwise each reference field that is empty would count as a
  // match.
  if (!object || !value) return out;
  auto* target = const_cast<engine::Object*>(object);
  const KindInfo* root = RootKind();
  for (const KindInfo* kind = engine::Registry::KindOf(object); kind && kind != root; kind = kind->base()) {
    // Fields are read through the part of the object that belongs to this kind, as in Walk.
    void* self = kind->self(target);
    for (const FieldInfo& f : kind->ownFields())
      if (!f.isStatic && f.type && f.type->kind == engine::TypeKind::Reference && f.get(self).object() == value)
        out.push_back(&f);
  }
  return out;
}

std::vector<REF::ComponentField> REF::GetSceneObjectAllFields(const engine::SceneObject* sceneObject,
                                                              const engine::Object* value) {
  std::vector<ComponentField> out;
  if (!sceneObject) return out;
  // The results carry plain pointers to the components and do not keep them alive, so they should
  // be used while the scene object still owns them.
  for (const auto& component : sceneObject->components())
    for (const FieldInfo* f : GetObjectAllFields(component.get(), value)) out.push_back({component.get(), f});
  return out;
}

std::vector<REF::ComponentField> REF::GetSceneObjectsAllFields(const engine::Object* value) {
  std::vector<ComponentField> out;
  // A scene object without a match adds nothing, and one component appears once for each of its
  // fields that holds the value.
  for (engine::SceneObject* object : engine::Engine::Get().AllSceneObjects()) {
    std::vector<ComponentField> found = GetSceneObjectAllFields(object, value);
    out.insert(out.end(), found.begin(), found.end());
  }
  return out;
}

}  // namespace hikaya
