/*
 * Looks up the enemy's components once at start; a touch by the runner then fires the animation
 * and the particles, each skipped if its component was not found.
 */
#include "world/EnemyTrigger.h"

#include "core/Tags.h"
#include "platform/engine/GameObject.h"

void EnemyTrigger::start() {
    enemyAnimator = gameObject().getComponent<engine::Animator>();
    if (gameObject().childCount() > 2) punchParticle = gameObject().child(2).getComponent<engine::ParticleSystem>();
    rig = gameObject().getComponent<engine::Rigidbody>();
}

void EnemyTrigger::onTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().compareTag(Tags::player)) return;
    if (enemyAnimator) enemyAnimator->setTrigger(AnimatorParameters::Blow);
    if (punchParticle) punchParticle->play();
}
