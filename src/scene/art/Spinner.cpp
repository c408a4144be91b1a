/*
 * Turns an object by speed times frame time and, when bobbing, places it on a sine wave around the
 * position saved in start. While it bobs, a position set from elsewhere is overwritten on the next
 * update.
 */
#include "scene/art/Spinner.h"

#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"

namespace art {

void Spinner::start() { restPosition_ = gameObject().localPosition(); }

void Spinner::update() {
    const float dt = scene().time().deltaTime;
    if (!std::isfinite(dt) || dt <= 0) return;
    engine::GameObject& o = gameObject();
    if (std::isfinite(degreesPerSecond) && degreesPerSecond != 0 && glm::length(axis) > 1e-6f)
        o.setLocalRotation(o.localRotation() * engine::angleAxis(degreesPerSecond * dt, axis));
    if (bobHeight != 0 && std::isfinite(bobHeight) && std::isfinite(bobSeconds) && bobSeconds > 1e-3f) {
        // Wrapping at one period keeps time_ small, so the sine stays precise in long sessions.
        time_ = std::fmod(time_ + dt, bobSeconds);
        const float s = std::sin(6.28318530718f * time_ / bobSeconds);
        o.setLocalPosition(restPosition_ + engine::Vec3(0, bobHeight * s, 0));
    }
}

}  // namespace art
