#pragma once
// Tweens of interface properties, keyed by the object that carries the property, so
// Tween::cancel(thatObject) stops them too.
//
//   engine::Tween::alpha(*failedGroup, 1.0f, 0.5f);
#include "platform/tween/Tween.h"
#include "platform/ui/CanvasGroup.h"

namespace engine::Tween {

// Fades a canvas group's alpha to a value; safe if the group is destroyed meanwhile.
TweenHandle alpha(CanvasGroup& group, float to, float seconds);

}  // namespace engine::Tween
