/*
 * Covers a change of interface with a picture of the old one, which an animation clip then plays
 * away. Create picks a template in rotation, checks its parts, stops game time and hands over to
 * Init, which holds the clip at its start. The first OnGUI pass takes the picture and raises the
 * event; later passes draw the camera's target if there is one. Update moves the clip by hand and
 * ends the transition, and OnDestroy restores what an early end left undone.
 */
#include "src/capture/screen_shot_animated.h"

#include <algorithm>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/platform/log.h"
#include "engine/platform/settings_store.h"
#include "engine/reflect/resources.h"
#include "engine/render/camera.h"
#include "engine/render/display.h"
#include "engine/render/sprite.h"
#include "engine/tween/animation.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "src/capture/screen_capture.h"
#include "src/util/utiles.h"

namespace hikaya {

std::vector<std::string> ScreenShotAnimated::resourceFiles = {"ScreenShotAnimatedDisssolve"};
int ScreenShotAnimated::screenShotIndex = 0;

namespace {
constexpr const char* kTemplateFolder = "Templates/";
}

ScreenShotAnimated* ScreenShotAnimated::Create() {
  if (resourceFiles.empty()) {
    engine::Debug::LogError("ScreenShotAnimated: no template names; no transition");
    return nullptr;
  }
  // The counter wraps round the list: with three names, index 4 picks entry 1.
  const std::string name = resourceFiles[size_t(screenShotIndex) % resourceFiles.size()];
  auto* prefab = engine::Resources::Load<ScreenShotAnimated>(kTemplateFolder + name);
  if (!prefab) {
    engine::Debug::LogError("ScreenShotAnimated: no template \"" + name +
                            "\" with a ScreenShotAnimated in the resource folder; no transition");
    return nullptr;
  }
  ScreenShotAnimated* transition = UTILES::ClonePrefab(prefab);
  if (!transition) {
    engine::Debug::LogError("ScreenShotAnimated: the template \"" + name +
                            "\" could not be cloned; no transition");
    return nullptr;
  }
  // Counted as soon as a clone exists, so a template that fails the check below does not hold up
  // the rotation. A failed load or clone leaves the index alone.
  ++screenShotIndex;
  if (!transition->image || !transition->canvasGroup || !transition->animation ||
      !transition->animationClip || !transition->animation->GetState(transition->animationClip->name())) {
    engine::Debug::LogError(
        "ScreenShotAnimated: the template \"" + name +
        "\" needs its image, canvas group, animation and a clip the animation holds; no transition");
    engine::Object::DestroyImmediate(transition->gameObject());
    return nullptr;
  }
  transition->oldAntiAliasingSettings = ScreenCapture::AntiAliasing();
  engine::Time::setTimeScale(0);
  transition->Init();
  return transition;
}

void ScreenShotAnimated::Init() {
  // Invisible until the capture, so the overlay is not part of its own picture.
  canvasGroup->setAlpha(0);
  if (camera) {
    // The target is made at screen size because OnGUI stretches it over the whole screen;
    // OnDestroy releases it.
    camera->targetTexture = engine::Object::Create<engine::RenderTexture>(
        int(ScreenCapture::ScreenWidth()), int(ScreenCapture::ScreenHeight()), 24, "ScreenShotAnimated");
  }
  animState = animation->GetState(animationClip->name());
  animation->Stop();
  animState->setEnabled(true);
  animState->setWeight(1);
  // At speed 0 the animation component does not advance the clip itself. Update sets its time
  // instead, since game time is stopped.
  animState->setSpeed(0);
  animState->setTime(0);
  transform()->SetAsLastSibling();
  engine::Object::DontDestroyOnLoad(gameObject());
}

engine::AnimationState* ScreenShotAnimated::State() const {
  // The state lives in the animation component; look it up again rather than trust a
  // pointer into a component that may have gone.
  if (!animation || !animationClip) return nullptr;
  return animation->GetState(animationClip->name());
}

bool ScreenShotAnimated::animating() const {
  engine::AnimationState* state = State();
  // A clip standing exactly at its length counts as finished, the same limit Update uses.
  return state && state->time() < state->length();
}

void ScreenShotAnimated::PlayAudio(engine::Ref<engine::AudioClip> clip) {
  if (!audioSource) return;
  // The sound switch of the settings store: only 1 means on, and it is on until set.
  if (engine::SettingsStore::Get().GetInt("EnableSound", 1) != 1) return;
  if (clip) audioSource->PlayOneShot(clip.get());
}

void ScreenShotAnimated::OnGUI() {
  if (!captured_) {
    // Set first, so the capture happens once even if it fails, and Update may begin to move the
    // clip.
    captured_ = true;
    engine::Texture* texture = ScreenCapture::CaptureFullScreen();
    ScreenCapture::SetAntiAliasing(oldAntiAliasingSettings);
    screenshot = texture;
    if (texture && image)
      image->setSprite(engine::Sprite::Create(texture, {0.0f, 0.0f}, "ScreenShotAnimated"));
    if (canvasGroup) canvasGroup->setAlpha(1);
    // Raised after the overlay is opaque, so listeners can change the interface behind it. After a
    // failed capture they receive null.
    OnScreenShotTaken.Invoke(texture);
    return;
  }
  if (camera && camera->targetTexture)
    engine::GUI::DrawTexture(0, 0, ScreenCapture::ScreenWidth(), ScreenCapture::ScreenHeight(),
                             camera->targetTexture.get());
}

void ScreenShotAnimated::Update() {
  if (!captured_) return;
  // Repeated each frame, so siblings added by the change underneath do not end up above the
  // overlay.
  transform()->SetAsLastSibling();
  engine::AnimationState* state = State();
  animState = state;
  if (state) {
    // Unscaled time is needed because the time scale is 0. The cap keeps one long frame, such as a
    // slow change of interface, from skipping much of the animation.
    state->setTime(state->time() + std::min(engine::Time::unscaledDeltaTime(), kMaxStep));
    // Without a state there is nothing to play, so control falls through and the transition ends
    // at once.
    if (state->time() < state->length()) return;
  }
  engine::Time::setTimeScale(1);
  // Must be set before the object is destroyed, because OnDestroy reads it to tell a normal end
  // from an early one.
  finished_ = true;
  engine::Object::DestroyImmediate(gameObject());
  ScreenCapture::FreeMemory();  // `this` is gone
}

void ScreenShotAnimated::OnDestroy() {
  if (!finished_) engine::Time::setTimeScale(1);
  // OnGUI writes the setting back at the capture, so this is needed only when the object goes
  // before that.
  if (!captured_) ScreenCapture::SetAntiAliasing(oldAntiAliasingSettings);
  // The picture, its sprite and the camera target belong to the transition alone.
  if (image && image->sprite()) engine::Object::Destroy(image->sprite());
  if (screenshot) engine::Object::Destroy(screenshot.get());
  screenshot.reset();
  if (camera && camera->targetTexture) engine::Object::Destroy(camera->targetTexture.get());
}

HIKAYA_REFLECT(ScreenShotAnimated, engine::Behaviour) {
  kind.field("image", &ScreenShotAnimated::image)
      .field("camera", &ScreenShotAnimated::camera)
      .field("audioSource", &ScreenShotAnimated::audioSource)
      .field("canvasGroup", &ScreenShotAnimated::canvasGroup)
      .field("animation", &ScreenShotAnimated::animation)
      .field("animationClip", &ScreenShotAnimated::animationClip)
      .staticField("resourceFiles", &ScreenShotAnimated::resourceFiles)
      .field("screenshot", &ScreenShotAnimated::screenshot)
      .field("oldAntiAliasingSettings", &ScreenShotAnimated::oldAntiAliasingSettings)
      .staticField("screenShotIndex", &ScreenShotAnimated::screenShotIndex)
      .field("OnScreenShotTaken", &ScreenShotAnimated::OnScreenShotTaken)
      .property("animating", &ScreenShotAnimated::animating)
      .method("PlayAudio", &ScreenShotAnimated::PlayAudio);
}

}  // namespace hikaya
