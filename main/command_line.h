#pragma once
// The hikaya command line.
//
//   hikaya [--landscape|--portrait] [--size WxH] [--lang en|ar] [--data-dir DIR] [--resources DIR]
//          [--account NAME] [--reader BOOK] [--headless] [--frames N] [--script FILE] [--screenshot FILE]
//          [--server URL|local]
//   hikaya shape [--label] [--codepoints]
//   hikaya --help | --version

#include <optional>
#include <string>
#include <vector>

namespace hikaya {

enum class Orientation { Auto, Landscape, Portrait };

struct CommandLine {
  enum class Action { Run, Shape, Help, Version, Error };
  Action action = Action::Run;
  std::string error;  // set with Action::Error: what was wrong, for the usage message

  Orientation orientation = Orientation::Auto;
  int width = 0, height = 0;      // 0: the default for the orientation
  std::string language;           // "en", "ar" or empty (the stored language)
  std::string dataDir;
  std::string resources;
  std::string account;
  std::string server;             // hikaya-server address to store, "local" to forget it, or empty
  std::string reader;             // book to open straight away
  bool headless = false;
  std::optional<long> frames;     // frames to run before exiting
  std::string script;
  std::string screenshot;         // written after the last frame
  bool codepoints = false;        // shape: U+XXXX output
  bool label = false;             // shape: what a label shows instead of the whole-line display string

  // Screen size after defaults: 1280x800 landscape, 800x1280 portrait.
  int screenWidth() const;
  int screenHeight() const;
};

CommandLine ParseCommandLine(const std::vector<std::string>& args);
const char* Usage();

}  // namespace hikaya
