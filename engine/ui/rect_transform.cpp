#include "engine/ui/rect_transform.h"

#include <cmath>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/platform/log.h"
#include "engine/reflect/registry.h"
#include "engine/ui/ui_dispatch.h"

namespace engine {

namespace {
// CreateUI asks the core for a UI node; the core cannot know this type, so it is handed
// over here before main runs.
std::unique_ptr<Transform> MakeRectTransform() { return std::make_unique<RectTransform>(); }
const bool kNodeFactoryInstalled = (SceneObject::SetUINodeFactory(&MakeRectTransform), true);

bool Finite(glm::vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// A NaN never equals the rectangle it was last laid out in, so one non-finite value would
// make every layout pass ask for another, without end. Values that are not finite are
// refused where they come in, and what layout computes is kept finite.
bool Refused(const RectTransform& rt, const char* field, glm::vec2 v) {
  if (Finite(v)) return false;
  Debug::LogWarning(std::string("RectTransform: refused a ") + field + " that is not a finite number (" +
                        std::to_string(v.x) + ", " + std::to_string(v.y) + ")",
                    rt.gameObject());
  return true;
}

// Taken by every change of any rectangle's size, pivot or layout; with the placement
// versions it tells EnsureLaidOut that nothing it compares against can have moved.
uint64_t g_rectChanges = 0;

glm::vec2 FiniteOr(glm::vec2 v, glm::vec2 fallback) {
  return glm::vec2(std::isfinite(v.x) ? v.x : fallback.x, std::isfinite(v.y) ? v.y : fallback.y);
}
}  // namespace

// Layout fields ---------------------------------------------------------------------------------

void RectTransform::setAnchorMin(glm::vec2 v) {
  if (v == anchorMin_ || Refused(*this, "anchorMin", v)) return;
  anchorMin_ = v;
  layoutChanged();
}

void RectTransform::setAnchorMax(glm::vec2 v) {
  if (v == anchorMax_ || Refused(*this, "anchorMax", v)) return;
  anchorMax_ = v;
  layoutChanged();
}

void RectTransform::setPivot(glm::vec2 v) {
  if (v == pivot_ || Refused(*this, "pivot", v)) return;
  pivot_ = v;
  layoutChanged();
}

void RectTransform::setAnchoredPosition(glm::vec2 v) {
  if (v == anchoredPosition_ || Refused(*this, "anchoredPosition", v)) return;
  anchoredPosition_ = v;
  layoutChanged();
}

void RectTransform::setSizeDelta(glm::vec2 v) {
  if (v == sizeDelta_ || Refused(*this, "sizeDelta", v)) return;
  sizeDelta_ = v;
  layoutChanged();
}

glm::vec2 RectTransform::offsetMin() const { return anchoredPosition_ - sizeDelta_ * pivot_; }

glm::vec2 RectTransform::offsetMax() const {
  return anchoredPosition_ + sizeDelta_ * (glm::vec2(1.0f) - pivot_);
}

void RectTransform::setOffsetMin(glm::vec2 v) {
  if (Refused(*this, "offsetMin", v)) return;
  glm::vec2 offset = v - offsetMin();
  sizeDelta_ -= offset;
  anchoredPosition_ += offset * (glm::vec2(1.0f) - pivot_);
  layoutChanged();
}

void RectTransform::setOffsetMax(glm::vec2 v) {
  if (Refused(*this, "offsetMax", v)) return;
  glm::vec2 offset = v - offsetMax();
  sizeDelta_ += offset;
  anchoredPosition_ += offset * pivot_;
  layoutChanged();
}

// Results -------------------------------------------------------------------------------------------

Rect RectTransform::parentRect() const {
  if (!gameObject()) return {};
  auto* p = KindCast<RectTransform>(parent());
  return p ? p->rect() : Rect{};
}

Rect RectTransform::rect() const {
  EnsureLaidOut();
  return {-pivot_.x * size_.x, -pivot_.y * size_.y, size_.x, size_.y};
}

void RectTransform::GetLocalCorners(glm::vec3 (&corners)[4]) const {
  Rect r = rect();
  corners[0] = {r.xMin(), r.yMin(), 0.0f};
  corners[1] = {r.xMin(), r.yMax(), 0.0f};
  corners[2] = {r.xMax(), r.yMax(), 0.0f};
  corners[3] = {r.xMax(), r.yMin(), 0.0f};
}

void RectTransform::GetWorldCorners(glm::vec3 (&corners)[4]) const {
  GetLocalCorners(corners);
  if (!gameObject()) return;
  glm::mat4 m = localToWorldMatrix();
  for (auto& c : corners) c = glm::vec3(m * glm::vec4(c, 1.0f));
}

std::array<glm::vec3, 4> RectTransform::worldCorners() const {
  glm::vec3 c[4];
  GetWorldCorners(c);
  return {c[0], c[1], c[2], c[3]};
}

// Helpers --------------------------------------------------------------------------------------------

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  int i = int(axis);
  Rect parent = parentRect();
  float parentSize = i == 0 ? parent.width : parent.height;
  glm::vec2 delta = sizeDelta_;
  delta[i] = size - parentSize * (anchorMax_[i] - anchorMin_[i]);
  setSizeDelta(delta);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
  int axis = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
  bool end = edge == Edge::Top || edge == Edge::Right;
  if (Refused(*this, "inset and size", glm::vec2(inset, size))) return;
  float anchor = end ? 1.0f : 0.0f;
  anchorMin_[axis] = anchor;
  anchorMax_[axis] = anchor;
  sizeDelta_[axis] = size;
  anchoredPosition_[axis] = end ? -inset - size * (1.0f - pivot_[axis]) : inset + size * pivot_[axis];
  layoutChanged();
}

// Layout ----------------------------------------------------------------------------------------------

glm::vec2 RectTransform::anchorReference(const Rect& parent) const {
  glm::vec2 anchor = anchorMin_ + (anchorMax_ - anchorMin_) * pivot_;
  return parent.min() + parent.size() * anchor;
}

glm::vec2 RectTransform::computeSize(const Rect& parent) const {
  return parent.size() * (anchorMax_ - anchorMin_) + sizeDelta_;
}

void RectTransform::EnsureLaidOut() const {
  if (!gameObject()) return;
  const uint64_t placements = Transform::newestVersion(), rects = g_rectChanges;
  // Found current since the last change anywhere: still current. Every rectangle is asked
  // this several times a frame (the layout pass, each graphic's mesh and placement), and
  // the full check walks up to the canvas.
  if (laidOut_ && checkedAtPlacements_ == placements && checkedAtRects_ == rects) return;
  const Transform* p = parent();
  Rect pr = parentRect();  // lays the parent out first
  if (!laidOut_ || p != laidOutParent_ || pr != laidOutParentRect_) applyLayout();
  // Only a check that changed nothing on the way may vouch for the node: a layout applied
  // here notifies handlers that can move anything.
  if (Transform::newestVersion() == placements && g_rectChanges == rects) {
    checkedAtPlacements_ = placements;
    checkedAtRects_ = rects;
  }
}

void RectTransform::layoutChanged() {
  if (!gameObject()) {
    size_ = computeSize({});
    ++rectVersion_;
    ++g_rectChanges;
    markChanged();
    return;
  }
  applyLayout();
}

void RectTransform::applyLayout() const {
  Rect pr = parentRect();
  // Finite inputs can still overflow (anchors of 1e38 in a wide parent).
  glm::vec2 newSize = FiniteOr(computeSize(pr), glm::vec2(0.0f));
  glm::vec2 reference = FiniteOr(anchorReference(pr), glm::vec2(0.0f));
  laidOutParentRect_ = pr;
  laidOutParent_ = parent();
  laidOut_ = true;
  bool sizeChanged = newSize != size_;
  size_ = newSize;
  ++rectVersion_;
  ++g_rectChanges;
  markChanged();

  auto* self = const_cast<RectTransform*>(this);
  glm::vec3 local = localPosition();
  glm::vec3 wanted(reference + anchoredPosition_, local.z);
  if (wanted != local) {
    applying_ = true;
    self->Transform::setLocalPosition(wanted);
    applying_ = false;
  }
  rememberPlacement();
  if (sizeChanged) {
    Ref<RectTransform> selfHandle(self);
    notifyDimensionsChanged();
    if (!selfHandle) return;  // a handler destroyed this object
  }

  // Children hang off this rectangle: those whose parent rectangle changed lay out again
  // (a move alone changes none of them). By index, re-reading the count, since a size
  // notification below may change the hierarchy.
  SceneObject* owner = gameObject();
  if (!owner) return;
  for (size_t i = 0; i < owner->children().size(); ++i)
    if (auto* rt = KindCast<RectTransform>(owner->children()[i]->transform())) rt->EnsureLaidOut();
}

void RectTransform::notifyDimensionsChanged() const {
  SceneObject* owner = gameObject();
  if (!owner) return;
  std::vector<Behaviour*> targets;
  for (auto& c : owner->components())
    if (auto* b = KindCast<Behaviour>(c.get()); b && !b->isDestroyed() && b->isActiveAndEnabled())
      targets.push_back(b);
  std::vector<Ref<Behaviour>> live(targets.begin(), targets.end());
  for (auto& b : live)
    if (b) ui_detail::CallDimensionsChanged(b.get());
}

void RectTransform::rememberPlacement() const {
  seenPosition_ = localPosition();
  seenRotation_ = localRotation();
  seenScale_ = localScale();
}

void RectTransform::onLocalPlacementChanged() {
  if (applying_ || !gameObject()) return;
  const Transform* p = parent();
  Rect pr = parentRect();
  if (laidOut_ && p != laidOutParent_) {
    if (localPosition() == seenPosition_ && localRotation() == seenRotation_ && localScale() == seenScale_) {
      // Re-parented keeping the local values: the anchors, anchored position and size
      // delta stay and the node is laid out in its new parent.
      applyLayout();
      return;
    }
    // Re-parented keeping the world placement: keep the size too, as the world position
    // was kept, by moving the size delta against the new parent's anchor area.
    sizeDelta_ = size_ - pr.size() * (anchorMax_ - anchorMin_);
  }
  anchoredPosition_ = FiniteOr(glm::vec2(localPosition()) - anchorReference(pr), anchoredPosition_);
  sizeDelta_ = FiniteOr(sizeDelta_, glm::vec2(0.0f));
  laidOutParent_ = p;
  laidOutParentRect_ = pr;
  laidOut_ = true;
  size_ = FiniteOr(computeSize(pr), glm::vec2(0.0f));
  ++rectVersion_;
  ++g_rectChanges;
  rememberPlacement();
}

// Data files ---------------------------------------------------------------------------------------

HIKAYA_REFLECT_RECORD(Rect) {
  kind.field("x", &Rect::x).field("y", &Rect::y).field("width", &Rect::width).field("height", &Rect::height);
}

HIKAYA_REFLECT(RectTransform, Transform) {
  kind.field("anchorMin", &RectTransform::anchorMin, &RectTransform::setAnchorMin)
      .field("anchorMax", &RectTransform::anchorMax, &RectTransform::setAnchorMax)
      .field("pivot", &RectTransform::pivot, &RectTransform::setPivot)
      .field("sizeDelta", &RectTransform::sizeDelta, &RectTransform::setSizeDelta)
      .field("anchoredPosition", &RectTransform::anchoredPosition, &RectTransform::setAnchoredPosition)
      .property("offsetMin", &RectTransform::offsetMin, &RectTransform::setOffsetMin)
      .property("offsetMax", &RectTransform::offsetMax, &RectTransform::setOffsetMax)
      .property("rect", &RectTransform::rect);
}

}  // namespace engine
