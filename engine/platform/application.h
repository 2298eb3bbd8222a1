#pragma once
// Facts about the running program and the requests it answers to: which platform it runs
// on, where its folders are, the frame rate it aims at, and the request to quit.

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The platform identifiers that scene data names (a platform switch's field, say).
enum class RuntimePlatform { LinuxPlayer, WindowsPlayer, OSXPlayer, Android, IPhonePlayer, Unknown };

const char* ToString(RuntimePlatform platform);
// Unknown for a name that is none of the above.
RuntimePlatform ParseRuntimePlatform(std::string_view name);

class Application {
 public:
  // The platform -------------------------------------------------------------------------------
  static RuntimePlatform platform();
  // The platform's own name as SDL reports it: "Linux", "Android", "iOS", "Windows", "Mac OS X".
  static std::string platformName();
  // A stable text per machine for the device identifier: the first line of
  // /etc/machine-id (else /var/lib/dbus/machine-id), trimmed; empty when neither is readable.
  static std::string machineId();
  // The same from a chosen list of files, for tests.
  static std::string ReadMachineId(const std::vector<std::string>& candidates);
  // There is no scene editor: scenes are data files written by hand or by tools.
  static bool isEditor() { return false; }

  // Set by main -----------------------------------------------------------------------------------
  static bool isHeadless();
  static void setHeadless(bool headless);
  static int targetFrameRate();  // frames per second; default 60
  static void setTargetFrameRate(int framesPerSecond);

  // Tells the person at the screen about a fault the program cannot go on from: a message
  // box over the window when there is a display, nothing headless (where standard error
  // says it). Returns once the box is closed; false when no box could be shown.
  static bool ShowFatalMessage(const std::string& title, const std::string& message);

  // Quitting: anything may ask; the main loop finishes the frame, saves and exits.
  static void Quit();
  static bool quitRequested();
  static void ClearQuitRequest();  // for tests and for a loop started again

  // Folders (see Paths) ------------------------------------------------------------------------------
  static std::string persistentDataPath();
  static std::string resourcesPath();
};

}  // namespace engine
