/*
 * Checks how a Rigidbody turns forces, gravity and drag into movement of its object in fixed steps
 * of 0.02 s. The fixture puts one object with a body into a new scene for each test; a test sets
 * the body's fields and queues forces, lets frames pass, then reads velocity and position back.
 * Forces wait for the next fixed step and are spent by it, so the number and length of the frames
 * decide the expected values.
 */
#include "PhysicsFixture.h"
#include "support/CapturedLog.h"

using namespace engine;

namespace {

class BodyTest : public PhysicsTest {
protected:
    // Members are initialised in this order, so obj must stay above body, which is added to it.
    GameObject& obj = scene.createObject("body");
    Rigidbody& body = obj.addComponent<Rigidbody>();
};

TEST_F(BodyTest, ForceActsDuringOneStep) {
    body.mass = 10;
    body.useGravity = false;
    body.addForce({0, 0, 15000});
    frames(1);
    // 15000 / 10 * 0.02 = 30. Velocity is updated before position, so the object already moves 30
    // * 0.02 = 0.6 in the same step.
    EXPECT_NEAR(body.velocity.z, 30, 1e-3f);
    EXPECT_NEAR(obj.position().z, 30 * 0.02f, 1e-4f);
    frames(1);
    EXPECT_NEAR(body.velocity.z, 30, 1e-3f);  // spent
    EXPECT_NEAR(obj.position().z, 2 * 30 * 0.02f, 1e-4f);
}

TEST_F(BodyTest, ForceModes) {
    body.mass = 4;
    body.useGravity = false;
    body.addForce({8, 0, 0}, ForceMode::Impulse);        // 8 / 4
    body.addForce({0, 100, 0}, ForceMode::Acceleration);  // 100 * 0.02
    body.addForce({0, 0, 3}, ForceMode::VelocityChange);
    frames(1);
    EXPECT_NEAR(body.velocity.x, 2, 1e-5f);
    EXPECT_NEAR(body.velocity.y, 2, 1e-5f);
    EXPECT_NEAR(body.velocity.z, 3, 1e-5f);
}

TEST_F(BodyTest, ForceWaitsForTheNextStep) {
    body.mass = 10;
    body.useGravity = false;
    body.addForce({0, 0, 15000});
    frames(1, 0.01f);  // shorter than one fixed step: no step yet
    EXPECT_EQ(body.velocity.z, 0);
    frames(1, 0.01f);
    EXPECT_NEAR(body.velocity.z, 30, 1e-3f);
}

TEST_F(BodyTest, GravityInFixedSteps) {
    frames(1, 0.5f);  // clamped to 1/3 s: 16 steps, the rest carried over
    EXPECT_NEAR(body.velocity.y, -9.81f * 16 * 0.02f, 1e-4f);
    scene.frame(0.02f);  // 0.0133 carried + 0.02: one more step
    EXPECT_NEAR(body.velocity.y, -9.81f * 17 * 0.02f, 1e-4f);

    // Falling from rest for 1 s in 50 steps.
    body.velocity = {0, 0, 0};
    obj.setPosition({0, 0, 0});
    frames(50);
    EXPECT_NEAR(body.velocity.y, -9.81f, 1e-3f);
    // Velocity after step k is -9.81 * 0.02 * k and each one moves the object for 0.02 s, so the
    // steps add up to 1 + ... + 50 = 1275: about -5.0, not the -4.905 of a continuous fall.
    EXPECT_NEAR(obj.position().y, -9.81f * 0.02f * 0.02f * (50 * 51 / 2), 1e-3f);

    body.useGravity = false;
    const Vec3 v = body.velocity;
    frames(5);
    EXPECT_EQ(body.velocity, v);
}

TEST_F(BodyTest, DragSlowsEachStep) {
    body.useGravity = false;
    body.drag = 2;
    body.velocity = {10, 0, 0};
    frames(1);
    // Drag divides the velocity by 1 + drag * step, here 1.04, so 10 becomes about 9.615.
    EXPECT_NEAR(body.velocity.x, 10 / (1 + 2 * 0.02f), 1e-4f);
    frames(99);
    EXPECT_NEAR(body.velocity.x, 10 * std::pow(1 / 1.04f, 100.0f), 1e-3f);
}

TEST_F(BodyTest, KinematicAndDisabledBodiesStayPut) {
    body.isKinematic = true;
    body.velocity = {0, 0, 5};
    body.addForce({0, 1000, 0});
    frames(5);
    EXPECT_EQ(obj.position(), Vec3(0, 0, 0));
    body.isKinematic = false;
    frames(1);
    EXPECT_NEAR(body.velocity.y, -9.81f * 0.02f, 1e-5f);  // the force was not kept

    body.setEnabled(false);
    const Vec3 at = obj.position();
    frames(5);
    EXPECT_EQ(obj.position(), at);
}

TEST_F(BodyTest, MovesItsObjectInWorldSpace) {
    auto& parent = scene.createObject("parent");
    parent.setPosition({0, 10, 0});
    parent.setEulerAngles({0, 90, 0});
    parent.setLocalScale({2, 2, 2});
    obj.setParent(&parent, false);
    body.useGravity = false;
    body.velocity = {0, 0, 1};
    frames(50);
    // In the parent's space the 90 degree turn would send the body along x and the scale would
    // double the way; in world space 50 steps of 0.02 s give 1 along z.
    EXPECT_NEAR(obj.position().z, 1, 1e-4f);
    EXPECT_NEAR(obj.position().y, 10, 1e-4f);
}

TEST_F(BodyTest, BadMassAndVelocityAreReportedOnceAndHarmless) {
    const testsupport::CapturedLog testLog;
    body.mass = 0;
    body.useGravity = false;
    body.addForce({0, 0, 10});
    frames(3);
    EXPECT_NEAR(body.velocity.z, 10 * 0.02f, 1e-5f);  // taken as mass 1
    body.velocity = {std::numeric_limits<float>::quiet_NaN(), 0, 0};
    frames(3);
    EXPECT_EQ(body.velocity, Vec3(0, 0, 0));
    EXPECT_EQ(Log::captured().size(), 1u);
}

TEST_F(BodyTest, PushedEnemyFliesThroughATriggerOnItsWay) {
    // A body knocked away by a punch, with its collider, enters a volume on its path.
    obj.addComponent<SphereCollider>().radius = 0.3f;
    obj.addComponent<TriggerLog>();
    auto& zone = panel("zone", {0, 4, 0}, {3, 0.05f, 3});
    body.mass = 10;
    body.addForce({0, 15000, 0});
    scene.frame(1.0f / 3.0f);
    // The push gives about 30 upwards, and the 16 steps of this frame carry the body to about y =
    // 9.1, well past the thin zone at 4.
    EXPECT_GT(obj.position().y, 4.5f);
    EXPECT_EQ(heard(zone), Names{"body"});
}

TEST_F(BodyTest, ClonedBodyKeepsSettingsButNotPendingForces) {
    body.mass = 3;
    body.useGravity = false;
    body.velocity = {1, 0, 0};
    body.addForce({0, 300, 0});
    auto& copy = scene.instantiate(obj);
    auto* cb = copy.getComponent<Rigidbody>();
    ASSERT_NE(cb, nullptr);
    frames(1);
    EXPECT_EQ(cb->mass, 3);
    EXPECT_EQ(cb->velocity, Vec3(1, 0, 0));
    // The original gets 300 / 3 * 0.02 = 2 from the queued force, while the copy's y stays 0.
    EXPECT_NEAR(body.velocity.y, 2, 1e-4f);
    EXPECT_EQ(world().bodyCount(), 2u);
}

}  // namespace
