#pragma once
// The animator controllers of the figures: states named after the motions that
// FigureAnimator knows, driven by the parameters the game sets.
//
// Runner (entry Idle):
//   Idle <-> Run on the bool "Run"; "PunchingWhileRuning" from any state, back to Run
//   (or Idle when "Run" is off) at the end of the punch; "Jump" from any state, then
//   Walk once "Walk" is on, then Idle on the trigger "Idle"; "Tumble" from any state,
//   back to Idle at its end; Stretch while "Stretch" is on; HorizontalPunch while
//   "HorizontalPunch" is on (it wins over Stretch); "Fun" and "Blow" from any state
//   (the runner's Blow ends lying down and stays there).
// Enemy (entry Idle, fists up): "Blow" from any state, thrown back and flailing.
// Giant (entry Idle, fists up): "Blow" from Idle, flailing; "Die" from any state,
//   collapsing flat and staying down.
// Dancing giant: one state "dance1" playing the clip "dance1", which a dance changer
//   replaces with one of makeDanceClips().
#include <memory>
#include <vector>

#include "platform/animation/AnimationClip.h"
#include "platform/animation/AnimatorController.h"

namespace art {

std::shared_ptr<const engine::AnimatorController> makeAnimatorControllerRunner();
std::shared_ptr<const engine::AnimatorController> makeAnimatorControllerEnemy();
std::shared_ptr<const engine::AnimatorController> makeAnimatorControllerGiant();
std::shared_ptr<const engine::AnimatorController> makeAnimatorControllerDancingGiant();

// The dances for the dancing giant's "dance1": "dance_a" .. "dance_d", looping, each a
// distinct style.
std::vector<engine::ClipPtr> makeDanceClips();

}  // namespace art
