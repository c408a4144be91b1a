// Dragging the runner sideways: presses, held frames, the limits and the frame rate.
#include <gtest/gtest.h>

#include "platform/engine/Input.h"
#include "support/RunFixture.h"
#include "world/CharacterController.h"

namespace {

using engine::Vec2;

class SteeringTest : public RunFixture {
protected:
    engine::Input& input() { return scene->input(); }
    CharacterController& steering() { return *CharacterController::Instance(); }
    float offset() { return runner().motionOffset.x; }
    // A drag of `pixels` to the right spread evenly over `seconds` at `fps`.
    void drag(float pixels, float seconds, float fps, float y = 500) {
        const int n = static_cast<int>(seconds * fps + 0.5f);
        float x = 300;
        input().press({x, y});
        frames(1, 1 / fps);
        for (int i = 0; i < n; ++i) {
            x += pixels / static_cast<float>(n);
            input().move({x, y});
            frames(1, 1 / fps);
        }
        input().release();
        frames(1, 1 / fps);
    }
};

TEST_F(SteeringTest, ATapWithoutMovementVibratesOnceAndLeavesTheRunnerWhereItIs) {
    startRun();
    runner().motionOffset = {0.7f, 0};
    input().press({800, 300});
    frames(1);
    EXPECT_EQ(steering().currentmousePos, engine::Vec3(800, 300, 0));
    EXPECT_EQ(steering().deltamousePos, engine::Vec3(0, 0, 0)) << "the first delta of a press is zero";
    frames(3);
    input().release();
    frames(2);
    EXPECT_EQ(vibrated(), std::vector<int>{10});
    EXPECT_FLOAT_EQ(offset(), 0.7f);
}

TEST_F(SteeringTest, APressWhileTheRunIsOverNeitherVibratesNorStoresThePosition) {
    startRun();
    game().gameOver = true;
    input().press({800, 300});
    frames(1);
    input().move({1000, 300});
    frames(1);
    EXPECT_TRUE(vibrated().empty());
    EXPECT_EQ(steering().currentmousePos, engine::Vec3(0, 0, 0));
    EXPECT_EQ(offset(), 0);

    // The run goes on with the pointer still held: the first steered frame measures from
    // the last stored position.
    game().gameOver = false;
    input().move({1006, 300});
    frames(1);
    EXPECT_FLOAT_EQ(steering().deltamousePos.x, 1006.0f);
    EXPECT_FLOAT_EQ(offset(), steering().xMaxLimit);
}

TEST_F(SteeringTest, NoVibrationWhileTheSettingIsOff) {
    startRun();
    prefs().vibrate = false;
    input().press({540, 300});
    frames(1);
    EXPECT_TRUE(vibrated().empty());
}

TEST_F(SteeringTest, TheOffsetStaysWithinTheLimitsAndLeavesThemAtOnce) {
    startRun();
    EXPECT_FLOAT_EQ(steering().xMinLimit, -2.5f);
    EXPECT_FLOAT_EQ(steering().xMaxLimit, 2.5f);
    input().press({100, 500});
    frames(1);
    input().move({1000, 500});  // 900 px in one frame: 15 units
    frames(1);
    EXPECT_FLOAT_EQ(offset(), 2.5f);
    input().move({1060, 500});
    frames(1);
    EXPECT_FLOAT_EQ(offset(), 2.5f);
    input().move({1000, 500});  // back 60 px
    frames(1);
    EXPECT_FLOAT_EQ(offset(), 2.5f - 60.0f / 60.0f);
    input().move({-2000, 500});
    frames(1);
    EXPECT_FLOAT_EQ(offset(), -2.5f);
}

TEST_F(SteeringTest, EverySteeredFrameSetsTheVerticalOffsetToZero) {
    startRun();
    runner().motionOffset = {0, 3};
    input().press({540, 500});
    frames(1);
    EXPECT_EQ(runner().motionOffset.y, 0);
    runner().motionOffset = {0, -1};
    input().move({560, 700});  // vertical movement moves nothing
    frames(1);
    EXPECT_EQ(runner().motionOffset.y, 0);
    EXPECT_FLOAT_EQ(offset(), 20.0f / 60.0f);
}

// The sideways distance is the sum of (pixels moved in a frame x that frame's time), so
// the same hand movement goes twice as far at 30 frames per second as at 60.
TEST_F(SteeringTest, TheSameDragGoesTwiceAsFarAtHalfTheFrameRate) {
    const struct {
        float fps, pixels, expected;
    } cases[] = {
        {60, 60, 1.0f},
        {30, 60, 2.0f},
        {60, -90, -1.5f},
        {30, -60, -2.0f},
        {60, 120, 2.0f},  // a bigger screen: more pixels for the same movement
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fps << " fps, " << c.pixels << " px");
        startRun();
        drag(c.pixels, 0.5f, c.fps);
        EXPECT_NEAR(offset(), c.expected, 1e-4f);
        EXPECT_EQ(vibrated(), std::vector<int>{10});
    }
}

// The pointer is measured on the 1080-wide reference screen: a drag across the same
// share of the window steers the same in every window (a tenth of it stays inside the
// limits at 60 frames per second).
TEST_F(SteeringTest, ADragAcrossAShareOfTheWindowSteersTheSameAtAnyWindowSize) {
    const struct {
        int width, height;
    } windows[] = {{540, 960}, {1080, 1920}, {360, 840}, {1600, 900}};
    for (const auto& w : windows) {
        SCOPED_TRACE(testing::Message() << w.width << " x " << w.height);
        startRun();
        input().setScreenSize(w.width, w.height);
        drag(static_cast<float>(w.width) / 10.0f, 0.5f, 60, static_cast<float>(w.height) / 2.0f);
        EXPECT_NEAR(offset(), 108.0f / 60.0f, 1e-4f) << "108 reference units, each moved in a frame of 1/60 s";
    }
}

}  // namespace
