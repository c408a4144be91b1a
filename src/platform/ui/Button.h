#pragma once
// A push button: a completed tap (press and release over it) runs its handlers in the
// order they were added. A handler that throws is logged; the others still run.
#include <functional>
#include <vector>

#include "platform/ui/Selectable.h"

namespace engine {

class Button : public Behaviour<Button, Selectable> {
public:
    std::vector<std::function<void()>> onClick;

    void addListener(std::function<void()> handler) { onClick.push_back(std::move(handler)); }
    void removeAllListeners() { onClick.clear(); }

    // Runs the handlers if the button is interactable, active and enabled; returns
    // whether it did.
    bool click();
    void tap() override { click(); }
};

}  // namespace engine
