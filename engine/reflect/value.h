#pragma once
// A type-checked variant for reading and writing members by name.
//
// Every reflected member converts to and from a Value: scalars, texts, vectors, colours,
// quaternions, object references, lists of any of these, nested records (field name and
// value pairs, in field order) and the persistent listeners of a UI event. Enums travel as
// Int (their underlying value); an enum member also accepts its name as a String. A
// reference that points nowhere reads as none.

#include <cstddef>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <iosfwd>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/event.h"
#include "engine/core/object.h"

namespace engine {

class Value {
 public:
  enum class Type {
    None,
    Bool,
    Int,
    Float,
    String,
    Vec2,
    Vec3,
    Vec4,
    Color,
    Quat,
    Object,
    List,
    Record,
    Listeners
  };
  using List = std::vector<Value>;
  using Record = std::vector<std::pair<std::string, Value>>;
  using Listeners = std::vector<PersistentListener>;

  Value() = default;
  Value(std::nullptr_t) {}      // NOLINT(google-explicit-constructor): none
  Value(bool v) : data_(v) {}   // NOLINT(google-explicit-constructor): values are written inline everywhere
  Value(int v) : data_(v) {}    // NOLINT
  Value(float v) : data_(v) {}  // NOLINT
  Value(std::string v) : data_(std::move(v)) {}    // NOLINT
  Value(const char* v) : data_(std::string(v)) {}  // NOLINT
  Value(glm::vec2 v) : data_(v) {}                 // NOLINT
  Value(glm::vec3 v) : data_(v) {}                 // NOLINT
  Value(glm::vec4 v) : data_(v) {}                 // NOLINT
  Value(Color v) : data_(v) {}                     // NOLINT
  Value(glm::quat v) : data_(v) {}                 // NOLINT
  Value(Ref<Object> v) : data_(std::move(v)) {}    // NOLINT
  Value(Object* v) : data_(Ref<Object>(v)) {}      // NOLINT
  Value(List v) : data_(std::move(v)) {}           // NOLINT
  Value(Record v) : data_(std::move(v)) {}         // NOLINT
  Value(Listeners v) : data_(std::move(v)) {}      // NOLINT
  template <class E>
  requires std::is_enum_v<E> Value(E v) : data_(int(v)) {}  // NOLINT

  Type type() const { return Type(data_.index()); }
  bool isNone() const { return type() == Type::None; }

  // Typed reads: null when the value holds another type.
  template <class T>
  const T* as() const {
    return std::get_if<T>(&data_);
  }
  template <class T>
  T* as() {
    return std::get_if<T>(&data_);
  }
  // The referenced object (null for none, a destroyed object, or a non-reference value).
  Object* object() const;

  // Deep comparison; references compare by identity, floats exactly.
  friend bool operator==(const Value& a, const Value& b);

  // "none", "a bool", "an int", "a float", "a text", "a vec2", "a vec3", "a vec4", "a colour",
  // "a quaternion", "an object reference", "a list", "a record" or "listeners".
  static const char* TypeName(Type type);
  const char* typeName() const { return TypeName(type()); }
  // A short readable form for logs and test failures.
  std::string describe() const;

 private:
  std::variant<std::monostate, bool, int, float, std::string, glm::vec2, glm::vec3, glm::vec4, Color,
               glm::quat, Ref<Object>, List, Record, Listeners>
      data_;
};

// For test failure messages.
void PrintTo(const Value& value, std::ostream* out);

}  // namespace engine
