#include "world/PlayerTrigger.h"

#include <string>

#include "core/DeviceVibration.h"
#include "core/GameManager.h"
#include "core/Tags.h"
#include "platform/animation/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/TextLabel.h"
#include "platform/tween/Tween.h"
#include "services/SoundManager.h"
#include "ui/UIManager.h"

namespace {
// Where the runner rides the giant, in the giant's space: lying on the chest of the
// thrown-back giant, seen from the camera above it.
constexpr engine::Vec3 kMountPosition{0.0f, 5.2f, 0.6f};
}  // namespace

engine::Vec3 PlayerTrigger::GiantForce(const engine::GameObject& giant, float scalePunch) {
    const float s = scalePunch;
    return giant.forward() * (-14000.0f * s * 1.5f) + giant.up() * (4500.0f * s * 1.5f);
}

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
    } else if (object.compareTag(Tags::giantEnemy)) {
        DeviceVibration::Vibrate(35);
        SoundManager::Instance()->PunchSoundFunc();
        if (engine::Rigidbody* body = object.getComponent<engine::Rigidbody>()) {
            body->useGravity = true;
            body->addForce(GiantForce(object, GameManager::Instance()->scalePunch));
        }
        startRoutine(EnemyDroping(engine::Ref<engine::Collider>(other)));
    }
}

engine::Routine PlayerTrigger::EnemyDroping(engine::Ref<engine::Collider> other) {
    engine::Ref<GameManager> game = GameManager::Instance();
    if (game->characterAnimator) game->characterAnimator->setBool(AnimatorParameters::Stretch, true);
    co_await engine::WaitForSeconds(1.0f);
    // The giant goes with its level (a restart): nothing is left to ride.
    if (!other || !game || !game->characterObj || !game->giantTransform) co_return;

    engine::GameObject& giant = other->gameObject();
    if (engine::Rigidbody* body = giant.getComponent<engine::Rigidbody>()) {
        body->useGravity = false;
        body->velocity = {0.0f, 0.0f, 0.0f};
    }
    giant.setTag(Tags::giantEnemy2);
    if (auto* box = giant.getComponent<engine::BoxCollider>()) box->center = {0.0f, -1.44f, -1.63f};

    engine::GameObject& runner = *game->characterObj;
    runner.setParent(&*game->giantTransform, true);
    engine::Tween::moveLocal(runner, kMountPosition, 0.15f).setEase(engine::Ease::InQuad);
    engine::Ref<PlayerTrigger> self(this);
    engine::Tween::rotateLocal(runner, {67.0f, -180.0f, 0.0f}, 0.15f)
        .setEase(engine::Ease::InQuad)
        .setOnComplete([self, other] {
            engine::Ref<UIManager> ui = UIManager::Instance();
            if (!self || !ui) return;
            ui->time = 4;
            self->startRoutine(ui->ClickCanvasOpened(other));
        });
    co_await engine::WaitForSeconds(0.3f);
    if (!other) co_return;
    if (auto* animator = other->gameObject().getComponent<engine::Animator>()) animator->speed = 0.3f;
}
