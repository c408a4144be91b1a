#pragma once
// Behaviour attached to a scene object. The scene calls the lifecycle steps:
//   awake        once, when the component is created on an active object (or when its
//                object first becomes active), before any start step
//   onEnable     each time it becomes enabled and active
//   start        once, before its first update
//   update       every frame
//   lateUpdate   every frame, after all updates, routines, tweens and physics
//                (a component whose type keeps the empty update or late update of
//                this class is left out of that step's list after its first visit,
//                so the frame only visits the components that have one)
//   onTriggerEnter  a collider entered a trigger volume of this object (or this
//                object's collider entered a trigger volume)
//   onDisable    when it stops being enabled and active
//   onDestroy    when it is destroyed (only if it was awoken)
#include <memory>
#include <string>

#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace engine {

class GameObject;
class Scene;
class Collider;

class Component : public Object {
public:
    Component() = default;
    Component(const Component& source);
    ~Component() override;

    GameObject& gameObject() const { return *gameObject_; }
    // False only for a component not attached to any object (never in a scene).
    bool hasGameObject() const { return gameObject_ != nullptr; }
    Scene& scene() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // Enabled and its object active in the hierarchy.
    bool isActiveAndEnabled() const;

    // Starts a staged routine owned by this component. It runs at once up to its
    // first wait. On an inactive object nothing happens (the routine is dropped),
    // as engines do. The routine ends when this object is deactivated or destroyed.
    void startRoutine(Routine routine);
    void stopAllRoutines();

    // Copy used when a template is cloned.
    virtual std::unique_ptr<Component> clone() const = 0;

protected:
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    // The empty steps mark the component as one without them (an override must not
    // call them).
    virtual void update() { hasUpdate_ = false; }
    virtual void lateUpdate() { hasLateUpdate_ = false; }
    virtual void onTriggerEnter(Collider& other) {}
    virtual void onDisable() {}
    virtual void onDestroy() {}

private:
    friend class Scene;
    friend class GameObject;
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // onEnable ran more recently than onDisable
    bool registered_ = false;     // in the scene's list of live components
    bool hasUpdate_ = true;       // until the empty update ran
    bool hasLateUpdate_ = true;
    // Places in the scene's lists of live, updating and late-updating components
    // (-1: not in it).
    int liveSlot_ = -1;
    int updateSlot_ = -1;
    int lateUpdateSlot_ = -1;
};

// Gives a component its clone() by copy construction: class Foo : public Behaviour<Foo>.
template <class Derived, class Base = Component>
class Behaviour : public Base {
public:
    using Base::Base;
    std::unique_ptr<Component> clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

}  // namespace engine
