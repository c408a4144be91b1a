/*
 * Connects a component to its scene, which does the real work of enabling, disabling and running
 * routines.
 */
#include "platform/engine/Component.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"

namespace engine {

// Only the enabled flag is copied; owner, lifecycle flags and list slots start fresh, so the copy
// goes through its own awake.
Component::Component(const Component& source) : Object(source), enabled_(source.enabled_) {}

Component::~Component() = default;

Scene& Component::scene() const { return gameObject_->scene(); }

bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_ && !gameObject_->isTemplate() && gameObject_->activeInHierarchy();
}

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // Before awake only the flag is stored, and no scene step runs.
    if (!gameObject_ || !awoken_) return;
    if (on && gameObject_->activeInHierarchy())
        scene().enableComponent(*this);
    else if (!on)
        scene().disableComponent(*this);
}

void Component::startRoutine(Routine routine) {
    if (!gameObject_) return;
    scene().startRoutine(*this, std::move(routine));
}

void Component::stopAllRoutines() {
    if (gameObject_) scene().stopRoutines(*this);
}

}  // namespace engine
