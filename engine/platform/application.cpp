/*
 * Answers questions about the running program and its platform: the platform's name, the machine
 * id, data paths, and the headless, quit and frame rate settings. The settings are process-wide
 * atomics. Quit only raises a flag, which stays set until ClearQuitRequest, so the program stops
 * only when something checks quitRequested.
 */
#include "engine/platform/application.h"

#include <SDL.h>

#include <atomic>

#include "engine/platform/file_io.h"
#include "engine/platform/paths.h"

namespace engine {

namespace {
std::atomic<bool> g_headless{false};
std::atomic<bool> g_quit{false};
std::atomic<int> g_targetFrameRate{60};

struct PlatformName {
  RuntimePlatform platform;
  const char* id;       // our identifier, as scene data writes it
  const char* sdlName;  // what SDL_GetPlatform answers
};
// One table serves both directions and SDL's names, so a new platform needs only a row here.
// Lookups take the first match.
constexpr PlatformName kPlatforms[] = {
    {RuntimePlatform::LinuxPlayer, "LinuxPlayer", "Linux"},
    {RuntimePlatform::WindowsPlayer, "WindowsPlayer", "Windows"},
    {RuntimePlatform::OSXPlayer, "OSXPlayer", "Mac OS X"},
    {RuntimePlatform::Android, "Android", "Android"},
    {RuntimePlatform::IPhonePlayer, "IPhonePlayer", "iOS"},
    {RuntimePlatform::Unknown, "Unknown", ""},
};
}  // namespace

const char* ToString(RuntimePlatform platform) {
  for (const auto& p : kPlatforms)
    if (p.platform == platform) return p.id;
  return "Unknown";
}

// The match is exact and case-sensitive: "android" gives Unknown.
RuntimePlatform ParseRuntimePlatform(std::string_view name) {
  for (const auto& p : kPlatforms)
    if (name == p.id) return p.platform;
  return RuntimePlatform::Unknown;
}

RuntimePlatform Application::platform() {
  std::string_view name = SDL_GetPlatform();
  for (const auto& p : kPlatforms)
    if (name == p.sdlName) return p.platform;
  return RuntimePlatform::Unknown;
}

std::string Application::platformName() { return SDL_GetPlatform(); }

// False means the user saw nothing, either because the run is headless or because SDL failed, so
// the caller should report the message another way.
bool Application::ShowFatalMessage(const std::string& title, const std::string& message) {
  if (isHeadless()) return false;
  return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), nullptr) == 0;
}

std::string Application::ReadMachineId(const std::vector<std::string>& candidates) {
  for (const auto& path : candidates) {
    auto text = FileIO::ReadFile(path);
    if (!text) continue;
    // Only the first line counts; without a newline, find gives npos and substr takes the whole
    // text.
    std::string line = text->substr(0, text->find('\n'));
    const char* blanks = " \t\r";
    size_t first = line.find_first_not_of(blanks);
    // Trims both ends: for " ab12 \r" first is 1 and the last non-blank is 4, so 4 characters
    // remain. A blank first line falls through to the next candidate.
    if (first != std::string::npos) return line.substr(first, line.find_last_not_of(blanks) - first + 1);
  }
  return {};
}

std::string Application::machineId() {
  return ReadMachineId({"/etc/machine-id", "/var/lib/dbus/machine-id"});
}

bool Application::isHeadless() { return g_headless; }
void Application::setHeadless(bool headless) { g_headless = headless; }
int Application::targetFrameRate() { return g_targetFrameRate; }
void Application::setTargetFrameRate(int framesPerSecond) { g_targetFrameRate = framesPerSecond; }

void Application::Quit() { g_quit = true; }
bool Application::quitRequested() { return g_quit; }
void Application::ClearQuitRequest() { g_quit = false; }

std::string Application::persistentDataPath() { return Paths::PersistentDataPath(); }
std::string Application::resourcesPath() { return Paths::ResourcesPath(); }

}  // namespace engine
