/*
 * Holds a node's local placement and works out world placement from the chain of parents. Parent
 * and children are not stored here but looked up through the scene objects, whose container order
 * is the sibling order. The setters end in touch(), which takes a new number from the shared
 * counter, marks the node and its ancestors as changed and then calls the subclass hook. Each node
 * caches its world matrix against that counter, so a change to one node makes every cached matrix
 * stale, and each is rebuilt when next asked for.
 */
#include "engine/core/transform.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/core_access.h"
#include "engine/core/engine_state.h"
#include "engine/platform/log.h"

namespace engine {

using detail::CoreAccess;

namespace {
// One counter for every node: a version taken anywhere in a chain is newer than any
// version taken before, so the largest along the chain changes whenever the chain does.
uint64_t g_versionCounter = 0;

// Brings an angle into the range from 0 up to 359.9995. fmod keeps the sign, so -90 stays -90 and
// becomes 270 by adding a turn; 725 gives 5, and 359.9998 gives 0.
float Wrap360(float degrees) {
  float d = std::fmod(degrees, 360.0f);
  if (d < 0) d += 360.0f;
  if (d >= 359.9995f) d = 0;  // rounding just under a full turn reads as 0
  return d;
}
glm::vec3 Wrap360(const glm::vec3& d) { return {Wrap360(d.x), Wrap360(d.y), Wrap360(d.z)}; }
}  // namespace

void Transform::touch() {
  // The version is taken before the hook runs, so an override that asks for a world matrix gets
  // one built from the new placement.
  localVersion_ = ++g_versionCounter;
  markChanged();
  onLocalPlacementChanged();
}

void Transform::markChanged() const {
  changed_ = true;
  // Ancestors already marked have theirs marked too, so the walk stops at the first one.
  for (const Transform* p = parent(); p && !p->changedBelow_; p = p->parent()) p->changedBelow_ = true;
}

// Takes no new version and sets no marks; addComponent calls touch() once the new node is in its
// slot.
void Transform::copyPlacementFrom(const Transform& other) {
  localPosition_ = other.localPosition_;
  localRotation_ = other.localRotation_;
  localScale_ = other.localScale_;
}

// Hierarchy -----------------------------------------------------------------------------------

Transform* Transform::parent() const {
  SceneObject* o = gameObject();
  return o && o->parent() ? o->parent()->transform() : nullptr;
}

Transform* Transform::root() const {
  SceneObject* o = gameObject();
  // A node without a scene object has no parents to climb and is its own root.
  if (!o) return const_cast<Transform*>(this);
  while (o->parent()) o = o->parent();
  return o->transform();
}

int Transform::childCount() const { return gameObject() ? int(gameObject()->children().size()) : 0; }

Transform* Transform::GetChild(int index) const {
  SceneObject* o = gameObject();
  if (!o || index < 0 || index >= int(o->children().size())) return nullptr;
  return o->children()[size_t(index)]->transform();
}

bool Transform::IsChildOf(const Transform* ancestor) const {
  if (!ancestor) return false;
  for (const SceneObject* o = gameObject(); o; o = o->parent())
    if (o == ancestor->gameObject()) return true;
  return false;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  SceneObject* self = gameObject();
  if (!self) return;
  SceneObject* target = newParent ? newParent->gameObject() : nullptr;
  if (target == self->parent_) return;
  // IsChildOf is also true for the node itself, so this one test refuses both self-parenting and a
  // cycle through a descendant.
  if (target && newParent->IsChildOf(this)) {
    Debug::LogError("An object cannot become a child of itself or of its own descendant", self);
    return;
  }
  if (CoreAccess::TearingDown(self) || CoreAccess::TearingDown(target)) return;
  // World values and activity are read while the old parent is still in place, since all of them
  // are derived from the chain that Detach breaks.
  const glm::vec3 worldPos = position();
  const glm::quat worldRot = rotation();
  const glm::vec3 worldScale = lossyScale();
  const bool wasActive = self->activeInHierarchy();
  SceneObject* oldParent = self->parent_;
  // Unparented, an object stays in its own scene; a template taken out of the holder lands
  // in the active scene.
  Scene* rootScene = self->scene_;
  auto& s = CoreAccess::state();
  if (!target && (rootScene == &s.templates || !rootScene)) rootScene = s.active.get();
  // From here until Attach the object is held by this local pointer alone.
  std::unique_ptr<SceneObject> owned = CoreAccess::Detach(self);
  if (!owned) return;
  CoreAccess::Attach(std::move(owned), target, rootScene);
  if (worldPositionStays) {
    Transform* p = parent();
    if (p) {
      // Expresses the old world position in the new parent's space. With an unrotated, unscaled
      // parent at (10, 0, 0), a world position of (12, 0, 0) becomes a local (2, 0, 0).
      localPosition_ = glm::vec3(p->worldToLocalMatrix() * glm::vec4(worldPos, 1.0f));
      localRotation_ = glm::normalize(glm::inverse(p->rotation()) * worldRot);
      const glm::vec3 ps = p->lossyScale();
      // A parent scale of 0 on an axis cannot be divided out, so the local scale there becomes 0
      // instead of infinity or NaN.
      auto div = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
      localScale_ = {div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)};
    } else {
      localPosition_ = worldPos;
      localRotation_ = worldRot;
      localScale_ = worldScale;
    }
  }
  // Runs after Attach so that the ancestors marked are the new ones, and runs even without
  // worldPositionStays, because the same local values now give a different world placement.
  touch();
  if (oldParent) CoreAccess::ChildrenChanged(oldParent);
  if (target) CoreAccess::ChildrenChanged(target);
  // Comes last, so that whatever the refresh calls sees the final parent and placement.
  if (wasActive != self->activeInHierarchy()) CoreAccess::RefreshSubtree(self);
}

int Transform::GetSiblingIndex() const {
  SceneObject* self = gameObject();
  if (!self || (!self->parent_ && !self->scene_)) return 0;
  auto& c = CoreAccess::ContainerOf(self);
  for (size_t i = 0; i < c.size(); ++i)
    if (c[i].get() == self) return int(i);
  return 0;
}

void Transform::SetSiblingIndex(int index) {
  SceneObject* self = gameObject();
  if (!self || (!self->parent_ && !self->scene_)) return;
  auto& c = CoreAccess::ContainerOf(self);
  if (c.empty()) return;
  const int from = GetSiblingIndex();
  const int to = std::clamp(index, 0, int(c.size()) - 1);
  if (from == to) return;
  // Rotating just the span between the two places keeps the other siblings in order. In A B C D,
  // moving index 0 to 2 gives B C A D; moving index 3 to 1 gives A D B C.
  if (from < to)
    std::rotate(c.begin() + from, c.begin() + from + 1, c.begin() + to + 1);
  else
    std::rotate(c.begin() + to, c.begin() + from, c.begin() + from + 1);
  if (self->parent_) CoreAccess::ChildrenChanged(self->parent_);
}

void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }
// Any index past the end is clamped to the last place, so a huge one means last.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

Transform* Transform::Find(const std::string& path) const {
  if (path.empty()) return nullptr;
  const Transform* node = this;
  size_t start = 0;
  // Empty parts are skipped, so "A//B" and "A/B/" both find the same node as "A/B". A start equal
  // to the size is still valid for substr and yields an empty part; after the last part, start is
  // one past the size and the loop ends.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(start, end - start);
    if (!part.empty()) {
      const Transform* next = nullptr;
      for (int i = 0; i < node->childCount(); ++i) {
        Transform* child = node->GetChild(i);
        if (child->gameObject()->name() == part) {
          next = child;
          break;
        }
      }
      if (!next) return nullptr;
      node = next;
    }
    start = end + 1;
  }
  // A path of slashes alone never leaves this node and counts as not found.
  return node == this ? nullptr : const_cast<Transform*>(node);
}

// Local placement ---------------------------------------------------------------------------

void Transform::setLocalPosition(const glm::vec3& p) {
  localPosition_ = p;
  touch();
}
void Transform::setLocalRotation(const glm::quat& q) {
  localRotation_ = q;
  touch();
}
// Different angle triples can describe the same rotation, so the angles read back may differ from
// those passed to setLocalEulerAngles.
glm::vec3 Transform::localEulerAngles() const {
  return Wrap360(glm::degrees(glm::eulerAngles(localRotation_)));
}
void Transform::setLocalEulerAngles(const glm::vec3& degrees) {
  setLocalRotation(glm::quat(glm::radians(degrees)));
}
void Transform::setLocalScale(const glm::vec3& s) {
  localScale_ = s;
  touch();
}

// World placement ---------------------------------------------------------------------------

glm::mat4 Transform::localToWorldMatrix() const {
  // Every change that could move this node (its placement, an ancestor's, a new parent or
  // a new node above) takes a new version, so an unchanged counter means an unchanged
  // matrix. Drawing asks for it once per graphic, and a deep node's chain is long.
  const uint64_t now = g_versionCounter;
  if (worldMatrixAt_ == now) return worldMatrix_;
  // Applied to a point from right to left: scale, then rotation, then translation.
  glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                    glm::scale(glm::mat4(1.0f), localScale_);
  const Transform* p = parent();
  // The recursion fills the cache of each ancestor at the same version, so a sibling asked next
  // multiplies only its own local matrix.
  worldMatrix_ = p ? p->localToWorldMatrix() * local : local;
  worldMatrixAt_ = now;
  return worldMatrix_;
}
glm::mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

glm::vec3 Transform::position() const {
  // localPosition_ already lies in the parent's space, so the parent's matrix is enough; this
  // node's own rotation and scale do not move its origin.
  const Transform* p = parent();
  return p ? glm::vec3(p->localToWorldMatrix() * glm::vec4(localPosition_, 1.0f)) : localPosition_;
}
void Transform::setPosition(const glm::vec3& world) {
  const Transform* p = parent();
  // Goes through the virtual setLocalPosition, so a subclass's override also sees moves given in
  // world space.
  setLocalPosition(p ? glm::vec3(p->worldToLocalMatrix() * glm::vec4(world, 1.0f)) : world);
}

glm::quat Transform::rotation() const {
  const Transform* p = parent();
  return p ? p->rotation() * localRotation_ : localRotation_;
}
void Transform::setRotation(const glm::quat& world) {
  const Transform* p = parent();
  // Solves parent * local = world for local: under a parent turned 30 degrees about z, a world
  // turn of 90 about z is stored as 60. Normalizing keeps rounding errors from building up in the
  // quaternion.
  setLocalRotation(p ? glm::normalize(glm::inverse(p->rotation()) * world) : world);
}
glm::vec3 Transform::eulerAngles() const { return Wrap360(glm::degrees(glm::eulerAngles(rotation()))); }
void Transform::setEulerAngles(const glm::vec3& degrees) { setRotation(glm::quat(glm::radians(degrees))); }

// Multiplies the scales axis by axis and ignores rotation, so under an unevenly scaled parent a
// rotated node gets only an approximation.
glm::vec3 Transform::lossyScale() const {
  const Transform* p = parent();
  return p ? p->lossyScale() * localScale_ : localScale_;
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
  return glm::vec3(localToWorldMatrix() * glm::vec4(local, 1.0f));
}
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
  return glm::vec3(worldToLocalMatrix() * glm::vec4(world, 1.0f));
}

uint64_t Transform::newestVersion() { return g_versionCounter; }

// With 5 on this node, 9 on its parent and 7 on the grandparent, the result is 9. The next change
// to any of the three takes a number above all of them and so raises the result.
uint64_t Transform::version() const {
  uint64_t v = localVersion_;
  for (const Transform* p = parent(); p; p = p->parent()) v = std::max(v, p->localVersion_);
  return v;
}

}  // namespace engine
