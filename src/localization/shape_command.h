#pragma once
// `hikaya shape [--codepoints]`: the display string of every line of the input, one per
// line, for checking how a text will be drawn without starting the program.

#include <iosfwd>

namespace hikaya {

// Reads UTF-8 lines from `in` (a trailing CR of a CRLF line is dropped) and writes each
// line's right-to-left display string to `out`, or with `codepoints` its code points as
// U+XXXX separated by single spaces. Ill-formed UTF-8 is read as U+FFFD and reported with
// a warning naming the line. Returns the process exit code: 0, or 1 when writing failed.
int RunShapeCommand(std::istream& in, std::ostream& out, bool codepoints);

// Runs the command when argv (after the program name) starts with "shape": sets exitCode
// (2 for an unknown option) and returns true; returns false for any other command line.
bool RunShapeCommandLine(int argc, char** argv, int& exitCode);

}  // namespace hikaya
