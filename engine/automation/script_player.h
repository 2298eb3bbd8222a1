#pragma once
// Automation scripts: the real program driven line by line, for end-to-end tests and for
// authors checking a book without touching it.
//
//   wait N                     run N frames
//   tap X Y                    pointer down on one frame, up on the next
//   drag X1 Y1 X2 Y2 FRAMES    down at (X1,Y1), moved evenly to (X2,Y2) over FRAMES frames, up on
//                              the frame after
//   swipe left|right|up|down   a quick drag across the middle of the screen
//   key NAME                   a key press
//   screenshot FILE            the last drawn frame as PNG
//   dump                       the scene tree as JSON on standard output
//   quit                       end the program (exit code 0)
//
// Coordinates are screen pixels with the origin at the top left. Blank lines and lines that
// start with '#' are skipped. Screenshots and dumps show the frame drawn last, so
// "wait 30" then "screenshot a.png" captures the 30th frame.

#include <optional>
#include <string>
#include <vector>

namespace engine {

struct ScriptCommand {
  enum class Kind { Wait, Tap, Drag, Swipe, Key, Screenshot, Dump, Quit };
  Kind kind = Kind::Wait;
  int line = 0;                 // 1-based line in the script, for messages
  int frames = 0;               // wait, drag
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  std::string text;             // key name, screenshot file, swipe direction
};

// Parses a whole script; on the first bad line returns nothing and sets `error` to
// "<source>:<line>: <what is wrong>".
std::optional<std::vector<ScriptCommand>> ParseScript(const std::string& text, const std::string& source,
                                                      std::string* error);

// What a script acts on: the program's input, screen and scene tree.
class ScriptTarget {
 public:
  virtual ~ScriptTarget() = default;
  virtual void PointerDown(float x, float y) = 0;  // top-left origin
  virtual void PointerMove(float x, float y) = 0;
  virtual void PointerUp(float x, float y) = 0;
  virtual void Key(const std::string& name) = 0;
  virtual bool Screenshot(const std::string& path) = 0;
  virtual std::string Dump() = 0;
  virtual int screenWidth() const = 0;
  virtual int screenHeight() const = 0;
};

class ScriptPlayer {
 public:
  static constexpr int kSwipeFrames = 6;  // fast enough for any swipe recogniser's speed floor

  ScriptPlayer(std::vector<ScriptCommand> commands, ScriptTarget& target);

  // Before each frame: runs the commands that take no frame (screenshot, dump, key) and
  // feeds the pointer events of the coming frame. Returns false once the script has ended
  // (its last command done, or quit); no frame should run then.
  bool BeginFrame();
  bool quitRequested() const { return quit_; }
  // Screenshots that could not be written; the program exits non-zero when there were any.
  int failures() const { return failures_; }

 private:
  bool startCommand();

  std::vector<ScriptCommand> commands_;
  ScriptTarget& target_;
  size_t next_ = 0;
  // The command in progress and the frame inside it.
  const ScriptCommand* current_ = nullptr;
  int step_ = 0;
  int steps_ = 0;
  bool quit_ = false;
  int failures_ = 0;
};

}  // namespace engine
