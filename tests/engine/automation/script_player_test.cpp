/*
 * Runs automation scripts against a target that records every call with its frame number, so
 * timing can be checked as plain text. A script is parsed into commands, a player carries them out
 * as its frames begin, and the events are compared with the expected list. The parser is also
 * tested alone, for the key names it accepts and the message it gives for each kind of bad line.
 */
#include "engine/automation/script_player.h"

#include <gtest/gtest.h>

#include "engine/platform/log.h"

namespace engine {
namespace {

// Records what the script did, frame by frame.
class RecordingTarget : public ScriptTarget {
 public:
  std::vector<std::string> events;
  // Advanced by Play after each frame, not by the script player, so the events carry the test's
  // own count.
  int frame = 0;
  bool screenshotsWork = true;

  void PointerDown(float x, float y) override { add("down", x, y); }
  void PointerMove(float x, float y) override { add("move", x, y); }
  void PointerUp(float x, float y) override { add("up", x, y); }
  void Key(const std::string& name) override { events.push_back(std::to_string(frame) + " key " + name); }
  bool Screenshot(const std::string& path) override {
    // The attempt is recorded even when it is set to fail.
    events.push_back(std::to_string(frame) + " shot " + path);
    return screenshotsWork;
  }
  std::string Dump() override {
    events.push_back(std::to_string(frame) + " dump");
    return "{}";
  }
  // Width and height differ, so a swipe that mixed up the two would give the wrong coordinates.
  int screenWidth() const override { return 1000; }
  int screenHeight() const override { return 500; }

 private:
  void add(const char* what, float x, float y) {
    // Coordinates are cut to whole numbers, so scripts should use values whose steps come out
    // whole.
    events.push_back(std::to_string(frame) + " " + what + " " + std::to_string(int(x)) + "," +
                     std::to_string(int(y)));
  }
};

// Runs a script to its end; returns the number of frames it ran.
int Play(const std::string& text, RecordingTarget& target, ScriptPlayer** keep = nullptr) {
  std::string error;
  auto commands = ParseScript(text, "test.script", &error);
  EXPECT_TRUE(commands) << error;
  // Static, so the player handed out through `keep` outlives this call. The next Play replaces it,
  // and the pointer is then dead.
  static std::unique_ptr<ScriptPlayer> player;
  player = std::make_unique<ScriptPlayer>(*commands, target);
  if (keep) *keep = player.get();
  while (player->BeginFrame()) ++target.frame;
  // The call to BeginFrame that returns false is not counted, though commands may still have run
  // in it.
  return target.frame;
}

TEST(ScriptPlayer, RunsCommandsOnTheirFrames) {
  RecordingTarget t;
  // The wait takes frames 0 and 1, so the tap begins on 2. The screenshot takes no frame of its
  // own and shares frame 4 with the start of the drag, which moves by a third of (30, 60) a frame
  // and lifts on the frame after its last move. The dump runs in the call that ends the script,
  // hence 10 frames and an event numbered 10.
  int frames =
      Play("# a comment\n\nwait 2\ntap 10 20\nscreenshot a.png\ndrag 0 0 30 60 3\nkey Escape\ndump\n", t);
  const std::vector<std::string> expected = {
      "2 down 10,20", "3 up 10,20",                                                  // tap: two frames
      "4 shot a.png",                                                                // the frame drawn last
      "4 down 0,0",   "5 move 10,20", "6 move 20,40", "7 move 30,60", "8 up 30,60",  // drag over 3 frames
      "9 key Escape", "10 dump",
  };
  EXPECT_EQ(t.events, expected);
  EXPECT_EQ(frames, 10);
}

TEST(ScriptPlayer, SwipesCrossTheMiddleOfTheScreen) {
  struct Case {
    const char* direction;
    const char* down;
    const char* up;
  };
  // Swipes run between 80% and 20% of the screen along their axis and stay at the middle of the
  // other: 800 to 200 of 1000, or 400 to 100 of 500. Up goes from the larger y to the smaller, as
  // y grows downwards.
  for (const Case& c :
       {Case{"left", "0 down 800,250", "up 200,250"}, Case{"right", "0 down 200,250", "up 800,250"},
        Case{"up", "0 down 500,400", "up 500,100"}, Case{"down", "0 down 500,100", "up 500,400"}}) {
    RecordingTarget t;
    Play(std::string("swipe ") + c.direction + "\n", t);
    // One event for the press, one for each swipe frame and one for the release. The press is on
    // frame 0, so the release falls on kSwipeFrames + 1.
    ASSERT_EQ(t.events.size(), size_t(ScriptPlayer::kSwipeFrames + 2)) << c.direction;
    EXPECT_EQ(t.events.front(), c.down) << c.direction;
    EXPECT_EQ(t.events.back(), std::to_string(ScriptPlayer::kSwipeFrames + 1) + " " + c.up) << c.direction;
  }
}

TEST(ScriptPlayer, QuitEndsTheScriptAtOnce) {
  RecordingTarget t;
  ScriptPlayer* player = nullptr;
  // The wait uses up frame 0 and the quit comes on frame 1, before the tap can press anything.
  Play("wait 1\nquit\ntap 1 1\n", t, &player);
  EXPECT_TRUE(player->quitRequested());
  EXPECT_TRUE(t.events.empty());
  EXPECT_EQ(t.frame, 1);
}

TEST(ScriptPlayer, CountsScreenshotsThatCannotBeWritten) {
  RecordingTarget t;
  t.screenshotsWork = false;
  LogCapture log;
  ScriptPlayer* player = nullptr;
  Play("screenshot /nowhere/a.png\n", t, &player);
  // A failed screenshot is counted and logged with its script line; the caller reads the count
  // when the script is over.
  EXPECT_EQ(player->failures(), 1);
  EXPECT_TRUE(log.contains("script line 1: cannot write screenshot /nowhere/a.png"));
}

TEST(ScriptParser, TakesKeyNamesInAnyCase) {
  for (const char* name : {"escape", "Escape", "back", "RETURN", "a", "7", "f1", "f12", "pageup", "PageDown"}) {
    std::string error;
    auto script = ParseScript(std::string("key ") + name, "s", &error);
    ASSERT_TRUE(script) << name << ": " << error;
  }
}

TEST(ScriptParser, RefusesBadLinesWithTheirNumber) {
  const std::pair<const char*, const char*> cases[] = {
      {"jump 3", "s:1: unknown command 'jump'"},
      {"wait", "s:1: wait needs a number of frames"},
      {"wait -2", "s:1: wait needs a number of frames"},
      {"\ntap 1", "s:2: tap needs X Y"},
      {"tap a b", "s:1: tap needs X Y"},
      {"drag 0 0 1 1 0", "s:1: drag needs X1 Y1 X2 Y2 FRAMES (FRAMES at least 1)"},
      {"swipe sideways", "s:1: swipe needs left, right, up or down"},
      {"screenshot", "s:1: screenshot needs a file name"},
      {"dump now", "s:1: dump takes no arguments"},
      {"drag 1130 740 inf -inf 20", "s:1: 'inf' is not a finite number"},
      {"wait 1\ntap nan 3", "s:2: 'nan' is not a finite number"},
      {"tap 1e50 3", "s:1: '1e50' is not a finite number"},
      {"key escpe", "s:1: unknown key 'escpe' (escape, return, space, left, a, f1, ...)"},
      {"key f13", "s:1: unknown key 'f13' (escape, return, space, left, a, f1, ...)"},
  };
  for (auto [text, message] : cases) {
    std::string error;
    EXPECT_FALSE(ParseScript(text, "s", &error)) << text;
    EXPECT_EQ(error, message);
  }
}

}  // namespace
}  // namespace engine
