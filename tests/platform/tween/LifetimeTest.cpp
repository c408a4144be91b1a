// Cancelling, destroyed objects, handles, several tweens on one property, and
// callbacks that make or cancel tweens while the engine steps.
#include <memory>
#include <stdexcept>
#include <vector>

#include "TweenFixture.h"

using namespace engine;

TEST_F(TweenTest, CancelStopsEveryTweenOfTheObjectWhereItIsAndSkipsCompletions) {
    auto& obj = make();
    auto& other = make("other");
    int completions = 0;
    Tween::moveLocalX(obj, 10, 1.0f).setOnComplete([&] { ++completions; });
    Tween::scale(obj, {3, 3, 3}, 1.0f).setOnComplete([&] { ++completions; });
    Tween::moveLocalX(obj, 5, 0.5f).setDelay(2.0f).setOnComplete([&] { ++completions; });  // still waiting
    Tween::moveLocalX(other, 10, 1.0f);
    frames(4);
    const Vec3 at = obj.localPosition();
    const Vec3 size = obj.localScale();
    Tween::cancel(obj);
    EXPECT_FALSE(Tween::isTweening(obj));
    EXPECT_TRUE(Tween::isTweening(other));
    EXPECT_EQ(Tween::runningCount(), 1);
    frames(30);
    EXPECT_EQ(obj.localPosition(), at);
    EXPECT_EQ(obj.localScale(), size);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(other.localPosition().x, 10.0f);  // the other object's tween ran on
}

TEST_F(TweenTest, HandleCancelsOnlyItsOwnTween) {
    auto& obj = make();
    auto x = Tween::moveLocalX(obj, 10, 1.0f);
    auto y = Tween::moveLocalY(obj, 10, 1.0f);
    frames(2);
    x.cancel();
    EXPECT_FALSE(x.isRunning());
    EXPECT_TRUE(y.isRunning());
    frames(8);
    EXPECT_NEAR(obj.localPosition().x, 2.0f, 1e-5f);
    EXPECT_EQ(obj.localPosition().y, 10.0f);
}

TEST_F(TweenTest, EndedHandlesAndEmptyHandlesIgnoreEverything) {
    auto& obj = make();
    int completions = 0;
    auto h = Tween::moveLocalX(obj, 1, 0.1f);
    frames(1);
    EXPECT_FALSE(h.isRunning());
    // The slot is reused by the next tween; the old handle must not reach it.
    auto next = Tween::moveLocalX(obj, 5, 1.0f);
    h.setDelay(9).setEase(Ease::Punch).setPingPong().setOnComplete([&] { ++completions; }).cancel();
    EXPECT_TRUE(next.isRunning());
    frames(10);
    EXPECT_EQ(obj.localPosition().x, 5.0f);
    EXPECT_EQ(completions, 0);

    TweenHandle empty;
    empty.setDelay(1).setOnUpdate([](float) {}).cancel();
    EXPECT_FALSE(empty.isRunning());
}

TEST_F(TweenTest, HandleOutlivingItsSceneIsHarmless) {
    TweenHandle h;
    {
        Scene other{2};
        h = Tween::moveLocalX(other.createObject("o"), 1, 1.0f);
        EXPECT_TRUE(h.isRunning());
    }
    EXPECT_FALSE(h.isRunning());
    h.setEase(Ease::OutBack).cancel();
}

TEST_F(TweenTest, DestroyedObjectEndsItsTweensSilently) {
    auto& obj = make();
    int completions = 0, updates = 0;
    auto h = Tween::moveLocalX(obj, 10, 0.5f)
                 .setOnComplete([&] { ++completions; })
                 .setOnUpdate([&](float) { ++updates; });
    Tween::value(obj, 0, 1, 0.5f, [&](float) { ++updates; }).setPingPong();
    frames(2);
    const int before = updates;
    scene.destroy(obj);
    frames(1);  // the object goes at the end of this frame
    EXPECT_FALSE(h.isRunning());
    EXPECT_EQ(Tween::runningCount(), 0);
    const int atDestroy = updates;
    EXPECT_GE(atDestroy, before);
    frames(10);
    EXPECT_EQ(updates, atDestroy);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(loggedErrors());
}

TEST_F(TweenTest, StackedTweensOnOnePropertyAllWriteInCreationOrder) {
    // Recycle two slots first so the later tween below gets the lower slot.
    Tween::moveLocalX(make("a"), 1, 0);
    Tween::moveLocalX(make("b"), 1, 0);
    frames(1);

    auto& obj = make();
    std::vector<char> writes;
    Tween::moveLocalX(obj, 10, 1.0f).setOnUpdate([&](float) { writes.push_back('A'); });
    Tween::moveLocalX(obj, -10, 1.0f).setOnUpdate([&](float) { writes.push_back('B'); });
    frames(5);
    EXPECT_EQ(writes, (std::vector<char>{'A', 'B', 'A', 'B', 'A', 'B', 'A', 'B', 'A', 'B'}));
    // The later one wrote last each frame; it took its start on its first step,
    // after the earlier one's first write (1): 1 + (-10 - 1) * 0.5.
    EXPECT_NEAR(obj.localPosition().x, -4.5f, 1e-4f);
    frames(5);
    EXPECT_EQ(obj.localPosition().x, -10.0f);
}

TEST_F(TweenTest, SeparateAxesOfOnePositionTweenTogether) {
    auto& runner = make("runner");
    runner.setLocalPosition({2, 1, 0});
    Tween::moveLocalX(runner, 0, 0.5f).setEase(Ease::OutQuint);
    Tween::moveLocalZ(runner, -3, 0.5f).setEase(Ease::OutQuint);
    frames(5);
    EXPECT_EQ(runner.localPosition(), Vec3(0, 1, -3));
}

TEST_F(TweenTest, CompletionCanChainANewTweenFromWhereTheFirstEnded) {
    auto& obj = make();
    bool backDone = false;
    Tween::moveLocalX(obj, 5, 0.2f).setOnComplete([&] {
        Tween::moveLocalX(obj, 0, 0.2f).setOnComplete([&] { backDone = true; });
    });
    std::vector<float> xs;
    for (int i = 0; i < 5; ++i) {
        frames(1);
        xs.push_back(obj.localPosition().x);
    }
    // Out in two frames; the chained tween starts from 5 on the frame after.
    const std::vector<float> expected{2.5f, 5, 2.5f, 0, 0};
    for (std::size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], expected[i], 1e-5f) << "frame " << i + 1;
    EXPECT_TRUE(backDone);
}

TEST_F(TweenTest, CompletionMayCancelItsOwnObjectsTweens) {
    auto& obj = make();
    int firstDone = 0, laterDone = 0, sameFrameDone = 0;
    // Three tweens of obj: the first's completion cancels the object while the
    // second (ending in the same frame) and the third (later) are still running.
    Tween::moveLocalX(obj, 1, 0.2f).setOnComplete([&] {
        ++firstDone;
        Tween::cancel(obj);
    });
    Tween::moveLocalY(obj, 1, 0.2f).setOnComplete([&] { ++sameFrameDone; });
    Tween::moveLocalZ(obj, 4, 0.4f).setOnComplete([&] { ++laterDone; });
    frames(1);
    const float z = obj.localPosition().z;
    frames(1);
    EXPECT_EQ(firstDone, 1);
    EXPECT_EQ(sameFrameDone, 0);
    EXPECT_EQ(obj.localPosition().y, 0.5f);  // stopped before its last write
    EXPECT_EQ(obj.localPosition().z, z);      // stopped before this frame's write
    frames(5);
    EXPECT_EQ(laterDone, 0);
    EXPECT_EQ(firstDone, 1);
    EXPECT_EQ(Tween::runningCount(), 0);
}

TEST_F(TweenTest, CallbacksMayCancelTheirOwnTween) {
    auto& obj = make();
    int completions = 0;
    TweenHandle self;
    self = Tween::moveLocalX(obj, 1, 0.3f)
               .setOnUpdate([&](float p) {
                   if (p >= 0.5f) self.cancel();
               })
               .setOnComplete([&] { ++completions; });
    auto h2 = Tween::moveLocalY(obj, 1, 0.1f);
    h2.setOnComplete([&] {
        h2.cancel();  // already completing: nothing more happens
        ++completions;
    });
    frames(10);
    EXPECT_EQ(completions, 1);  // only the second
    EXPECT_NEAR(obj.localPosition().x, 2.0f / 3.0f, 1e-5f);
}

TEST_F(TweenTest, CompletionMakingManyTweensGrowsThePoolSafely) {
    // The completion runs while the engine walks its slots; growing the pool must not
    // move the slot whose callback is running (the sanitizer build checks this).
    std::vector<GameObject*> coins;
    for (int i = 0; i < 150; ++i) coins.push_back(&make("coin"));
    auto& obj = make();
    int captured = 7;
    Tween::value(obj, 0, 1, 0.1f, [](float) {}).setOnComplete([&, captured] {
        for (int i = 0; i < 150; ++i) Tween::moveLocalY(*coins[i], float(captured), 0.2f);
        EXPECT_EQ(captured, 7);
    });
    frames(1);
    EXPECT_EQ(Tween::runningCount(), 150);
    frames(2);
    for (auto* c : coins) EXPECT_EQ(c->localPosition().y, 7.0f);
}

TEST_F(TweenTest, UpdateMayReplaceItselfThroughItsHandle) {
    auto& obj = make();
    std::vector<int> calls;
    TweenHandle h;
    h = Tween::value(obj, 0, 1, 1.0f, [](float) {}).setOnUpdate([&](float) {
        calls.push_back(1);
        h.setOnUpdate([&](float) { calls.push_back(2); });
    });
    frames(3);
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 2}));
}

TEST_F(TweenTest, ThrowingCallbackIsLoggedAndTheOthersRunOn) {
    auto& obj = make();
    auto& other = make("other");
    Tween::value(obj, 0, 1, 0.2f, [](float v) {
        if (v > 0.4f) throw std::runtime_error("boom");
    });
    Tween::moveLocalX(other, 3, 0.2f);
    frames(3);
    EXPECT_TRUE(loggedErrors());
    EXPECT_EQ(other.localPosition().x, 3.0f);
    EXPECT_EQ(Tween::runningCount(), 0);
}

TEST_F(TweenTest, PoolIsReusedOnceTweensEnd) {
    auto& obj = make();
    for (int round = 0; round < 20; ++round) {
        for (int i = 0; i < 50; ++i) Tween::moveLocalX(obj, float(i), 0.1f);
        frames(2);
    }
    EXPECT_EQ(Tween::runningCount(), 0);
    EXPECT_LE(tweens.capacity(), 64u);
}
