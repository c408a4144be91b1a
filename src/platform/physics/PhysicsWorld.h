#pragma once
// The scene's physics: moves the rigid bodies in fixed steps (the frame's time is
// accumulated; as many steps run as it holds) and then reports trigger entries once
// a frame. Colliders that moved since the last frame (moved by anything: a follower,
// a tween, a rigid body) are swept from their previous pose to the current one, so a
// fast object cannot pass through a thin volume unseen; two that passed right through
// each other within a frame count as touching until a detection sees them apart (a long
// frame never reports one pass twice). Entries are collected first and delivered
// afterwards, in the order of contact along the frame's motion.
#include <cstddef>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/Scene.h"
#include "platform/physics/Shapes.h"

namespace engine {

class Collider;
class Rigidbody;

class PhysicsWorld : public SceneSystem {
public:
    static constexpr float kDefaultFixedStep = 0.02f;

    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;

    int phase() const override { return Phase::Physics; }
    void step(float deltaTime) override;

    Vec3 gravity{0, -9.81f, 0};
    float fixedStep() const { return fixedStep_; }
    // Ignored (with a warning) unless positive and finite.
    void setFixedStep(float seconds);

    // Whether two colliders overlap at their current poses.
    static bool overlapping(const Collider& a, const Collider& b);
    // Whether the pair is in the set of overlaps known since the last detection.
    bool inContact(const Collider& a, const Collider& b) const;

    std::size_t colliderCount() const;
    std::size_t bodyCount() const;

    // Registration (from the components' onEnable and onDisable).
    void add(Collider& collider);
    void remove(Collider& collider);
    void add(Rigidbody& body);
    void remove(Rigidbody& body);

    // Two colliders in contact, kept in address order (identity only).
    struct Pair {
        const Collider* a;
        const Collider* b;
        bool operator==(const Pair&) const = default;
    };

private:
    struct ColliderEntry;

    void takeStartPoses();
    void integrate(float step);
    void detectTriggers();
    // The stages of detectTriggers, in their order.
    void updatePoses();
    void keepUnchangedContacts();
    void testMovedPairs();
    void keepContactsAndPoses();
    void deliverEntries();
    static float firstContact(const ColliderEntry& a, const ColliderEntry& b, bool nowOverlapping);

    Scene* scene_;
    float fixedStep_ = kDefaultFixedStep;
    float accumulator_ = 0;
    std::vector<ColliderEntry> colliders_;
    std::vector<Ref<Rigidbody>> bodies_;
    std::vector<Pair> contacts_;  // pairs overlapping at the last detection, sorted
    // Scratch storage of the detection, kept between frames.
    struct Entry {
        Ref<Collider> a, b;
        float when;         // fraction of the frame's motion at first contact
        std::size_t order;  // order of discovery, for equal times
    };
    std::vector<const Collider*> changed_;
    std::vector<Pair> nextContacts_;
    std::vector<Entry> entries_;
};

}  // namespace engine
