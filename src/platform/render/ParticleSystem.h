#pragma once
// A particle effect: play() emits a burst and/or a stream of particles that fly out,
// fall with gravity, shrink and fade, drawn as soft round camera-facing sprites.
// Simulated on the CPU by the scene's ParticleSystemSim (after the late updates), so
// its state is plain data that runs without a screen.
#include <cstdint>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Scene.h"

namespace engine {

struct Particle {
    Vec3 position{0};  // world space (or the object's space when not worldSpace)
    Vec3 velocity{0};
    float age = 0;
    float lifetime = 1;
    float size = 0.3f;  // diameter at birth, world units
    Vec4 color{1};      // at birth
};

class ParticleSystem : public Behaviour<ParticleSystem> {
public:
    enum class Shape {
        Sphere,  // outward in every direction from a ball of shapeRadius
        Cone     // within coneAngle of the object's up (+y), from a disc of shapeRadius
    };

    // --- emission ---------------------------------------------------------------------
    int burstCount = 20;       // particles emitted at once by play()
    float rateOverTime = 0;    // particles per second while emitting
    float duration = 1.0f;     // seconds of emission per cycle
    bool looping = false;      // emit again after each cycle until stop()
    bool playOnAwake = false;
    int maxParticles = 300;    // alive at once (at most 5000)

    // --- each particle ------------------------------------------------------------------
    float startLifetime = 1.0f;  // seconds
    float startSpeed = 5.0f;     // world units per second
    float startSize = 0.3f;
    Vec4 startColor{1, 1, 1, 1};
    Vec4 endColor{1, 1, 1, 0};   // colour at the end of its life (fades toward it)
    float endSize = 0.2f;        // size at the end of its life, as a factor of its start
    float gravityModifier = 0;   // 1 = 9.81 units/s² downwards
    float drag = 0;              // fraction of the speed lost per second
    float randomness = 0.3f;     // spread (0..1) of lifetime, speed and size
    Shape shape = Shape::Sphere;
    float shapeRadius = 0.1f;
    float coneAngle = 25.0f;     // degrees
    bool worldSpace = true;      // particles stay where they were emitted as the object moves
    bool additive = false;       // glowing (added to the picture) instead of blended

    // --- control ------------------------------------------------------------------------
    // Starts (or restarts) a cycle: the burst is emitted at once.
    void play();
    // Stops emitting; with clear the live particles vanish too, else they live out.
    void stop(bool clear = false);
    void clear() { particles_.clear(); }
    // Emits count particles now (within maxParticles).
    void emit(int count);
    // From play() until stop(), or until a non-looping cycle is over and every particle
    // has died.
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }

    // Advances the particles by dt seconds (ParticleSystemSim calls it every frame).
    void simulate(float dt);

protected:
    void awake() override;

private:
    float random01();
    Vec3 randomUnit();
    void spawnOne();

    std::vector<Particle> particles_;
    bool playing_ = false;
    bool emitting_ = false;
    float cycleTime_ = 0;
    float emitCarry_ = 0;
    std::uint32_t rng_ = 0x9e3779b9u;
};

// Steps every active, enabled particle system of the scene after the late updates.
class ParticleSystemSim : public SceneSystem {
public:
    explicit ParticleSystemSim(Scene&) {}
    int phase() const override { return Phase::Late; }
    void step(float deltaTime) override;

    void add(ParticleSystem& system) { systems_.emplace_back(system); }
    // Live registered systems (the renderer draws these).
    const std::vector<Ref<ParticleSystem>>& systems() const { return systems_; }

private:
    std::vector<Ref<ParticleSystem>> systems_;
};

}  // namespace engine
