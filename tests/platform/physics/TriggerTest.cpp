#include <algorithm>

#include "PhysicsFixture.h"

using namespace engine;

TEST_F(PhysicsTest, EntryIsReportedOnceToBothSides) {
    auto& gate = panel("gate", {0, 0, 5});
    auto& runner = ball("runner", {0, 0, 0});
    for (int i = 0; i < 20; ++i) {
        runner.setPosition({0, 0, i * 0.5f});  // walks through the panel over several frames
        frames(1);
    }
    EXPECT_EQ(heard(gate), Names{"runner"});
    EXPECT_EQ(heard(runner), Names{"gate"});
}

TEST_F(PhysicsTest, LeavingAndEnteringAgainReportsAgain) {
    auto& zone = panel("zone", {0, 0, 0}, {2, 2, 2});
    auto& runner = ball("runner", {0, 0, 0});
    frames(3);
    EXPECT_EQ(heard(zone), Names{"runner"});
    auto* zc = zone.getComponent<Collider>();
    auto* rc = runner.getComponent<Collider>();
    EXPECT_TRUE(world().inContact(*zc, *rc));
    runner.setPosition({0, 5, 0});
    frames(2);
    EXPECT_FALSE(world().inContact(*zc, *rc));
    runner.setPosition({0, 0.5f, 0});
    frames(2);
    EXPECT_EQ(heard(zone), (Names{"runner", "runner"}));
    EXPECT_EQ(heard(runner), (Names{"zone", "zone"}));
}

// A long frame in which the runner passes right through an enemy, which the entry then
// throws on through the runner in the next frame: one pass, one entry. Once they were
// seen apart, the next pass counts again.
TEST_F(PhysicsTest, APassWithinOneFrameIsOneEntryUntilTheTwoAreSeenApart) {
    auto& enemy = panel("enemy", {0, 0, 2}, {1, 2, 1});
    auto& body = enemy.addComponent<Rigidbody>();
    body.useGravity = false;
    auto& runner = ball("runner", {0, 0, 0}, 0.45f);
    const float dt = 1.0f / 3.0f;
    frames(1, dt);
    runner.setPosition({0, 0, 3.3f});  // through the enemy and out again
    enemy.getComponent<TriggerLog>()->react = [&](Collider&) { body.velocity = {0, 0, 30}; };
    frames(1, dt);
    EXPECT_EQ(heard(runner), Names{"enemy"});
    frames(1, dt);  // the enemy flies on through the runner
    EXPECT_GT(enemy.position().z, 3.3f + 5.0f);
    EXPECT_EQ(heard(runner), Names{"enemy"});
    // Sent back through the runner later: a new pass.
    enemy.getComponent<TriggerLog>()->react = nullptr;
    body.velocity = {0, 0, 0};
    frames(1, dt);
    enemy.setPosition({0, 0, -3});
    frames(1, dt);
    EXPECT_EQ(heard(runner), (Names{"enemy", "enemy"}));
}

// Which two colliders that overlap report an entry to each other: only where a trigger
// meets a collider of another object.
struct PairCase {
    const char* name;
    bool aTrigger, bTrigger, sameObject;
    bool reported;
};

class TriggerPairTest : public PhysicsTest, public ::testing::WithParamInterface<PairCase> {};

TEST_P(TriggerPairTest, ReportsOnlyATriggerMeetingAnotherObject) {
    const PairCase& c = GetParam();
    GameObject& a = c.aTrigger ? panel("a", {0, 0, 0}, {1, 1, 1}) : ball("a", {0, 0, 0});
    GameObject* b = &a;
    if (c.sameObject) {
        if (c.bTrigger) {
            auto& box = a.addComponent<BoxCollider>();
            box.isTrigger = true;
        } else {
            a.addComponent<SphereCollider>();
        }
    } else {
        b = c.bTrigger ? &panel("b", {0, 0, 0.02f}, {1, 1, 1}) : &ball("b", {0.2f, 0, 0});
    }
    frames(2);
    if (c.reported) {
        EXPECT_EQ(heard(a), Names{"b"});
        EXPECT_EQ(heard(*b), Names{"a"});
    } else {
        EXPECT_TRUE(heard(a).empty());
        EXPECT_TRUE(heard(*b).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TriggerPairTest,
                         ::testing::Values(PairCase{"two_solids", false, false, false, false},
                                           PairCase{"two_triggers", true, true, false, true},
                                           PairCase{"trigger_and_solid", true, false, false, true},
                                           PairCase{"colliders_of_one_object", true, false, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A long frame (the longest the scene allows, 1/3 s) carries a fast body far past a
// thin panel; the sweep between the two poses still sees it, whatever moved the body.
struct SweepCase {
    const char* name;
    float speed;      // units per second along +z
    bool rigidBody;   // moved by its velocity, otherwise set directly
};

class SweepTest : public PhysicsTest, public ::testing::WithParamInterface<SweepCase> {};

TEST_P(SweepTest, FastBodyCannotSkipAThinPanel) {
    const auto& c = GetParam();
    auto& gate = panel("gate", {0, 0, 3});
    auto& runner = ball("runner", {0, 0, 0}, 0.2f);
    frames(1);
    if (c.rigidBody) {
        auto& body = runner.addComponent<Rigidbody>();
        body.useGravity = false;
        body.velocity = {0, 0, c.speed};
    }
    const float dt = 1.0f / 3.0f;
    for (int i = 0; i < 3; ++i) {
        if (!c.rigidBody) runner.setPosition(runner.position() + Vec3(0, 0, c.speed * dt));
        scene.frame(dt);
    }
    EXPECT_GT(runner.position().z, 3.5f);
    EXPECT_EQ(heard(gate), Names{"runner"});
    EXPECT_EQ(heard(runner), Names{"gate"});
    EXPECT_FALSE(world().inContact(*gate.getComponent<Collider>(), *runner.getComponent<Collider>()));
}

INSTANTIATE_TEST_SUITE_P(Cases, SweepTest,
                         ::testing::Values(SweepCase{"moved_20_per_second", 20, false},
                                           SweepCase{"moved_300_per_second", 300, false},
                                           SweepCase{"body_at_30_per_second", 30, true},
                                           SweepCase{"body_at_200_per_second", 200, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, SweepReportsOnlyThePanelOnTheWay) {
    // A two-panel gate: the runner passes through the left panel only.
    auto& left = panel("left", {-1.1f, 0, 5});
    auto& right = panel("right", {1.1f, 0, 5});
    auto& runner = ball("runner", {-1.1f, 0, 0}, 0.3f);
    frames(1);
    runner.setPosition({-1.1f, 0, 10});
    frames(1);
    EXPECT_EQ(heard(left), Names{"runner"});
    EXPECT_TRUE(heard(right).empty());
}

TEST_F(PhysicsTest, TurningPanelSweepsThroughABall) {
    // A long thin bar swings half a turn in one frame past a resting ball.
    auto& bar = panel("bar", {0, 0, 0}, {0.05f, 0.05f, 6});
    auto& target = ball("target", {2, 0, 0}, 0.1f);
    frames(1);
    bar.setEulerAngles({0, 170, 0});
    frames(1);
    EXPECT_EQ(heard(target), Names{"bar"});
}

TEST_F(PhysicsTest, EntriesArriveInTheOrderOfContact) {
    auto& first = panel("first", {0, 0, 2});
    auto& second = panel("second", {0, 0, 6});
    auto& runner = ball("runner", {0, 0, 0});
    frames(1);
    runner.setPosition({0, 0, 10});
    frames(1);
    EXPECT_EQ(heard(runner), (Names{"first", "second"}));
    EXPECT_EQ(heard(first).size(), 1u);
    EXPECT_EQ(heard(second).size(), 1u);
}

TEST_F(PhysicsTest, NewColliderDoesNotSweepFromWhereItWasCreated) {
    // Cloned at the origin and placed on the track in the same frame, as level pieces are.
    auto& gate = panel("gate", {0, 0, 25});
    frames(1);
    auto& tmpl = scene.createTemplate("enemy");
    tmpl.addComponent<SphereCollider>();
    tmpl.addComponent<TriggerLog>();
    auto& enemy = scene.instantiate(tmpl);
    enemy.name = "enemy";
    enemy.setPosition({0, 0, 50});
    frames(2);
    EXPECT_TRUE(heard(gate).empty());
    EXPECT_TRUE(heard(enemy).empty());
}

TEST_F(PhysicsTest, ResetSweepMakesAMoveAJump) {
    auto& gate = panel("gate", {0, 0, 5});
    auto& runner = ball("runner", {0, 0, 0});
    frames(1);
    runner.setPosition({0, 0, 10});
    runner.getComponent<Collider>()->resetSweep();
    frames(1);
    EXPECT_TRUE(heard(gate).empty());
    runner.setPosition({0, 0, 0});  // an ordinary move is swept again
    frames(1);
    EXPECT_EQ(heard(gate), Names{"runner"});
}

TEST_F(PhysicsTest, ScaleAndCentreShapeTheVolume) {
    auto& zone = panel("zone", {0, 0, 0}, {1, 1, 1});
    zone.setLocalScale({4, 1, 1});
    auto& runner = ball("runner", {1.8f, 0, 0}, 0.1f);  // inside only thanks to the scale
    frames(1);
    EXPECT_EQ(heard(zone), Names{"runner"});

    auto& box = panel("box", {10, 0, 0}, {1, 1, 1});
    box.getComponent<BoxCollider>()->center = {0, -1.5f, 0};
    box.setEulerAngles({0, 0, 90});  // the centre turns with the object: now at x + 1.5
    ball("probe", {11.5f, 0, 0}, 0.1f);
    frames(1);
    EXPECT_EQ(heard(box), Names{"probe"});
    EXPECT_EQ(heard(runner), Names{"zone"});
}

TEST_F(PhysicsTest, DisabledColliderDropsOutWithoutEvents) {
    auto& zone = panel("zone", {0, 0, 0}, {2, 2, 2});
    auto& runner = ball("runner", {0, 0, 0});
    frames(1);
    ASSERT_EQ(heard(zone).size(), 1u);
    auto* rc = runner.getComponent<Collider>();
    rc->setEnabled(false);
    EXPECT_FALSE(world().inContact(*zone.getComponent<Collider>(), *rc));
    runner.setPosition({0, 0, 5});
    frames(1);
    runner.setPosition({0, 0, 0});
    frames(1);
    EXPECT_EQ(heard(zone).size(), 1u);  // a disabled collider is not there

    // Enabled again inside the volume: a new entry.
    rc->setEnabled(true);
    frames(1);
    EXPECT_EQ(heard(zone).size(), 2u);

    // A deactivated object leaves the same way.
    zone.setActive(false);
    frames(1);
    zone.setActive(true);
    frames(1);
    EXPECT_EQ(heard(zone).size(), 3u);
}

TEST_F(PhysicsTest, DestroyedColliderLeavesQuietly) {
    auto& zone = panel("zone", {0, 0, 0}, {2, 2, 2});
    auto& runner = ball("runner", {0, 5, 0});
    frames(1);
    const std::size_t before = world().colliderCount();
    // Destroyed in the same frame as it would enter: no entry for either side.
    scene.destroy(runner);
    runner.setPosition({0, 0, 0});
    frames(1);
    EXPECT_TRUE(heard(zone).empty());
    EXPECT_EQ(world().colliderCount(), before - 1);
}

TEST_F(PhysicsTest, ChildOfADestroyedObjectReportsNothing) {
    auto& level = scene.createObject("level");
    auto& gate = panel("gate", {0, 0, 5});
    gate.setParent(&level, true);
    auto& runner = ball("runner", {0, 0, 0});
    frames(1);
    scene.destroy(level);
    runner.setPosition({0, 0, 10});
    frames(1);
    EXPECT_TRUE(heard(runner).empty());
}

TEST_F(PhysicsTest, HandlersMayDestroyAndDisableDuringDelivery) {
    // The first panel's handler destroys the second panel and disables the runner's
    // collider: entries already collected for them are dropped, nothing breaks.
    auto& first = panel("first", {0, 0, 2});
    auto& second = panel("second", {0, 0, 6});
    auto& runner = ball("runner", {0, 0, 0});
    frames(1);
    first.getComponent<TriggerLog>()->react = [&](Collider& other) {
        scene.destroy(second);
        other.setEnabled(false);
    };
    bool secondHeard = false;
    second.getComponent<TriggerLog>()->react = [&](Collider&) { secondHeard = true; };
    Ref<GameObject> secondRef(second);
    runner.setPosition({0, 0, 10});
    frames(2);
    EXPECT_EQ(heard(first), Names{"runner"});
    EXPECT_FALSE(secondHeard);
    EXPECT_FALSE(secondRef);
    // The runner may have heard the first panel, never the destroyed second one.
    EXPECT_EQ(std::count(heard(runner).begin(), heard(runner).end(), "second"), 0);
}

TEST_F(PhysicsTest, ObjectsAtBadPositionsAreIgnored) {
    auto& zone = panel("zone", {0, 0, 0}, {2, 2, 2});
    auto& runner = ball("runner", {0, 0, 0});
    runner.setPosition({std::numeric_limits<float>::quiet_NaN(), 0, 0});
    frames(1);
    runner.setPosition({std::numeric_limits<float>::infinity(), 0, 0});
    frames(1);
    EXPECT_TRUE(heard(zone).empty());
    runner.setPosition({0, 0, 0});
    frames(1);
    EXPECT_EQ(heard(zone), Names{"runner"});
}
