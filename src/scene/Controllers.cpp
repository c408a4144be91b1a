#include "scene/Controllers.h"

#include "scene/art/AnimatorControllers.h"

// The figures are posed by their animator's state names, so the controllers come from
// the art module that poses them.
namespace Controllers {

std::shared_ptr<const engine::AnimatorController> runner() { return art::makeAnimatorControllerRunner(); }
std::shared_ptr<const engine::AnimatorController> enemy() { return art::makeAnimatorControllerEnemy(); }
std::shared_ptr<const engine::AnimatorController> giant() { return art::makeAnimatorControllerGiant(); }
std::shared_ptr<const engine::AnimatorController> dancer() { return art::makeAnimatorControllerDancingGiant(); }
std::vector<engine::ClipPtr> dances() { return art::makeDanceClips(); }

}  // namespace Controllers
