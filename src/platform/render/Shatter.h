#pragma once
// Breaks its object's mesh into shards: explode() throws some 20-40 pieces of the
// object's MeshRenderer outward; they tumble, fall and fade over about 1.5 s. The
// shards belong to the scene's ShatterSystem, so the object may be destroyed at once.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Scene.h"
#include "platform/render/Material.h"

namespace engine {

class GameObject;

class Shatter : public Behaviour<Shatter> {
public:
    int pieces = 28;          // 1..200
    float lifetime = 1.5f;    // seconds until a shard has faded out
    float force = 6.0f;       // outward speed, world units per second
    float upward = 2.0f;      // extra upward speed
    float gravity = 16.0f;    // units per second², downwards
    float spin = 540.0f;      // largest tumble, degrees per second
    // The shards' look; empty: the look of the object's MeshRenderer.
    std::shared_ptr<Material> material;

    // Breaks the mesh of this object's MeshRenderer now. Returns the number of shards
    // made: 0 (and nothing happens) when the object has no MeshRenderer.
    int explode();
    // Explodes every enabled Shatter at and below the object; returns the shards made.
    static int explodeAll(GameObject& object);
};

struct Shard {
    Vec3 position{0};
    Vec3 velocity{0};
    Quat rotation{1, 0, 0, 0};
    Vec3 spinAxis{0, 1, 0};
    float spinSpeed = 0;  // degrees per second
    Vec3 size{0.2f};      // world units
    Vec4 color{1};
    Vec3 emission{0};
    bool transparent = false;
    bool unlit = false;
    float gravity = 16.0f;
    float age = 0;
    float lifetime = 1.5f;
    // How much is left of it (1 .. 0): it shrinks and fades over its last part.
    float fade() const;
};

class ShatterSystem : public SceneSystem {
public:
    explicit ShatterSystem(Scene&) {}
    int phase() const override { return Phase::Late; }
    void step(float deltaTime) override;

    static inline constexpr std::size_t kMaxShards = 4000;

    const std::vector<Shard>& shards() const { return shards_; }
    std::size_t shardCount() const { return shards_.size(); }
    void clear() { shards_.clear(); }
    // Adds a shard (dropped when kMaxShards are alive).
    void add(const Shard& shard);
    // Uniform random number in [0, 1) of the effect's own sequence (the game's random
    // sequence is left alone).
    float random01();

private:
    std::vector<Shard> shards_;
    std::uint32_t rng_ = 0x2545f491u;
};

}  // namespace engine
