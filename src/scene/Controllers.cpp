#include "scene/Controllers.h"

#include "core/Tags.h"
#include "platform/animation/AnimationClip.h"

namespace Controllers {

namespace P = AnimatorParameters;
using engine::AnimationClip;
using engine::AnimatorControllerBuilder;

std::shared_ptr<const engine::AnimatorController> runner() {
    static const auto controller = AnimatorControllerBuilder("Runner")
        .boolParameter(P::Run)
        .trigger(P::Blow)
        .trigger(P::PunchingWhileRuning)
        .trigger(P::Jump)
        .boolParameter(P::Walk)
        .trigger(P::Idle)
        .trigger(P::Tumble)
        .boolParameter(P::Stretch)
        .boolParameter(P::HorizontalPunch)
        .trigger(P::Fun)
        .state("Idle", AnimationClip::make("idle", 2.0f))
        .state("Run", AnimationClip::make("run", 0.6f))
        .state("Punch", AnimationClip::make("punch", 0.45f, false))
        .state("Fall", AnimationClip::make("fall", 1.2f, false))
        .state("Jump", AnimationClip::make("jump", 0.8f, false))
        .state("Walk", AnimationClip::make("walk", 1.0f))
        .state("Tumble", AnimationClip::make("tumble", 0.7f, false))
        .state("Stretch", AnimationClip::make("stretch", 1.0f))
        .state("HorizontalPunch", AnimationClip::make("horizontalPunch", 0.6f, false))
        .state("Fun", AnimationClip::make("fun", 1.6f))
        .entry("Idle")
        .anyState("Fall").whenTrigger(P::Blow)
        .anyState("Jump").whenTrigger(P::Jump)
        .anyState("Tumble").whenTrigger(P::Tumble)
        .anyState("Fun").whenTrigger(P::Fun)
        .transition("Idle", "Run").whenBool(P::Run, true)
        .transition("Run", "Idle").whenBool(P::Run, false)
        .transition("Run", "Punch").whenTrigger(P::PunchingWhileRuning)
        .transition("Punch", "Run").exitTime(1.0f)
        .transition("Jump", "Walk").whenBool(P::Walk, true)
        .transition("Jump", "Idle").exitTime(1.0f)
        .transition("Walk", "Idle").whenTrigger(P::Idle)
        .transition("Tumble", "Stretch").whenBool(P::Stretch, true)
        .transition("Stretch", "HorizontalPunch").whenBool(P::HorizontalPunch, true)
        .build();
    return controller;
}

std::shared_ptr<const engine::AnimatorController> enemy() {
    static const auto controller = AnimatorControllerBuilder("Enemy")
        .trigger(P::Blow)
        .state("Idle", AnimationClip::make("enemyIdle", 1.4f))
        .state("Blow", AnimationClip::make("enemyBlow", 1.0f, false))
        .entry("Idle")
        .anyState("Blow").whenTrigger(P::Blow)
        .build();
    return controller;
}

std::shared_ptr<const engine::AnimatorController> giant() {
    static const auto controller = AnimatorControllerBuilder("Giant")
        .trigger(P::Blow)
        .trigger(P::Die)
        .state("Idle", AnimationClip::make("giantIdle", 2.0f))
        .state("Blow", AnimationClip::make("giantBlow", 0.8f, false))
        .state("Fly", AnimationClip::make("giantFly", 1.0f))
        .state("Die", AnimationClip::make("giantDie", 1.2f, false))
        .entry("Idle")
        .anyState("Blow").whenTrigger(P::Blow)
        .anyState("Die").whenTrigger(P::Die)
        .transition("Blow", "Fly").exitTime(1.0f)
        .build();
    return controller;
}

std::shared_ptr<const engine::AnimatorController> dancer() {
    static const auto controller = AnimatorControllerBuilder("Dancer")
        .state("Dance", AnimationClip::make(AnimationClips::dance1, 2.0f))
        .entry("Dance")
        .build();
    return controller;
}

}  // namespace Controllers
