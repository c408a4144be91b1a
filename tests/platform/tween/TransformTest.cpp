// What each kind of tween writes: world and local positions, rotations, values.
#include <cmath>
#include <vector>

#include "TweenFixture.h"

using namespace engine;

namespace {
// Compares axis by axis, so a failure names the component that is off; the tolerance leaves room
// for float error gathered over several steps.
void expectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
// Same orientation (q and -q are the same rotation).
void expectSameRotation(const Quat& a, const Quat& b) { EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-5f); }

// Moves its object by one unit per frame whatever the frame time, so ten frames put it at x 10.
struct SlidesAlongX : Behaviour<SlidesAlongX> {
    void update() override {
        Vec3 p = gameObject().localPosition();
        p.x += 1;
        gameObject().setLocalPosition(p);
    }
};
}  // namespace

TEST_F(TweenTest, WorldMoveReachesItsWorldTargetUnderAMovingParent) {
    auto& parent = make("parent");
    parent.addComponent<SlidesAlongX>();
    auto& world = make("world", &parent);
    auto& local = make("local", &parent);
    // After ten frames the parent itself stands at x 10. The world tween has to convert its target
    // against the parent's current position, and after the parent's update has run: converting
    // once at the start would let the object drift along, and writing before the update would
    // leave it one unit off.
    Tween::moveX(world, 10, 1.0f);
    Tween::moveLocalX(local, 10, 1.0f);
    frames(10);
    EXPECT_NEAR(world.position().x, 10.0f, 1e-4f);
    EXPECT_NEAR(local.localPosition().x, 10.0f, 1e-6f);
    EXPECT_NEAR(local.position().x, parent.position().x + 10.0f, 1e-4f);
}

TEST_F(TweenTest, WorldMoveUnderARotatedScaledParent) {
    auto& parent = make("parent");
    parent.setLocalPosition({1, 0, 0});
    parent.setLocalEulerAngles({0, 90, 0});
    parent.setLocalScale({2, 2, 2});
    auto& coin = make("coin", &parent);
    coin.setLocalPosition({0, 0, 1});
    const float z = coin.position().z;
    // Local (0, 0, 1) doubles to (0, 0, 2), the 90 degree yaw turns that to (2, 0, 0), and the
    // parent's position adds 1.
    expectNear(coin.position(), {3, 0, 0});
    Tween::move(coin, {-3, 4, z}, 0.35f).setEase(Ease::OutQuad);
    frames(4);
    expectNear(coin.position(), {-3, 4, z});
    // The way back: (-3, 4, 0) less the parent's position is (-4, 4, 0), which unturned is (0, 4,
    // -4) and halved is (0, 2, -2).
    expectNear(coin.localPosition(), {0, 2, -2});
    // Single-axis world moves leave the other world axes alone.
    Tween::moveY(coin, -2, 0.2f);
    frames(2);
    expectNear(coin.position(), {-3, -2, z});
}

TEST_F(TweenTest, RotateAroundTurnsAboutTheObjectsOwnAxis) {
    // An enemy thrown by the punch: two full turns about its own (-1, 0, 0) in 2 s.
    auto& enemy = make("enemy");
    // The yaw sets the object's axes apart from the world's. A turn about the world's x axis would
    // leave its forward vector, now (1, 0, 0), where it is.
    enemy.setLocalEulerAngles({0, 90, 0});
    const Quat start = enemy.localRotation();
    // Two full turns end in the starting orientation, so only the checks along the way show that
    // the angle is tweened and not just the end pose.
    Tween::rotateAround(enemy, {-1, 0, 0}, 720, 2.0f);
    frames(2);  // 0.2 s of 2 s: 72 degrees
    // Turning about its own -x tips the nose up; its right axis stays put.
    expectNear(enemy.right(), {0, 0, -1});
    EXPECT_NEAR(enemy.forward().y, std::sin(glm::radians(72.0f)), 1e-4f);
    frames(3);  // 180 degrees: nose straight back
    expectNear(enemy.forward(), {-1, 0, 0});
    frames(5);  // 360 degrees
    expectSameRotation(enemy.localRotation(), start);
    frames(5);  // 540
    expectNear(enemy.forward(), {-1, 0, 0});
    frames(5);  // 720, the end
    expectSameRotation(enemy.localRotation(), start);
    EXPECT_FALSE(Tween::isTweening(enemy));
}

TEST_F(TweenTest, RotateAroundPingPongSwingsBothWays) {
    auto& finger = make("finger");
    Tween::rotateAround(finger, kForward, 5, 0.25f).setPingPong();
    float most = -1, least = 1;
    for (int i = 0; i < 60; ++i) {
        frames(1, 1.0f / 60);
        const float roll = finger.localEulerAngles().z;
        // Angles over 180 are read as negative ones, so a slight swing below zero counts as -1 and
        // not as 359, which would spoil the maximum.
        const float signedRoll = roll > 180 ? roll - 360 : roll;
        most = std::max(most, signedRoll);
        least = std::min(least, signedRoll);
    }
    EXPECT_NEAR(most, 5.0f, 0.1f);
    EXPECT_NEAR(least, 0.0f, 0.1f);
}

TEST_F(TweenTest, RotateLocalTurnsTheShortestWayToTheEulerTarget) {
    struct Case {
        Vec3 to;
        float yawAtHalf;
    };
    // From yaw 0 the short way to 270 is -90, so halfway is -45, read back as 315. Likewise -125
    // is at -62.5 halfway, read as 297.5.
    const Case cases[] = {{{0, 90, 0}, 45}, {{0, 270, 0}, 315}, {{0, -125, 0}, 297.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to.y);
        auto& cam = make("camera");
        Tween::rotateLocal(cam, c.to, 1.0f);
        frames(5);
        EXPECT_NEAR(cam.localEulerAngles().y, c.yawAtHalf, 1e-2f);
        frames(5);
        expectSameRotation(cam.localRotation(), quatFromEuler(c.to));
    }
}

TEST_F(TweenTest, RotateLocalWithAZeroDurationTakesTheTargetNextFrame) {
    auto& cam = make("camera");
    cam.setLocalEulerAngles({10, 20, 0});
    Tween::rotateLocal(cam, {15, 0, 0}, 0).setEase(Ease::OutQuad);
    frames(1);
    expectSameRotation(cam.localRotation(), quatFromEuler({15, 0, 0}));
}

TEST_F(TweenTest, ValueTweenReportsEachValueToItsCallback) {
    auto& owner = make("gold");
    std::vector<float> values;
    std::vector<float> reported;
    Tween::value(owner, 100, 150, 0.5f, [&](float v) { values.push_back(v); })
        .setDelay(0.1f)
        .setOnUpdate([&](float v) { reported.push_back(v); });
    frames(7);
    // The first frame ends the delay and reports the start value, the next five go up by 10 each
    // to 150, and the seventh finds the tween finished.
    ASSERT_EQ(values.size(), 6u);
    EXPECT_EQ(values.front(), 100.0f);
    EXPECT_NEAR(values[1], 110.0f, 1e-3f);
    EXPECT_EQ(values.back(), 150.0f);
    // For a value tween the update callback gets the value itself, not a progress from 0 to 1.
    EXPECT_EQ(reported, values);
    Tween::value(owner, 0, 1, 1, [&](float v) { values.push_back(v); });
    frames(2);
    Tween::cancel(owner);  // the owner keys value tweens too
    frames(3);
    // Six values from the first tween and two from the second; the three frames after the cancel
    // add none.
    EXPECT_EQ(values.size(), 8u);
}

TEST_F(TweenTest, PropertyTweenReadsItsStartWhenTheDelayEnds) {
    auto& layer = make("layer");
    float alpha = 0;
    // The getter has to be read when the delay runs out. Read here, it would give a start of 0,
    // and the first step after the delay would show 0.5 instead of 0.75.
    Tween::property(layer, [&] { return alpha; }, [&](float v) { alpha = v; }, 1.0f, 0.2f).setDelay(0.2f);
    frames(1);
    alpha = 0.5f;
    frames(1);  // delay over: starts from 0.5
    EXPECT_NEAR(alpha, 0.5f, 1e-5f);
    frames(1);
    EXPECT_NEAR(alpha, 0.75f, 1e-5f);
    frames(1);
    EXPECT_EQ(alpha, 1.0f);
}

TEST_F(TweenTest, MissingCallbacksAreHarmless) {
    auto& obj = make();
    Tween::property(obj, nullptr, nullptr, 1, 0.2f);
    Tween::value(obj, 0, 1, 0.2f, nullptr);
    // Three frames outlast both 0.2 s tweens, so these must end by themselves even with nothing to
    // read or write.
    frames(3);
    EXPECT_EQ(Tween::runningCount(), 0);
    EXPECT_FALSE(loggedErrors());
}
