/*
 * Advances a distance each frame and turns it into a position and rotation in the path's frame.
 * update(), restart() and outside callers all place the object through applyPose(), which reads
 * distance but never changes it. endFired_ limits the end event to one call until setPath() or
 * restart() clears it.
 */
#include "platform/path/PathFollower.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"

namespace engine {

namespace {

// Orthonormal frame of the path at a point: forward along the tangent, up as close to
// the world's up as the tangent allows, right completing the two.
struct Frame {
    Vec3 right, up, forward;
};

// Expects a unit tangent. With up (0, 1, 0) and tangent (0, 0, 1), right is (1, 0, 0) and up comes
// out as (0, 1, 0) again.
Frame frameOf(const Vec3& tangent) {
    Frame f;
    f.forward = tangent;
    Vec3 r = glm::cross(kUp, tangent);
    if (glm::length(r) < 1e-5f) r = glm::cross(tangent, kForward);  // heading straight up or down
    if (glm::length(r) < 1e-5f) r = kRight;
    f.right = glm::normalize(r);
    f.up = glm::normalize(glm::cross(tangent, f.right));
    return f;
}

}  // namespace

void PathFollower::setPath(Ref<Path> p) {
    path = std::move(p);
    endFired_ = false;
}

void PathFollower::restart(float d) {
    if (!std::isfinite(d) || d < 0) d = 0;
    // Without a path there is no upper limit yet; update() applies it once a path is set.
    if (Path* p = path.get()) d = std::min(d, p->length());
    distance = d;
    endFired_ = false;
    if (isActiveAndEnabled()) applyPose();
}

void PathFollower::applyPose() {
    Path* p = path.get();
    if (!p) return;
    const Vec3 point = p->pointAt(distance);
    const Frame f = frameOf(p->tangentAt(distance));
    const float ox = std::isfinite(motionOffset.x) ? motionOffset.x : 0.0f;
    const float oy = std::isfinite(motionOffset.y) ? motionOffset.y : 0.0f;
    GameObject& self = gameObject();
    self.setPosition(point + f.right * ox + f.up * oy);
    if (followRotation) self.setRotation(glm::quat_cast(glm::mat3(f.right, f.up, f.forward)));
}

void PathFollower::update() {
    Path* p = path.get();
    if (!p) return;
    const float len = p->length();
    const float speed = std::isfinite(followSpeed) ? followSpeed : 0.0f;
    float d = std::isfinite(distance) ? distance : 0.0f;
    d += speed * scene().time().deltaTime;
    if (!(d > 0)) d = 0;
    if (d > len) d = len;
    distance = d;
    // Runs before the event so that the callback finds the object already at the end.
    applyPose();
    if (!endFired_ && speed > 0 && distance >= len) {
        // Set before the call, so that a callback that uses restart() to loop keeps the event
        // armed. At length 10, distance 9.9, speed 6 and a 0.05 s frame, 10.2 is cut to 10 and the
        // event fires.
        endFired_ = true;
        if (onEndReached) onEndReached();
    }
}

}  // namespace engine
