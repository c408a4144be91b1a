/*
 * Keeps replacement clips under the base controller's clip names and answers a lookup from the
 * replacements first, then from the base.
 */
#include "platform/animation/AnimatorOverrideController.h"

#include <stdexcept>

#include "platform/engine/Log.h"

namespace engine {

AnimatorOverrideController::AnimatorOverrideController(std::shared_ptr<const AnimatorController> base)
    : base_(std::move(base)) {
    if (!base_) throw std::invalid_argument("animator override set needs a base controller");
}

void AnimatorOverrideController::overrideClip(const std::string& clipName, ClipPtr clip) {
    // Checking the name first means that each stored key is a clip name of the base.
    if (!base_->findClip(clipName)) {
        Log::warning("animator override set over '" + base_->name() + "': no clip named '" + clipName + "' to override");
        return;
    }
    // Erasing instead of storing null keeps overrideCount() to real replacements and lets
    // resolve() fall back to the base clip.
    if (clip)
        overrides_[clipName] = std::move(clip);
    else
        overrides_.erase(clipName);
}

const AnimationClip* AnimatorOverrideController::overrideFor(const std::string& clipName) const {
    auto it = overrides_.find(clipName);
    return it == overrides_.end() ? nullptr : it->second.get();
}

const AnimationClip* AnimatorOverrideController::resolve(const std::string& clipName) const {
    if (const AnimationClip* o = overrideFor(clipName)) return o;
    const ClipPtr* base = base_->findClip(clipName);
    return base ? base->get() : nullptr;
}

}  // namespace engine
