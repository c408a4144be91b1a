#pragma once
// The animator controllers of the scene's figures: the parameters the code drives, the
// states the figures are posed by, and the transitions between them.
#include <memory>
#include <vector>

#include "platform/animation/AnimatorController.h"

namespace Controllers {

// The runner: Run, Walk, Stretch, HorizontalPunch (bools); Blow, PunchingWhileRuning,
// Jump, Idle, Tumble, Fun (triggers).
std::shared_ptr<const engine::AnimatorController> runner();
// A runner enemy: Blow (trigger).
std::shared_ptr<const engine::AnimatorController> enemy();
// The giant that is punched: Blow, Die (triggers).
std::shared_ptr<const engine::AnimatorController> giant();
// A dancing character; its dance is the clip "dance1", which a dance changer replaces.
std::shared_ptr<const engine::AnimatorController> dancer();
// The dances a dance changer steps through, each a clearly different style.
std::vector<engine::ClipPtr> dances();

}  // namespace Controllers
