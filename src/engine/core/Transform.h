// Position, rotation and scale of an object, and its place in the hierarchy.
//
// Every object has exactly one transform (its first component). Local values are relative to the
// parent; world values compose the chain of parents. The frame is left-handed: x right, y up, z
// forward; `forward()` is the rotation applied to (0, 0, 1).
#pragma once

#include "engine/core/Component.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <vector>

namespace kt {

class Transform final : public Component {
public:
    // Local values.
    const glm::vec3& localPosition() const { return localPosition_; }
    const glm::quat& localRotation() const { return localRotation_; }
    const glm::vec3& localScale() const { return localScale_; }
    void SetLocalPosition(const glm::vec3& p) {
        localPosition_ = p;
        Changed();
    }
    void SetLocalRotation(const glm::quat& r) {
        localRotation_ = r;
        Changed();
    }
    void SetLocalScale(const glm::vec3& s) {
        localScale_ = s;
        Changed();
    }

    // World values.
    glm::vec3 position() const;
    glm::quat rotation() const;
    glm::vec3 lossyScale() const;
    void SetPosition(const glm::vec3& worldPosition);
    void SetRotation(const glm::quat& worldRotation);
    void SetPositionAndRotation(const glm::vec3& worldPosition, const glm::quat& worldRotation);

    glm::vec3 forward() const;
    glm::vec3 up() const;
    glm::vec3 right() const;

    glm::mat4 localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const;
    glm::vec3 TransformPoint(const glm::vec3& localPoint) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& worldPoint) const;
    // Directions are turned only; vectors are also scaled.
    glm::vec3 TransformDirection(const glm::vec3& localDirection) const;
    glm::vec3 InverseTransformDirection(const glm::vec3& worldDirection) const;
    glm::vec3 TransformVector(const glm::vec3& localVector) const;
    glm::vec3 InverseTransformVector(const glm::vec3& worldVector) const;

    void Translate(const glm::vec3& worldOffset) { SetPosition(position() + worldOffset); }
    // Turns by a rotation in the object's own frame (applied after its current rotation).
    void RotateLocal(const glm::quat& delta) { SetLocalRotation(localRotation_ * delta); }

    // Counts every change of any transform's local values or parent, process-wide: a reader that
    // caches world poses (the physics queries) skips its check while the count stands still.
    static uint64_t changeCount() { return changeCount_; }

    // The transforms whose local values or parent changed since the journal was last taken, each
    // listed once, so that a reader following a few transforms among many (the physics, before every
    // query) visits those that changed instead of comparing all it follows. Kept only while some reader
    // follows it. An entry may name a transform destroyed since: a reader matches entries against the
    // transforms it knows to be alive and reads through no other. `journalTakes()` grows with every
    // take, so a reader sees whether anybody else took the journal since it last did.
    static void FollowChanges(bool follow) { journalReaders_ += follow ? 1 : -1; }
    static void TakeChanges(std::vector<Transform*>& out) {
        out.clear();
        out.swap(journal_);
        ++journalTakes_;
    }
    static uint64_t journalTakes() { return journalTakes_; }

    // Hierarchy.
    Transform* parent() const { return parent_; }
    Transform* root();
    // Keeps the world pose when `worldPositionStays`, else keeps the local values.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    const std::vector<Transform*>& children() const { return children_; }
    size_t childCount() const { return children_.size(); }
    Transform* GetChild(size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
    Transform* Find(std::string_view path) const; // a descendant by a path of names
    bool IsChildOf(const Transform& ancestor) const;
    size_t GetSiblingIndex() const;
    void SetSiblingIndex(size_t index);
    void SetAsLastSibling();
    void SetAsFirstSibling() { SetSiblingIndex(0); }

private:
    friend class World;
    void Detach();
    void Changed() {
        ++changeCount_;
        if (journalReaders_ > 0 && journalMark_ != journalTakes_) {
            journalMark_ = journalTakes_;
            journal_.push_back(this);
        }
    }
    static inline uint64_t changeCount_ = 0;
    static inline std::vector<Transform*> journal_;
    static inline uint64_t journalTakes_ = 1; // a new transform's mark (0) is never current
    static inline int journalReaders_ = 0;
    uint64_t journalMark_ = 0; // journalTakes_ when this transform was last listed

    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
};

} // namespace kt
