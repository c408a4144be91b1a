#pragma once
// Vector types and rotation helpers. The world is laid out like the editors game
// developers know: x right, y up, z forward; Euler angles in degrees are applied
// z first, then x, then y (roll, pitch, yaw).
#define GLM_FORCE_DEPTH_ZERO_TO_ONE_OFF
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// Rotation from Euler angles in degrees (applied z, then x, then y).
Quat quatFromEuler(const Vec3& degrees);
// Euler angles in degrees, each in [0, 360), of a rotation (inverse of quatFromEuler).
Vec3 eulerFromQuat(const Quat& q);
// Rotation by an angle in degrees about an axis (normalised here).
Quat angleAxis(float degrees, const Vec3& axis);

inline constexpr Vec3 kRight{1, 0, 0};
inline constexpr Vec3 kUp{0, 1, 0};
inline constexpr Vec3 kForward{0, 0, 1};

}  // namespace engine
