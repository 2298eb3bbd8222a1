/*
 * Holds a JSON value as a tree of variants and turns it into text. A tree is built from nested
 * initializer lists or grown with set and push, and Write then walks it recursively, appending to
 * a single string. Line breaks depend on the first member of each object, so the order of
 * insertion shapes the output as well as the order of members.
 */
#pragma once
// A small JSON value for writing data files by hand in code: objects keep the order their
// members were added in, so the generated files read like the hand-written ones (name
// first, then components, then children). Raw values carry JSON text that is written as
// it is (a committed fragment spliced into a scene).

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace scenes {

class Json {
 public:
  struct Raw {
    std::string text;
  };
  using Member = std::pair<std::string, Json>;
  using Object = std::vector<Member>;
  using Array = std::vector<Json>;

  Json() : v_(nullptr) {}
  Json(std::nullptr_t) : v_(nullptr) {}
  Json(bool b) : v_(b) {}
  Json(int i) : v_(double(i)) {}
  Json(float f) : v_(double(f)) {}
  Json(double d) : v_(d) {}
  // Without this overload a string literal would convert to bool and be written as true. The
  // pointer must not be null.
  Json(const char* s) : v_(std::string(s)) {}
  Json(std::string s) : v_(std::move(s)) {}
  Json(Raw r) : v_(std::move(r)) {}
  Json(Array a) : v_(std::move(a)) {}
  Json(Object o) : v_(std::move(o)) {}

  static Json object(std::initializer_list<Member> members = {}) { return Json(Object(members)); }
  static Json array(std::initializer_list<Json> items = {}) { return Json(Array(items)); }

  bool isObject() const { return std::holds_alternative<Object>(v_); }
  bool isArray() const { return std::holds_alternative<Array>(v_); }
  bool isNull() const { return std::holds_alternative<std::nullptr_t>(v_); }

  // Adds or replaces an object member.
  Json& set(const std::string& key, Json value) {
    // Throws std::bad_variant_access unless this is already an object; a default-made Json is
    // null, so start from object().
    Object& o = std::get<Object>(v_);
    for (Member& m : o)
      if (m.first == key) {
        // Replacing in place keeps the member's position, so a leading "name" stays first.
        m.second = std::move(value);
        return *this;
      }
    o.emplace_back(key, std::move(value));
    return *this;
  }
  // The pointer aims into the member vector, so a later set that adds a member can invalidate it.
  Json* find(const std::string& key) {
    if (!isObject()) return nullptr;
    for (Member& m : std::get<Object>(v_))
      if (m.first == key) return &m.second;
    return nullptr;
  }
  Json& push(Json value) {
    std::get<Array>(v_).push_back(std::move(value));
    // Returns the stored item, not the array as set would, so it can be filled in further; the
    // next push may invalidate the reference.
    return std::get<Array>(v_).back();
  }
  Array& items() { return std::get<Array>(v_); }

  // Objects that name a scene object ({"name": ...}) start a new line; everything else is
  // written on one line, as in the hand-written scenes.
  std::string Write(int indent = 0) const {
    std::string out;
    WriteTo(out, indent);
    return out;
  }

 private:
  static void Quote(std::string& out, const std::string& s) {
    out += '"';
    // Unsigned, so that UTF-8 bytes from 0x80 up don't turn negative and fall into the
    // control-character escape.
    for (unsigned char c : s) {
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        default:
          if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
          } else {
            out += char(c);
          }
      }
    }
    out += '"';
  }
  bool namesObject() const {
    if (!isObject()) return false;
    const Object& o = std::get<Object>(v_);
    return !o.empty() && o.front().first == "name";
  }
  void WriteTo(std::string& out, int indent) const {
    if (std::holds_alternative<std::nullptr_t>(v_)) {
      out += "null";
    } else if (const bool* b = std::get_if<bool>(&v_)) {
      out += *b ? "true" : "false";
    } else if (const double* d = std::get_if<double>(&v_)) {
      char buf[32];
      // Six significant digits hide the noise of widened floats: 0.05f prints as 0.05.
      std::snprintf(buf, sizeof buf, "%.6g", *d);
      out += buf;
    } else if (const std::string* s = std::get_if<std::string>(&v_)) {
      Quote(out, *s);
    } else if (const Raw* r = std::get_if<Raw>(&v_)) {
      out += r->text;
    } else if (const Array* a = std::get_if<Array>(&v_)) {
      bool lines = false;
      // One named object or component is enough to put every item on its own line.
      for (const Json& item : *a) lines = lines || item.namesObject() || item.hasKind();
      out += '[';
      for (size_t i = 0; i < a->size(); ++i) {
        if (i) out += ',';
        if (lines) out += "\n" + std::string(indent + 2, ' ');
        else if (i) out += ' ';
        (*a)[i].WriteTo(out, indent + 2);
      }
      if (lines) out += "\n" + std::string(indent, ' ');
      out += ']';
    } else {
      const Object& o = std::get<Object>(v_);
      bool named = namesObject();
      out += '{';
      for (size_t i = 0; i < o.size(); ++i) {
        if (i) out += ',';
        // In a named object at indent 0, "components" starts at column 2, its items at column 4,
        // and the closing bracket returns to column 2.
        bool nested = named && (o[i].first == "components" || o[i].first == "children");
        if (nested) out += "\n" + std::string(indent + 2, ' ');
        else out += ' ';
        Quote(out, o[i].first);
        out += ": ";
        // A member that stays on the line passes the indent on unchanged.
        o[i].second.WriteTo(out, nested ? indent + 2 : indent);
      }
      out += " }";
    }
  }
  bool hasKind() const {
    if (!isObject()) return false;
    const Object& o = std::get<Object>(v_);
    return !o.empty() && o.front().first == "kind";
  }

  std::variant<std::nullptr_t, bool, double, std::string, Raw, Array, Object> v_;
};

}  // namespace scenes
