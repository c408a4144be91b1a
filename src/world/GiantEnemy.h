#pragma once
// On the giant of the end ring. It reacts to what enters its trigger volume, by tag:
// the runner's punch ("punch") plays its "Blow" reaction and its hit effect; a pane
// tagged "glass" shatters and is gone at once, the camera dropping 1 unit with it; the
// first pane tagged "floor" stops the fall: a thud, the camera settles, the giant
// freezes and plays "Die", the wind of the fall stops and the level-end sequence starts.
// Any other tag does nothing. The landed pane's multiplier stays in view over the giant
// until the camera leaves the column for the ring.
#include "platform/animation/Animator.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/physics/Collider.h"
#include "platform/render/ParticleSystem.h"

class GiantEnemy : public engine::Behaviour<GiantEnemy> {
public:
    // Taken when the giant comes alive: it may be touched on the frame it appears.
    engine::Ref<engine::Animator> giantAnimator;         // from the giant's own object
    engine::Ref<engine::ParticleSystem> punchParticle;   // from the giant's third child
    engine::Ref<engine::ParticleSystem> windParticle;    // the wind of the fall (scene data)

    // Sorting order and time of the landed pane's multiplier drawn over everything: as
    // long as the camera stays on the column (the level end moves it after 1.5 s).
    static constexpr int kLandedLabelOrder = 100;
    static constexpr float kLandedLabelSeconds = 1.45f;

protected:
    void awake() override;
    void onTriggerEnter(engine::Collider& other) override;

private:
    void showLandedMultiplier(engine::GameObject& pane);
};
