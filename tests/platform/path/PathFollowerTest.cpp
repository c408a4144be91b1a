/*
 * Drives an object along a path frame by frame and checks its position, rotation and end event.
 * Each frame adds speed times scaled frame time to the follower's distance, clamps it to the path,
 * and places the object at that point plus an offset in the path's own frame. Reaching the end
 * calls a handler once, until a restart arms it again. The tests step time by hand, so the
 * expected distances can be worked out exactly.
 */
#include <gtest/gtest.h>

#include "platform/engine/Scene.h"
#include "platform/path/Path.h"
#include "platform/path/PathFollower.h"
#include "support/SteppedScene.h"

using namespace engine;

namespace {

float dist(const Vec3& a, const Vec3& b) { return glm::length(a - b); }

class PathFollowerTest : public testsupport::SteppedScene {
protected:
    // One frame is 0.1 seconds, so a speed of 10 moves the follower 1 unit per frame.
    PathFollowerTest() : SteppedScene(0.1f) {}

    // These references are bound in declaration order: each object must exist before its component
    // is added.
    GameObject& track = scene.createObject("track");
    Path& path = track.addComponent<Path>();
    GameObject& runner = scene.createObject("runner");
    PathFollower& follower = runner.addComponent<PathFollower>();
    int ends = 0;

    void SetUp() override {
        SteppedScene::SetUp();
        // 100 units straight along world +x.
        path.setControlPoints({{0, 0, 0}, {100, 0, 0}});
        follower.setPath(path);
        follower.onEndReached = [this] { ++ends; };
    }
};

TEST_F(PathFollowerTest, MovesAtFollowSpeedAndLooksAlongThePath) {
    follower.followSpeed = 10;
    frames(5);
    EXPECT_NEAR(follower.distance, 5, 1e-4f);
    EXPECT_LT(dist(runner.position(), {5, 0, 0}), 1e-4f);
    EXPECT_LT(dist(runner.forward(), {1, 0, 0}), 1e-4f);
    EXPECT_LT(dist(runner.up(), {0, 1, 0}), 1e-4f);

    // Speed 0 holds it where it is; scaled time scales the motion.
    follower.followSpeed = 0;
    frames(3);
    EXPECT_NEAR(follower.distance, 5, 1e-4f);
    follower.followSpeed = 10;
    scene.time().timeScale = 0.5f;
    // 2 frames x 0.1 s x 0.5 x speed 10 is 1 unit, which takes 5 to 6.
    frames(2);
    EXPECT_NEAR(follower.distance, 6, 1e-4f);
}

TEST_F(PathFollowerTest, OffsetIsSidewaysAndUpInThePathFrame) {
    follower.motionOffset = {2, 1};
    follower.restart(30);
    frames(1);
    // Heading along +x, the follower's right is world -z.
    EXPECT_LT(dist(runner.position(), {30, 1, -2}), 1e-4f);
    EXPECT_LT(dist(runner.right(), {0, 0, -1}), 1e-4f);

    // On a path that climbs, "up" tilts with it but stays square to the direction.
    path.setControlPoints({{0, 0, 0}, {0, 10, 10}});
    follower.motionOffset = {0, 1};
    follower.restart(0);
    frames(1);
    // The direction is (0, 1, 1) normalized, and the up vector square to it in the same vertical
    // plane is (0, 1, -1) normalized. At distance 0 the path point is the origin, so the position
    // is the offset alone.
    const Vec3 expectedUp = glm::normalize(Vec3(0, 1, -1));
    EXPECT_LT(dist(runner.position(), expectedUp), 1e-4f);
    EXPECT_NEAR(glm::dot(runner.forward(), glm::normalize(Vec3(0, 1, 1))), 1, 1e-4f);
}

TEST_F(PathFollowerTest, EndEventFiresOnceAndRestartRearmsIt) {
    follower.followSpeed = 300;
    // 300 x 0.1 is 30 per frame: 30, 60, 90, still short of the end at 100.
    frames(3);
    EXPECT_EQ(ends, 0);
    frames(1);  // 120 > 100: clamped to the end
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(follower.endReached());
    EXPECT_NEAR(follower.distance, 100, 1e-4f);
    EXPECT_LT(dist(runner.position(), {100, 0, 0}), 1e-3f);
    frames(5);
    EXPECT_EQ(ends, 1);
    EXPECT_LT(dist(runner.position(), {100, 0, 0}), 1e-3f);

    follower.restart();
    EXPECT_EQ(follower.distance, 0);
    EXPECT_FALSE(follower.endReached());
    EXPECT_LT(dist(runner.position(), {0, 0, 0}), 1e-4f);  // placed at once
    frames(4);
    EXPECT_EQ(ends, 2);
}

TEST_F(PathFollowerTest, RestartPositionIsClampedToThePath) {
    follower.restart(250);
    EXPECT_NEAR(follower.distance, 100, 1e-4f);
    follower.restart(-3);
    EXPECT_EQ(follower.distance, 0);
}

TEST_F(PathFollowerTest, EndCanBeReachedAgainAfterRestartFromTheEndEvent) {
    // The end handler restarts the follower at once, as a looping camera would.
    follower.followSpeed = 600;
    follower.onEndReached = [this] {
        ++ends;
        follower.restart(0);
    };
    // 60 per frame: the first frame reaches 60, the second passes 100 and raises the event. The
    // distance must still be 0 afterwards, so the follower may not write the end distance back
    // once the handler has restarted it.
    frames(2);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(follower.distance, 0);
    frames(2);
    EXPECT_EQ(ends, 2);
}

TEST_F(PathFollowerTest, MovingBackwardsStopsAtTheStartWithoutEndEvent) {
    follower.restart(10);
    follower.followSpeed = -50;
    // 5 back per frame: 10, 5, 0, and then held at 0.
    frames(3);
    EXPECT_EQ(follower.distance, 0);
    EXPECT_EQ(ends, 0);
}

TEST_F(PathFollowerTest, DisabledFollowerDoesNothing) {
    follower.followSpeed = 10;
    runner.setPosition({3, 3, 3});
    follower.setEnabled(false);
    frames(5);
    follower.restart(50);  // takes the distance, but does not move the object
    EXPECT_EQ(follower.distance, 50);
    EXPECT_EQ(runner.position(), Vec3(3, 3, 3));
    follower.setEnabled(true);
    frames(1);
    // 50 from the restart plus one frame of 1; the five disabled frames added nothing.
    EXPECT_LT(dist(runner.position(), {51, 0, 0}), 1e-4f);
}

TEST_F(PathFollowerTest, MissingOrDestroyedPathDoesNothing) {
    follower.followSpeed = 10;
    frames(1);
    const Vec3 at = runner.position();
    scene.destroy(track);
    frames(3);  // the path is gone at the end of the first of these frames
    EXPECT_FALSE(follower.path);
    // Destruction waits for the end of the frame, so the follower still makes one step of 1 unit
    // before it loses the path and stops.
    EXPECT_EQ(runner.position(), at + Vec3(1, 0, 0));
    // With no path there is no length to clamp to and no end to reach, so neither call may fail or
    // raise the event.
    follower.restart(5);
    follower.setPath(nullptr);
    frames(2);
    EXPECT_EQ(ends, 0);
}

TEST_F(PathFollowerTest, WithoutFollowRotationTheRotationIsLeftAlone) {
    follower.followRotation = false;
    runner.setEulerAngles({0, 30, 0});
    const Quat before = runner.rotation();
    follower.followSpeed = 10;
    frames(2);
    EXPECT_LT(dist(runner.position(), {2, 0, 0}), 1e-4f);
    // A quaternion and its negative are the same rotation, hence the absolute value.
    EXPECT_NEAR(std::abs(glm::dot(runner.rotation(), before)), 1, 1e-6f);
}

TEST_F(PathFollowerTest, TwoFollowersShareOnePath) {
    auto& camera = scene.createObject("cameraRig");
    auto& second = camera.addComponent<PathFollower>();
    second.setPath(path);
    second.motionOffset = {0, 5};
    // Each follower keeps its own distance and offset; the path holds no state of its followers.
    follower.followSpeed = second.followSpeed = 10;
    frames(4);
    EXPECT_LT(dist(runner.position(), {4, 0, 0}), 1e-4f);
    EXPECT_LT(dist(camera.position(), {4, 5, 0}), 1e-4f);
}

TEST_F(PathFollowerTest, ZeroLengthPathHoldsTheFollowerAtItsPoint) {
    path.setControlPoints({{2, 0, 2}});
    follower.followSpeed = 10;
    frames(2);
    EXPECT_EQ(follower.distance, 0);
    EXPECT_LT(dist(runner.position(), {2, 0, 2}), 1e-4f);
    EXPECT_EQ(ends, 1);  // at the end from the first moving frame
}

TEST_F(PathFollowerTest, BadNumbersAreHarmless) {
    follower.followSpeed = std::numeric_limits<float>::quiet_NaN();
    follower.motionOffset = {std::numeric_limits<float>::infinity(), 0};
    follower.distance = std::numeric_limits<float>::quiet_NaN();
    frames(2);
    // A NaN distance restarts from 0, a NaN speed adds no motion, and an infinite offset counts as
    // none, so the object ends at the path's start.
    EXPECT_EQ(follower.distance, 0);
    EXPECT_LT(dist(runner.position(), {0, 0, 0}), 1e-4f);
}

}  // namespace
