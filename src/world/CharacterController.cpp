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

}  // namespace

void CharacterController::update() {
    const engine::Input& input = scene().input();
    if (input.getMouseButtonDown(0) && !GameManager::Instance()->gameOver) {
        currentmousePos = input.mousePosition();
        DeviceVibration::Vibrate(10);
    }
    if (input.getMouseButton(0) && !GameManager::Instance()->gameOver) {
        prevmousePos = currentmousePos;
        currentmousePos = input.mousePosition();
        deltamousePos = currentmousePos - prevmousePos;

        engine::PathFollower* follower = gameObject().getComponent<engine::PathFollower>();
        if (!follower) return;
        engine::Vec2 offset = follower->motionOffset;
        follower->motionOffset = {offset.x + deltamousePos.x * engine::Time::deltaTime(), offset.y};
        offset = follower->motionOffset;
        follower->motionOffset = {limit(offset.x, xMinLimit, xMaxLimit), 0.0f};
    }
}
