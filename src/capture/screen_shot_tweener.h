#pragma once
// ScreenShotTweener: the sliding capture transition. It freezes game time, photographs the
// whole screen in the next GUI repaint pass, raises OnScreenShotTaken (the caller changes
// the interface underneath now), puts back the time scale it found, and slides the picture
// off the screen over one second with a bounce-in easing; then it destroys itself.
//
//   auto* t = ScreenShotTweener::Create(ScreenShotTweener::ExitPosition::Left);
//   t->OnScreenShotTaken.AddListener([=](engine::Texture*) { ApplyNewLanguage(); });
//
// The language change slides Left when going to a language of a greater number (English
// to Arabic) and Right otherwise: SlideDirection(from, to) gives that choice.

#include <cstdint>
#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/reflect/registry.h"
#include "engine/render/texture.h"

namespace engine {
class TweenPosition;
}

namespace hikaya {

class ScreenShotTweener : public engine::Behaviour {
 public:
  enum class ExitPosition : int32_t { Up = 0, Right = 1, Down = 2, Left = 3 };

  static constexpr float kSlideSeconds = 1.0f;

  engine::Ref<engine::Texture> screenshot;  // none until the capture
  float timeScale = 1;                      // the time scale found at creation
  int oldAntiAliasingSettings = 0;          // the anti-aliasing setting found at creation
  glm::vec3 outPosition{0.0f};              // where the picture's top-left corner ends, GUI pixels (y down)
  engine::Ref<engine::TweenPosition> tweenPosition;     // moves this object (0,0,0) → outPosition
  engine::UIEvent<engine::Texture*> OnScreenShotTaken;  // once, at the capture

  // Starts a sliding transition on a new "ScreenShotTweener" scene object, kept across
  // scene loads until it has finished. An exit outside
  // Up … Left leaves the picture in place for the slide's second, then removes it.
  static ScreenShotTweener* Create(ExitPosition exit);

  // The exit of a language change from language number `from` to `to`.
  static ExitPosition SlideDirection(int from, int to) {
    return to > from ? ExitPosition::Left : ExitPosition::Right;
  }

 protected:
  void OnGUI() override;
  // Destroyed before the capture: the time scale it stopped is put back.
  void OnDestroy() override;

 private:
  bool captured_ = false;
};

}  // namespace hikaya
