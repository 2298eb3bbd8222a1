#pragma once
// Runs the built hikaya binary as a child process, as a user or an author would.

#include <rapidjson/document.h>

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

struct ProcessResult {
  int exitCode = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs build/main/hikaya with `args`, feeding `input` on standard input.
ProcessResult RunHikaya(const std::vector<std::string>& args, const std::string& input = {});

// Starts build/main/hikaya with `args` and returns its process id once it printed its first
// scene dump, so it is surely inside its frame loop; its standard output stays open on
// `stdoutFd`. -1 when it could not start. The caller signals and reaps it.
int StartHikayaUntilFirstDump(const std::vector<std::string>& args, int& stdoutFd);

// Path of the built resource folder (with the generated sample books).
std::string BuiltResources();

// Screenshots ---------------------------------------------------------------------------
struct Pixels {
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;  // top row first
  const uint8_t* at(int x, int y) const { return &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4]; }
};
// An empty picture when the file is missing or no PNG.
Pixels LoadPng(const std::string& path);
// The picture shrunk by a whole factor, each pixel the mean of a factor × factor block:
// golden images kept small still show a widget moved, cut off or covered.
Pixels Reduce(const Pixels& full, int factor);
// Writes the picture as PNG; false when it cannot.
bool SavePng(const Pixels& pixels, const std::string& path);
// Pixels whose colour differs by more than `tolerance` in some channel (sizes must match).
size_t DifferingPixels(const Pixels& a, const Pixels& b, int tolerance = 40);

// Dumps -----------------------------------------------------------------------------------
// The scene dumps a script printed: every line of standard output that is a JSON object.
std::vector<rapidjson::Document> ParseDumps(const std::string& out);
// The dump entry of the object at `path`, or none.
const rapidjson::Value* FindObject(const rapidjson::Document& dump, const std::string& path);

}  // namespace testing_support
