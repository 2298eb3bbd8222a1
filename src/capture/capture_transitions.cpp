/*
 * Connects the language change to the sliding screenshot: loading this code fills Localization's
 * hook with StartSlide, which makes the slide and defers the caller's change until its capture
 * event.
 */
#include "src/capture/capture_transitions.h"

#include <memory>

#include "src/capture/screen_shot_tweener.h"
#include "src/localization/localization.h"

namespace hikaya {

void CaptureTransitions::StartSlide(int exitPosition, std::function<void()> onCaptured) {
  ScreenShotTweener* slide = ScreenShotTweener::Create(ScreenShotTweener::ExitPosition(exitPosition));
  if (!slide) {
    if (onCaptured) onCaptured();
    return;
  }
  if (!onCaptured) return;
  // Shared so the callback runs once even if the event were raised again.
  auto pending = std::make_shared<std::function<void()>>(std::move(onCaptured));
  slide->OnScreenShotTaken.AddListener([pending](engine::Texture*) {
    if (!*pending) return;
    // The callback is moved out and cleared before it runs, so an event raised from inside it
    // finds nothing to call.
    auto run = std::move(*pending);
    *pending = nullptr;
    run();
  });
}

void CaptureTransitions::InstallLanguageTransition() {
  Localization::StartLanguageTransition = &CaptureTransitions::StartSlide;
}

namespace {
// The comma expression installs the hook during static initialisation; true merely gives the
// constant its value.
[[maybe_unused]] const bool languageTransitionInstalled =
    (CaptureTransitions::InstallLanguageTransition(), true);
}  // namespace

}  // namespace hikaya
