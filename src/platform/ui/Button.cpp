/*
 * Runs a button's click handlers one after another from a copied list, each in its own guard,
 * after the state checks pass.
 */
#include "platform/ui/Button.h"

#include <exception>

#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"

namespace engine {

bool Button::click() {
    if (!interactable || pendingDestroy() || !isActiveAndEnabled()) return false;
    // A copy: a handler may add or remove handlers.
    const std::vector<std::function<void()>> handlers = onClick;
    const std::string what = "click of button '" + gameObject().name + "'";
    for (auto& h : handlers) {
        if (!h) continue;
        try {
            h();
        } catch (const std::exception& e) {
            logGuardFailure(what.c_str(), e.what());
        } catch (...) {
            logGuardFailure(what.c_str(), "unknown error");
        }
    }
    // True even with an empty list or handlers that threw: it reports an accepted click.
    return true;
}

}  // namespace engine
