/*
 * Turns a text script into a list of commands and then plays them against a ScriptTarget, a frame
 * at a time. ParseScript checks the whole text first and stops at the first bad line, so a script
 * with an error yields no commands at all. After that, the caller runs BeginFrame once per frame:
 * it picks up the next command through startCommand when the current one has used its steps, sends
 * that frame's pointer event, and returns false when the script is over.
 */
#include "engine/automation/script_player.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>

#include "engine/platform/log.h"

namespace engine {

namespace {

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Only finite numbers: an "inf" coordinate reaches the page curl as NaN and leaves the page
// geometry broken for the rest of the run.
bool Number(const std::string& word, float& out) {
  // The whole word must be consumed, so "12px" fails even though it begins with a number.
  auto [p, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
  return ec == std::errc() && p == word.data() + word.size() && std::isfinite(out);
}

// The names the input layer gives keys (lower-case SDL names and the aliases it folds);
// a misspelt key would otherwise press nothing and the script would go on regardless.
bool KnownKey(const std::string& name) {
  static const std::set<std::string> kNamed = {"escape", "esc",       "back",   "return", "enter", "space",
                                               "tab",    "backspace", "delete", "insert", "left",  "right",
                                               "up",     "down",      "home",   "end",    "menu",  "pageup",
                                               "pagedown"};
  if (kNamed.count(name)) return true;
  if (name.size() == 1)
    return std::islower(static_cast<unsigned char>(name[0])) ||
           std::isdigit(static_cast<unsigned char>(name[0]));
  int f = 0;
  if (name.size() >= 2 && name[0] == 'f') {
    auto [p, ec] = std::from_chars(name.data() + 1, name.data() + name.size(), f);
    // Accepts f1 to f12. The test on name[1] refuses a leading zero, as in "f01", which would
    // otherwise parse as 1.
    return ec == std::errc() && p == name.data() + name.size() && f >= 1 && f <= 12 && name[1] != '0';
  }
  return false;
}

// Whole, non-negative numbers that fit an int: "2.5", "-1" and "99999999999" all fail.
bool Count(const std::string& word, int& out) {
  auto [p, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
  return ec == std::errc() && p == word.data() + word.size() && out >= 0;
}

}  // namespace

std::optional<std::vector<ScriptCommand>> ParseScript(const std::string& text, const std::string& source,
                                                      std::string* error) {
  std::vector<ScriptCommand> out;
  std::istringstream in(text);
  int lineNo = 0;
  // Returns nullopt so that callers can write return fail(...). lineNo is captured by reference,
  // so the message names the line being read.
  auto fail = [&](const std::string& what) {
    if (error) *error = source + ":" + std::to_string(lineNo) + ": " + what;
    return std::nullopt;
  };
  for (std::string line; std::getline(in, line);) {
    ++lineNo;
    // Scripts saved with Windows line endings leave a carriage return that getline does not strip.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    auto words = Words(line);
    if (words.empty() || words[0][0] == '#') continue;
    ScriptCommand c;
    c.line = lineNo;
    const std::string& verb = words[0];
    // For these verbs a first pass singles out words that are numbers but not usable ones, such as
    // "inf" or "1e99", to give a clearer message. A word like "abc" passes here and meets the
    // usage message of its own verb below.
    const bool numeric = verb == "tap" || verb == "drag" || verb == "wait";
    for (size_t i = 1; numeric && i < words.size(); ++i) {
      float number = 0;
      auto [p, ec] = std::from_chars(words[i].data(), words[i].data() + words[i].size(), number);
      const bool whole = p == words[i].data() + words[i].size();
      if (whole && (ec == std::errc::result_out_of_range || (ec == std::errc() && !std::isfinite(number))))
        return fail("'" + words[i] + "' is not a finite number");
    }
    const size_t args = words.size() - 1;
    if (verb == "wait") {
      c.kind = ScriptCommand::Kind::Wait;
      if (args != 1 || !Count(words[1], c.frames)) return fail("wait needs a number of frames");
    } else if (verb == "tap") {
      c.kind = ScriptCommand::Kind::Tap;
      if (args != 2 || !Number(words[1], c.x1) || !Number(words[2], c.y1)) return fail("tap needs X Y");
    } else if (verb == "drag") {
      c.kind = ScriptCommand::Kind::Drag;
      // FRAMES of 0 is refused because BeginFrame divides by it.
      if (args != 5 || !Number(words[1], c.x1) || !Number(words[2], c.y1) || !Number(words[3], c.x2) ||
          !Number(words[4], c.y2) || !Count(words[5], c.frames) || c.frames == 0)
        return fail("drag needs X1 Y1 X2 Y2 FRAMES (FRAMES at least 1)");
    } else if (verb == "swipe") {
      c.kind = ScriptCommand::Kind::Swipe;
      if (args != 1 || (words[1] != "left" && words[1] != "right" && words[1] != "up" && words[1] != "down"))
        return fail("swipe needs left, right, up or down");
      c.text = words[1];
    } else if (verb == "key") {
      c.kind = ScriptCommand::Kind::Key;
      if (args != 1) return fail("key needs a key name");
      c.text = words[1];
      // Only the check ignores case; c.text keeps the word as it was written.
      std::string lower = c.text;
      std::transform(lower.begin(), lower.end(), lower.begin(),
                     [](unsigned char ch) { return char(std::tolower(ch)); });
      if (!KnownKey(lower))
        return fail("unknown key '" + words[1] + "' (escape, return, space, left, a, f1, ...)");
    } else if (verb == "screenshot") {
      c.kind = ScriptCommand::Kind::Screenshot;
      if (args != 1) return fail("screenshot needs a file name");
      c.text = words[1];
    } else if (verb == "dump" || verb == "quit") {
      c.kind = verb == "dump" ? ScriptCommand::Kind::Dump : ScriptCommand::Kind::Quit;
      if (args != 0) return fail(verb + " takes no arguments");
    } else {
      return fail("unknown command '" + verb + "'");
    }
    out.push_back(std::move(c));
  }
  return out;
}

ScriptPlayer::ScriptPlayer(std::vector<ScriptCommand> commands, ScriptTarget& target)
    : commands_(std::move(commands)), target_(target) {}

// Starts the next command that needs frames, running the instant ones on the way.
// Returns false when the script is over.
bool ScriptPlayer::startCommand() {
  while (next_ < commands_.size()) {
    // next_ moves on before the command runs, so the command in hand is at next_ - 1. The
    // reference and current_ point into commands_, which must therefore not be resized while the
    // script plays.
    const ScriptCommand& c = commands_[next_++];
    switch (c.kind) {
      case ScriptCommand::Kind::Screenshot:
        if (!target_.Screenshot(c.text)) {
          Debug::LogError("script line " + std::to_string(c.line) + ": cannot write screenshot " + c.text);
          // A failed screenshot is logged and counted, and the script goes on.
          ++failures_;
        }
        continue;
      case ScriptCommand::Kind::Dump: {
        std::string json = target_.Dump();
        std::fwrite(json.data(), 1, json.size(), stdout);
        std::fputc('\n', stdout);
        // Flushed at once so that a program reading the pipe gets the dump while the script is
        // still running.
        std::fflush(stdout);
        continue;
      }
      case ScriptCommand::Kind::Quit:
        quit_ = true;
        return false;
      case ScriptCommand::Kind::Key:
        target_.Key(c.text);
        // The key is sent here, and the single step lets one frame pass before the next command
        // starts.
        current_ = &c, step_ = 0, steps_ = 1;
        return true;
      case ScriptCommand::Kind::Wait:
        // A wait of 0 takes no frame, so the loop goes straight to the next command.
        if (c.frames == 0) continue;
        current_ = &c, step_ = 0, steps_ = c.frames;
        return true;
      case ScriptCommand::Kind::Tap:
        current_ = &c, step_ = 0, steps_ = 2;
        return true;
      case ScriptCommand::Kind::Drag:
        // One frame for the press, c.frames for the moves and one for the release.
        current_ = &c, step_ = 0, steps_ = c.frames + 2;
        return true;
      case ScriptCommand::Kind::Swipe: {
        // Rewritten as a drag across the middle of the screen.
        ScriptCommand& s = commands_[next_ - 1];
        const float w = float(target_.screenWidth()), h = float(target_.screenHeight());
        const float cx = w / 2, cy = h / 2;
        if (s.text == "left") s.x1 = w * 0.8f, s.x2 = w * 0.2f, s.y1 = s.y2 = cy;
        if (s.text == "right") s.x1 = w * 0.2f, s.x2 = w * 0.8f, s.y1 = s.y2 = cy;
        if (s.text == "up") s.y1 = h * 0.8f, s.y2 = h * 0.2f, s.x1 = s.x2 = cx;
        if (s.text == "down") s.y1 = h * 0.2f, s.y2 = h * 0.8f, s.x1 = s.x2 = cx;
        s.frames = kSwipeFrames;
        current_ = &s, step_ = 0, steps_ = s.frames + 2;
        return true;
      }
    }
  }
  return false;
}

bool ScriptPlayer::BeginFrame() {
  if (quit_) return false;
  // The step count is tested at the start of the next frame, so a command's last event gets a full
  // frame before anything follows. Instant commands such as a screenshot or dump run inside this
  // call, before that frame's pointer event.
  if (!current_ || step_ >= steps_) {
    current_ = nullptr;
    if (!startCommand()) return false;
  }
  const ScriptCommand& c = *current_;
  switch (c.kind) {
    case ScriptCommand::Kind::Tap:
      if (step_ == 0)
        target_.PointerDown(c.x1, c.y1);
      else
        target_.PointerUp(c.x1, c.y1);
      break;
    case ScriptCommand::Kind::Drag:
    case ScriptCommand::Kind::Swipe: {
      if (step_ == 0) {
        target_.PointerDown(c.x1, c.y1);
      } else {
        // With 4 frames, steps 1 to 4 move to 25, 50, 75 and 100 percent of the way, and step 5
        // releases at the end point. The move thus reaches the end a frame before the release.
        const float t = std::min(1.0f, float(step_) / float(c.frames));
        const float x = c.x1 + (c.x2 - c.x1) * t, y = c.y1 + (c.y2 - c.y1) * t;
        if (step_ <= c.frames)
          target_.PointerMove(x, y);
        else
          target_.PointerUp(c.x2, c.y2);
      }
      break;
    }
    // Wait and Key have nothing to send here; they only use up their steps.
    default:
      break;
  }
  ++step_;
  return true;
}

}  // namespace engine
