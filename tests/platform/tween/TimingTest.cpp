// When tweens start, take their start values, end and repeat.
#include <vector>

#include "TweenFixture.h"

using namespace engine;

namespace {
// Starts a tween from inside its update step, on the frame it is told to.
struct StartsTweenInUpdate : Behaviour<StartsTweenInUpdate> {
    int onFrame = 1;
    void update() override {
        if (Time::frameCount() == onFrame) Tween::moveLocalX(gameObject(), 10, 1.0f);
    }
};
}  // namespace

TEST_F(TweenTest, BeginsOnTheFrameAfterItWasMade) {
    auto& obj = make();
    obj.addComponent<StartsTweenInUpdate>().onFrame = 3;
    frames(3);
    EXPECT_TRUE(Tween::isTweening(obj));
    EXPECT_EQ(obj.localPosition().x, 0.0f);  // made during frame 3's updates, not stepped yet
    frames(1);
    EXPECT_NEAR(obj.localPosition().x, 1.0f, 1e-5f);  // frame 4: one frame of 0.1 s
}

TEST_F(TweenTest, CompletesOnTheFrameItsDurationIsReachedAndLandsExactly) {
    // 60 frames of 1/60 s sum to a hair under or over 1 s in floats; either way
    // the tween ends on frame 60 exactly on its target.
    auto& obj = make();
    int completions = 0;
    Tween::moveLocalX(obj, 0.3f, 1.0f).setEase(Ease::OutQuad).setOnComplete([&] { ++completions; });
    frames(59, 1.0f / 60);
    EXPECT_EQ(completions, 0);
    EXPECT_LT(obj.localPosition().x, 0.3f);
    frames(1, 1.0f / 60);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(obj.localPosition().x, 0.3f);
    frames(10, 1.0f / 60);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(Tween::isTweening(obj));
}

TEST_F(TweenTest, DelayCountsDownBeforeTheTweenMoves) {
    auto& obj = make();
    auto h = Tween::moveLocalX(obj, 10, 1.0f).setDelay(0.5f);
    frames(5);
    EXPECT_NEAR(obj.localPosition().x, 0.0f, 1e-5f);
    EXPECT_TRUE(h.isRunning());  // a waiting tween is running
    frames(1);
    EXPECT_NEAR(obj.localPosition().x, 1.0f, 1e-4f);
}

TEST_F(TweenTest, StartValueIsTakenWhenTheDelayEnds) {
    auto& obj = make();
    Tween::moveLocalX(obj, 10, 1.0f).setDelay(0.5f);
    frames(2);
    obj.setLocalPosition({4, 0, 0});  // moved by something else while the tween waits
    frames(3 + 5);                    // delay over, then half the duration
    EXPECT_NEAR(obj.localPosition().x, 7.0f, 1e-4f);
}

TEST_F(TweenTest, TweenQueuedBehindAnotherStartsWhereTheFirstLeftOff) {
    // A pop: grow to 2 over 0.1 s, then (same property) back to 1 over 0.05 s.
    auto& obj = make();
    Tween::scale(obj, {2, 2, 0}, 0.1f);
    Tween::scale(obj, {1, 1, 0}, 0.05f).setDelay(0.1f);
    frames(1, 0.025f);
    EXPECT_NEAR(obj.localScale().x, 1.25f, 1e-5f);
    frames(3, 0.025f);
    EXPECT_NEAR(obj.localScale().x, 2.0f, 1e-5f);
    frames(1, 0.025f);
    EXPECT_NEAR(obj.localScale().x, 1.5f, 1e-5f);  // from 2, not from 1
    frames(1, 0.025f);
    EXPECT_EQ(obj.localScale(), Vec3(1, 1, 0));
}

TEST_F(TweenTest, ZeroDurationJumpsAtTheNextFrameAndCompletes) {
    struct Case {
        float duration, delay;
        int framesUntilJump;
    };
    const Case cases[] = {{0, 0, 1}, {-2, 0, 1}, {0, -1, 1}, {0, 0.3f, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "duration " << c.duration << " delay " << c.delay);
        auto& obj = make();
        int completions = 0;
        Tween::moveLocal(obj, {1, 2, 3}, c.duration).setDelay(c.delay).setOnComplete([&] { ++completions; });
        EXPECT_EQ(obj.localPosition(), Vec3(0));  // nothing at once
        frames(c.framesUntilJump - 1);
        EXPECT_EQ(obj.localPosition(), Vec3(0));
        frames(1);
        EXPECT_EQ(obj.localPosition(), Vec3(1, 2, 3));
        EXPECT_EQ(completions, 1);
        EXPECT_FALSE(Tween::isTweening(obj));
    }
}

TEST_F(TweenTest, EaseShapesTheWayNotTheEnds) {
    auto& obj = make();
    Tween::moveLocalY(obj, 8, 1.0f).setEase(Ease::InQuad);
    frames(5);
    EXPECT_NEAR(obj.localPosition().y, 2.0f, 1e-4f);
    frames(5);
    EXPECT_EQ(obj.localPosition().y, 8.0f);
}

TEST_F(TweenTest, PunchComesBackExactlyToWhereItStarted) {
    auto& obj = make();
    obj.setLocalScale({1, 1, 1});
    bool completed = false;
    float most = 0, least = 2;
    Tween::scale(obj, {1.15f, 1.15f, 1.15f}, 0.85f).setEase(Ease::Punch).setOnComplete([&] { completed = true; });
    for (int i = 0; i < 51 && !completed; ++i) {
        frames(1, 1.0f / 60);
        most = std::max(most, obj.localScale().x);
        least = std::min(least, obj.localScale().x);
    }
    EXPECT_TRUE(completed);
    EXPECT_NEAR(most, 1.15f, 0.005f);
    EXPECT_LT(least, 1.0f);
    EXPECT_EQ(obj.localScale(), Vec3(1, 1, 1));
}

TEST_F(TweenTest, PingPongSwingsBetweenStartAndTargetAndNeverCompletes) {
    auto& hand = make("hand");
    hand.setLocalPosition({-300, -838, 0});
    bool completed = false;
    Tween::moveLocalX(hand, 300, 0.6f).setPingPong().setOnComplete([&] { completed = true; });
    float lo = 1e9f, hi = -1e9f;
    int turns = 0;
    float prev = -300, prevDelta = 0;
    for (int i = 0; i < 600; ++i) {  // 10 s
        frames(1, 1.0f / 60);
        const float x = hand.localPosition().x;
        lo = std::min(lo, x);
        hi = std::max(hi, x);
        const float delta = x - prev;
        if (delta * prevDelta < 0) ++turns;
        if (delta != 0) prevDelta = delta;
        prev = x;
        EXPECT_EQ(hand.localPosition().y, -838.0f);
    }
    EXPECT_FALSE(completed);
    EXPECT_TRUE(Tween::isTweening(hand));
    EXPECT_GE(lo, -300.0f);
    EXPECT_LE(hi, 300.0f);
    EXPECT_NEAR(lo, -300.0f, 1.0f);
    EXPECT_NEAR(hi, 300.0f, 1.0f);
    EXPECT_GE(turns, 15);  // 10 s of 0.6 s legs: 16 turnarounds
    EXPECT_LE(turns, 17);
}

TEST_F(TweenTest, PingPongComesBackOverTheSameTimeAndCurve) {
    auto& obj = make();
    Tween::moveLocalX(obj, 1, 1.0f).setEase(Ease::InQuad).setPingPong();
    frames(5);
    const float out = obj.localPosition().x;  // 0.25 on the way out
    frames(10);                               // 1.5 s: halfway back
    EXPECT_NEAR(obj.localPosition().x, out, 1e-4f);
    frames(5);
    EXPECT_NEAR(obj.localPosition().x, 0.0f, 1e-4f);
    frames(5);
    EXPECT_NEAR(obj.localPosition().x, out, 1e-4f);
}

TEST_F(TweenTest, UpdateCallbackFollowsEveryStep) {
    auto& obj = make();
    std::vector<float> progress;
    Tween::moveLocalZ(obj, 5, 0.4f).setDelay(0.1f).setOnUpdate([&](float p) { progress.push_back(p); });
    frames(8);
    // The step that ends the delay writes the start; then four steps to the end.
    ASSERT_EQ(progress.size(), 5u);
    EXPECT_NEAR(progress[0], 0.0f, 1e-5f);
    EXPECT_NEAR(progress[2], 0.5f, 1e-5f);
    EXPECT_EQ(progress[4], 1.0f);
}

TEST_F(TweenTest, FollowsScaledTime) {
    auto& obj = make();
    Tween::moveLocalX(obj, 1, 1.0f);
    scene.time().timeScale = 0.5f;
    frames(4);
    EXPECT_NEAR(obj.localPosition().x, 0.2f, 1e-5f);
    scene.time().timeScale = 0;
    frames(4);
    EXPECT_NEAR(obj.localPosition().x, 0.2f, 1e-5f);
}
