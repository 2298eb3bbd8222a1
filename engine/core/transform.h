#pragma once
// The hierarchy node of a scene object: parent, ordered children and the local placement
// (position, rotation, scale). World placement is derived from the chain of parents.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/component.h"

namespace engine {

class Transform : public Component {
 public:
  Transform() = default;

  // Hierarchy ----------------------------------------------------------------------------
  Transform* parent() const;
  Transform* root() const;
  int childCount() const;
  Transform* GetChild(int index) const;
  // Re-parents; with worldPositionStays the world position, rotation and scale are kept by
  // recomputing the local ones. A null parent makes it a root of its scene.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  void SetAsFirstSibling();
  void SetAsLastSibling();
  void SetSiblingIndex(int index);
  int GetSiblingIndex() const;
  bool IsChildOf(const Transform* ancestor) const;  // true for itself too
  // Direct child by name, or a "A/B/C" path below this node (first match at each step).
  Transform* Find(const std::string& path) const;

  // Local placement ----------------------------------------------------------------------
  glm::vec3 localPosition() const { return localPosition_; }
  virtual void setLocalPosition(const glm::vec3& p);
  glm::quat localRotation() const { return localRotation_; }
  void setLocalRotation(const glm::quat& q);
  glm::vec3 localEulerAngles() const;  // degrees
  void setLocalEulerAngles(const glm::vec3& degrees);
  glm::vec3 localScale() const { return localScale_; }
  void setLocalScale(const glm::vec3& s);

  // World placement ----------------------------------------------------------------------
  glm::vec3 position() const;
  void setPosition(const glm::vec3& world);
  glm::quat rotation() const;
  void setRotation(const glm::quat& world);
  glm::vec3 eulerAngles() const;  // degrees
  void setEulerAngles(const glm::vec3& degrees);
  glm::vec3 lossyScale() const;
  glm::mat4 localToWorldMatrix() const;
  glm::mat4 worldToLocalMatrix() const;
  glm::vec3 TransformPoint(const glm::vec3& local) const;
  glm::vec3 InverseTransformPoint(const glm::vec3& world) const;

  // Bumped on every change of this node's placement or of an ancestor's; caches (the UI
  // layout, the renderer) compare it instead of recomputing every frame.
  uint64_t version() const;
  // The newest version handed out to any node. Something derived from placements anywhere
  // (a world matrix, a layout checked against its parents) is still current while this
  // has not moved; one comparison instead of a walk up the parents.
  static uint64_t newestVersion();

  // Change marks, for a pass over the tree that only needs to visit what changed since it
  // last went through (the UI layout): this node changed (its placement, its parent, a
  // node put in its place, or whatever a subclass counts), or something below it did. A
  // marked node's ancestors are all marked as having something changed below.
  bool changedSinceMarksCleared() const { return changed_; }
  bool changedBelowSinceMarksCleared() const { return changedBelow_; }
  // The pass clears a node's marks as it goes through it; changes made meanwhile mark
  // again, for the next pass.
  void ClearChangeMarks() const {
    changed_ = false;
    changedBelow_ = false;
  }

 protected:
  // Called after the local placement changed (RectTransform keeps its anchored position
  // in step).
  virtual void onLocalPlacementChanged() {}
  // Marks this node changed and its ancestors as having a change below.
  void markChanged() const;

 private:
  friend class SceneObject;
  friend struct detail::CoreAccess;
  void touch();  // a new version for this node
  void copyPlacementFrom(const Transform& other);

  glm::vec3 localPosition_{0.0f};
  glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale_{1.0f};
  uint64_t localVersion_ = 0;
  // localToWorldMatrix as of newestVersion() == worldMatrixAt_ (never computed: all ones).
  mutable glm::mat4 worldMatrix_{1.0f};
  mutable uint64_t worldMatrixAt_ = ~uint64_t(0);
  mutable bool changed_ = true;
  mutable bool changedBelow_ = false;
};

}  // namespace engine
