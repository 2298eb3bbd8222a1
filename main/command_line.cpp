/*
 * Turns the argument list into a CommandLine whose action says what to run, and supplies the usage
 * text and the default screen size. ParseCommandLine treats a leading "shape" as a command with
 * its own flags; otherwise it reads the options from left to right. The first bad argument ends
 * parsing with an Error result and its message, so whatever follows goes unread.
 */
#include "main/command_line.h"

#include <charconv>

namespace hikaya {

namespace {

// Splits at the first 'x' and requires both halves to be numbers from 1 to 16384. "1280x800x2"
// fails because "800x2" is not a number throughout. w may already be set when the height fails, so
// the results count only on true.
bool ParseSize(const std::string& text, int& w, int& h) {
  auto x = text.find('x');
  if (x == std::string::npos) return false;
  auto parse = [](const char* b, const char* e, int& out) {
    auto [p, ec] = std::from_chars(b, e, out);
    // from_chars stops at the first character it cannot use, so p == e is what rejects trailing
    // text; an empty half fails through ec.
    return ec == std::errc() && p == e && out > 0 && out <= 16384;
  };
  return parse(text.data(), text.data() + x, w) && parse(text.data() + x + 1, text.data() + text.size(), h);
}

CommandLine Help() {
  CommandLine c;
  c.action = CommandLine::Action::Help;
  return c;
}

CommandLine Fail(std::string message) {
  // Starts from a fresh object, so options read before the error are not carried along.
  CommandLine c;
  c.action = CommandLine::Action::Error;
  c.error = std::move(message);
  return c;
}

}  // namespace

const char* Usage() {
  return "usage: hikaya [--landscape|--portrait] [--size WxH] [--lang en|ar] [--data-dir DIR] [--resources DIR]\n"
         "              [--account NAME] [--reader BOOK] [--headless] [--frames N] [--script FILE]\n"
         "              [--screenshot FILE] [--server URL|local]\n"
         "       hikaya shape [--label] [--codepoints]\n"
         "                     how stdin lines are drawn, one per line: the whole-line display\n"
         "                     string, or with --label what a label shows (word by word)\n"
         "       hikaya --help | --version\n";
}

int CommandLine::screenWidth() const {
  // A width of 0 or less means not given. Any orientation but Portrait, Auto included, gets the
  // landscape default of 1280 by 800.
  if (width > 0) return width;
  return orientation == Orientation::Portrait ? 800 : 1280;
}

int CommandLine::screenHeight() const {
  if (height > 0) return height;
  return orientation == Orientation::Portrait ? 1280 : 800;
}

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine c;
  size_t i = 0;
  // Recognised only as the first argument; anywhere later the word is an unknown option.
  if (!args.empty() && args[0] == "shape") {
    c.action = CommandLine::Action::Shape;
    for (i = 1; i < args.size(); ++i) {
      if (args[i] == "--codepoints") c.codepoints = true;
      else if (args[i] == "--label") c.label = true;
      else if (args[i] == "--help" || args[i] == "-h") return Help();
      else return Fail("unknown option for shape: " + args[i]);
    }
    return c;
  }
  // Options that take a value; the value is the next argument.
  auto value = [&](std::string& out) -> bool {
    if (i + 1 >= args.size()) return false;
    // Advancing i here keeps the main loop from reading the value as an option. The value is taken
    // as it stands, even if it begins with a dash.
    out = args[++i];
    return true;
  };
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::string v;
    if (a == "--help" || a == "-h") {
      c.action = CommandLine::Action::Help;
      return c;
    } else if (a == "--version") {
      c.action = CommandLine::Action::Version;
      return c;
    } else if (a == "--landscape" || a == "--portrait") {
      Orientation o = a == "--landscape" ? Orientation::Landscape : Orientation::Portrait;
      // Repeating the same flag is fine; only the opposite one conflicts.
      if (c.orientation != Orientation::Auto && c.orientation != o)
        return Fail("--landscape and --portrait exclude each other");
      c.orientation = o;
    } else if (a == "--headless") {
      c.headless = true;
    } else if (a == "--size") {
      if (!value(v) || !ParseSize(v, c.width, c.height)) return Fail("--size needs WxH, e.g. 1280x800");
    } else if (a == "--lang") {
      if (!value(v) || (v != "en" && v != "ar")) return Fail("--lang needs en or ar");
      c.language = v;
    } else if (a == "--frames") {
      long n = 0;
      if (!value(v)) return Fail("--frames needs a number");
      auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
      // The whole value must be consumed, so "12a" is refused, as is a negative count; 0 is
      // accepted.
      if (ec != std::errc() || p != v.data() + v.size() || n < 0) return Fail("--frames needs a number >= 0");
      c.frames = n;
    } else if (a == "--data-dir" || a == "--resources" || a == "--account" || a == "--reader" ||
               a == "--script" || a == "--screenshot" || a == "--server") {
      // These values are stored as given, so emptiness is the one thing checked here.
      if (!value(v) || v.empty()) return Fail(a + " needs a value");
      if (a == "--data-dir") c.dataDir = v;
      else if (a == "--resources") c.resources = v;
      else if (a == "--account") c.account = v;
      else if (a == "--reader") c.reader = v;
      else if (a == "--script") c.script = v;
      else if (a == "--server") c.server = v;
      else c.screenshot = v;
    } else {
      return Fail("unknown option: " + a);
    }
  }
  return c;
}

}  // namespace hikaya
