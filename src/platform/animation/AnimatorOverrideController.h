#pragma once
// A set of clip replacements over a base controller: wherever the base controller's
// states name a clip, an animator using this set plays the replacement instead.
// Changes take effect at once on every animator using the set.
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/animation/AnimatorController.h"

namespace engine {

class AnimatorOverrideController {
public:
    explicit AnimatorOverrideController(std::shared_ptr<const AnimatorController> base);

    const std::shared_ptr<const AnimatorController>& baseController() const { return base_; }

    // Replaces the base clip named clipName; a null clip removes the replacement.
    // A name the base controller does not have logs one warning and changes nothing.
    void overrideClip(const std::string& clipName, ClipPtr clip);
    // The replacement for clipName, or nullptr.
    const AnimationClip* overrideFor(const std::string& clipName) const;
    // The clip played for clipName: the replacement, else the base clip, else nullptr.
    const AnimationClip* resolve(const std::string& clipName) const;
    std::size_t overrideCount() const { return overrides_.size(); }

private:
    std::shared_ptr<const AnimatorController> base_;
    std::unordered_map<std::string, ClipPtr> overrides_;
};

}  // namespace engine
