#pragma once
// JSON on RapidJSON: parsing that allows comments and trailing commas (our data files are
// written by hand), errors that name the file and the line:column, and typed member reads
// whose errors say what was found instead.

#include <rapidjson/document.h>

#include <string>
#include <string_view>

namespace engine {

class Json {
 public:
  // Iterative parsing: a file nested a million levels deep (a damaged or hostile download)
  // is an error like any other instead of overflowing the stack.
  static constexpr unsigned kParseFlags =
      rapidjson::kParseCommentsFlag | rapidjson::kParseTrailingCommasFlag | rapidjson::kParseIterativeFlag;

  // Parsing ------------------------------------------------------------------------------------
  // On failure `error` is "<sourceName>:<line>:<column>: <what is wrong>" (both 1-based, the
  // column counted in characters) and `doc` holds nothing useful.
  static bool Parse(std::string_view text, rapidjson::Document& doc, std::string_view sourceName,
                    std::string* error = nullptr);
  // Reads and parses a file; a file that cannot be read gives "cannot open <path>: <reason>".
  static bool ParseFile(const std::string& path, rapidjson::Document& doc, std::string* error = nullptr);

  // Writing ------------------------------------------------------------------------------------
  static std::string Write(const rapidjson::Value& value, bool pretty = false);

  // Typed members --------------------------------------------------------------------------------
  // T is bool, int, int64_t, float, double or std::string. Integers accept whole numbers
  // written as 3.0; floats accept integers. Errors read "member 'pages' is missing",
  // "member 'pages' must be an integer, not a string", or "expected an object, not an array".
  template <class T>
  static bool Get(const rapidjson::Value& object, std::string_view member, T& out,
                  std::string* error = nullptr);
  // A missing or null member leaves `out` as it was and succeeds; a wrong kind still fails.
  template <class T>
  static bool GetOptional(const rapidjson::Value& object, std::string_view member, T& out,
                          std::string* error = nullptr);
  // The member if it is an array / an object, else null with the error set.
  static const rapidjson::Value* GetArray(const rapidjson::Value& object, std::string_view member,
                                          std::string* error = nullptr);
  static const rapidjson::Value* GetObject(const rapidjson::Value& object, std::string_view member,
                                           std::string* error = nullptr);

  // Converts one value (an array element, say) with the same rules.
  template <class T>
  static bool As(const rapidjson::Value& value, T& out);

  // "an object", "an array", "a string", "a number", "a boolean" or "null".
  static const char* KindName(const rapidjson::Value& value);
};

}  // namespace engine
