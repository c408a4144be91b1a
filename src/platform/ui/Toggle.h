#pragma once
// An on/off switch. Changing its value, by a tap or by setIsOn, notifies the handlers
// with the new value; setting the value it already has notifies nothing. setIsOn works
// from code even while the toggle is hidden or not interactable; a tap needs it
// interactable, active and enabled. The optional graphics follow the value: onGraphic
// is active while on, offGraphic while off.
#include <functional>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/ui/Selectable.h"

namespace engine {

class Toggle : public Behaviour<Toggle, Selectable> {
public:
    Toggle() = default;
    explicit Toggle(bool on) : isOn_(on) {}

    std::vector<std::function<void(bool)>> onValueChanged;
    Ref<GameObject> onGraphic;
    Ref<GameObject> offGraphic;

    void addListener(std::function<void(bool)> handler) { onValueChanged.push_back(std::move(handler)); }
    void removeAllListeners() { onValueChanged.clear(); }

    bool isOn() const { return isOn_; }
    void setIsOn(bool on);
    // Changes the value without notifying (scene setup).
    void setIsOnWithoutNotify(bool on);
    // Flips the value as a player's tap does; returns whether it did.
    bool flip();
    void tap() override { flip(); }

protected:
    void awake() override { syncGraphics(); }

private:
    void syncGraphics();
    bool isOn_ = true;
};

}  // namespace engine
