/*
 * Builds the getter and setter of a property tween around a Ref, so a group destroyed midway reads
 * as 0 and ignores writes.
 */
#include "platform/ui/UITween.h"

#include "platform/engine/GameObject.h"

namespace engine::Tween {

TweenHandle alpha(CanvasGroup& group, float to, float seconds) {
    Ref<CanvasGroup> ref(group);
    return property(
        group.gameObject(),
        [ref] {
            const CanvasGroup* g = ref.get();
            return g ? g->alpha : 0.0f;
        },
        [ref](float v) {
            if (CanvasGroup* g = ref.get()) g->alpha = v;
        },
        to, seconds);
}

}  // namespace engine::Tween
