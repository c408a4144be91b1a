/*
 * Spawns, moves and retires the particles of an effect on the CPU. awake() seeds the effect and
 * registers it with the scene's ParticleSystemSim, whose step() then calls simulate() on the
 * active ones. Bursts and the steady stream both go through emit(), which enforces the particle
 * limit, and spawnOne(), which draws from the effect's own random sequence. The settings are
 * public and may hold anything, so they are checked where they are used.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"

namespace engine {

namespace {
constexpr int kParticleCeiling = 5000;
constexpr float kGravity = 9.81f;
constexpr float kLongestStep = 0.25f;

std::uint32_t nextSeed() {
    static std::uint32_t counter = 0x1234567u;
    counter = counter * 1664525u + 1013904223u;
    // The set low bit keeps the seed from being zero, a state that xorshift never leaves.
    return counter | 1u;
}

float finiteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
}  // namespace

void ParticleSystem::awake() {
    // Seeded before play(), which may already draw random numbers for its burst.
    rng_ = nextSeed();
    scene().system<ParticleSystemSim>().add(*this);
    if (playOnAwake) play();
}

float ParticleSystem::random01() {
    // xorshift32: the effect's own sequence, so effects never disturb the game's.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // The top 24 bits fit a float exactly, so the result stays below 1.
    return static_cast<float>(rng_ >> 8) * (1.0f / 16777216.0f);
}

Vec3 ParticleSystem::randomUnit() {
    // An evenly random height with an evenly random angle spreads directions evenly over the
    // sphere.
    float z = random01() * 2 - 1;
    float a = random01() * 6.2831853f;
    float r = std::sqrt(std::max(0.0f, 1 - z * z));
    return {r * std::cos(a), z, r * std::sin(a)};
}

void ParticleSystem::play() {
    playing_ = true;
    emitting_ = true;
    cycleTime_ = 0;
    emitCarry_ = 0;
    emit(burstCount);
}

// simulate() does not look at playing_, so particles left alive go on moving and ageing.
void ParticleSystem::stop(bool clearParticles) {
    emitting_ = false;
    playing_ = false;
    if (clearParticles) particles_.clear();
}

void ParticleSystem::emit(int count) {
    int cap = std::clamp(maxParticles, 0, kParticleCeiling);
    // With a cap of 300 and 290 alive, a request for 20 emits 10. The room is negative when
    // maxParticles was lowered below the live count, and then nothing is emitted.
    int room = cap - static_cast<int>(particles_.size());
    count = std::min(count, room);
    if (count <= 0) return;
    // Room for the most that can live at once, so emitting later never reallocates.
    if (particles_.capacity() < static_cast<std::size_t>(cap)) particles_.reserve(static_cast<std::size_t>(cap));
    for (int i = 0; i < count; ++i) spawnOne();
}

void ParticleSystem::spawnOne() {
    float spread = std::clamp(finiteOr(randomness, 0), 0.0f, 1.0f);
    // A spread of 0.3 scales v by 0.7 to 1.3; as it is at most 1, the sign never flips.
    auto vary = [&](float v) { return v * (1 + spread * (random01() * 2 - 1)); };

    Vec3 offset, direction;
    float radius = std::max(0.0f, finiteOr(shapeRadius, 0));
    if (shape == Shape::Cone) {
        float angle = glm::radians(std::clamp(finiteOr(coneAngle, 0), 0.0f, 180.0f));
        float cosMax = std::cos(angle);
        // Picking the cosine evenly, not the angle, keeps directions from crowding around the
        // axis.
        float cosT = 1 - random01() * (1 - cosMax);
        float sinT = std::sqrt(std::max(0.0f, 1 - cosT * cosT));
        float phi = random01() * 6.2831853f;
        direction = {sinT * std::cos(phi), cosT, sinT * std::sin(phi)};
        // The square root spreads starts evenly over the disc, as the cube root below does for the
        // ball. Sharing phi makes each particle fly away from the axis.
        float rr = radius * std::sqrt(random01());
        offset = {rr * std::cos(phi), 0, rr * std::sin(phi)};
    } else {
        direction = randomUnit();
        offset = direction * (radius * std::cbrt(random01()));
    }

    Particle p;
    p.lifetime = std::max(0.0f, vary(finiteOr(startLifetime, 0)));
    p.size = std::max(0.0f, vary(finiteOr(startSize, 0)));
    p.color = startColor;
    float speed = vary(finiteOr(startSpeed, 0));
    // The object's position and rotation are applied once, at birth; its scale is not.
    if (worldSpace) {
        const GameObject& o = gameObject();
        Quat r = o.rotation();
        p.position = o.position() + r * offset;
        p.velocity = r * direction * speed;
    } else {
        p.position = offset;
        p.velocity = direction * speed;
    }
    particles_.push_back(p);
}

// Old particles move and die before new ones are emitted, which frees room and leaves newcomers at
// age 0 until the next step.
void ParticleSystem::simulate(float dt) {
    if (!std::isfinite(dt) || dt <= 0) return;
    dt = std::min(dt, kLongestStep);

    Vec3 gravity(0, -kGravity * finiteOr(gravityModifier, 0), 0);
    // A drag of 2 over 0.25 s keeps half the speed; the clamp stops a strong drag from reversing
    // it.
    float keep = std::clamp(1 - finiteOr(drag, 0) * dt, 0.0f, 1.0f);
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity = (p.velocity + gravity * dt) * keep;
        p.position += p.velocity * dt;
    }
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.age >= p.lifetime; }),
                     particles_.end());

    if (emitting_) {
        float cycle = std::max(finiteOr(duration, 0), 0.0f);
        cycleTime_ += dt;
        float rate = std::max(0.0f, finiteOr(rateOverTime, 0));
        if (rate > 0) {
            // Fractions carry over: 10 a second at 0.016 s adds 0.16 a step, so the seventh step
            // emits one and keeps 0.12. The limit below keeps the cast within int.
            emitCarry_ += rate * dt;
            int n = static_cast<int>(std::min(emitCarry_, 1e6f));
            emitCarry_ -= static_cast<float>(n);
            emit(n);
        }
        if (cycleTime_ >= cycle) {
            // A step longer than the cycle still gives one burst, and a zero duration ends
            // emission even when looping.
            if (looping && cycle > 0) {
                cycleTime_ = std::fmod(cycleTime_, cycle);
                emit(burstCount);
            } else {
                emitting_ = false;
            }
        }
    }
    if (!emitting_ && particles_.empty()) playing_ = false;
}

void ParticleSystemSim::step(float deltaTime) {
    bool stale = false;
    for (const auto& ref : systems_) {
        ParticleSystem* s = ref.get();
        if (!s) {
            stale = true;
            continue;
        }
        if (s->isActiveAndEnabled()) s->simulate(deltaTime);
    }
    // Dead references are erased only after the loop, as erasing within it would invalidate its
    // iterators.
    if (stale)
        systems_.erase(std::remove_if(systems_.begin(), systems_.end(), [](const auto& r) { return !r; }),
                       systems_.end());
}

}  // namespace engine
