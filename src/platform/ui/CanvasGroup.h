#pragma once
// Fades and locks a whole branch of widgets: alpha multiplies the alpha of everything
// at and below its object; a group at alpha 0 or not interactable takes no presses.
// A disabled group has no effect.
#include "platform/engine/Component.h"

namespace engine {

class CanvasGroup : public Behaviour<CanvasGroup> {
public:
    float alpha = 1.0f;
    bool interactable = true;
};

}  // namespace engine
