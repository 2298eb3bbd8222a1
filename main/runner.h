#pragma once
// Starts the engine from the command line and runs the frame loop until the program quits.

#include "main/command_line.h"

namespace hikaya {

// Returns the process exit code.
int RunHikaya(const CommandLine& commandLine);

}  // namespace hikaya
