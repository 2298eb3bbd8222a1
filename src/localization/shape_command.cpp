/*
 * Reads text line by line and writes, for each line, the display form the localization code gives
 * it. RunShapeCommandLine parses the options and hands standard input and output to
 * RunShapeCommand, which reads in chunks, joins lines that cross a chunk boundary and passes them
 * to LineShaper. LineShaper decodes a line, shapes it in one of two ways and encodes the result
 * into a buffer that is written out once it is large enough. A failed write is remembered there,
 * stops the reading and ends as exit code 1. The last part of the output leaves the buffer only
 * through the closing flush.
 */
#include "src/localization/shape_command.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/log.h"
#include "src/localization/arabic_text.h"
#include "src/localization/char_set_control.h"
#include "src/localization/utf8.h"
#include "src/util/utiles.h"

namespace hikaya {

namespace {

constexpr size_t kChunk = 1 << 16;

void WriteCodePoints(std::u32string_view text, std::string& out) {
  static const char kHex[] = "0123456789ABCDEF";
  for (size_t i = 0; i < text.size(); ++i) {
    if (i > 0) out.push_back(' ');
    const auto c = static_cast<uint32_t>(text[i]);
    out += "U+";
    // At least four digits, more only when the value needs them: 0x41 gives U+0041, while 0x1F600
    // raises digits to 5 and gives U+1F600. The limit of 8 keeps the shift at 28 or less, within
    // the 32 bits of c.
    int digits = 4;
    while (digits < 8 && (c >> (4 * digits)) != 0) ++digits;
    for (int d = digits - 1; d >= 0; --d) out.push_back(kHex[(c >> (4 * d)) & 0xF]);
  }
}

// One line at a time, the output gathered into large writes: the input is read in chunks
// and the output written in chunks, so a long file costs its shaping, not its I/O calls.
class LineShaper {
 public:
  LineShaper(std::ostream& out, const ShapeOptions& options)
      : out_(out), options_(options), shaper_(CharSetControl::control()) {
    written_.reserve(kChunk * 2);
  }

  void line(std::string_view bytes) {
    ++number_;
    // The CR is dropped here, after the line has been joined, so a CRLF split between two chunks
    // is handled too.
    if (!bytes.empty() && bytes.back() == '\r') bytes.remove_suffix(1);
    text_.clear();
    if (!utf8::Decode(bytes, text_))
      engine::Debug::LogWarning("shape: line " + std::to_string(number_) +
                                " is not valid UTF-8; its invalid bytes are read as U+FFFD");
    if (options_.label) {
      labelLine();
    } else {
      display_.clear();
      shaper_.displayString(std::u32string_view(text_), display_);
    }
    if (options_.codepoints)
      WriteCodePoints(display_, written_);
    else
      utf8::Encode(display_, written_);
    written_.push_back('\n');
    if (written_.size() >= kChunk) flush();
  }

  bool flush() {
    if (!written_.empty() && ok_) {
      out_.write(written_.data(), static_cast<std::streamsize>(written_.size()));
      ok_ = static_cast<bool>(out_);
    }
    // After a failed write the text is dropped rather than kept, so the buffer cannot grow, and
    // ok_ stays false for the rest of the run.
    written_.clear();
    return ok_;
  }
  bool ok() const { return ok_; }

 private:
  // What an ArabicText label shows for the line laid out on one row.
  void labelLine() {
    const std::string logical = utf8::Encode(text_);
    if (!UTILES::IsArabic(logical)) {
      display_ = text_;
      return;
    }
    const std::string shaped = ArabicText::ShapeWords(logical);
    display_ = utf8::Decode(ArabicText::RebuildLines(utf8::Decode(shaped), {0}));
  }

  std::ostream& out_;
  ShapeOptions options_;
  const CharSetControl& shaper_;
  std::u32string text_, display_;
  std::string written_;
  long number_ = 0;
  bool ok_ = true;
};

}  // namespace

int RunShapeCommand(std::istream& in, std::ostream& out, const ShapeOptions& options) {
  // Lines go straight through the shaper without the cache: a long input of distinct
  // lines would only fill it. (A label's words do go through it, as a label's do.)
  LineShaper shaper(out, options);
  std::streambuf* source = in.rdbuf();
  std::string pending;  // the start of a line whose end is in a later chunk
  std::vector<char> chunk(kChunk);
  while (source && shaper.ok()) {
    const std::streamsize got = source->sgetn(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    if (got <= 0) break;
    const char* p = chunk.data();
    const char* end = p + got;
    while (p < end) {
      const auto* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
      if (!nl) {
        // If one chunk ends in "cd" and the next begins with "e" and a break, pending holds "cd"
        // and the line passed on is "cde".
        pending.append(p, end);
        break;
      }
      if (pending.empty()) {
        // This view points into chunk, which the next read overwrites; line() has decoded it
        // before it returns.
        shaper.line(std::string_view(p, static_cast<size_t>(nl - p)));
      } else {
        pending.append(p, nl);
        shaper.line(pending);
        pending.clear();
      }
      p = nl + 1;
    }
  }
  if (!pending.empty() && shaper.ok()) shaper.line(pending);  // a last line without a break
  const bool written = shaper.flush();
  // The stream may hold back data of its own, so a failure can show only at this flush; out is
  // tested after it.
  out.flush();
  if (!written || !out) {
    engine::Debug::LogError("shape: could not write the output");
    return 1;
  }
  return 0;
}

int RunShapeCommand(std::istream& in, std::ostream& out, bool codepoints) {
  ShapeOptions options;
  options.codepoints = codepoints;
  return RunShapeCommand(in, out, options);
}

const char* ShapeUsage() {
  return "usage: hikaya shape [--label] [--codepoints]\n"
         "  Reads lines of text on standard input and writes how Hikaya draws each one.\n"
         "  By default: the display string of the whole line, shaped and laid out right to left\n"
         "  at once. With --label: what a label shows, each word shaped on its own and the words\n"
         "  in reverse order; the two differ on lines mixing Arabic with Latin or punctuation.\n"
         "  --codepoints writes U+XXXX code points instead of UTF-8.\n";
}

bool RunShapeCommandLine(int argc, char** argv, int& exitCode) {
  if (argc < 2 || argv[1] == nullptr || std::string_view(argv[1]) != "shape") return false;
  ShapeOptions options;
  // Options are taken in order and the first that ends the run wins: a --help after an unknown
  // option is not reached, and the exit code is 2.
  for (int i = 2; i < argc; ++i) {
    const std::string_view arg = argv[i] ? argv[i] : "";
    if (arg == "--codepoints") {
      options.codepoints = true;
    } else if (arg == "--label") {
      options.label = true;
    } else if (arg == "--help" || arg == "-h") {
      std::fputs(ShapeUsage(), stdout);
      exitCode = 0;
      return true;
    } else {
      std::fprintf(stderr, "hikaya: unknown option for shape: %.*s\n%s", static_cast<int>(arg.size()),
                   arg.data(), ShapeUsage());
      exitCode = 2;
      return true;
    }
  }
  exitCode = RunShapeCommand(std::cin, std::cout, options);
  return true;
}

}  // namespace hikaya
