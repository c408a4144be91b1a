/*
 * Picks one dance per start by advancing the index kept in the UIManager's progress record, which
 * must already be loaded, since loading replaces that record.
 */
#include "world/AnimationChangeSC.h"

#include <string>

#include "core/PlayerData.h"
#include "platform/animation/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "ui/UIManager.h"

void AnimationChangeSC::start() {
    PlayerData& prefs = UIManager::Instance()->playerPreferences;
    animationIndex = prefs.animationIndex + 1;

    engine::Animator* animator = gameObject().getComponent<engine::Animator>();
    // Without an animator the override set stays null, so no clip is installed, yet the index
    // still advances.
    if (animator) {
        animationOverrideSet = std::make_shared<engine::AnimatorOverrideController>(animator->controller());
        animator->setOverrides(animationOverrideSet);
    }

    const int count = static_cast<int>(danceAnimations.size());
    // With 3 clips, a remembered 1 gives 2; a remembered 2 gives 3, which fails the test and wraps
    // to 0. An empty list stores 0.
    if (animationIndex >= 0 && animationIndex < count) {
        if (animationOverrideSet) animationOverrideSet->overrideClip("dance1", danceAnimations[static_cast<std::size_t>(animationIndex)]);
        prefs.SetAnimationIndex(animationIndex);
    } else {
        animationIndex = 0;
        prefs.SetAnimationIndex(0);
        if (animationOverrideSet && count > 0) animationOverrideSet->overrideClip("dance1", danceAnimations[0]);
    }
    engine::Log::info("Animationindex:" + std::to_string(animationIndex));
}
