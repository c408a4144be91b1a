/*
 * Registers colliders with the scene's PhysicsWorld while they are enabled and computes their
 * world-space shapes from the object's current transform at each call.
 */
#include "platform/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/physics/PhysicsWorld.h"

namespace engine {

// Copies the settings only; other members of the class start from their defaults.
Collider::Collider(const Collider& source)
    : Component(source), isTrigger(source.isTrigger), center(source.center) {}

void Collider::resetSweep() { resetSweep_ = true; }

void Collider::onEnable() { scene().system<PhysicsWorld>().add(*this); }

void Collider::onDisable() {
    // The world may not be found, in which case there is nothing to unregister from.
    if (auto* world = scene().findSystem<PhysicsWorld>()) world->remove(*this);
}

WorldShape BoxCollider::worldShape() const {
    const GameObject& o = gameObject();
    WorldShape s;
    s.kind = WorldShape::Kind::Box;
    s.box.center = o.transformPoint(center);
    s.box.rotation = o.rotation();
    // A mirrored axis still gives a positive extent: size 2 at scale -3 makes a half size of 3.
    s.box.halfSize = glm::abs(size * o.lossyScale()) * 0.5f;
    return s;
}

WorldShape SphereCollider::worldShape() const {
    const GameObject& o = gameObject();
    const Vec3 scale = glm::abs(o.lossyScale());
    WorldShape s;
    s.kind = WorldShape::Kind::Sphere;
    s.sphere.center = o.transformPoint(center);
    // A sphere can't be stretched, so the largest axis decides: radius 0.5 at scale (1, 2, -4)
    // becomes 2.
    s.sphere.radius = std::fabs(radius) * std::max({scale.x, scale.y, scale.z});
    return s;
}

}  // namespace engine
