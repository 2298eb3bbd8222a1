/*
 * Keeps a list of the enabled cameras and redraws the frame's recorded scene drawing into their
 * target textures. Enabling a camera lists it and asks an open display to keep that drawing;
 * RenderAll then walks the list and leaves the drawing to Render. Disabling the last camera
 * withdraws the request.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/reflect/registry.h"
#include "engine/render/display.h"

namespace engine {

HIKAYA_REFLECT(Camera, Behaviour) {
  kind.field("targetTexture", &Camera::targetTexture).field("backgroundColor", &Camera::backgroundColor);
  kind.method("Render", &Camera::Render);
}

namespace {
std::vector<Camera*>& enabledCameras() {
  static std::vector<Camera*> cameras;
  return cameras;
}

Color32 toColor32(const Color& c) {
  // Clamping first keeps the byte from wrapping; 0.5 becomes 127.5 and rounds to 128.
  auto ch = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}
}  // namespace

Camera::~Camera() { std::erase(enabledCameras(), this); }

void Camera::OnEnable() {
  auto& cameras = enabledCameras();
  if (std::find(cameras.begin(), cameras.end(), this) == cameras.end()) cameras.push_back(this);
  if (Display::IsOpen()) Display::Get().keepSceneDrawing(true);
}

void Camera::OnDisable() {
  std::erase(enabledCameras(), this);
  if (enabledCameras().empty() && Display::IsOpen()) Display::Get().keepSceneDrawing(false);
}

void Camera::Render() {
  RenderTexture* target = targetTexture.get();
  if (!target || !Display::IsOpen()) return;
  Display& d = Display::Get();
  // Asked again here because OnEnable skips it when no display is open yet.
  d.keepSceneDrawing(true);
  d.DrawInto(target, d.sceneDrawing(), toColor32(backgroundColor));
}

void Camera::RenderAll() {
  // Copy: a camera's render may not change the list, but its destruction elsewhere could.
  std::vector<Ref<Camera>> cameras(enabledCameras().begin(), enabledCameras().end());
  for (auto& c : cameras)
    if (c && c->targetTexture) c->Render();
}

}  // namespace engine
