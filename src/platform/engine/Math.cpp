/*
 * Converts between Euler angles in degrees and quaternions. Both directions rely on the same
 * product, Ry * Rx * Rz, so changing the order in one means changing the matrix elements read in
 * the other.
 */
#include "platform/engine/Math.h"

#include <cmath>

namespace engine {

Quat quatFromEuler(const Vec3& degrees) {
    const Vec3 r = glm::radians(degrees);
    const Quat qx = glm::angleAxis(r.x, kRight);
    const Quat qy = glm::angleAxis(r.y, kUp);
    const Quat qz = glm::angleAxis(r.z, kForward);
    return qy * qx * qz;
}

static float wrapDegrees(float d) {
    // fmod keeps the sign, so -30 becomes 330; a tiny negative can round up to exactly 360, which
    // the last test turns into 0.
    d = std::fmod(d, 360.0f);
    if (d < 0) d += 360.0f;
    if (d >= 360.0f) d -= 360.0f;
    return d;
}

Vec3 eulerFromQuat(const Quat& qIn) {
    const Quat q = glm::normalize(qIn);
    const glm::mat3 m = glm::mat3_cast(q);
    // m = Ry * Rx * Rz; element m[col][row].
    const float sx = -m[2][1];
    float x, y, z;
    if (std::abs(sx) < 0.99999f) {
        x = std::asin(sx);
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: looking straight up or down; put all yaw into y.
        x = sx > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {wrapDegrees(glm::degrees(x)), wrapDegrees(glm::degrees(y)), wrapDegrees(glm::degrees(z))};
}

Quat angleAxis(float degrees, const Vec3& axis) {
    const float len = glm::length(axis);
    // A zero axis has no direction, so it gives the identity instead of dividing by zero.
    if (len <= 0) return Quat(1, 0, 0, 0);
    return glm::angleAxis(glm::radians(degrees), axis / len);
}

}  // namespace engine
