#pragma once
// Scripts for the whole app, built from the scene's own dump: a tap goes to the centre of a
// widget's screen rectangle, so a script follows the layout at every screen size.

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/hikaya_process.h"
#include "tests/support/scratch_dir.h"

namespace app_e2e {

namespace fs = std::filesystem;
using testing_support::FindObject;
using testing_support::ParseDumps;
using testing_support::ProcessResult;

// Frames: the logo's one frame and 1.25 s, then the 0.5 s cross-fade.
inline constexpr int kToCategories = 1 + 75 + 32;
// A shelf builds one button every 0.1 s after a 0.5 s cross-fade; twelve books at most.
inline constexpr int kShelfBuilt = 32 + 6 * 12 + 30;
inline constexpr int kSwitch = 34;  // shelf ⇄ reader, 0.5 s

struct Point {
  int x = -1, y = -1;
  bool valid() const { return x >= 0; }
};

// The centre of an object's screen rectangle in a dump, shown or not (the layout places
// hidden pages too, so one dump at start tells where every fixed widget will be).
inline Point Place(const rapidjson::Document& dump, const std::string& path) {
  const rapidjson::Value* o = FindObject(dump, path);
  if (!o || !o->HasMember("rect") || !(*o)["rect"][0].IsNumber()) return {};
  const auto& r = (*o)["rect"];
  return {int(r[0].GetFloat() + r[2].GetFloat() / 2), int(r[1].GetFloat() + r[3].GetFloat() / 2)};
}

// The centre of an object's screen rectangle in a dump; invalid when it is not shown.
inline Point Centre(const rapidjson::Document& dump, const std::string& path) {
  const rapidjson::Value* o = FindObject(dump, path);
  if (!o || !(*o)["active"].GetBool() || !o->HasMember("rect") || !(*o)["rect"][0].IsNumber()) return {};
  const auto& r = (*o)["rect"];
  return {int(r[0].GetFloat() + r[2].GetFloat() / 2), int(r[1].GetFloat() + r[3].GetFloat() / 2)};
}

inline std::string Text(const rapidjson::Document& dump, const std::string& path) {
  const rapidjson::Value* o = FindObject(dump, path);
  return o && o->HasMember("text") ? (*o)["text"].GetString() : "";
}
inline std::string Sprite(const rapidjson::Document& dump, const std::string& path) {
  const rapidjson::Value* o = FindObject(dump, path);
  return o && o->HasMember("sprite") ? (*o)["sprite"].GetString() : "";
}
inline bool Active(const rapidjson::Document& dump, const std::string& path) {
  const rapidjson::Value* o = FindObject(dump, path);
  return o && (*o)["active"].GetBool();
}
// The shelf's book buttons ("…/Row/Book3"), in sibling order (the order they were built in).
inline std::vector<std::string> ShelfButtons(const rapidjson::Document& dump) {
  std::vector<std::string> out;
  for (const auto& o : dump["objects"].GetArray()) {
    std::string path = o["path"].GetString();
    if (path.rfind("Canvas/ShelfPage/", 0) != 0 || !o["active"].GetBool()) continue;
    auto slash = path.rfind('/');
    if (slash < 4 || path.compare(slash - 4, 9, "/Row/Book") != 0) continue;
    out.push_back(path);
  }
  return out;
}

inline std::string Tap(Point p) { return "tap " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n"; }

// One run of the program with a script made of `lines`.
class App {
 public:
  App(const testing_support::ScratchDir& scratch, std::string data, std::vector<std::string> options = {})
      : scratch_(scratch), data_(std::move(data)), options_(std::move(options)) {}

  ProcessResult Run(const std::string& script, std::vector<std::string> extra = {}) const {
    const fs::path file = scratch_.path() / ("script-" + std::to_string(counter_++) + ".txt");
    std::ofstream(file) << script;
    std::vector<std::string> args = {"--headless", "--resources", testing_support::BuiltResources(), "--data-dir",
                                     data_, "--script", file.string()};
    args.insert(args.end(), options_.begin(), options_.end());
    args.insert(args.end(), extra.begin(), extra.end());
    return testing_support::RunHikaya(args);
  }
  // Runs `script` and returns every dump it printed, in order.
  std::vector<rapidjson::Document> Dumps(const std::string& script, ProcessResult* result = nullptr) const {
    ProcessResult run = Run(script);
    if (result) *result = run;
    EXPECT_EQ(run.exitCode, 0) << run.err.substr(0, 3000);
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) EXPECT_EQ(line.substr(0, 1), "{") << line.substr(0, 200);
    return ParseDumps(run.out);
  }
  // Runs `script` and returns its last dump.
  rapidjson::Document Dump(const std::string& script, ProcessResult* result = nullptr) const {
    ProcessResult run = Run(script + "dump\n");
    if (result) *result = run;
    EXPECT_EQ(run.exitCode, 0) << run.err.substr(0, 3000);
    // Standard output carries only what the script asked for: the log goes to standard error.
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) EXPECT_EQ(line.substr(0, 1), "{") << line.substr(0, 200);
    auto dumps = ParseDumps(run.out);
    rapidjson::Document last;
    if (!dumps.empty()) last.CopyFrom(dumps.back(), last.GetAllocator());
    return last;
  }

 private:
  const testing_support::ScratchDir& scratch_;
  std::string data_;
  std::vector<std::string> options_;
  mutable int counter_ = 0;
};

inline std::string Wait(int frames) { return "wait " + std::to_string(frames) + "\n"; }

// The path of a shelf button's parts.
inline std::string Title(const std::string& card) { return card + "/TitleBand/Title"; }

}  // namespace app_e2e
