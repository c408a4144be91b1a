/*
 * Builds the state graphs that decide which motion a figure shows. FigureAnimator reads the
 * running controller: the state's name picks the kind of pose, the clip supplies the loop flag,
 * and the clip's name counts only for a dance. Renaming a state can therefore change the motion,
 * and equal state names in different controllers lead to the same kind of pose.
 */
#include "scene/art/AnimatorControllers.h"

#include "core/Tags.h"

namespace art {

using engine::AnimationClip;
using engine::AnimatorControllerBuilder;
namespace P = AnimatorParameters;

// Stretch also asks for HorizontalPunch to be off, so the two any-state entries cannot match
// together. exitTime(1.0f) holds a transition back until the clip has played once, 0.45 for the
// running punch. Jump leaves for Walk as soon as Walk is on, but for Idle only at its end and with
// the trigger. Tumble's second way out asks for no trigger, so it ends even when nobody sets Idle.
std::shared_ptr<const engine::AnimatorController> makeAnimatorControllerRunner() {
    return AnimatorControllerBuilder("Runner")
        .boolParameter(P::Run)
        .boolParameter(P::Walk)
        .boolParameter(P::Stretch)
        .boolParameter(P::HorizontalPunch)
        .trigger(P::Blow)
        .trigger(P::PunchingWhileRuning)
        .trigger(P::Jump)
        .trigger(P::Idle)
        .trigger(P::Tumble)
        .trigger(P::Fun)
        .state("Idle", AnimationClip::make("idle", 2.4f))
        .state("Run", AnimationClip::make("run", 0.62f))
        .state("PunchingWhileRuning", AnimationClip::make("punch_run", 0.45f, false))
        .state("Blow", AnimationClip::make("blow_fall", 1.3f, false))
        .state("Jump", AnimationClip::make("jump", 0.7f, false))
        .state("Walk", AnimationClip::make("walk", 1.0f))
        .state("Tumble", AnimationClip::make("tumble", 1.0f, false))
        .state("Stretch", AnimationClip::make("stretch", 1.6f))
        .state("HorizontalPunch", AnimationClip::make("horizontal_punch", 0.7f, false))
        .state("Fun", AnimationClip::make("fun", 0.7f))
        .entry("Idle")
        // From any state, tried in this order.
        .anyState("Blow").whenTrigger(P::Blow)
        .anyState("Fun").whenTrigger(P::Fun)
        .anyState("HorizontalPunch").whenBool(P::HorizontalPunch, true)
        .anyState("Stretch").whenBool(P::Stretch, true).whenBool(P::HorizontalPunch, false)
        .anyState("PunchingWhileRuning", true).whenTrigger(P::PunchingWhileRuning)
        .anyState("Jump").whenTrigger(P::Jump)
        .anyState("Tumble").whenTrigger(P::Tumble)
        // The run.
        .transition("Idle", "Run").whenBool(P::Run, true)
        .transition("Run", "Idle").whenBool(P::Run, false)
        .transition("PunchingWhileRuning", "Run").exitTime(1.0f).whenBool(P::Run, true)
        .transition("PunchingWhileRuning", "Idle").exitTime(1.0f).whenBool(P::Run, false)
        // The way into the ring.
        .transition("Jump", "Walk").whenBool(P::Walk, true)
        .transition("Jump", "Idle").exitTime(1.0f).whenTrigger(P::Idle)
        .transition("Walk", "Idle").whenTrigger(P::Idle)
        .transition("Tumble", "Idle").exitTime(1.0f).whenTrigger(P::Idle)
        .transition("Tumble", "Idle").exitTime(1.0f)
        .build();
}

// Blow bears the same state name as the runner's, but its clip loops where the runner's plays
// once, and FigureAnimator passes that difference on to the pose. No transition leads back to
// Idle.
std::shared_ptr<const engine::AnimatorController> makeAnimatorControllerEnemy() {
    return AnimatorControllerBuilder("Enemy")
        .trigger(P::Blow)
        .state("Idle", AnimationClip::make("guard", 0.9f))
        .state("Blow", AnimationClip::make("blow_fly", 1.0f))
        .entry("Idle")
        .anyState("Blow", true).whenTrigger(P::Blow)  // every punch replays the hit
        .build();
}

// Blow is reached only from Idle and has no way back, so after the first hit only Die changes the
// state. Die comes from any state, so it also cuts a Blow short.
std::shared_ptr<const engine::AnimatorController> makeAnimatorControllerGiant() {
    return AnimatorControllerBuilder("Giant")
        .trigger(P::Blow)
        .trigger(P::Die)
        .state("Idle", AnimationClip::make("giant_guard", 1.4f))
        .state("Blow", AnimationClip::make("giant_blow", 1.6f))
        .state("Die", AnimationClip::make("giant_die", 1.2f, false))
        .entry("Idle")
        .anyState("Die").whenTrigger(P::Die)
        .transition("Idle", "Blow").whenTrigger(P::Blow)
        .build();
}

std::shared_ptr<const engine::AnimatorController> makeAnimatorControllerDancingGiant() {
    return AnimatorControllerBuilder("DancingGiant")
        .state("dance1", AnimationClip::make(AnimationClips::dance1, 2.0f))
        .entry("dance1")
        .build();
}

// FigureAnimator takes the dance style from the clip's name, so these names matter as much as the
// lengths, which differ between 1.6 and 2.0.
std::vector<engine::ClipPtr> makeDanceClips() {
    return {AnimationClip::make("dance_a", 2.0f), AnimationClip::make("dance_b", 1.8f),
            AnimationClip::make("dance_c", 2.0f), AnimationClip::make("dance_d", 1.6f)};
}

}  // namespace art
