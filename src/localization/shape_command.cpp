#include "src/localization/shape_command.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

#include "engine/platform/log.h"
#include "src/localization/char_set_control.h"
#include "src/localization/utf8.h"

namespace hikaya {

namespace {

void WriteCodePoints(std::u32string_view text, std::string& out) {
  char buf[16];
  for (size_t i = 0; i < text.size(); ++i) {
    if (i > 0) out.push_back(' ');
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(text[i]));
    out += buf;
  }
}

}  // namespace

int RunShapeCommand(std::istream& in, std::ostream& out, bool codepoints) {
  const CharSetControl& shaper = CharSetControl::control();
  std::string line, written;
  std::u32string text;
  long number = 0;
  // Lines go straight through the shaper without the cache: a long input of distinct
  // lines would only fill it.
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    text.clear();
    if (!utf8::Decode(line, text))
      engine::Debug::LogWarning("shape: line " + std::to_string(number) +
                                " is not valid UTF-8; its invalid bytes are read as U+FFFD");
    const std::u32string display = shaper.displayString(std::u32string_view(text), true);
    written.clear();
    if (codepoints)
      WriteCodePoints(display, written);
    else
      utf8::Encode(display, written);
    written.push_back('\n');
    out.write(written.data(), static_cast<std::streamsize>(written.size()));
    if (!out) break;
  }
  out.flush();
  if (!out) {
    engine::Debug::LogError("shape: could not write the output");
    return 1;
  }
  return 0;
}

bool RunShapeCommandLine(int argc, char** argv, int& exitCode) {
  if (argc < 2 || argv[1] == nullptr || std::string_view(argv[1]) != "shape") return false;
  bool codepoints = false;
  for (int i = 2; i < argc; ++i) {
    const std::string_view arg = argv[i] ? argv[i] : "";
    if (arg == "--codepoints") {
      codepoints = true;
    } else {
      std::fprintf(stderr, "hikaya: unknown option for shape: %.*s\n", static_cast<int>(arg.size()),
                   arg.data());
      exitCode = 2;
      return true;
    }
  }
  exitCode = RunShapeCommand(std::cin, std::cout, codepoints);
  return true;
}

}  // namespace hikaya
