#pragma once
// On the giant of the end ring. It reacts to what enters its trigger volume, by tag:
// the runner's punch ("punch") plays its "Blow" reaction and its hit effect; a pane
// tagged "glass" shatters and is gone at once, the camera dropping 1 unit with it; the
// first pane tagged "floor" stops the fall: a thud, the camera settles, the giant
// freezes and plays "Die", the wind of the fall stops and the level-end sequence starts.
// Any other tag does nothing.
#include "platform/animation/Animator.h"
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/physics/Collider.h"
#include "platform/render/ParticleSystem.h"

class GiantEnemy : public engine::Behaviour<GiantEnemy> {
public:
    // Taken when the giant comes alive: it may be touched on the frame it appears.
    engine::Ref<engine::Animator> giantAnimator;         // from the giant's own object
    engine::Ref<engine::ParticleSystem> punchParticle;   // from the giant's third child
    engine::Ref<engine::ParticleSystem> windParticle;    // the wind of the fall (scene data)

protected:
    void awake() override;
    void onTriggerEnter(engine::Collider& other) override;
};
