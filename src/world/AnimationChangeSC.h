#pragma once
// Gives a dancing character a different dance at each start: the next clip of
// danceAnimations after the one the progress record remembers (wrapping to the first),
// installed over the animator's "dance1" through an override set, and remembered.
#include <memory>
#include <vector>

#include "platform/animation/AnimationClip.h"
#include "platform/animation/AnimatorOverrideController.h"
#include "platform/engine/Component.h"

class AnimationChangeSC : public engine::Behaviour<AnimationChangeSC> {
public:
    std::shared_ptr<engine::AnimatorOverrideController> animationOverrideSet;  // made before the first frame
    std::vector<engine::ClipPtr> danceAnimations;                              // the dances (scene data)
    int animationIndex = 0;                                                    // the dance of this start

protected:
    void start() override;
};
