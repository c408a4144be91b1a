#pragma once
// On the runner's trigger volume: everything the runner touches on the track arrives
// here and is told apart by its tag. A gate panel ("obstacle") hands the text of its
// label to the punch arithmetic; an enemy ("enemy") is punched: gold, the punch sound,
// the runner's punch animation, and a push that throws it spinning off the track; the
// giant ("giantEnemy") is punched into the air, stopped there a second later with the
// runner mounted on it, and the tap frenzy opens. Every other tag does nothing. The
// vibration always comes first. Gates and enemies count only while a run is on: after
// a loss (even one earlier in the same frame) or outside a run they change nothing.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Routine.h"
#include "platform/physics/Collider.h"

class PlayerTrigger : public engine::Behaviour<PlayerTrigger> {
public:
    // The push of a punched enemy, whose forward, up and right axes in the world are
    // f, u and r: s x (-15000 f + 6750 u + 2500 r), s being the punch's base scale.
    static engine::Vec3 EnemyForce(const engine::GameObject& enemy, float scalePunch);
    // The push of the punched giant: s x (-21000 f + 6750 u).
    static engine::Vec3 GiantForce(const engine::GameObject& giant, float scalePunch);

    // The giant was hit: the runner stretches; 1 s later the giant stops in the air (its
    // tag becomes "giantEnemy2"), the runner is mounted on it and the tap frenzy opens;
    // 0.3 s after that the giant's animation slows to 0.3.
    engine::Routine EnemyDroping(engine::Ref<engine::Collider> other);

protected:
    void onTriggerEnter(engine::Collider& other) override;
};
