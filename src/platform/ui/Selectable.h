#pragma once
// Base of the widgets a press can reach (buttons, toggles): the interactable flag and
// the pressed look that the UISystem keeps up to date.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {

class UISystem;

class Selectable : public Component {
public:
    bool interactable = true;
    void setInteractable(bool on) { interactable = on; }
    bool isInteractable() const { return interactable; }

    // The pointer went down on this widget and is still held over it.
    bool pressed() const { return pressed_; }
    // Tint of the widget's look: plain, pressed, or non-interactable.
    Vec4 lookTint() const;
    Vec4 pressedTint{0.78f, 0.78f, 0.78f, 1.0f};
    Vec4 disabledTint{0.62f, 0.62f, 0.62f, 0.55f};

    // What a completed tap on the widget does (the click of a button, the flip of a
    // toggle); nothing when the widget is not interactable or not active and enabled.
    virtual void tap() = 0;

protected:
    void onDisable() override { pressed_ = false; }

private:
    friend class UISystem;
    bool pressed_ = false;
};

}  // namespace engine
