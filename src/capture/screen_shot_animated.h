#pragma once
// ScreenShotAnimated: the overlay-animation capture transition. It clones one of its
// templates (in turn), freezes game time, photographs the screen in the next GUI repaint
// pass, shows the picture in the overlay's image and plays the overlay's clip by hand at
// real-time speed, at most 0.1 s per frame; when the clip is over the time scale goes to 1
// and the object destroys itself.
//
// With a camera in the template, the camera's screen-sized render texture is drawn over
// the whole screen in every GUI pass after the capture.

#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/reflect/registry.h"
#include "engine/render/camera.h"
#include "engine/render/texture.h"
#include "engine/tween/animation.h"
#include "engine/tween/animation_clip.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"

namespace hikaya {

class ScreenShotAnimated : public engine::Behaviour {
 public:
  static constexpr float kMaxStep = 0.1f;  // seconds of clip time per frame at most

  // Set in the template ---------------------------------------------------------------------
  engine::Ref<engine::Image> image;                  // shows the picture
  engine::Ref<engine::Camera> camera;                // optional
  engine::Ref<engine::AudioSource> audioSource;      // optional, for PlayAudio
  engine::Ref<engine::CanvasGroup> canvasGroup;      // fader of the overlay
  engine::Ref<engine::Animation> animation;          // holds the clip
  engine::Ref<engine::AnimationClip> animationClip;  // played by hand, found by its name

  engine::AnimationState* animState = nullptr;          // owned by `animation`
  static std::vector<std::string> resourceFiles;        // the template names, taken in turn
  engine::Ref<engine::Texture> screenshot;              // none until the capture
  int oldAntiAliasingSettings = 0;                      // the anti-aliasing setting found at creation
  static int screenShotIndex;                           // creations so far; picks the template
  engine::UIEvent<engine::Texture*> OnScreenShotTaken;  // once, at the capture

  // Clones the next template and starts the transition. None, with an error logged and the
  // time scale untouched, when the template is missing or lacks its pieces.
  static ScreenShotAnimated* Create();

  // The clip's playback state exists and its time is below its length.
  bool animating() const;
  // Plays `clip` once on `audioSource` when sound is on and a source is set.
  void PlayAudio(engine::Ref<engine::AudioClip> clip);

 protected:
  void OnGUI() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Init();
  engine::AnimationState* State() const;
  bool captured_ = false;
  bool finished_ = false;
};

}  // namespace hikaya
