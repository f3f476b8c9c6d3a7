/*
 * Stores position, rotation and scale relative to the parent and derives world values by walking
 * the parent chain on each request. World setters convert their input into the parent's space
 * before storing it, so they depend on the current parent. parent_ and the parent's children_ list
 * describe the same link from both ends and must change together, as Detach and SetParent do. The
 * order of children_ is the sibling order.
 */
#include "engine/core/Transform.h"

#include "engine/core/GameObject.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

namespace kt {

namespace {
// Scales the rotation's columns, so a point is scaled first, then rotated, then moved.
glm::mat4 Trs(const glm::vec3& p, const glm::quat& r, const glm::vec3& s) {
    glm::mat4 m = glm::mat4_cast(r);
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = glm::vec4(p, 1.0f);
    return m;
}
} // namespace

glm::vec3 Transform::position() const {
    return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

glm::quat Transform::rotation() const {
    return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

// A per-axis product that ignores rotation, hence inexact under a rotated, unevenly scaled chain:
// with parent scale (2,1,1) and a child turned 90 degrees about z, it reports 2 on x although the
// child's x axis is not stretched.
glm::vec3 Transform::lossyScale() const {
    return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

void Transform::SetPosition(const glm::vec3& worldPosition) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(worldPosition) : worldPosition;
    Changed();
}

void Transform::SetRotation(const glm::quat& worldRotation) {
    // Normalizing keeps rounding in the product from building up; without a parent the rotation is
    // stored as given.
    localRotation_ =
        parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * worldRotation) : worldRotation;
    Changed();
}

void Transform::SetPositionAndRotation(const glm::vec3& worldPosition, const glm::quat& worldRotation) {
    SetPosition(worldPosition);
    SetRotation(worldRotation);
}

glm::vec3 Transform::forward() const { return rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Transform::up() const { return rotation() * glm::vec3(0, 1, 0); }
glm::vec3 Transform::right() const { return rotation() * glm::vec3(1, 0, 0); }

glm::mat4 Transform::localToWorldMatrix() const {
    const glm::mat4 local = Trs(localPosition_, localRotation_, localScale_);
    return parent_ ? parent_->localToWorldMatrix() * local : local;
}

glm::mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

// Composed link by link rather than through matrices: the same product, at a fraction of the cost
// (the rider asks for its axles' world positions several times a tick).
glm::vec3 Transform::TransformPoint(const glm::vec3& p) const {
    const glm::vec3 inParent = localPosition_ + localRotation_ * (localScale_ * p);
    return parent_ ? parent_->TransformPoint(inParent) : inParent;
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const {
    // Undo the chain from the root down: cheaper and more exact than inverting the full matrix.
    const glm::vec3 inParent = parent_ ? parent_->InverseTransformPoint(p) : p;
    // Reverses TransformPoint's steps in opposite order. With position 10 and scale 2, local 3
    // maps to 16, and (16 - 10) / 2 gives 3 again. Every scale axis must be nonzero.
    const glm::vec3 unrotated = glm::inverse(localRotation_) * (inParent - localPosition_);
    return unrotated / localScale_;
}

// Applies rotation only, so the length is kept; TransformVector also applies scale, and neither
// adds the position.
glm::vec3 Transform::TransformDirection(const glm::vec3& d) const { return rotation() * d; }

glm::vec3 Transform::InverseTransformDirection(const glm::vec3& d) const {
    return glm::inverse(rotation()) * d;
}

glm::vec3 Transform::TransformVector(const glm::vec3& v) const {
    const glm::vec3 inParent = localRotation_ * (localScale_ * v);
    return parent_ ? parent_->TransformVector(inParent) : inParent;
}

glm::vec3 Transform::InverseTransformVector(const glm::vec3& v) const {
    const glm::vec3 inParent = parent_ ? parent_->InverseTransformVector(v) : v;
    return (glm::inverse(localRotation_) * inParent) / localScale_;
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_)
        t = t->parent_;
    return t;
}

void Transform::Detach() {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_ = nullptr;
    Changed();
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    if (newParent && (newParent == this || newParent->IsChildOf(*this))) return; // would make a cycle
    // World values are read before Detach, because they depend on the old parent chain.
    const glm::vec3 worldPos = position();
    const glm::quat worldRot = rotation();
    const glm::vec3 worldScale = lossyScale();
    Detach();
    parent_ = newParent;
    if (parent_) parent_->children_.push_back(this);
    Changed();
    // Otherwise the local values stay as they are and the object takes its place relative to the
    // new parent.
    if (worldPositionStays) {
        SetPositionAndRotation(worldPos, worldRot);
        // A world scale of 2 under a parent of lossy scale 4 is stored as 0.5.
        localScale_ = parent_ ? worldScale / parent_->lossyScale() : worldScale;
        Changed();
    }
    gameObject().RefreshActiveInHierarchy();
}

// Walks one level per path segment, taking the first direct child with that name. "Arm/Hand" looks
// for "Arm", then for "Hand" among its children; an empty path returns this transform, and a
// missing segment gives nullptr.
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* child : current->children_)
            if (child->gameObject().name() == name) {
                next = child;
                break;
            }
        if (!next) return nullptr;
        current = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(current);
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    // The walk starts at this transform, so it counts as a child of itself.
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

size_t Transform::GetSiblingIndex() const {
    // A transform without a parent reports 0, the same as a first child.
    if (!parent_) return 0;
    const auto& s = parent_->children_;
    return static_cast<size_t>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(size_t index) {
    if (!parent_) return;
    auto& s = parent_->children_;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    // The index applies to the list after removal and is clamped to its end: among A, B, C, moving
    // A to 1 gives B, A, C, and moving it to 5 gives B, C, A.
    s.insert(s.begin() + static_cast<std::ptrdiff_t>(std::min(index, s.size())), this);
}

void Transform::SetAsLastSibling() {
    // The size counts this transform too, so it is one past the end after removal and relies on
    // the clamp.
    if (parent_) SetSiblingIndex(parent_->children_.size());
}

} // namespace kt
