/*
 * Collects forces for a body and enters or leaves the physics world as the component is switched
 * on and off; the world's integrate() consumes and clears the sums.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/engine/Scene.h"
#include "platform/physics/PhysicsWorld.h"

namespace engine {

// The pending sums and warned_ stay at their defaults, so a copy can log its own warning.
Rigidbody::Rigidbody(const Rigidbody& source)
    : Behaviour(source),
      mass(source.mass),
      drag(source.drag),
      useGravity(source.useGravity),
      isKinematic(source.isKinematic),
      velocity(source.velocity) {}

void Rigidbody::addForce(const Vec3& force, ForceMode mode) {
    switch (mode) {
        case ForceMode::Force: pendingForce_ += force; break;
        case ForceMode::Impulse: pendingImpulse_ += force; break;
        case ForceMode::Acceleration: pendingAcceleration_ += force; break;
        case ForceMode::VelocityChange: pendingVelocityChange_ += force; break;
    }
}

void Rigidbody::onEnable() { scene().system<PhysicsWorld>().add(*this); }

void Rigidbody::onDisable() {
    // A scene without a physics world leaves nothing to unregister from.
    if (auto* world = scene().findSystem<PhysicsWorld>()) world->remove(*this);
}

}  // namespace engine
