#pragma once
// Runs the built hikaya binary as a child process, as a user or an author would.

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

// Path of the built resource folder (with the generated sample books).
std::string BuiltResources();

}  // namespace testing_support
