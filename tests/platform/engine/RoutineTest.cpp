#include "EngineFixture.h"

using namespace engine;

namespace {
struct Runner : Behaviour<Runner> {
    std::vector<std::pair<std::string, long long>> marks;
    void mark(const std::string& m) { marks.push_back({m, scene().time().frameCount}); }
    Routine waits(float seconds) {
        mark("begin");
        co_await WaitForSeconds(seconds);
        mark("end");
    }
    Routine untilDone(std::shared_ptr<AsyncOperation> op) {
        co_await op;
        mark("done");
    }
    Routine deactivatesItself() {
        gameObject().setActive(false);
        co_await WaitForSeconds(0.1f);
        mark("after");  // never: the routine ended with its object
    }
};
}  // namespace

TEST_F(EngineTest, WaitResumesOnFirstFrameAfterItsTime) {
    auto& r = scene.createObject("r").addComponent<Runner>();
    frames(1);  // frame 1
    r.startRoutine(r.waits(0.1f));
    ASSERT_EQ(r.marks.size(), 1u);  // ran at once up to its wait
    frames(5);  // frames 2..6: game time reaches 0.1 s after the start on frame 7
    EXPECT_EQ(r.marks.size(), 1u);
    frames(1);
    ASSERT_EQ(r.marks.size(), 2u);
    EXPECT_EQ(r.marks[1].second, 7);
}

TEST_F(EngineTest, TinyWaitLastsAtLeastOneFrame) {
    auto& r = scene.createObject("r").addComponent<Runner>();
    r.startRoutine(r.waits(0.01f));
    r.startRoutine(r.waits(0.0f));
    r.startRoutine(r.waits(-3.0f));
    EXPECT_EQ(r.marks.size(), 3u);
    frames(1, 0.1f);
    EXPECT_EQ(r.marks.size(), 6u);
}

TEST_F(EngineTest, RoutineWaitsForAnOperation) {
    auto& r = scene.createObject("r").addComponent<Runner>();
    auto op = std::make_shared<AsyncOperation>();
    r.startRoutine(r.untilDone(op));
    frames(3);
    EXPECT_TRUE(r.marks.empty());
    op->complete();
    frames(1);
    ASSERT_EQ(r.marks.size(), 1u);
}

TEST_F(EngineTest, RoutinesEndWithTheirObject) {
    auto& r = scene.createObject("r").addComponent<Runner>();
    r.startRoutine(r.waits(0.05f));
    r.gameObject().setActive(false);
    r.gameObject().setActive(true);
    frames(10);
    EXPECT_EQ(r.marks.size(), 1u);  // deactivation ended it for good

    r.startRoutine(r.deactivatesItself());
    EXPECT_EQ(scene.runningRoutineCount(), 0u);
    r.gameObject().setActive(true);
    frames(10);
    EXPECT_EQ(r.marks.size(), 1u);

    r.startRoutine(r.waits(0.05f));
    scene.destroy(r.gameObject());
    frames(10);
    EXPECT_EQ(scene.runningRoutineCount(), 0u);
}

TEST_F(EngineTest, StartingARoutineOnAnInactiveObjectDoesNothing) {
    auto& r = scene.createObject("r").addComponent<Runner>();
    r.gameObject().setActive(false);
    r.startRoutine(r.waits(0.0f));
    EXPECT_TRUE(r.marks.empty());
    EXPECT_EQ(scene.runningRoutineCount(), 0u);
}

TEST_F(EngineTest, ARoutineOfAnotherObjectRunsOwnedByTheStarter) {
    auto& owner = scene.createObject("owner").addComponent<Runner>();
    auto& other = scene.createObject("other").addComponent<Runner>();
    owner.startRoutine(other.waits(0.05f));
    other.gameObject().setActive(false);  // not the owner: the routine goes on
    frames(5);
    EXPECT_EQ(other.marks.size(), 2u);
}

TEST_F(EngineTest, AMemberRoutineEndsWithItsObjectWhoeverStartedIt) {
    auto& owner = scene.createObject("owner").addComponent<Runner>();
    auto& other = scene.createObject("other").addComponent<Runner>();
    owner.startRoutine(other.waits(0.05f));
    owner.startRoutine(other.waits(0.05f));
    ASSERT_EQ(other.marks.size(), 2u);
    scene.destroy(other.gameObject());
    frames(5);  // the waits are over long after the object went
    EXPECT_EQ(scene.runningRoutineCount(), 0u);

    // Started while the object is already on its way out: it still runs up to its
    // first wait, then ends with the object.
    auto& third = scene.createObject("third").addComponent<Runner>();
    scene.destroy(third);
    owner.startRoutine(third.waits(0.05f));
    EXPECT_EQ(third.marks.size(), 1u);
    frames(5);
    EXPECT_EQ(scene.runningRoutineCount(), 0u);
    EXPECT_EQ(owner.marks.size(), 0u);
}
