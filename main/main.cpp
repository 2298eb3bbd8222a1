// The hikaya executable: command line, engine start, first scene.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "main/command_line.h"
#include "main/runner.h"
#include "src/localization/shape_command.h"

int main(int argc, char** argv) {
  using hikaya::CommandLine;
  // The range starts at argv + 1, so the parser gets the arguments without the program name.
  const CommandLine cmd = hikaya::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  switch (cmd.action) {
    case CommandLine::Action::Help:
      std::fputs(hikaya::Usage(), stdout);
      return 0;
    case CommandLine::Action::Version:
      std::printf("hikaya %s\n", HIKAYA_VERSION);
      return 0;
    case CommandLine::Action::Error:
      // A usage error goes to stderr with exit code 2, while help that was asked for goes to
      // stdout with 0, so a calling script can tell the two apart.
      std::fprintf(stderr, "hikaya: %s\n%s", cmd.error.c_str(), hikaya::Usage());
      return 2;
    case CommandLine::Action::Shape:
      return hikaya::RunShapeCommand(std::cin, std::cout, hikaya::ShapeOptions{cmd.codepoints, cmd.label});
    case CommandLine::Action::Run:
      break;
  }
  return hikaya::RunHikaya(cmd);
}
