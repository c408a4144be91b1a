#pragma once
// A named motion that an animator state plays. The figures are posed procedurally
// from the state and its time, so a clip is only its name, its length and whether
// it loops; clips are shared, immutable assets.
#include <memory>
#include <string>

namespace engine {

struct AnimationClip {
    std::string name;
    float length = 1.0f;  // seconds of one pass; 0 or less counts as 1
    bool loop = true;

    static std::shared_ptr<const AnimationClip> make(std::string name, float length = 1.0f, bool loop = true) {
        return std::make_shared<const AnimationClip>(AnimationClip{std::move(name), length, loop});
    }
};

using ClipPtr = std::shared_ptr<const AnimationClip>;

}  // namespace engine
