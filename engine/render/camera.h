#pragma once
// Cameras: a second drawing of the scene into a render texture.
//
// The UI draws itself to the screen; a camera with a target texture draws the same frame's
// scene drawing (everything drawn to the screen before the GUI pass) into that texture,
// once per frame right after the UI has drawn. A GUI pass can then show the texture, or a
// capture read it. A camera without a target draws nothing extra: the screen is already
// drawn.
//
//   auto* cam = holder->AddComponent<Camera>();
//   cam->targetTexture = Object::Create<RenderTexture>(display.width(), display.height(), 24);
//   // ... in OnGUI: GUI::DrawTexture(0, 0, w, h, cam->targetTexture);

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/render/texture.h"

namespace engine {

class Camera : public Behaviour {
 public:
  Ref<RenderTexture> targetTexture;        // none: the screen
  Color backgroundColor = Color::clear();  // the target is cleared to this before drawing

  // Draws this frame's scene drawing into the target now (nothing without a target or a
  // display).
  void Render();
  // Every enabled camera with a target, in creation order. The display's engine hook calls
  // it after the UI has drawn.
  static void RenderAll();

  ~Camera() override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
