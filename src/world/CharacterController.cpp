#include "world/CharacterController.h"

#include "core/DeviceVibration.h"
#include "core/GameManager.h"
#include "platform/engine/Input.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/path/PathFollower.h"

namespace {

// Below the smallest limit gives the smallest, above the largest the largest.
float limit(float value, float min, float max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}

// The pointer measured on the 1080-wide reference screen: the window's width counts
// as 1080 units whatever its pixels, so the same hand movement across the window
// steers the same in a small and in a large window.
constexpr float kReferenceWidth = 1080.0f;
engine::Vec3 referencePointer(const engine::Input& input) {
    const int width = input.screenWidth();
    const float perPixel = width > 0 ? kReferenceWidth / static_cast<float>(width) : 1.0f;
    return input.mousePosition() * perPixel;
}

}  // namespace

void CharacterController::update() {
    const engine::Input& input = scene().input();
    if (input.getMouseButtonDown(0) && !GameManager::Instance()->gameOver) {
        currentmousePos = referencePointer(input);
        DeviceVibration::Vibrate(10);
    }
    if (input.getMouseButton(0) && !GameManager::Instance()->gameOver) {
        prevmousePos = currentmousePos;
        currentmousePos = referencePointer(input);
        deltamousePos = currentmousePos - prevmousePos;

        engine::PathFollower* follower = gameObject().getComponent<engine::PathFollower>();
        if (!follower) return;
        engine::Vec2 offset = follower->motionOffset;
        follower->motionOffset = {offset.x + deltamousePos.x * engine::Time::deltaTime(), offset.y};
        offset = follower->motionOffset;
        follower->motionOffset = {limit(offset.x, xMinLimit, xMaxLimit), 0.0f};
    }
}
