#include "world/GiantEnemy.h"

#include "core/DeviceVibration.h"
#include "core/GameManager.h"
#include "core/Tags.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Shatter.h"
#include "platform/render/TextLabel.h"
#include "platform/tween/Tween.h"
#include "services/SoundManager.h"
#include "ui/UIManager.h"

void GiantEnemy::awake() {
    giantAnimator = gameObject().getComponent<engine::Animator>();
    // With fewer than three children punchParticle stays unset and the punch shows only the
    // animation.
    if (gameObject().childCount() > 2) punchParticle = gameObject().child(2).getComponent<engine::ParticleSystem>();
}

void GiantEnemy::onTriggerEnter(engine::Collider& other) {
    engine::GameObject& object = other.gameObject();
    if (object.compareTag(Tags::punch)) {
        if (giantAnimator) giantAnimator->setTrigger(AnimatorParameters::Blow);
        if (punchParticle) punchParticle->play();
    } else if (object.compareTag(Tags::glass)) {
        DeviceVibration::Vibrate(10);
        if (engine::Ref<SoundManager> sound = SoundManager::Instance()) sound->GlassCrushSoundFunc();
        // The shards fly on their own; the pane is gone at once, so the giant falls on.
        engine::Shatter::explodeAll(object);
        scene().destroy(object);
        if (engine::Ref<GameManager> game = GameManager::Instance(); game && game->mainCamera) {
            engine::GameObject& camera = *game->mainCamera;
            engine::Tween::moveLocalY(camera, camera.localPosition().y - 1.0f, 0.05f);
        }
    } else if (object.compareTag(Tags::floor)) {
        DeviceVibration::Vibrate(25);
        if (engine::Ref<SoundManager> sound = SoundManager::Instance()) sound->FloorSoundFunc();
        engine::Ref<GameManager> game = GameManager::Instance();
        if (game && game->mainCamera) {
            // A short fall lands before the camera's climb of the launch is over: the
            // climb stops here, and with it the wind it would start.
            engine::Tween::cancel(*game->mainCamera);
            engine::Tween::moveLocalY(*game->mainCamera, 10.0f, 0.3f);
        }
        if (auto* body = gameObject().getComponent<engine::Rigidbody>()) {
            body->useGravity = false;
            body->velocity = {0, 0, 0};
        }
        if (giantAnimator) giantAnimator->setTrigger(AnimatorParameters::Die);
        showLandedMultiplier(object);
        engine::Ref<UIManager> ui = UIManager::Instance();
        if (!ui) return;
        if (ui->windlessGiant) ui->windlessGiant->stop();
        if (windParticle) windParticle->stop();
        startRoutine(ui->GameEndAnimation());
    }
}

// The multiplier the fall reached, on the pane the giant lies on: drawn over everything
// (the giant sprawled across it, the frames of the panes below) for as long as the
// camera looks down the column, then back in the world's depth as the camera leaves for
// the ring.
void GiantEnemy::showLandedMultiplier(engine::GameObject& pane) {
    if (pane.childCount() == 0) return;
    engine::GameObject& holder = pane.child(0);
    auto* label = holder.getComponent<engine::TextLabel>();
    if (!label) return;
    const bool depthTest = label->depthTest;
    const int order = label->sortingOrder;
    label->depthTest = false;
    label->sortingOrder = kLandedLabelOrder;
    engine::Ref<engine::TextLabel> ref(*label);
    engine::Tween::value(holder, 0.0f, 1.0f, kLandedLabelSeconds, [](float) {}).setOnComplete([ref, depthTest, order] {
        if (!ref) return;
        ref->depthTest = depthTest;
        ref->sortingOrder = order;
    });
}
