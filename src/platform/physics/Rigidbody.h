#pragma once
// Ballistic body: gravity, drag and forces move its object in the physics world's
// fixed steps. There is no collision response; colliders only report trigger entries.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {

enum class ForceMode {
    Force,           // acts during one physics step: velocity += force / mass * step
    Impulse,         // velocity += force / mass
    Acceleration,    // velocity += force * step
    VelocityChange,  // velocity += force
};

class Rigidbody : public Behaviour<Rigidbody> {
public:
    Rigidbody() = default;
    // A copy keeps the settings and the velocity, not the forces waiting for a step.
    Rigidbody(const Rigidbody& source);

    float mass = 1;
    float drag = 0;
    bool useGravity = true;
    // A kinematic body is moved by others (tweens, followers), never by the world.
    bool isKinematic = false;
    Vec3 velocity{0, 0, 0};

    // Forces wait for the next physics step; each applies in that one step.
    void addForce(const Vec3& force, ForceMode mode = ForceMode::Force);

protected:
    void onEnable() override;
    void onDisable() override;

private:
    friend class PhysicsWorld;
    // Waiting for the next step, by mode.
    Vec3 pendingForce_{0, 0, 0};
    Vec3 pendingImpulse_{0, 0, 0};
    Vec3 pendingAcceleration_{0, 0, 0};
    Vec3 pendingVelocityChange_{0, 0, 0};
    bool warned_ = false;                // a bad mass or velocity was reported once
};

}  // namespace engine
