#pragma once
// Small kinds for the reflection tests: one behaviour with a field of every supported
// kind, a derived kind, a record, an enum and a data asset.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/transform.h"
#include "engine/reflect/registry.h"
#include "engine/reflect/value.h"

namespace reflect_test {

enum class Mood { Calm = 0, Happy = 5 };

struct Sheet {
  int count = 0;
  engine::Color tint;
  std::vector<float> widths;
  engine::Ref<engine::SceneObject> owner;
};

class Gadget : public engine::Behaviour {
 public:
  bool flag = false;
  int count = 0;
  float speed = 0;
  std::string label;
  Mood mood = Mood::Calm;
  glm::vec2 v2{0};
  glm::vec3 v3{0};
  glm::vec4 v4{0};
  engine::Color color;
  glm::quat turn{1, 0, 0, 0};
  engine::Ref<engine::SceneObject> target;
  engine::Ref<engine::Transform> node;
  engine::Ref<Gadget> peer;
  engine::Ref<engine::Object> any;
  std::vector<int> numbers;
  std::vector<engine::Ref<Gadget>> peers;
  Sheet sheet;
  std::vector<Sheet> sheets;
  engine::UIEvent<> onPoke;
  engine::UIEvent<int> onCount;

  // Methods wired by name.
  int pokes = 0;
  int total = 0;
  float scaled = 0;
  void Poke() { ++pokes; }
  void Add(int n) { total += n; }
  void Scale(float f) { scaled = f; }
  void Rename(const std::string& text) { label = text; }

  // Properties.
  int Doubled() const { return count * 2; }
  static int Level() { return level_; }
  static void SetLevel(int level) { level_ = level; }
  static int level_;

  int secret() const { return secret_; }

  // Seen from Awake: what the fields held when the object woke up.
  int countAtAwake = -1;
  void Awake() override { countAtAwake = count; }

 private:
  int secret_ = 7;
  HIKAYA_REFLECT_FRIEND(Gadget);
};

class FancyGadget : public Gadget {
 public:
  float extra = 0;
};

// Destroys its victim the moment it wakes up (a behaviour that tears down what is being
// attached next to it).
class Wrecker : public engine::Behaviour {
 public:
  engine::Ref<engine::SceneObject> victim;
  void Awake() override {
    if (victim) engine::Object::DestroyImmediate(victim.get());
  }
};

// A free-standing asset kind.
class Palette : public engine::Object {
 public:
  std::vector<engine::Color> colors;
  std::string title;
  engine::Ref<Palette> fallback;
};

// An asset that copies itself: what is not a field (its stamp) is copied too.
class Stamp : public engine::Object {
 public:
  int mark = 0;    // not a field
  int copies = 0;  // how many copies made of this one
  Stamp* Clone() const {
    auto* copy = engine::Object::Create<Stamp>();
    copy->mark = mark;
    ++const_cast<Stamp*>(this)->copies;
    return copy;
  }
};

}  // namespace reflect_test
