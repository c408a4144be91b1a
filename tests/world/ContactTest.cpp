// What the runner touches: gate panels, enemies and everything else, and the enemies'
// own reaction to the runner.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/Tags.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/path/Path.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TextLabel.h"
#include "platform/tween/Tween.h"
#include "platform/ui/CanvasGroup.h"
#include "support/RunFixture.h"
#include "world/EnemyTrigger.h"
#include "world/ObstacleRandom.h"

namespace {

using engine::Vec3;
namespace P = AnimatorParameters;

// Most tests hand contacts to the runner directly through touch(), which fixes their number and
// order. The few that are about steering let the runner move along the path and leave the contacts
// to physics. The helpers look gates and enemies up again on each call, since a test that starts
// several runs must not keep pointers from an earlier one.
class ContactTest : public RunFixture {
protected:
    engine::GameObject& level() { return *game().splineLevel; }
    engine::GameObject& group(const char* name) {
        for (int i = 0; i < level().childCount(); ++i)
            if (level().child(i).name == name) return level().child(i);
        // A missing group ends the test with its name in the message, and the callers can use the
        // returned reference without a check.
        throw std::runtime_error(std::string("no ") + name);
    }
    // The gates and enemies of the level instance, in track order.
    std::vector<ObstacleRandom*> gates() {
        std::vector<ObstacleRandom*> out;
        engine::GameObject& g = group("Gates");
        for (int i = 0; i < g.childCount(); ++i) out.push_back(g.child(i).getComponent<ObstacleRandom>());
        return out;
    }
    std::vector<engine::GameObject*> enemies() {
        std::vector<engine::GameObject*> out;
        engine::GameObject& e = group("Enemies");
        for (int i = 0; i < e.childCount(); ++i) out.push_back(&e.child(i));
        return out;
    }
    float alphaOfFailed() {
        return ui().failedCanvas->gameObject().getComponent<engine::CanvasGroup>()->alpha;
    }
    // A collider entering the runner's trigger volume (as the physics step reports it).
    void touch(engine::GameObject& other) {
        // The handlers run inside this call, so tests can read the punch, gold and vibrations
        // right after it without running a frame. The object passed in must have a collider, as
        // the result is dereferenced.
        scene->dispatchTriggerEnter(*game().characterObj, *other.getComponent<engine::Collider>());
    }
    engine::GameObject& tagged(const std::string& tag) {
        engine::GameObject& o = scene->createObject("Thing " + tag);
        // An empty string leaves the object with the tag it was created with, which gives the test
        // an untagged case.
        if (!tag.empty()) o.setTag(tag);
        o.addComponent<engine::BoxCollider>().isTrigger = true;
        o.addComponent<engine::Rigidbody>().useGravity = false;
        // The label is bait: if the runner took this object for a gate panel, a punch of 10 would
        // become 60.
        scene->createObject("Label", &o).addComponent<engine::TextLabel>("+50");
        return o;
    }
    // The velocity a body got from the forces of its last physics step.
    static Vec3 push(const engine::Rigidbody& body, float step) {
        const Vec3 gravity = body.useGravity ? Vec3(0, -9.81f, 0) : Vec3(0);
        // This undoes the step's drag and gravity to leave the push alone, for a body that was at
        // rest. With no drag and a step of 0.02 s, an upward push of 5 is seen as 4.8038, and
        // taking away the gravity part of -0.1962 gives 5 again.
        return body.velocity * (1.0f + body.drag * step) - gravity * step;
    }
};

TEST_F(ContactTest, EveryOtherTagIsIgnored) {
    startRun(10);
    // Sounds and gold are compared with their values after the start of the run, so whatever the
    // start itself did doesn't count.
    const int punches = sounds().punchSound->playCount();
    const int gold = prefs().goldInfo;
    for (const char* tag : {Tags::player, Tags::punch, Tags::glass, Tags::floor, Tags::giantEnemy2, ""}) {
        SCOPED_TRACE(tag);
        engine::GameObject& thing = tagged(tag);
        touch(thing);
        frames(2);
        EXPECT_EQ(game().punchValue, 10);
        EXPECT_FALSE(engine::Tween::isTweening(thing));
        EXPECT_TRUE(thing.getComponent<engine::Rigidbody>()->velocity == Vec3(0));
    }
    EXPECT_TRUE(vibrated().empty());
    EXPECT_EQ(sounds().punchSound->playCount(), punches);
    EXPECT_EQ(prefs().goldInfo, gold);
    EXPECT_TRUE(engine::Log::captured().empty());
}

TEST_F(ContactTest, APanelAppliesTheTextItShowsAtThatMoment) {
    startRun(10);
    ObstacleRandom* two = nullptr;
    // An obstacleId of 0 marks a gate with a left and a right panel. The loop doesn't stop at a
    // match, so the last such gate is the one used.
    for (ObstacleRandom* g : gates())
        if (g->obstacleId == 0) two = g;
    ASSERT_NE(two, nullptr) << "the first track has a two-panel gate";
    two->leftTMP->text = "X3";
    two->rightTMP->text = "-9";
    // The collider belongs to the panel, which is the parent of the label. The text was changed
    // after the run had started, so 10 x 3 = 30 shows that it is read at the contact and not
    // remembered from earlier.
    touch(*two->leftTMP->gameObject().parent());
    EXPECT_EQ(game().punchValue, 30);
    EXPECT_EQ(vibrated(), std::vector<int>{10});
    two->leftTMP->text = "+1";
    touch(*two->leftTMP->gameObject().parent());
    EXPECT_EQ(game().punchValue, 31) << "every entry applies the panel again";
}

// The runner runs through a two-panel gate at a sideways offset: only the panel it is
// seen to pass through counts, and running straight down the middle (where every run
// starts) passes between the two.
TEST_F(ContactTest, RunningThroughAGateAppliesOnlyThePanelEntered) {
    enum Applied { None, Left, Right };
    struct Case {
        float offset;
        Applied applied;
    };
    const Case cases[] = {{0, None},      {0.3f, Right},  {-0.3f, Left},  {0.6f, Right},
                          {-0.6f, Left},  {1.55f, Right}, {-1.55f, Left}, {2.5f, Right}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        startRun(10);
        ObstacleRandom* two = nullptr;
        for (ObstacleRandom* g : gates())
            if (g->obstacleId == 0) two = g;
        ASSERT_NE(two, nullptr);
        two->leftTMP->text = "+7";
        two->rightTMP->text = "X9";
        const engine::Path& path = *runner().path;
        float at = 0;
        // The path is sampled every 0.25 units to find the distance along it that lies nearest to
        // the gate, because the runner is placed by distance and not by position.
        for (float s = 0; s < path.length(); s += 0.25f)
            if (glm::distance(path.pointAt(s), two->gameObject().position()) <
                glm::distance(path.pointAt(at), two->gameObject().position()))
                at = s;
        runner().restart(at - 4.0f);
        // The runner has just been put somewhere else by hand, so the sweep state of its colliders
        // is reset before physics runs again.
        for (auto* c : game().characterObj->getComponents<engine::Collider>()) c->resetSweep();
        runner().motionOffset = {c.offset, 0};
        frames(1);
        runner().followSpeed = 10;
        // At speed 10, 0.8 s covers about 8 units: the 4 up to the gate and 4 beyond it, so the
        // runner has fully passed when the punch is read.
        seconds(0.8f);
        // The two texts give results that can't be confused: 10 + 7 = 17 on the left, 10 x 9 = 90
        // on the right, and 10 if neither counted. Entering both would give 153 or 97.
        EXPECT_EQ(game().punchValue, c.applied == None ? 10 : c.applied == Left ? 17 : 90);
        EXPECT_EQ(vibrated(), c.applied == None ? std::vector<int>{} : std::vector<int>{10});
    }
}

// Once a contact has lost the run, the other contacts of that frame change nothing: no
// second loss, no gold from an enemy, no gate.
TEST_F(ContactTest, ContactsAfterTheLossInTheSameFrameChangeNothing) {
    startRun(2);
    ObstacleRandom* two = nullptr;
    for (ObstacleRandom* g : gates())
        if (g->obstacleId == 0) two = g;
    ASSERT_NE(two, nullptr);
    two->leftTMP->text = "-5";
    two->rightTMP->text = "÷2";
    const int gold = prefs().goldInfo;
    const int punches = sounds().punchSound->playCount();
    engine::GameObject& enemy = *enemies().front();

    touch(*two->leftTMP->gameObject().parent());
    ASSERT_TRUE(game().gameOver);
    // The losing gate may have logged something itself. Clearing the capture here means that a
    // line found later must come from a contact after the loss.
    engine::Log::clearCapture();
    touch(*two->rightTMP->gameObject().parent());
    touch(enemy);
    touch(*two->leftTMP->gameObject().parent());

    EXPECT_EQ(vibrated(), std::vector<int>{10}) << "the losing panel only";
    EXPECT_TRUE(engine::Log::captured().empty()) << "no gate was read after the loss";
    // 2 - 5 would be -3, but the punch stops at 0, and the ÷2 panel and the second -5 leave it
    // there.
    EXPECT_EQ(game().punchValue, 0);
    EXPECT_EQ(game().punchText->text, "0");
    EXPECT_EQ(prefs().goldInfo, gold);
    EXPECT_EQ(sounds().punchSound->playCount(), punches);
    // A punched enemy gets gravity and starts to spin, so gravity off and no tween mean that this
    // one was not hit.
    EXPECT_FALSE(enemy.getComponent<engine::Rigidbody>()->useGravity);
    EXPECT_FALSE(engine::Tween::isTweening(enemy));
    frames(40);
    EXPECT_NEAR(alphaOfFailed(), 1.0f, 1e-3) << "one fail screen, faded in once";
}

TEST_F(ContactTest, APunchedEnemyPaysSpinsAndIsThrownOffTheTrack) {
    startRun(10);
    game().extraGoldValue = 5;
    const int gold = prefs().goldInfo;
    const int punches = sounds().punchSound->playCount();
    engine::GameObject& enemy = *enemies().front();
    // The enemy's up direction and the track's direction are taken before the contact, since the
    // spin changes the first one.
    const Vec3 up = enemy.up();
    const Vec3 along = runner().path->tangentAt(runner().distance);
    touch(enemy);

    EXPECT_EQ(vibrated(), std::vector<int>{30});
    EXPECT_TRUE(game().goldParticle->isPlaying());
    EXPECT_EQ(sounds().punchSound->playCount(), punches + 1);
    // The hit costs 3 of the punch, 10 - 3 = 7, while the gold goes up by the 5 set above.
    EXPECT_EQ(game().punchValue, 7);
    EXPECT_EQ(prefs().goldInfo, gold + 5);
    EXPECT_TRUE(game().characterAnimator->getBool(P::PunchingWhileRuning));
    auto& body = *enemy.getComponent<engine::Rigidbody>();
    EXPECT_TRUE(body.useGravity);

    // One frame exactly as long as a physics step lets the force act for a single step, which is
    // what push() works back from.
    frames(1, engine::PhysicsWorld::kDefaultFixedStep);
    const Vec3 kick = push(body, engine::PhysicsWorld::kDefaultFixedStep);
    EXPECT_GT(glm::dot(kick, along), 0) << "away from the runner, down the track";
    EXPECT_GT(kick.y, 0) << "and up";

    // The step already run is taken off, so the enemy is looked at half a second after the hit.
    // Two turns in two seconds make 180 degrees by then, which points its up direction the
    // opposite way and gives a dot product of -1.
    seconds(0.5f - engine::PhysicsWorld::kDefaultFixedStep);
    EXPECT_NEAR(glm::dot(enemy.up(), up), -1.0f, 0.02f) << "half a turn in half a second";
    seconds(1.6f);
    EXPECT_FALSE(engine::Tween::isTweening(enemy)) << "two turns in two seconds";
    EXPECT_GT(glm::dot(enemy.up(), up), 0.999f);
}

TEST_F(ContactTest, ThePushDoublesWithTheScaleOfThePunchAndTheSpinDoesNot) {
    startRun(100);
    std::vector<engine::GameObject*> list = enemies();
    ASSERT_GE(list.size(), 2u);
    engine::GameObject& a = *list[0];
    engine::GameObject& b = *list[1];
    const Vec3 upA = a.up(), upB = b.up();
    game().scalePunch = 1;
    touch(a);
    // The scale is changed between the two contacts and before physics runs, so each enemy must
    // get the scale in force when it was touched.
    game().scalePunch = 2;
    touch(b);
    const float step = engine::PhysicsWorld::kDefaultFixedStep;
    frames(1, step);
    const Vec3 kickA = push(*a.getComponent<engine::Rigidbody>(), step);
    const Vec3 kickB = push(*b.getComponent<engine::Rigidbody>(), step);
    EXPECT_NEAR(glm::length(kickB), 2 * glm::length(kickA), 1e-3f * glm::length(kickA));
    EXPECT_GT(glm::dot(glm::normalize(kickA), glm::normalize(kickB)), 0.999f);
    seconds(0.5f - step);
    // Both enemies were touched at the same moment, so equal tilt after the same time means equal
    // spin speed, although one was pushed twice as hard.
    EXPECT_NEAR(glm::dot(a.up(), upA), glm::dot(b.up(), upB), 1e-3f);
}

// The enemies a runner passes fly off once each: one hit, one payment, and they end up
// far below the road.
TEST_F(ContactTest, EnemiesRunIntoAreHitOnceAndFallAwayBelowTheRoad) {
    startRun(500);
    game().extraGoldValue = 1;
    const int gold = prefs().goldInfo;
    for (ObstacleRandom* g : gates()) {
        // Gates that change nothing, so that only the enemies count.
        for (auto* label : {g->leftTMP.get(), g->rightTMP.get(), g->TMP.get()})
            if (label) label->text = "+0";
    }
    engine::GameObject& enemy = *enemies().front();
    const float roadY = enemy.position().y;
    // Steer into the enemy's lane and run past it.
    const engine::Path& path = *runner().path;
    const Vec3 at = enemy.position();
    float d = 0;
    for (float s = 0; s < path.length(); s += 0.25f)
        if (glm::distance(path.pointAt(s), at) < glm::distance(path.pointAt(d), at)) d = s;
    // Up crossed with the direction of travel points to the runner's right: on a track running
    // along +Z it gives +X.
    const Vec3 right = glm::normalize(glm::cross(engine::kUp, path.tangentAt(d)));
    runner().restart(d - 5.0f);
    for (auto* c : game().characterObj->getComponents<engine::Collider>()) c->resetSweep();
    // Projecting the gap between the path and the enemy onto that direction gives the signed
    // sideways offset. An enemy 1.5 units to the right gives 1.5, one to the left a negative
    // number.
    runner().motionOffset = {glm::dot(at - path.pointAt(d), right), 0};
    frames(1);
    runner().followSpeed = 10;
    // Starting 5 units before the enemy, a second at speed 10 ends about 5 units past it.
    seconds(1.0f);
    EXPECT_EQ(prefs().goldInfo, gold + 1) << "hit once";
    runner().motionOffset = {-runner().motionOffset.x, 0};  // out of the lane of the next one
    seconds(3.0f);
    runner().followSpeed = 0;
    EXPECT_EQ(prefs().goldInfo, gold + 1) << "and never again";
    EXPECT_LT(enemy.position().y, roadY - 10.0f) << "fallen away below the road";
}

TEST_F(ContactTest, AnEnemyReactsToTheRunnerOnlyAndToEveryEntry) {
    startRun(100);
    engine::GameObject& enemy = *enemies().front();
    auto& reaction = *enemy.getComponent<EnemyTrigger>();
    EXPECT_EQ(reaction.enemyAnimator.get(), enemy.getComponent<engine::Animator>());
    EXPECT_EQ(reaction.rig.get(), enemy.getComponent<engine::Rigidbody>());
    ASSERT_TRUE(reaction.punchParticle);
    EXPECT_EQ(reaction.punchParticle.get(), enemy.child(2).getComponent<engine::ParticleSystem>());

    engine::Collider& gatePanel = *gates().front()->TMP->gameObject().parent()->getComponent<engine::Collider>();
    engine::Collider& otherEnemy = *enemies().back()->getComponent<engine::Collider>();
    for (engine::Collider* c : {&gatePanel, &otherEnemy}) {
        // Here the enemy receives the contact, the reverse of touch(), so its own reaction is
        // tested without the runner's payment and push.
        scene->dispatchTriggerEnter(enemy, *c);
        // The animator takes up a trigger when it updates, so a wrongly set one would move it out
        // of "Idle" during this frame.
        frames(1);
        EXPECT_EQ(reaction.enemyAnimator->currentStateName(), "Idle");
        EXPECT_FALSE(reaction.punchParticle->isPlaying());
    }

    engine::Collider& runnerBody = *game().characterObj->getComponent<engine::Collider>();
    scene->dispatchTriggerEnter(enemy, runnerBody);
    EXPECT_TRUE(reaction.enemyAnimator->getBool(P::Blow));
    EXPECT_TRUE(reaction.punchParticle->isPlaying());
    frames(1);
    EXPECT_EQ(reaction.enemyAnimator->currentStateName(), "Blow");
    EXPECT_FALSE(reaction.enemyAnimator->getBool(P::Blow)) << "the trigger was taken";
    seconds(3.0f);
    // The effect has to be over before the second entry. If it were still playing from the first,
    // the last check would pass without a new start.
    ASSERT_FALSE(reaction.punchParticle->isPlaying());

    scene->dispatchTriggerEnter(enemy, runnerBody);
    EXPECT_TRUE(reaction.enemyAnimator->getBool(P::Blow)) << "set again by the next entry";
    EXPECT_TRUE(reaction.punchParticle->isPlaying()) << "and the effect plays again";
}

}  // namespace
