/*
 * Chooses the tint by state; being non-interactable wins over being pressed.
 */
#include "platform/ui/Selectable.h"

namespace engine {

Vec4 Selectable::lookTint() const {
    if (!interactable) return disabledTint;
    if (pressed_) return pressedTint;
    return Vec4(1);
}

}  // namespace engine
