/*
 * Compares values and turns them into text by switching on the alternative the variant holds. Both
 * equality and the readable form recurse through lists and records, so a nested value is handled
 * by the same rules as a top-level one. References are resolved at the moment of the call, so the
 * result for the same value can change once its target is destroyed.
 */
#include "engine/reflect/value.h"

#include <ostream>
#include <sstream>

namespace engine {

Object* Value::object() const {
  // The lookup gives null for every other alternative, so callers may ask without checking the
  // type first.
  auto* ref = as<Ref<Object>>();
  return ref ? ref->get() : nullptr;
}

bool operator==(const Value& a, const Value& b) {
  // A reference to nothing is none.
  const bool aNone = a.isNone() || (a.type() == Value::Type::Object && !a.object());
  const bool bNone = b.isNone() || (b.type() == Value::Type::Object && !b.object());
  // Must run before the type check: a null reference and a none differ in type yet have to compare
  // equal.
  if (aNone || bNone) return aNone == bNone;
  // Nothing is converted, so Value(1) and Value(1.0f) differ. Past this line both sides hold the
  // same alternative, which is what makes the unchecked dereferences below valid.
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case Value::Type::None:
      return true;
    case Value::Type::Bool:
      return *a.as<bool>() == *b.as<bool>();
    case Value::Type::Int:
      return *a.as<int>() == *b.as<int>();
    case Value::Type::Float:
      // A NaN is unequal even to itself, and so is any list or record containing one.
      return *a.as<float>() == *b.as<float>();
    case Value::Type::String:
      return *a.as<std::string>() == *b.as<std::string>();
    case Value::Type::Vec2:
      return *a.as<glm::vec2>() == *b.as<glm::vec2>();
    case Value::Type::Vec3:
      return *a.as<glm::vec3>() == *b.as<glm::vec3>();
    case Value::Type::Vec4:
      return *a.as<glm::vec4>() == *b.as<glm::vec4>();
    case Value::Type::Color:
      return *a.as<Color>() == *b.as<Color>();
    case Value::Type::Quat:
      // Compared by component: q and -q are the same rotation but count as different.
      return *a.as<glm::quat>() == *b.as<glm::quat>();
    case Value::Type::Object:
      return a.object() == b.object();
    case Value::Type::List:
      return *a.as<Value::List>() == *b.as<Value::List>();
    case Value::Type::Record:
      // Field order matters: {a: 1, b: 2} does not equal {b: 2, a: 1}.
      return *a.as<Value::Record>() == *b.as<Value::Record>();
    case Value::Type::Listeners: {
      const auto& x = *a.as<Value::Listeners>();
      const auto& y = *b.as<Value::Listeners>();
      if (x.size() != y.size()) return false;
      for (size_t i = 0; i < x.size(); ++i)
        if (x[i].target.get() != y[i].target.get() || x[i].method != y[i].method ||
            x[i].hasArgument != y[i].hasArgument || x[i].argument != y[i].argument)
          return false;
      return true;
    }
  }
  return false;
}

const char* Value::TypeName(Type type) {
  switch (type) {
    case Type::None:
      return "none";
    case Type::Bool:
      return "a bool";
    case Type::Int:
      return "an int";
    case Type::Float:
      return "a float";
    case Type::String:
      return "a text";
    case Type::Vec2:
      return "a vec2";
    case Type::Vec3:
      return "a vec3";
    case Type::Vec4:
      return "a vec4";
    case Type::Color:
      return "a colour";
    case Type::Quat:
      return "a quaternion";
    case Type::Object:
      return "an object reference";
    case Type::List:
      return "a list";
    case Type::Record:
      return "a record";
    case Type::Listeners:
      return "listeners";
  }
  return "?";
}

std::string Value::describe() const {
  std::ostringstream out;
  // Reads n adjacent floats starting at f, so the caller's type must store its components
  // contiguously.
  auto floats = [&](const float* f, int n) {
    out << '(';
    for (int i = 0; i < n; ++i) out << (i ? ", " : "") << f[i];
    out << ')';
  };
  switch (type()) {
    case Type::None:
      out << "none";
      break;
    case Type::Bool:
      out << (*as<bool>() ? "true" : "false");
      break;
    case Type::Int:
      out << *as<int>();
      break;
    case Type::Float:
      // Default stream precision keeps six significant digits: 0.1234567 prints as 0.123457, and
      // 1.0f as 1, just like an int.
      out << *as<float>();
      break;
    case Type::String:
      out << '"' << *as<std::string>() << '"';
      break;
    case Type::Vec2:
      floats(&as<glm::vec2>()->x, 2);
      break;
    case Type::Vec3:
      floats(&as<glm::vec3>()->x, 3);
      break;
    case Type::Vec4:
      floats(&as<glm::vec4>()->x, 4);
      break;
    case Type::Color:
      floats(&as<Color>()->r, 4);
      break;
    case Type::Quat: {
      const glm::quat q = *as<glm::quat>();
      // Copied out by name because the memory order of a glm quaternion depends on its
      // configuration.
      const float f[4] = {q.x, q.y, q.z, q.w};
      floats(f, 4);
      break;
    }
    case Type::Object: {
      Object* o = object();
      out << (o ? "&\"" + o->name() + "\"" : std::string("null"));
      break;
    }
    case Type::List: {
      out << '[';
      bool first = true;
      for (const Value& v : *as<List>()) {
        out << (first ? "" : ", ") << v.describe();
        first = false;
      }
      out << ']';
      break;
    }
    case Type::Record: {
      out << '{';
      bool first = true;
      for (const auto& [k, v] : *as<Record>()) {
        out << (first ? "" : ", ") << k << ": " << v.describe();
        first = false;
      }
      out << '}';
      break;
    }
    case Type::Listeners:
      // Only the count is shown, so unequal listener lists can print alike.
      out << as<Listeners>()->size() << " listeners";
      break;
  }
  return out.str();
}

// GoogleTest finds this through argument-dependent lookup, so it has to stay in Value's namespace.
void PrintTo(const Value& value, std::ostream* out) { *out << value.describe(); }

}  // namespace engine
