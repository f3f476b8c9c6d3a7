/*
 * Copies vectors, quaternions and poses between glm and Bullet by component; Bullet's quaternion
 * constructor takes w last, glm's takes it first, hence the reordering.
 */
#include "engine/physics/BulletConvert.h"

#include <LinearMath/btTransform.h>

namespace kt {

btVector3 ToBt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
btQuaternion ToBt(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
btTransform ToBt(const glm::vec3& position, const glm::quat& rotation) {
    return btTransform(ToBt(rotation), ToBt(position));
}
glm::vec3 ToGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
glm::quat ToGlm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }

} // namespace kt
