/*
 * Takes the gap to the target once, then places the object from it in every late update; without a
 * target nothing moves.
 */
#include "world/CameraController.h"

#include <algorithm>

#include "platform/engine/GameObject.h"

void CameraController::start() {
    if (!objectPlayer) return;
    offset = gameObject().position() - objectPlayer->position();
}

void CameraController::lateUpdate() {
    if (!objectPlayer) return;
    const float t = std::clamp(smoothSpeed, 0.0f, 1.0f);
    const engine::Vec3 own = gameObject().position();
    const engine::Vec3 target = objectPlayer->position();
    // With t 0.25, own x 0 and target x 4 this gives x 1, before offset.x is added.
    smoothedPosition = own + (target - own) * t;
    gameObject().setPosition({smoothedPosition.x + offset.x, target.y + offset.y, target.z + offset.z});
}
