#include "engine/render/camera.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "render_fixture.h"

namespace engine {
namespace {

using namespace testing_render;

class CameraTest : public RenderTest {};

// Draws a texture in the bottom-left corner in every GUI pass.
class CornerOverlay : public Behaviour {
 public:
  Texture* texture = nullptr;

 protected:
  void OnGUI() override { GUI::DrawTexture(0, float(kScreenH - 4), 4, 4, texture); }
};

TEST_F(CameraTest, DrawsTheFramesSceneIntoItsTargetButNotTheGuiPass) {
  auto* overlay = Object::Create<Texture>(1, 1, TextureFormat::RGB24);
  overlay->SetPixel(0, 0, kBlue);
  // The scene: a red band at the bottom, drawn by the UI's hook; the GUI pass adds blue on top.
  Engine::Get().hooks().draw = [] {
    DrawList list;
    AddQuad(list, 0, 0, float(kScreenW), 8, kRed);
    Display::Get().Draw(list);
  };
  Display::AttachToEngine();
  auto* holder = SceneObject::Create("Camera");
  auto* cam = holder->AddComponent<Camera>();
  holder->AddComponent<CornerOverlay>()->texture = overlay;
  auto* target = Object::Create<RenderTexture>(kScreenW, kScreenH);
  cam->targetTexture = target;
  cam->backgroundColor = Color(0, 1, 0, 1);

  Engine::Get().Step();

  Display& d = Display::Get();
  d.SetRenderTarget(target);
  Texture copy(kScreenW, kScreenH, TextureFormat::RGB24);
  copy.ReadPixels(0, 0, float(kScreenW), float(kScreenH), 0, 0);
  d.SetRenderTarget(nullptr);
  EXPECT_EQ(copy.GetPixel(1, 1), kRed);     // the scene, without the GUI texture
  EXPECT_EQ(copy.GetPixel(1, 20), kGreen);  // the camera's background
  EXPECT_EQ(ScreenPixel(1, 1), kBlue);      // the screen has the GUI texture on top
  EXPECT_EQ(ScreenPixel(10, 1), kRed);

  // Disabled, it leaves its target alone.
  cam->setEnabled(false);
  Engine::Get().hooks().draw = [] {};
  Engine::Get().Step();
  d.SetRenderTarget(target);
  copy.ReadPixels(0, 0, 4, 4, 0, 0);
  d.SetRenderTarget(nullptr);
  EXPECT_EQ(copy.GetPixel(1, 1), kRed);
}

}  // namespace
}  // namespace engine
