#pragma once
// The hierarchy node of a UI object: a rectangle laid out inside its parent's rectangle.
//
// The anchors (0..1 fractions of the parent's rectangle) fix a reference area in the
// parent; the pivot (0..1 fractions of the own rectangle) is the point that sits at the
// anchored position from the anchors' reference point; the size is the anchor area's size
// plus the size delta. With both anchors equal the size delta is the size; with the anchors
// apart the element stretches with its parent.
//
//   size            = parent.size × (anchorMax − anchorMin) + sizeDelta
//   localPosition   = parent.min + parent.size × lerp(anchorMin, anchorMax, pivot)
//                     + anchoredPosition
//   rect (local)    = (−pivot × size, size)
//
// A parent without a rectangle (a plain node, or none) counts as an empty rectangle at its
// origin, so there the anchored position is the local position. The local position is kept
// in step with the anchored position both ways: setting either one updates the other.

#include <array>
#include <glm/glm.hpp>

#include "engine/core/transform.h"
#include "engine/ui/rect.h"

namespace engine {

class RectTransform : public Transform {
 public:
  enum class Axis { Horizontal = 0, Vertical = 1 };
  enum class Edge { Left = 0, Right = 1, Top = 2, Bottom = 3 };

  RectTransform() = default;

  // Layout fields --------------------------------------------------------------------------
  glm::vec2 anchorMin() const { return anchorMin_; }  // default (0.5, 0.5)
  void setAnchorMin(glm::vec2 v);
  glm::vec2 anchorMax() const { return anchorMax_; }  // default (0.5, 0.5)
  void setAnchorMax(glm::vec2 v);
  glm::vec2 pivot() const { return pivot_; }  // default (0.5, 0.5)
  // The anchored position is kept, so the rectangle moves: the new pivot point lands where
  // the old one was (code that swings a mask about a new corner relies on that).
  void setPivot(glm::vec2 v);
  glm::vec2 anchoredPosition() const { return anchoredPosition_; }  // parent units
  void setAnchoredPosition(glm::vec2 v);
  glm::vec2 sizeDelta() const { return sizeDelta_; }  // default (100, 100)
  void setSizeDelta(glm::vec2 v);

  // Distances of the lower-left / upper-right corners from their anchors.
  glm::vec2 offsetMin() const;
  void setOffsetMin(glm::vec2 v);
  glm::vec2 offsetMax() const;
  void setOffsetMax(glm::vec2 v);

  // Results ---------------------------------------------------------------------------------
  // The rectangle in the node's own local space (before its rotation and scale).
  Rect rect() const;
  // Corners in local space / world space: bottom-left, top-left, top-right, bottom-right.
  void GetLocalCorners(glm::vec3 (&corners)[4]) const;
  void GetWorldCorners(glm::vec3 (&corners)[4]) const;
  std::array<glm::vec3, 4> worldCorners() const;
  // The parent's rectangle as this node is laid out in (empty without a UI parent).
  Rect parentRect() const;

  // Helpers that keep the anchors --------------------------------------------------------------
  // Makes the size along `axis` exactly `size` by changing the size delta.
  void SetSizeWithCurrentAnchors(Axis axis, float size);
  // Anchors the element to one edge of its parent at `inset` from it with `size` along
  // that axis (the anchors of that axis both move to the edge).
  void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

  // Lays this node out again if its parent's rectangle or the parent itself changed since
  // the last layout (re-parenting, a parent resized by a node that is not a RectTransform).
  // The frame's layout pass calls it over every canvas; getters call it on demand.
  void EnsureLaidOut() const;
  // Bumped whenever the rectangle's size or position in its parent changes.
  uint64_t rectVersion() const { return rectVersion_; }

 protected:
  void onLocalPlacementChanged() override;

 private:
  void layoutChanged();  // recompute, push the local position, notify, cascade to children
  void applyLayout() const;
  glm::vec2 anchorReference(const Rect& parent) const;
  glm::vec2 computeSize(const Rect& parent) const;
  void notifyDimensionsChanged() const;

  glm::vec2 anchorMin_{0.5f, 0.5f};
  glm::vec2 anchorMax_{0.5f, 0.5f};
  glm::vec2 pivot_{0.5f, 0.5f};
  glm::vec2 anchoredPosition_{0.0f};
  glm::vec2 sizeDelta_{100.0f, 100.0f};

  // Layout cache: what this node was last laid out against.
  mutable Rect laidOutParentRect_;
  mutable const Transform* laidOutParent_ = nullptr;
  mutable bool laidOut_ = false;
  mutable glm::vec2 size_{100.0f, 100.0f};
  mutable bool applying_ = false;  // our own push of the local position, not a user change
  // The local placement as last seen, to tell a re-parenting that kept the world placement
  // (the local one changed) from one that kept the local values.
  mutable glm::vec3 seenPosition_{0.0f};
  mutable glm::quat seenRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  mutable glm::vec3 seenScale_{1.0f};
  void rememberPlacement() const;
  mutable uint64_t rectVersion_ = 1;
  // The change counts (placements, rectangles) at which EnsureLaidOut last found this node
  // current; all ones before that.
  mutable uint64_t checkedAtPlacements_ = ~uint64_t(0);
  mutable uint64_t checkedAtRects_ = ~uint64_t(0);
};

}  // namespace engine
