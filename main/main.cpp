// The hikaya executable: command line, engine start, first scene.
#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char* const kUsage =
    "usage: hikaya [--landscape|--portrait] [--size WxH] [--lang en|ar] [--data-dir DIR] [--resources DIR]\n"
    "              [--account NAME] [--reader BOOK] [--headless] [--frames N] [--script FILE] [--screenshot FILE]\n"
    "       hikaya shape [--codepoints]   display strings of stdin lines, one per line\n"
    "       hikaya --help | --version\n";

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--version") {
      std::printf("hikaya %s\n", HIKAYA_VERSION);
      return 0;
    }
  }
  if (argc > 1) {
    std::fprintf(stderr, "hikaya: unknown option '%s'\n%s", argv[1], kUsage);
    return 2;
  }
  return 0;
}
