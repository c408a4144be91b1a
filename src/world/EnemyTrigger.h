#pragma once
// On each runner enemy: when the runner ("player") touches it, it plays its "Blow"
// reaction and its hit effect (the push itself comes from the runner's side). Other
// tags do nothing; every new touch plays the reaction again.
#include "platform/animation/Animator.h"
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ParticleSystem.h"

class EnemyTrigger : public engine::Behaviour<EnemyTrigger> {
public:
    engine::Ref<engine::Animator> enemyAnimator;         // from the enemy's own object
    engine::Ref<engine::ParticleSystem> punchParticle;   // from the enemy's third child
    engine::Ref<engine::Rigidbody> rig;                  // from the enemy's own object

protected:
    void start() override;
    void onTriggerEnter(engine::Collider& other) override;
};
