#pragma once
// Process-wide moments at which the program may lose its unsaved state: the program is about
// to quit (window closed, SIGTERM/SIGINT/SIGHUP, the frame limit or a script's quit), or the
// platform sends it to the background, where a phone may kill it without another word.
//
//   engine::ApplicationEvents::OnQuitting().Add([] { profile->SaveProfile(); });
//
// Quitting is raised by the executable once, after the last frame and before the scene is
// torn down, so every component is still alive to write what it holds. Suspending is raised
// by the input layer on the platform's background event, and may come many times.

#include "engine/core/event.h"

namespace engine {

class ApplicationEvents {
 public:
  static CallbackList<>& OnQuitting();
  static CallbackList<>& OnSuspending();
};

}  // namespace engine
