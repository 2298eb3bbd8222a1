#include "engine/ui/ui_system.h"

#include <functional>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/render/display.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/layout_rebuilder.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_renderer.h"

namespace engine {

namespace {

UIRenderer& renderer() {
  static UIRenderer r;
  return r;
}

DrawList& drawList() {
  static DrawList list;
  return list;
}

std::function<void()> chain(std::function<void()> before, std::function<void()> step) {
  if (!before) return step;
  return [before = std::move(before), step = std::move(step)] {
    before();
    step();
  };
}

void ensureSubtree(SceneObject* o) {
  Transform* node = o->transform();
  if (!node) return;
  node->ClearChangeMarks();  // before: what laying out changes is marked for the next pass
  if (auto* rt = KindCast<RectTransform>(node)) rt->EnsureLaidOut();
  for (auto& child : o->children()) ensureSubtree(child.get());
}

// The pass goes only where something changed since it last went through: a node's layout
// depends on its ancestors alone, so a subtree without a change mark holds only nodes the
// full walk would find laid out. A changed node is walked whole (its children's parent may
// be new); a node with a change below it is checked and its marked children followed.
void ensureChanged(SceneObject* o) {
  Transform* node = o->transform();
  if (!node || node->changedSinceMarksCleared()) return ensureSubtree(o);
  if (!node->changedBelowSinceMarksCleared()) return;
  node->ClearChangeMarks();
  if (auto* rt = KindCast<RectTransform>(node)) rt->EnsureLaidOut();
  for (auto& child : o->children()) ensureChanged(child.get());
}

}  // namespace

void UISystem::InputPointers(std::vector<PointerSample>& out) {
  // Touches when there are any (the mouse's held button is touch 0 too, so taking both
  // would press twice); otherwise the mouse, which also hovers.
  int touches = Input::touchCount();
  if (touches > 0) {
    for (int i = 0; i < touches; ++i) {
      Touch t = Input::GetTouch(i);
      bool held = t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
      out.push_back({t.fingerId, t.position, held, PointerEventData::InputButton::Left});
    }
    return;
  }
  glm::vec3 mouse = Input::mousePosition();
  out.push_back({-1, glm::vec2(mouse), Input::GetMouseButton(0), PointerEventData::InputButton::Left});
}

void UISystem::AttachToEngine() {
  EventSystem::SetPointerSource(&UISystem::InputPointers);
  FrameHooks& hooks = Engine::Get().hooks();
  hooks.input = chain(std::move(hooks.input), &UISystem::ProcessInput);
  hooks.layout = chain(std::move(hooks.layout), &UISystem::RunLayout);
  hooks.draw = chain(std::move(hooks.draw), &UISystem::Draw);
}

void UISystem::ProcessInput() { EventSystem::ProcessFrame(); }

void UISystem::RunLayout() {
  if (!Engine::IsRunning()) return;
  if (Display::IsOpen()) {
    Display& d = Display::Get();
    glm::vec2 size(float(d.width()), float(d.height()));
    if (size != Canvas::screenSize() && size.x > 0 && size.y > 0) Canvas::SetScreenSize(size);
  }
  for (CanvasScaler* s : Engine::Get().FindObjectsOfType<CanvasScaler>()) s->Apply();
  static std::vector<Canvas*> canvases;
  UIRenderer::RootCanvases(canvases);
  for (Canvas* c : canvases) {
    c->UpdateRect();
    ensureChanged(c->gameObject());
  }
  LayoutRebuilder::RunPending();
}

void UISystem::Draw() {
  renderer().Build(drawList());
  if (Display::IsOpen()) Display::Get().Draw(drawList());
}

const DrawList& UISystem::lastDrawList() { return drawList(); }

}  // namespace engine
