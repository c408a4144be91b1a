#pragma once
// Collision shape attached to an object. A trigger volume reports the colliders that
// enter it (onTriggerEnter on both objects, each hearing the other's collider); solid
// colliders only take part in those reports, and colliders of one object ignore each
// other. Colliders register with the scene's physics world while they are enabled and
// their object is active; one that is disabled, deactivated or being destroyed leaves
// its contacts without a report, and a new one starts where it is when the frame's
// physics step begins (it is not swept from where it was created).
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/physics/Shapes.h"

namespace engine {

class Collider : public Component {
public:
    Collider() = default;
    // A copy (a clone of a template) starts outside the physics world.
    Collider(const Collider& source);

    bool isTrigger = false;
    // Centre of the shape in the object's local space.
    Vec3 center{0, 0, 0};

    // The shape in world space at the object's current pose.
    virtual WorldShape worldShape() const = 0;
    // Marks a jump: the move made since the last physics step (a teleport, a restart
    // at the start of the track) is not swept through, only the pose it ends in.
    void resetSweep();

protected:
    void onEnable() override;
    void onDisable() override;

private:
    friend class PhysicsWorld;
    bool resetSweep_ = false;
    bool inWorld_ = false;  // registered with the physics world
};

class BoxCollider : public Behaviour<BoxCollider, Collider> {
public:
    // Size along the object's local axes, before the object's scale.
    Vec3 size{1, 1, 1};

    WorldShape worldShape() const override;
};

class SphereCollider : public Behaviour<SphereCollider, Collider> {
public:
    // Radius before the object's scale (the largest scale axis applies).
    float radius = 0.5f;

    WorldShape worldShape() const override;
};

}  // namespace engine
