/*
 * Keeps the value and its two graphics in step; setIsOn, which flip also goes through, notifies
 * handlers when the value really changes.
 */
#include "platform/ui/Toggle.h"

#include <exception>

#include "platform/engine/Scene.h"

namespace engine {

void Toggle::syncGraphics() {
    if (GameObject* g = onGraphic.get()) g->setActive(isOn_);
    if (GameObject* g = offGraphic.get()) g->setActive(!isOn_);
}

void Toggle::setIsOnWithoutNotify(bool on) {
    if (on == isOn_) return;
    isOn_ = on;
    syncGraphics();
}

void Toggle::setIsOn(bool on) {
    if (on == isOn_) return;
    isOn_ = on;
    syncGraphics();
    // Copied so handlers may edit the list. If one calls setIsOn again, that nested round finishes
    // first and the remaining handlers here still receive this call's value.
    const std::vector<std::function<void(bool)>> handlers = onValueChanged;
    for (auto& h : handlers) {
        if (!h) continue;
        try {
            h(on);
        } catch (const std::exception& e) {
            logGuardFailure("value change of a toggle", e.what());
        } catch (...) {
            logGuardFailure("value change of a toggle", "unknown error");
        }
    }
}

bool Toggle::flip() {
    if (!interactable || pendingDestroy() || !isActiveAndEnabled()) return false;
    setIsOn(!isOn_);
    return true;
}

}  // namespace engine
