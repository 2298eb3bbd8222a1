#pragma once
// Wiring of the capture transitions into the subsystems that hide their changes behind
// them. The language change asks for its sliding transition through a hook of the
// localization table; this library fills the hook in when it is loaded, so linking it is
// enough. Install can be called again (after a test replaced the hook, say).

#include <functional>

namespace hikaya {

class CaptureTransitions {
 public:
  CaptureTransitions() = delete;

  // Starts a ScreenShotTweener leaving by `exitPosition` (0 up, 1 right, 2 down, 3 left)
  // and calls `onCaptured` once, right after the capture. When no transition can be made,
  // `onCaptured` runs at once, so the change is never lost.
  static void StartSlide(int exitPosition, std::function<void()> onCaptured);

  // Points Localization::StartLanguageTransition at StartSlide.
  static void InstallLanguageTransition();
};

}  // namespace hikaya
