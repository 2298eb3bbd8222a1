#include "engine/reflect/data_file.h"

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/platform/file_io.h"
#include "engine/platform/json.h"
#include "engine/platform/log.h"
#include "engine/reflect/registry.h"
#include "engine/reflect/resources.h"

namespace engine {

namespace {

using JsonValue = rapidjson::Value;

// Reading ------------------------------------------------------------------------------------

// What references inside one file can name.
struct ReadContext {
  bool objectsAllowed = true;  // false for data assets and constant arguments
  std::unordered_map<std::string, Object*> ids;
  std::vector<SceneObject*> roots;
};

std::string Quote(std::string_view s) { return "\"" + std::string(s) + "\""; }

bool Fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return false;
}

// Numbers a float cannot hold are refused rather than turned into infinity: layout, tweens
// and the page curl would spread it as NaN through everything computed from it.
bool ReadFloat(const JsonValue& v, float& out) { return v.IsNumber() && Json::As<float>(v, out); }

// " (<value> is beyond the range of a float)" for a number a float cannot hold, else empty.
std::string RangeNote(const JsonValue& v) {
  float ignored;
  if (v.IsNumber() && !ReadFloat(v, ignored))
    return " (" + Json::Write(v) + " is beyond the range of a float)";
  if (!v.IsArray()) return {};
  for (const JsonValue& e : v.GetArray())
    if (std::string note = RangeNote(e); !note.empty()) return note;
  return {};
}

template <int N>
bool ReadFloats(const JsonValue& v, float* out) {
  if (!v.IsArray() || v.Size() != N) return false;
  for (int i = 0; i < N; ++i)
    if (!ReadFloat(v[rapidjson::SizeType(i)], out[i])) return false;
  return true;
}

bool ParseHexColor(const std::string& text, Color& out) {
  if (text.size() != 7 && text.size() != 9) return false;
  if (text[0] != '#') return false;
  unsigned parts[4] = {0, 0, 0, 255};
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    unsigned value = 0;
    auto [end, ec] = std::from_chars(text.data() + 1 + i, text.data() + 3 + i, value, 16);
    if (ec != std::errc() || end != text.data() + 3 + i) return false;
    parts[i / 2] = value;
  }
  out = Color(parts[0] / 255.0f, parts[1] / 255.0f, parts[2] / 255.0f, parts[3] / 255.0f);
  return true;
}

std::string Expected(const TypeDesc& type, const JsonValue& v) {
  return "expected " + type.name() + ", not " + Json::KindName(v);
}

SceneObject* FindByPath(const ReadContext& ctx, const std::string& path) {
  const size_t slash = path.find('/');
  const std::string first = path.substr(0, slash);
  for (SceneObject* root : ctx.roots) {
    if (root->name() != first) continue;
    if (slash == std::string::npos) return root;
    if (Transform* t = root->transform()->Find(path.substr(slash + 1))) return t->gameObject();
  }
  return nullptr;
}

// Finds what {"ref": key, "component": kind} names and adapts it to the field's kind: an
// object given where a component is wanted means its first component of that kind, a
// component given where an object is wanted means its object.
bool ResolveInFile(const TypeDesc& type, const JsonValue& ref, const ReadContext& ctx, Object*& out,
                   std::string* error) {
  if (!ctx.objectsAllowed)
    return Fail(error, "a reference to an object of the file has nothing to name here");
  const JsonValue& keyValue = ref["ref"];
  if (!keyValue.IsString()) return Fail(error, "\"ref\" must be a text");
  const std::string key = keyValue.GetString();
  Object* found = nullptr;
  if (auto it = ctx.ids.find(key); it != ctx.ids.end())
    found = it->second;
  else
    found = FindByPath(ctx, key);
  if (!found) return Fail(error, "no object with id or path " + Quote(key) + " in this file");

  auto objectOf = [](Object* o) -> SceneObject* {
    if (auto* so = dynamic_cast<SceneObject*>(o)) return so;
    if (auto* c = dynamic_cast<Component*>(o)) return c->gameObject();
    return nullptr;
  };
  if (ref.HasMember("component")) {
    const JsonValue& kindValue = ref["component"];
    if (!kindValue.IsString()) return Fail(error, "\"component\" must be a text");
    const KindInfo* kind = Registry::Find(kindValue.GetString());
    if (!kind) return Fail(error, "unknown component kind " + Quote(kindValue.GetString()));
    Object* component = nullptr;
    if (SceneObject* so = objectOf(found))
      for (auto& c : so->components())
        if (const KindInfo* k = Registry::KindOf(c.get()); k && k->IsA(*kind)) {
          component = c.get();
          break;
        }
    if (!component) return Fail(error, Quote(key) + " has no component " + Quote(kind->name()));
    found = component;
  }
  if (!type.accepts(found)) {
    Object* adapted = nullptr;
    if (auto* so = dynamic_cast<SceneObject*>(found)) {
      for (auto& c : so->components())
        if (type.accepts(c.get())) {
          adapted = c.get();
          break;
        }
    } else if (auto* c = dynamic_cast<Component*>(found)) {
      if (type.accepts(c->gameObject())) adapted = c->gameObject();
    }
    if (!adapted) return Fail(error, Quote(key) + " holds nothing that fits " + type.name());
    found = adapted;
  }
  out = found;
  return true;
}

bool JsonToValue(const TypeDesc& type, const JsonValue& v, const ReadContext& ctx, Value& out,
                 std::string* error);

bool ReadReference(const TypeDesc& type, const JsonValue& v, const ReadContext& ctx, Object*& out,
                   std::string* error) {
  out = nullptr;
  if (v.IsNull()) return true;
  if (v.IsObject() && v.HasMember("asset") && v.MemberCount() == 1) {
    if (!v["asset"].IsString()) return Fail(error, "\"asset\" must be a text");
    const std::string path = v["asset"].GetString();
    if (!Resources::IsSafePath(path))
      return Fail(error, "asset path " + Quote(path) + " leaves the resource folder");
    // A missing asset is Resources' warning, not a fault of this file: the field stays none.
    out = Resources::LoadKind(*type.target, path, type.accepts);
    return true;
  }
  if (v.IsObject() && v.HasMember("ref") && v.MemberCount() <= 2 &&
      (v.MemberCount() == 1 || v.HasMember("component")))
    return ResolveInFile(type, v, ctx, out, error);
  return Fail(error, "expected null, {\"ref\": ...} or {\"asset\": ...} for " + type.name());
}

bool ReadListeners(const JsonValue& v, const ReadContext& ctx, Value& out, std::string* error) {
  if (!v.IsArray()) return Fail(error, "expected a list of listeners, not " + std::string(Json::KindName(v)));
  Value::Listeners listeners;
  for (rapidjson::SizeType i = 0; i < v.Size(); ++i) {
    const std::string where = "listener " + std::to_string(i) + ": ";
    const JsonValue& l = v[i];
    if (!l.IsObject()) return Fail(error, where + "expected an object, not " + Json::KindName(l));
    for (auto& m : l.GetObject()) {
      const std::string key = m.name.GetString();
      if (key != "target" && key != "method" && key != "argument")
        return Fail(error, where + "unknown key " + Quote(key));
    }
    if (!l.HasMember("method") || !l["method"].IsString())
      return Fail(error, where + "\"method\" must be a text");
    if (!l.HasMember("target")) return Fail(error, where + "\"target\" is missing");
    PersistentListener listener;
    listener.method = l["method"].GetString();
    Object* target = nullptr;
    std::string why;
    if (!ReadReference(TypeOf<Ref<Object>>(), l["target"], ctx, target, &why))
      return Fail(error, where + why);
    if (!target) return Fail(error, where + "\"target\" names nothing");
    listener.target = target;
    const KindInfo* kind = Registry::KindOf(target);
    const MethodInfo* method = kind ? kind->FindMethod(listener.method) : nullptr;
    if (!method)
      return Fail(error, where + Quote(target->name()) + " (" + (kind ? kind->name() : "unregistered") +
                             ") has no method " + Quote(listener.method));
    if (l.HasMember("argument")) {
      const JsonValue& a = l["argument"];
      if (a.IsString())
        listener.argument = a.GetString();
      else if (a.IsBool() || a.IsNumber() || a.IsArray())
        listener.argument = Json::Write(a);
      else
        return Fail(error, where + "\"argument\" must be a text, a number, a boolean or an array");
      listener.hasArgument = true;
      if (!method->parameter)
        return Fail(error, where + "method " + Quote(listener.method) + " takes no argument");
      Value converted;
      if (!DataFile::ValueFromText(*method->parameter, listener.argument, converted, &why))
        return Fail(error, where + "argument: " + why);
    }
    listeners.push_back(std::move(listener));
  }
  out = Value(std::move(listeners));
  return true;
}

bool ReadRecordJson(const TypeDesc& type, const JsonValue& v, const ReadContext& ctx, Value& out,
                    std::string* error) {
  const KindInfo* record = type.record();
  if (!record) return Fail(error, "record type " + type.name() + " is not registered");
  if (!v.IsObject()) return Fail(error, Expected(type, v));
  Value::Record fields;
  for (auto& m : v.GetObject()) {
    const std::string name = m.name.GetString();
    const FieldInfo* f = record->FindField(name);
    if (!f || f->isStatic) return Fail(error, record->name() + " has no field " + Quote(name));
    Value fieldValue;
    std::string why;
    if (!JsonToValue(*f->type, m.value, ctx, fieldValue, &why))
      return Fail(error, "field " + Quote(name) + ": " + why);
    fields.emplace_back(name, std::move(fieldValue));
  }
  out = Value(std::move(fields));
  return true;
}

// Hostile files must not exhaust the stack: values and objects nest only so deep.
constexpr int kMaxValueDepth = 64;
constexpr int kMaxObjectDepth = 256;
thread_local int g_valueDepth = 0;

bool JsonToValue(const TypeDesc& type, const JsonValue& v, const ReadContext& ctx, Value& out,
                 std::string* error) {
  struct Depth {
    Depth() { ++g_valueDepth; }
    ~Depth() { --g_valueDepth; }
  } depth;
  if (g_valueDepth > kMaxValueDepth)
    return Fail(error, "values nest deeper than " + std::to_string(kMaxValueDepth) + " levels");
  switch (type.kind) {
    case TypeKind::Bool:
      if (!v.IsBool()) return Fail(error, Expected(type, v));
      out = Value(v.GetBool());
      return true;
    case TypeKind::Int: {
      int i = 0;
      if (!v.IsNumber() || !Json::As<int>(v, i))
        return Fail(error, v.IsNumber() ? "expected a whole int, not " + Json::Write(v) : Expected(type, v));
      out = Value(i);
      return true;
    }
    case TypeKind::Float: {
      float f = 0;
      if (!ReadFloat(v, f)) return Fail(error, Expected(type, v) + RangeNote(v));
      out = Value(f);
      return true;
    }
    case TypeKind::String:
      if (!v.IsString()) return Fail(error, Expected(type, v));
      out = Value(std::string(v.GetString(), v.GetStringLength()));
      return true;
    case TypeKind::Enum: {
      if (!v.IsString()) return Fail(error, Expected(type, v) + " name");
      int raw = 0;
      if (!detail::EnumFromValue(*type.type, Value(std::string(v.GetString())), raw, error)) return false;
      out = Value(raw);
      return true;
    }
    case TypeKind::Vec2: {
      glm::vec2 x;
      if (!ReadFloats<2>(v, &x.x))
        return Fail(error, "expected vec2 as [x, y], not " + Json::Write(v) + RangeNote(v));
      out = Value(x);
      return true;
    }
    case TypeKind::Vec3: {
      glm::vec3 x;
      if (!ReadFloats<3>(v, &x.x))
        return Fail(error, "expected vec3 as [x, y, z], not " + Json::Write(v) + RangeNote(v));
      out = Value(x);
      return true;
    }
    case TypeKind::Vec4: {
      glm::vec4 x;
      if (!ReadFloats<4>(v, &x.x))
        return Fail(error, "expected vec4 as [x, y, z, w], not " + Json::Write(v) + RangeNote(v));
      out = Value(x);
      return true;
    }
    case TypeKind::Color: {
      Color c;
      float f[4] = {0, 0, 0, 1};
      if (v.IsString() && ParseHexColor(v.GetString(), c)) {
        out = Value(c);
        return true;
      }
      if (ReadFloats<4>(v, f) || ReadFloats<3>(v, f)) {
        out = Value(Color(f[0], f[1], f[2], f[3]));
        return true;
      }
      return Fail(error, "expected Color as [r, g, b], [r, g, b, a] or \"#RRGGBB[AA]\", not " +
                             Json::Write(v) + RangeNote(v));
    }
    case TypeKind::Quat: {
      float f[4];
      if (!ReadFloats<4>(v, f))
        return Fail(error, "expected quat as [x, y, z, w], not " + Json::Write(v) + RangeNote(v));
      out = Value(glm::quat(f[3], f[0], f[1], f[2]));
      return true;
    }
    case TypeKind::Reference: {
      Object* o = nullptr;
      if (!ReadReference(type, v, ctx, o, error)) return false;
      out = Value(o);
      return true;
    }
    case TypeKind::List: {
      if (!v.IsArray()) return Fail(error, Expected(type, v));
      Value::List list;
      for (rapidjson::SizeType i = 0; i < v.Size(); ++i) {
        Value e;
        std::string why;
        if (!JsonToValue(*type.element, v[i], ctx, e, &why))
          return Fail(error, "element " + std::to_string(i) + ": " + why);
        list.push_back(std::move(e));
      }
      out = Value(std::move(list));
      return true;
    }
    case TypeKind::Record:
      return ReadRecordJson(type, v, ctx, out, error);
    case TypeKind::Event:
      return ReadListeners(v, ctx, out, error);
  }
  return Fail(error, "unsupported type");
}

// Sets every member of `fields` on `object` through its kind. Every value is read and
// checked before the first is set, so a fault leaves the object as it was.
bool SetFields(Object* object, const JsonValue& fields, const ReadContext& ctx, std::string& fieldName,
               std::string* error) {
  const KindInfo* kind = Registry::KindOf(object);
  if (!kind) return Fail(error, "the kind of this object is not registered");
  if (!fields.IsObject())
    return Fail(error, "\"fields\" must be an object, not " + std::string(Json::KindName(fields)));
  std::vector<std::pair<const FieldInfo*, Value>> values;
  for (auto& m : fields.GetObject()) {
    fieldName = m.name.GetString();
    const FieldInfo* f = kind->FindField(fieldName);
    if (!f || f->isStatic) return Fail(error, "unknown field");
    Value value;
    if (!JsonToValue(*f->type, m.value, ctx, value, error)) return false;
    values.emplace_back(f, std::move(value));
  }
  for (auto& [f, value] : values) {
    fieldName = f->name;
    if (!f->set(f->owner->self(object), value, error)) return false;
  }
  fieldName.clear();
  return true;
}

struct PendingFields {
  Object* target;
  const JsonValue* fields;
  std::string objectPath;
  std::string kind;
};

std::string Locate(std::string_view source, const std::string& objectPath, const std::string& kind = {},
                   const std::string& field = {}) {
  std::string out = std::string(source) + ": object " + Quote(objectPath);
  if (!kind.empty()) out += ", component " + Quote(kind);
  if (!field.empty()) out += ", field " + Quote(field);
  return out + ": ";
}

class TreeBuilder {
 public:
  TreeBuilder(std::string_view source, ReadContext& ctx) : source_(source), ctx_(ctx) {}

  bool Node(const JsonValue& node, Transform* parent, const std::string& parentPath, SceneObject*& made,
            std::string* error, int depth = 0) {
    const std::string unnamed = parentPath.empty() ? "?" : parentPath + "/?";
    if (depth > kMaxObjectDepth)
      return Fail(error, Locate(source_, unnamed) + "objects nest deeper than " +
                             std::to_string(kMaxObjectDepth) + " levels");
    if (!node.IsObject())
      return Fail(error, Locate(source_, unnamed) + "expected an object, not " + Json::KindName(node));
    if (!node.HasMember("name") || !node["name"].IsString())
      return Fail(error, Locate(source_, unnamed) + "\"name\" must be a text");
    const std::string name = node["name"].GetString();
    const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
    for (auto& m : node.GetObject()) {
      const std::string key = m.name.GetString();
      if (key != "name" && key != "id" && key != "active" && key != "components" && key != "children")
        return Fail(error, Locate(source_, path) + "unknown key " + Quote(key));
    }
    SceneObject* object = SceneObject::Create(name, parent);
    made = object;
    if (!object) return Fail(error, Locate(source_, path) + "the engine is not running");
    if (node.HasMember("active")) {
      if (!node["active"].IsBool())
        return Fail(error, Locate(source_, path) + "\"active\" must be a boolean");
      object->SetActive(node["active"].GetBool());
    }
    if (node.HasMember("id") && !Id(node["id"], object, path, {}, error)) return false;
    if (node.HasMember("components")) {
      const JsonValue& list = node["components"];
      if (!list.IsArray()) return Fail(error, Locate(source_, path) + "\"components\" must be an array");
      bool nodeSeen = false;
      for (auto& c : list.GetArray())
        if (!Component(c, object, path, nodeSeen, error)) return false;
    }
    if (node.HasMember("children")) {
      const JsonValue& list = node["children"];
      if (!list.IsArray()) return Fail(error, Locate(source_, path) + "\"children\" must be an array");
      for (auto& c : list.GetArray()) {
        SceneObject* child = nullptr;
        if (!Node(c, object->transform(), path, child, error, depth + 1)) return false;
      }
    }
    return true;
  }

  bool Link(std::string* error) {
    for (const PendingFields& p : pending_) {
      std::string field, why;
      if (!SetFields(p.target, *p.fields, ctx_, field, &why))
        return Fail(error, Locate(source_, p.objectPath, p.kind, field) + why);
    }
    return true;
  }

 private:
  bool Id(const JsonValue& id, Object* target, const std::string& path, const std::string& kind,
          std::string* error) {
    if (!id.IsString() || id.GetStringLength() == 0)
      return Fail(error, Locate(source_, path, kind) + "\"id\" must be a non-empty text");
    if (!ctx_.ids.emplace(id.GetString(), target).second)
      return Fail(error, Locate(source_, path, kind) + "duplicate id " + Quote(id.GetString()));
    return true;
  }

  bool Component(const JsonValue& c, SceneObject* object, const std::string& path, bool& nodeSeen,
                 std::string* error) {
    if (!c.IsObject())
      return Fail(error, Locate(source_, path) + "a component must be an object, not " + Json::KindName(c));
    if (!c.HasMember("kind") || !c["kind"].IsString())
      return Fail(error, Locate(source_, path) + "a component needs a \"kind\" text");
    const std::string kindName = c["kind"].GetString();
    for (auto& m : c.GetObject()) {
      const std::string key = m.name.GetString();
      if (key != "kind" && key != "id" && key != "fields")
        return Fail(error, Locate(source_, path, kindName) + "unknown key " + Quote(key));
    }
    const KindInfo* kind = Registry::Find(kindName);
    static const KindInfo* componentKind = Registry::Find(typeid(engine::Component));
    static const KindInfo* transformKind = Registry::Find(typeid(Transform));
    if (!kind || !componentKind || !kind->IsA(*componentKind))
      return Fail(error, Locate(source_, path) + "unknown component kind " + Quote(kindName));
    Object* target = nullptr;
    if (kind->IsA(*transformKind)) {
      if (nodeSeen)
        return Fail(error, Locate(source_, path, kindName) + "an object has one node (Transform) only");
      nodeSeen = true;
      if (kind == transformKind) {
        target = object->transform();
      }
    }
    if (!target) {
      if (!kind->canCreate())
        return Fail(error, Locate(source_, path, kindName) + "this kind cannot be created");
      std::unique_ptr<Object> made = kind->Create();
      auto* component = dynamic_cast<engine::Component*>(made.get());
      if (!component) return Fail(error, Locate(source_, path, kindName) + "this kind is not a component");
      made.release();
      target = object->AddComponent(std::unique_ptr<engine::Component>(component));
      if (!target) return Fail(error, Locate(source_, path, kindName) + "the component could not be added");
    }
    if (c.HasMember("id") && !Id(c["id"], target, path, kindName, error)) return false;
    if (c.HasMember("fields")) pending_.push_back({target, &c["fields"], path, kindName});
    return true;
  }

  std::string_view source_;
  ReadContext& ctx_;
  std::vector<PendingFields> pending_;
};

// Writing ------------------------------------------------------------------------------------

struct WriteContext {
  rapidjson::Document::AllocatorType* alloc;
  std::unordered_set<const Object*> written;           // objects and components being written
  std::unordered_map<const Object*, std::string> ids;  // the referenced ones among them
};

JsonValue Text(const std::string& s, WriteContext& w) {
  return JsonValue(s.c_str(), rapidjson::SizeType(s.size()), *w.alloc);
}

bool Saved(const Object* o) { return !hasFlag(o->hideFlags(), HideFlags::DontSave); }

JsonValue Floats(const float* f, int n, WriteContext& w) {
  JsonValue a(rapidjson::kArrayType);
  for (int i = 0; i < n; ++i) a.PushBack(JsonValue(double(f[i])), *w.alloc);
  return a;
}

JsonValue ReferenceJson(Object* o, WriteContext& w, const std::string& where) {
  if (!o) return JsonValue(rapidjson::kNullType);
  if (auto it = w.ids.find(o); it != w.ids.end()) {
    JsonValue r(rapidjson::kObjectType);
    r.AddMember("ref", Text(it->second, w), *w.alloc);
    return r;
  }
  const std::string path = Resources::PathOf(o);
  if (!path.empty()) {
    JsonValue r(rapidjson::kObjectType);
    r.AddMember("asset", Text(path, w), *w.alloc);
    return r;
  }
  Debug::LogWarning("Data file: " + where + " refers to " + Quote(o->name()) +
                    ", which is neither written with it nor a loaded asset; it is written as none");
  return JsonValue(rapidjson::kNullType);
}

JsonValue ValueToJson(const TypeDesc& type, const Value& v, WriteContext& w, const std::string& where) {
  switch (type.kind) {
    case TypeKind::Bool:
      return JsonValue(v.as<bool>() && *v.as<bool>());
    case TypeKind::Int:
      return JsonValue(v.as<int>() ? *v.as<int>() : 0);
    case TypeKind::Float:
      return JsonValue(double(v.as<float>() ? *v.as<float>() : 0.0f));
    case TypeKind::String:
      return Text(v.as<std::string>() ? *v.as<std::string>() : std::string(), w);
    case TypeKind::Enum: {
      const int raw = v.as<int>() ? *v.as<int>() : 0;
      const EnumInfo* e = type.enumInfo();
      const std::string* name = e ? e->NameOf(raw) : nullptr;
      return name ? Text(*name, w) : JsonValue(raw);
    }
    case TypeKind::Vec2:
      return Floats(&v.as<glm::vec2>()->x, 2, w);
    case TypeKind::Vec3:
      return Floats(&v.as<glm::vec3>()->x, 3, w);
    case TypeKind::Vec4:
      return Floats(&v.as<glm::vec4>()->x, 4, w);
    case TypeKind::Color:
      return Floats(&v.as<Color>()->r, 4, w);
    case TypeKind::Quat: {
      const glm::quat q = *v.as<glm::quat>();
      const float f[4] = {q.x, q.y, q.z, q.w};
      return Floats(f, 4, w);
    }
    case TypeKind::Reference:
      return ReferenceJson(v.object(), w, where);
    case TypeKind::List: {
      JsonValue a(rapidjson::kArrayType);
      if (auto* list = v.as<Value::List>())
        for (const Value& e : *list) a.PushBack(ValueToJson(*type.element, e, w, where), *w.alloc);
      return a;
    }
    case TypeKind::Record: {
      JsonValue o(rapidjson::kObjectType);
      const KindInfo* record = type.record();
      if (auto* fields = v.as<Value::Record>(); fields && record)
        for (const auto& [name, fv] : *fields)
          if (const FieldInfo* f = record->FindField(name))
            o.AddMember(Text(name, w), ValueToJson(*f->type, fv, w, where), *w.alloc);
      return o;
    }
    case TypeKind::Event: {
      JsonValue a(rapidjson::kArrayType);
      if (auto* listeners = v.as<Value::Listeners>())
        for (const PersistentListener& l : *listeners) {
          JsonValue o(rapidjson::kObjectType);
          o.AddMember("target", ReferenceJson(l.target.get(), w, where), *w.alloc);
          o.AddMember("method", Text(l.method, w), *w.alloc);
          if (l.hasArgument) o.AddMember("argument", Text(l.argument, w), *w.alloc);
          a.PushBack(o, *w.alloc);
        }
      return a;
    }
  }
  return JsonValue(rapidjson::kNullType);
}

JsonValue FieldsJson(const Object* object, WriteContext& w, const std::string& where) {
  JsonValue fields(rapidjson::kObjectType);
  const KindInfo* kind = Registry::KindOf(object);
  if (!kind) return fields;
  for (const FieldInfo* f : kind->AllFields()) {
    if (f->isStatic) continue;
    const Value v = f->get(f->owner->self(object));
    fields.AddMember(Text(f->name, w), ValueToJson(*f->type, v, w, where + ", field " + Quote(f->name)),
                     *w.alloc);
  }
  return fields;
}

void Collect(const SceneObject* o, WriteContext& w, std::vector<const Object*>& order) {
  if (!Saved(o)) return;
  w.written.insert(o);
  order.push_back(o);
  for (auto& c : o->components())
    if (Saved(c.get()) && Registry::KindOf(c.get())) {
      w.written.insert(c.get());
      order.push_back(c.get());
    }
  for (auto& child : o->children()) Collect(child.get(), w, order);
}

// Ids for the written objects that something written refers to, in tree order.
void AssignIds(WriteContext& w, const std::vector<const Object*>& order) {
  std::unordered_set<const Object*> referenced;
  for (const Object* o : order)
    for (const ReferenceField& rf : Registry::ReferenceFields(o))
      for (Object* t : rf.targets)
        if (w.written.count(t)) referenced.insert(t);
  int next = 1;
  for (const Object* o : order)
    if (referenced.count(o)) w.ids[o] = "r" + std::to_string(next++);
}

JsonValue NodeJson(const SceneObject* o, WriteContext& w, const std::string& parentPath) {
  const std::string path = parentPath.empty() ? o->name() : parentPath + "/" + o->name();
  JsonValue node(rapidjson::kObjectType);
  node.AddMember("name", Text(o->name(), w), *w.alloc);
  if (auto it = w.ids.find(o); it != w.ids.end()) node.AddMember("id", Text(it->second, w), *w.alloc);
  if (!o->activeSelf()) node.AddMember("active", false, *w.alloc);
  JsonValue components(rapidjson::kArrayType);
  for (auto& c : o->components()) {
    if (!w.written.count(c.get())) {
      if (Saved(c.get()))
        Debug::LogWarning("Data file: a component of " + Quote(path) +
                          " has an unregistered kind and is not written");
      continue;
    }
    const KindInfo* kind = Registry::KindOf(c.get());
    JsonValue entry(rapidjson::kObjectType);
    entry.AddMember("kind", Text(kind->name(), w), *w.alloc);
    if (auto it = w.ids.find(c.get()); it != w.ids.end())
      entry.AddMember("id", Text(it->second, w), *w.alloc);
    entry.AddMember("fields",
                    FieldsJson(c.get(), w, "object " + Quote(path) + ", component " + Quote(kind->name())),
                    *w.alloc);
    components.PushBack(entry, *w.alloc);
  }
  if (!components.Empty()) node.AddMember("components", components, *w.alloc);
  JsonValue children(rapidjson::kArrayType);
  for (auto& child : o->children())
    if (Saved(child.get())) children.PushBack(NodeJson(child.get(), w, path), *w.alloc);
  if (!children.Empty()) node.AddMember("children", children, *w.alloc);
  return node;
}

// Indented, with each array of plain values on one line ([1.0, 2.0]), as authors write them.
std::string Pretty(const JsonValue& value) {
  rapidjson::StringBuffer buffer;
  rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
  writer.SetIndent(' ', 2);
  writer.SetFormatOptions(rapidjson::kFormatSingleLineArray);
  value.Accept(writer);
  return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

std::string WriteTree(const std::vector<const SceneObject*>& roots, bool single) {
  rapidjson::Document doc(rapidjson::kObjectType);
  WriteContext w{&doc.GetAllocator(), {}, {}};
  std::vector<const Object*> order;
  for (const SceneObject* r : roots)
    if (r) Collect(r, w, order);
  AssignIds(w, order);
  if (single) {
    if (!roots.empty() && roots[0] && Saved(roots[0]))
      doc.AddMember("object", NodeJson(roots[0], w, ""), *w.alloc);
  } else {
    JsonValue list(rapidjson::kArrayType);
    for (const SceneObject* r : roots)
      if (r && Saved(r)) list.PushBack(NodeJson(r, w, ""), *w.alloc);
    doc.AddMember("objects", list, *w.alloc);
  }
  return Pretty(doc);
}

// Where a file's objects are built before they are attached: an inactive holder under the
// engine's template holder, so no behaviour wakes up while the file is half read.
SceneObject* MakeStaging() {
  if (!Engine::IsRunning()) return nullptr;
  SceneObject* holder = Engine::Get().templateHolder();
  SceneObject* staging = SceneObject::Create("(loading)", holder ? holder->transform() : nullptr);
  if (staging) {
    staging->SetActive(false);
    staging->setHideFlags(HideFlags::HideAndDontSave);
  }
  return staging;
}

}  // namespace

// Loading ----------------------------------------------------------------------------------------

std::vector<SceneObject*> DataFile::LoadObjects(std::string_view json, std::string_view sourceName,
                                                Transform* parent, std::string* error) {
  rapidjson::Document doc;
  std::string why;
  if (!Json::Parse(json, doc, sourceName, &why)) {
    Fail(error, why);
    return {};
  }
  const std::string source(sourceName);
  if (!doc.IsObject()) {
    Fail(error, source + ": expected an object at the top, not " + Json::KindName(doc));
    return {};
  }
  for (auto& m : doc.GetObject()) {
    const std::string key = m.name.GetString();
    if (key != "objects" && key != "object") {
      Fail(error, source + ": unknown key " + Quote(key) + " at the top");
      return {};
    }
  }
  std::vector<const JsonValue*> nodes;
  if (doc.HasMember("objects") && doc.HasMember("object")) {
    Fail(error, source + ": a file holds \"objects\" (a scene) or \"object\" (a template), not both");
    return {};
  }
  if (doc.HasMember("objects")) {
    if (!doc["objects"].IsArray()) {
      Fail(error, source + ": \"objects\" must be an array");
      return {};
    }
    for (auto& n : doc["objects"].GetArray()) nodes.push_back(&n);
  } else if (doc.HasMember("object")) {
    nodes.push_back(&doc["object"]);
  } else {
    Fail(error, source + ": expected \"objects\" (a scene) or \"object\" (a template)");
    return {};
  }

  SceneObject* staging = MakeStaging();
  if (!staging) {
    Fail(error, source + ": the engine is not running");
    return {};
  }
  ReadContext ctx;
  TreeBuilder builder(source, ctx);
  bool ok = true;
  for (const JsonValue* n : nodes) {
    SceneObject* root = nullptr;
    ok = builder.Node(*n, staging->transform(), "", root, error);
    if (root) ctx.roots.push_back(root);
    if (!ok) break;
  }
  ok = ok && builder.Link(error);
  if (!ok) {
    // Never active, so nothing ran: the objects go without a trace.
    Object::DestroyImmediate(staging);
    return {};
  }
  // Attaching wakes behaviours, which may destroy what is attached next: go by handles.
  const Ref<SceneObject> stagingRef(staging);
  std::vector<Ref<SceneObject>> roots(ctx.roots.begin(), ctx.roots.end());
  const Ref<Transform> parentRef(parent);
  for (auto& root : roots)
    if (root && (parentRef || !parent)) root->transform()->SetParent(parentRef.get(), false);
  if (stagingRef) Object::DestroyImmediate(staging);
  std::vector<SceneObject*> out;
  for (auto& root : roots)
    if (root) out.push_back(root.get());
  return out;
}

std::vector<SceneObject*> DataFile::LoadObjectsFile(const std::string& path, Transform* parent,
                                                    std::string* error, std::string_view sourceName) {
  auto text = FileIO::ReadFile(path, error);
  if (!text) return {};
  return LoadObjects(*text, sourceName.empty() ? std::string_view(path) : sourceName, parent, error);
}

namespace {
std::unordered_map<std::type_index, DataFile::AssetReader>& AssetReaders() {
  static std::unordered_map<std::type_index, DataFile::AssetReader> readers;
  return readers;
}
const DataFile::AssetReader* FindAssetReader(const std::type_info& kind) {
  auto it = AssetReaders().find(std::type_index(kind));
  return it == AssetReaders().end() ? nullptr : &it->second;
}
}  // namespace

void DataFile::SetAssetReader(const std::type_info& kind, AssetReader reader) {
  AssetReaders()[std::type_index(kind)] = std::move(reader);
}

bool DataFile::ReadValue(const TypeDesc& type, const rapidjson::Value& json, Value& out, std::string* error) {
  ReadContext ctx;
  ctx.objectsAllowed = false;
  return JsonToValue(type, json, ctx, out, error);
}

Object* DataFile::LoadAsset(std::string_view json, std::string_view sourceName, const std::string& name,
                            std::string* error) {
  rapidjson::Document doc;
  std::string why;
  if (!Json::Parse(json, doc, sourceName, &why)) {
    Fail(error, why);
    return nullptr;
  }
  const std::string source(sourceName);
  if (!doc.IsObject() || !doc.HasMember("kind") || !doc["kind"].IsString()) {
    Fail(error, source + ": a data asset needs a \"kind\" text");
    return nullptr;
  }
  const std::string kindName = doc["kind"].GetString();
  for (auto& m : doc.GetObject()) {
    const std::string key = m.name.GetString();
    if (key != "kind" && key != "fields") {
      Fail(error, source + ": unknown key " + Quote(key) + " at the top");
      return nullptr;
    }
  }
  const KindInfo* kind = Registry::Find(kindName);
  const KindInfo* componentKind = Registry::Find(typeid(Component));
  const KindInfo* sceneObjectKind = Registry::Find(typeid(SceneObject));
  if (!kind || kind->isRecord()) {
    Fail(error, source + ": unknown kind " + Quote(kindName));
    return nullptr;
  }
  if (kind->IsA(*componentKind) || kind->IsA(*sceneObjectKind) || !kind->canCreate()) {
    Fail(error, source + ": kind " + Quote(kindName) + " cannot be a data asset");
    return nullptr;
  }
  if (!Engine::IsRunning()) {
    Fail(error, source + ": the engine is not running");
    return nullptr;
  }
  Object* asset = kind->CreateFreeStanding();
  asset->setName(name);
  if (const AssetReader* reader = FindAssetReader(kind->type())) {
    if (!(*reader)(asset, doc.HasMember("fields") ? &doc["fields"] : nullptr, sourceName, &why)) {
      Fail(error, source + ": " + kindName + ": " + why);
      Object::DestroyImmediate(asset);
      return nullptr;
    }
    return asset;
  }
  if (doc.HasMember("fields")) {
    ReadContext ctx;
    ctx.objectsAllowed = false;
    std::string field;
    if (!SetFields(asset, doc["fields"], ctx, field, &why)) {
      Fail(error, source + ": " + kindName + (field.empty() ? "" : ", field " + Quote(field)) + ": " + why);
      Object::DestroyImmediate(asset);
      return nullptr;
    }
  }
  return asset;
}

bool DataFile::ApplyFields(Object* object, const rapidjson::Value& fields, std::string_view sourceName,
                           std::string* error) {
  ReadContext ctx;
  ctx.objectsAllowed = false;
  std::string field, why;
  if (SetFields(object, fields, ctx, field, &why)) return true;
  return Fail(error, std::string(sourceName) + ": " + (object ? Quote(object->name()) : std::string("none")) +
                         (field.empty() ? "" : ", field " + Quote(field)) + ": " + why);
}

// Writing ----------------------------------------------------------------------------------------

std::string DataFile::WriteScene(const std::vector<const SceneObject*>& roots) {
  return WriteTree(roots, false);
}
std::string DataFile::WriteTemplate(const SceneObject* root) { return WriteTree({root}, true); }

std::string DataFile::WriteAsset(const Object* asset) {
  rapidjson::Document doc(rapidjson::kObjectType);
  WriteContext w{&doc.GetAllocator(), {}, {}};
  const KindInfo* kind = Registry::KindOf(asset);
  if (!kind) {
    Debug::LogError("Data file: " + (asset ? Quote(asset->name()) : std::string("none")) +
                    " has an unregistered kind and cannot be written");
    return {};
  }
  doc.AddMember("kind", Text(kind->name(), w), *w.alloc);
  doc.AddMember("fields", FieldsJson(asset, w, Quote(asset->name())), *w.alloc);
  return Pretty(doc);
}

// Values -----------------------------------------------------------------------------------------

bool DataFile::ValueFromText(const TypeDesc& type, const std::string& text, Value& out, std::string* error) {
  auto bad = [&] { return Fail(error, Quote(text) + " is not " + type.name()); };
  switch (type.kind) {
    case TypeKind::Bool:
      if (text == "true" || text == "1")
        out = Value(true);
      else if (text == "false" || text == "0")
        out = Value(false);
      else
        return bad();
      return true;
    case TypeKind::Int: {
      int i = 0;
      auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), i);
      if (ec != std::errc() || end != text.data() + text.size()) return bad();
      out = Value(i);
      return true;
    }
    case TypeKind::Float: {
      if (text.empty()) return bad();
      char* end = nullptr;
      const float f = std::strtof(text.c_str(), &end);
      if (end != text.c_str() + text.size() || !std::isfinite(f)) return bad();
      out = Value(f);
      return true;
    }
    case TypeKind::String:
      out = Value(text);
      return true;
    case TypeKind::Enum: {
      int raw = 0;
      if (detail::EnumFromValue(*type.type, Value(text), raw, nullptr)) {
        out = Value(raw);
        return true;
      }
      return bad();
    }
    case TypeKind::Reference:
    case TypeKind::Event:
      return Fail(error, type.name() + " cannot be given as a constant argument");
    case TypeKind::Color: {
      Color c;
      if (ParseHexColor(text, c)) {
        out = Value(c);
        return true;
      }
      [[fallthrough]];
    }
    default: {
      rapidjson::Document doc;
      ReadContext ctx;
      ctx.objectsAllowed = false;
      if (!Json::Parse(text, doc, "argument", nullptr)) return bad();
      return JsonToValue(type, doc, ctx, out, error);
    }
  }
}

}  // namespace engine
