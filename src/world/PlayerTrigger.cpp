#include "world/PlayerTrigger.h"

#include <string>

#include "core/DeviceVibration.h"
#include "core/GameManager.h"
#include "core/Tags.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/TextLabel.h"
#include "platform/tween/Tween.h"
#include "services/SoundManager.h"

engine::Vec3 PlayerTrigger::EnemyForce(const engine::GameObject& enemy, float scalePunch) {
    const float s = scalePunch;
    return enemy.forward() * (-10000.0f * s * 1.5f) + enemy.up() * (4500.0f * s * 1.5f) +
           enemy.right() * (2500.0f * s);
}

void PlayerTrigger::onTriggerEnter(engine::Collider& other) {
    engine::GameObject& object = other.gameObject();
    // Once the run is over (a loss, possibly earlier in this very frame) the gates and
    // enemies still touching the runner change nothing: one loss, no gold after it.
    const engine::Ref<GameManager> game = GameManager::Instance();
    const bool runOver = !game || game->gameOver;
    if (object.compareTag(Tags::obstacle)) {
        if (runOver) return;
        DeviceVibration::Vibrate(10);
        // The panel's label is its first child; its text goes as the player reads it.
        if (object.childCount() == 0) return;
        const engine::TextLabel* label = object.child(0).getComponent<engine::TextLabel>();
        if (!label) return;
        const std::string text = label->text;
        game->PunchGrowth(text, false);
    } else if (object.compareTag(Tags::enemy)) {
        if (runOver) return;
        DeviceVibration::Vibrate(30);
        if (game->goldParticle) game->goldParticle->play();
        SoundManager::Instance()->PunchSoundFunc();
        game->PunchGrowth("", true);
        if (game->characterAnimator) game->characterAnimator->setTrigger(AnimatorParameters::PunchingWhileRuning);
        if (engine::Rigidbody* body = object.getComponent<engine::Rigidbody>()) {
            body->useGravity = true;
            body->addForce(EnemyForce(object, game->scalePunch));
        }
        engine::Tween::rotateAround(object, {-1.0f, 0.0f, 0.0f}, 720.0f, 2.0f);
    }
    // The giant's row joins with the finale.
}
