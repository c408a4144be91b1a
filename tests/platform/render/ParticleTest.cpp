// Particle effects as plain state, stepped by the scene without a screen.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/render/ParticleSystem.h"

using namespace engine;

namespace {

// One simulated step of about 16.7 ms. run() moves in whole steps of this size, so a requested
// time is met to within about one frame.
constexpr float kFrame = 1.0f / 60;

// googletest builds a new fixture for each test, so each test starts with its own Scene and no
// particles left over from another.
class ParticleTest : public ::testing::Test {
protected:
    // The component is returned unstarted, so a test sets its fields first and then calls play().
    // The reference belongs to an object held by the scene and must not be used after that object
    // is destroyed.
    ParticleSystem& make(Vec3 at = {0, 5, 0}) {
        GameObject& o = scene.createObject("effect");
        o.setPosition(at);
        return o.addComponent<ParticleSystem>();
    }
    // Time passes for the effects through scene.frame(). 0.5 seconds comes to about 30 calls, give
    // or take one for rounding in t.
    void run(float seconds) {
        for (float t = 0; t < seconds; t += kFrame) scene.frame(kFrame);
    }
    Scene scene;
};

TEST_F(ParticleTest, ABurstFliesOutFallsAndEnds) {
    ParticleSystem& ps = make();
    ps.burstCount = 30;
    ps.startSpeed = 4;
    ps.startLifetime = 1.0f;
    ps.randomness = 0;
    ps.gravityModifier = 1;
    EXPECT_FALSE(ps.isPlaying());
    ps.play();
    EXPECT_TRUE(ps.isPlaying());
    // The whole burst must exist as soon as play() returns, because no frame has run yet.
    ASSERT_EQ(ps.particleCount(), 30);
    for (const Particle& p : ps.particles()) EXPECT_NEAR(glm::distance(p.position, Vec3(0, 5, 0)), 0, 0.11f);

    run(0.5f);
    ASSERT_EQ(ps.particleCount(), 30);
    float meanY = 0, meanDistance = 0;
    for (const Particle& p : ps.particles()) {
        // Each height adds a thirtieth of itself, which gives the mean. The count asserted above
        // keeps 30 the right divisor.
        meanY += p.position.y / 30;
        meanDistance += glm::distance(Vec3(p.position.x, 0, p.position.z), Vec3(0)) / 30;
    }
    EXPECT_LT(meanY, 5.0f);          // gravity pulled them down
    EXPECT_GT(meanDistance, 0.5f);   // and they spread out

    // Together with the first half second this makes 1.1 s, past the lifetime of 1 s. With
    // randomness 0 the whole burst has expired by then.
    run(0.6f);
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_FALSE(ps.isPlaying());
}

TEST_F(ParticleTest, AStreamEmitsAtItsRateUntilStopped) {
    ParticleSystem& ps = make();
    ps.burstCount = 0;
    ps.rateOverTime = 50;
    ps.looping = true;
    // One second of running covers two durations of 0.5 s, so the stream must carry on through a
    // loop to reach 50 particles.
    ps.duration = 0.5f;
    // Ten seconds is far longer than the test runs, so no particle dies and the count equals the
    // number emitted.
    ps.startLifetime = 10;
    ps.play();
    run(1.0f);
    EXPECT_NEAR(ps.particleCount(), 50, 3);
    EXPECT_TRUE(ps.isPlaying());
    ps.stop();
    EXPECT_FALSE(ps.isPlaying());
    int left = ps.particleCount();
    run(0.5f);
    EXPECT_EQ(ps.particleCount(), left);  // no more emitted; the live ones live out
    ps.stop(true);
    EXPECT_EQ(ps.particleCount(), 0);
}

TEST_F(ParticleTest, ConeEmitsAroundTheObjectsUp) {
    ParticleSystem& ps = make({0, 0, 0});
    ps.shape = ParticleSystem::Shape::Cone;
    ps.coneAngle = 10;
    ps.burstCount = 40;
    // Turned before play(), since the burst takes its directions at that moment. A direction 10
    // degrees off the axis still has x = cos 10° = 0.985, above the limit of 0.95.
    ps.gameObject().setEulerAngles({0, 0, -90});  // up turned toward +x
    ps.play();
    for (const Particle& p : ps.particles()) EXPECT_GT(glm::normalize(p.velocity).x, 0.95f);
}

TEST_F(ParticleTest, LimitsAndBadValuesStayDefined) {
    ParticleSystem& ps = make();
    ps.maxParticles = 10;
    ps.burstCount = 1000;
    ps.play();
    EXPECT_EQ(ps.particleCount(), 10);
    // A negative limit must let nothing new in, yet leave the ten live particles alone.
    ps.maxParticles = -4;
    ps.emit(5);
    EXPECT_EQ(ps.particleCount(), 10);

    ParticleSystem& bad = make();
    bad.startSpeed = std::numeric_limits<float>::quiet_NaN();
    bad.startLifetime = -1;
    bad.randomness = 7;
    bad.play();
    // Neither an endless nor a negative time step may crash or hang the simulation.
    bad.simulate(std::numeric_limits<float>::infinity());
    bad.simulate(-1);
    run(0.1f);
    EXPECT_EQ(bad.particleCount(), 0);  // a negative lifetime dies at once
}

TEST_F(ParticleTest, OnlyActiveSystemsAdvanceAndDestroyedOnesDropOut) {
    ParticleSystem& ps = make();
    ps.burstCount = 5;
    ps.startLifetime = 0.2f;
    ps.play();
    ps.gameObject().setActive(false);
    // Half a second is well over the 0.2 s lifetime, so five survivors show that particles of an
    // inactive object do not age.
    run(0.5f);
    EXPECT_EQ(ps.particleCount(), 5);
    ps.gameObject().setActive(true);
    run(0.5f);
    EXPECT_EQ(ps.particleCount(), 0);

    ParticleSystemSim& sim = scene.system<ParticleSystemSim>();
    // Counted before destroy(), so the check does not depend on how many systems the scene holds.
    std::size_t before = sim.systems().size();
    scene.destroy(ps.gameObject());
    run(0.1f);
    EXPECT_EQ(sim.systems().size(), before - 1);
}

TEST_F(ParticleTest, PlayOnAwakeStartsWithTheObject) {
    GameObject& t = scene.createTemplate("burst");
    ParticleSystem& proto = t.addComponent<ParticleSystem>();
    proto.playOnAwake = true;
    proto.burstCount = 7;
    EXPECT_EQ(proto.particleCount(), 0);  // templates do not run
    GameObject& clone = scene.instantiate(t);
    // The clone has burst with the template's seven particles before any frame has run.
    EXPECT_EQ(clone.getComponent<ParticleSystem>()->particleCount(), 7);
}

}  // namespace
