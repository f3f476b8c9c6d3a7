// Conversions between glm values and Bullet's, for the physics source files that talk to Bullet.
// Only declared here (Bullet's types are forward-declared): the callers include Bullet themselves.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

class btVector3;
class btQuaternion;
class btTransform;

namespace kt {

btVector3 ToBt(const glm::vec3& v);
btQuaternion ToBt(const glm::quat& q);
btTransform ToBt(const glm::vec3& position, const glm::quat& rotation);
glm::vec3 ToGlm(const btVector3& v);
glm::quat ToGlm(const btQuaternion& q);

} // namespace kt
