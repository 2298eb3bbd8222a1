#pragma once
// `hikaya shape [--label] [--codepoints]`: how every line of the input will be drawn, one
// output line per input line, for checking a text without starting the program.
//
// Two displays, which differ on lines that mix Arabic with Latin text or punctuation:
//   - by default the display string of the whole line: the line shaped and reordered at once
//     for a right-to-left paragraph, as the shaper gives it;
//   - with --label, exactly what a label shows for the line on one row: every word
//     (pieces between spaces) shaped on its own, then the words in reverse order, spaces at
//     both ends trimmed; a line without Arabic letters is shown as written.

#include <iosfwd>

namespace hikaya {

struct ShapeOptions {
  bool codepoints = false;  // write U+XXXX separated by single spaces instead of UTF-8
  bool label = false;       // what a label shows, instead of the whole-line display string
};

// Reads UTF-8 lines from `in` (a trailing CR of a CRLF line is dropped) and writes each
// line's display to `out`. Ill-formed UTF-8 is read as U+FFFD and reported with a warning
// naming the line. Returns the process exit code: 0, or 1 when writing failed.
int RunShapeCommand(std::istream& in, std::ostream& out, const ShapeOptions& options);
int RunShapeCommand(std::istream& in, std::ostream& out, bool codepoints);

// The options of `hikaya shape`, for the usage text.
const char* ShapeUsage();

// Runs the command when argv (after the program name) starts with "shape": sets exitCode
// (2 for an unknown option, 0 after --help) and returns true; returns false for any other
// command line.
bool RunShapeCommandLine(int argc, char** argv, int& exitCode);

}  // namespace hikaya
