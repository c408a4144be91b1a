/*
 * Drives Animator components over small controllers built in code and checks which state, clip and
 * time an update leaves behind. The first fixture steps a single animator by hand with chosen time
 * steps, so a test can look at the result of one update. A test sets parameters first; the state
 * follows at the next update, which takes one transition at most, so a path over two transitions
 * needs two updates. The builder tests cover which authoring errors throw and how states are
 * numbered. The last fixture leaves the stepping to Scene::frame, to see which animators the
 * scene's system advances and by how much.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/animation/Animator.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "support/CapturedLog.h"

using namespace engine;

namespace {

// A runner-like controller: Idle <-> Run on a bool, a fall from any state on a
// trigger that returns to Idle at the end of its clip, a dance that can be overridden.
std::shared_ptr<const AnimatorController> runnerController() {
    // Dance has no transition of its own, so once there only Blow leads out, through the any-state
    // rule. Grounded starts true, so Fun alone is enough to reach Dance from Idle until a test
    // clears Grounded. Fall's clip lasts one second, so its exit time of 1.0 is reached after one
    // second at speed 1.
    return AnimatorControllerBuilder("Runner")
        .boolParameter("Run")
        .boolParameter("Grounded", true)
        .trigger("Blow")
        .trigger("Fun")
        .state("Idle", AnimationClip::make("idle", 2.0f))
        .state("Run", AnimationClip::make("run", 0.5f), 2.0f)
        .state("Fall", AnimationClip::make("fall", 1.0f, false))
        .state("Dance", AnimationClip::make("dance1", 4.0f))
        .entry("Idle")
        .transition("Idle", "Run").whenBool("Run", true)
        .transition("Run", "Idle").whenBool("Run", false)
        .anyState("Fall").whenTrigger("Blow")
        .transition("Fall", "Idle").exitTime(1.0f)
        .transition("Idle", "Dance").whenTrigger("Fun").whenBool("Grounded", true)
        .build();
}

// Gives each test a fresh scene with one animator on the runner controller. Nothing steps the
// scene here: time moves only when a test calls update itself.
class AnimatorTest : public ::testing::Test {
protected:
    // Installing the controller already enters its entry state, so tests can read Idle before the
    // first update.
    void SetUp() override {
        animator = &scene.createObject("Runner").addComponent<Animator>();
        animator->setController(runnerController());
    }
    // Declared before the scene, so it is constructed before it and destroyed after it, and is
    // still in place while the scene takes its objects down.
    testsupport::CapturedLog capturedLog;
    // Counts what has been captured since the last clear. Messages of other levels add 0, so they
    // don't disturb the count.
    int warnings() const {
        int n = 0;
        for (auto& l : Log::captured()) n += l.level == LogLevel::Warning;
        return n;
    }
    Scene scene;
    // Refers to the component on the scene's object; the fixture never deletes it.
    Animator* animator = nullptr;
};

TEST_F(AnimatorTest, BoolDrivesTransitionsBothWays) {
    EXPECT_EQ(animator->currentStateName(), "Idle");
    animator->update(0.1f);
    EXPECT_EQ(animator->currentStateName(), "Idle");
    animator->setBool("Run", true);
    EXPECT_TRUE(animator->getBool("Run"));
    animator->update(0.1f);
    EXPECT_EQ(animator->currentStateName(), "Run");
    EXPECT_EQ(animator->previousStateName(), "Idle");
    // The update that takes a transition leaves the new state at its start: the 0.1 step is not
    // carried over into Run.
    EXPECT_FLOAT_EQ(animator->stateTime(), 0.0f);
    animator->update(0.1f);  // a bool stays set: no further change
    EXPECT_EQ(animator->currentStateName(), "Run");
    animator->setBool("Run", false);
    animator->update(0.1f);
    EXPECT_EQ(animator->currentStateName(), "Idle");
}

TEST_F(AnimatorTest, TriggerFiresOnceAndIsConsumed) {
    animator->setTrigger("Blow");
    animator->setTrigger("Blow");  // setting twice is still one trigger
    // getBool also reads triggers: true while the trigger is waiting, false once a transition has
    // taken it.
    EXPECT_TRUE(animator->getBool("Blow"));
    animator->update(0.1f);
    EXPECT_EQ(animator->currentStateName(), "Fall");
    EXPECT_FALSE(animator->getBool("Blow"));
    // Back to Idle through the exit time, and the trigger does not fire again.
    animator->update(1.0f);
    // Fall was entered at time 0, so the one-second step brings it to 1.0 clip lengths, and the
    // exit is taken within that same update.
    EXPECT_EQ(animator->currentStateName(), "Idle");
    // If Blow were still set, the any-state rule would lead back to Fall here.
    animator->update(0.1f);
    EXPECT_EQ(animator->currentStateName(), "Idle");
}

TEST_F(AnimatorTest, UnusedTriggerWaitsUntilATransitionCanTakeIt) {
    animator->setBool("Run", true);
    animator->update(0.1f);
    ASSERT_EQ(animator->currentStateName(), "Run");
    animator->setTrigger("Fun");  // only Idle -> Dance uses it
    animator->update(0.1f);
    EXPECT_EQ(animator->currentStateName(), "Run");
    // An update that finds no use for a trigger leaves it set; only a transition that asks for it
    // clears it.
    EXPECT_TRUE(animator->getBool("Fun"));
    animator->setBool("Run", false);
    animator->update(0.1f);  // one transition per update: Run -> Idle
    EXPECT_EQ(animator->currentStateName(), "Idle");
    animator->update(0.1f);  // now the waiting trigger takes Idle -> Dance
    EXPECT_EQ(animator->currentStateName(), "Dance");
    EXPECT_FALSE(animator->getBool("Fun"));
}

TEST_F(AnimatorTest, ResetTriggerCancelsIt) {
    animator->setTrigger("Blow");
    // No update runs between set and reset, so the any-state rule never sees the trigger.
    animator->resetTrigger("Blow");
    animator->update(0.1f);
    EXPECT_EQ(animator->currentStateName(), "Idle");
}

TEST_F(AnimatorTest, AllConditionsMustHold) {
    animator->setBool("Grounded", false);
    animator->setTrigger("Fun");
    animator->update(0.1f);
    EXPECT_EQ(animator->currentStateName(), "Idle");
    // Fun is not set again: the attempt that failed on Grounded must have left it waiting, or
    // Dance could not be reached now.
    animator->setBool("Grounded", true);
    animator->update(0.1f);
    EXPECT_EQ(animator->currentStateName(), "Dance");
}

TEST_F(AnimatorTest, AnyStateDoesNotReenterThePlayingStateByDefault) {
    animator->setTrigger("Blow");
    animator->update(0.1f);
    ASSERT_EQ(animator->currentStateName(), "Fall");
    // Gives Fall some time first, so that a restart would show in the state time below.
    animator->update(0.3f);
    animator->setTrigger("Blow");
    animator->update(0.1f);
    EXPECT_EQ(animator->currentStateName(), "Fall");
    // 0.3 + 0.1 = 0.4: the second Blow neither restarts the state nor stops its time.
    EXPECT_NEAR(animator->stateTime(), 0.4f, 1e-5f);  // not restarted
    EXPECT_TRUE(animator->getBool("Blow"));           // and not consumed
}

TEST_F(AnimatorTest, AnyStateMayReenterWhenAllowed) {
    // The second argument of anyState allows the rule to fire while its target is already playing.
    // With no entry named, Hit is the first state and so also the entry.
    auto c = AnimatorControllerBuilder("Giant")
                 .trigger("Blow")
                 .state("Hit", AnimationClip::make("hit", 1.0f))
                 .anyState("Hit", true).whenTrigger("Blow")
                 .build();
    animator->setController(c);
    // Half a second passes in Hit first; without it a state time of 0 would not prove that the
    // state was entered again.
    animator->update(0.5f);
    animator->setTrigger("Blow");
    animator->update(0.1f);
    EXPECT_EQ(animator->currentStateName(), "Hit");
    EXPECT_FLOAT_EQ(animator->stateTime(), 0.0f);
}

TEST_F(AnimatorTest, ExitTimeIsMeasuredInClipLengths) {
    animator->setTrigger("Blow");
    // A zero step still evaluates transitions, so Fall is entered without any time being spent.
    animator->update(0.0f);
    ASSERT_EQ(animator->currentStateName(), "Fall");
    animator->update(0.6f);
    // State time divided by clip length: 0.6 s of a 1 s clip gives 0.6, still short of the exit
    // time.
    EXPECT_NEAR(animator->normalizedTime(), 0.6f, 1e-5f);
    EXPECT_EQ(animator->currentStateName(), "Fall");
    animator->update(0.4f);  // reaches 1.0 exactly
    EXPECT_EQ(animator->currentStateName(), "Idle");
}

TEST_F(AnimatorTest, SpeedScalesStateTime) {
    struct Case {
        float animatorSpeed;
        bool running;  // the Run state has speed 2
        float dt;
        // The step times the animator's speed times the state's speed, with a negative animator
        // speed counting as 0. For the last row that is 0.5 * 0.5 * 2 = 0.5; the row with speed -1
        // stays at 0 and does not run backwards.
        float expectedTime;
    } cases[] = {
        {1.0f, false, 0.5f, 0.5f}, {2.0f, false, 0.5f, 1.0f}, {0.0f, false, 0.5f, 0.0f},
        {-1.0f, false, 0.5f, 0.0f}, {1.0f, true, 0.25f, 0.5f}, {0.5f, true, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.animatorSpeed << " running " << c.running);
        // Puts every case back at Idle with time 0 and Run false, whatever the case before it did.
        animator->rebind();
        if (c.running) {
            animator->setBool("Run", true);
            // Enters Run with a zero step, so the state time measured below comes from the case's
            // own step alone.
            animator->update(0);
            ASSERT_EQ(animator->currentStateName(), "Run");
        }
        animator->speed = c.animatorSpeed;
        animator->update(c.dt);
        EXPECT_NEAR(animator->stateTime(), c.expectedTime, 1e-5f);
        // Set back by hand, so that the next case does not depend on rebind restoring the speed.
        animator->speed = 1;
    }
}

TEST_F(AnimatorTest, NonFiniteOrNegativeStepsCountAsZero) {
    for (float dt : {-1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        // There is no rebind between the steps: time has to be 0 after each one. A NaN added once
        // would stay in the state time for good.
        animator->update(dt);
        EXPECT_FLOAT_EQ(animator->stateTime(), 0.0f) << dt;
    }
}

TEST_F(AnimatorTest, FrozenAnimatorDoesNotReachItsExitTime) {
    animator->setTrigger("Blow");
    animator->update(0);
    animator->speed = 0;
    // Ten seconds pass where Fall would leave after one, but at speed 0 the state time does not
    // grow, so the exit time is never met.
    for (int i = 0; i < 10; ++i) animator->update(1.0f);
    EXPECT_EQ(animator->currentStateName(), "Fall");
}

TEST_F(AnimatorTest, RebindRestoresDefaultsEntryStateAndTime) {
    animator->setBool("Run", true);
    animator->setBool("Grounded", false);
    animator->update(0.1f);
    // The first update only entered Run at time 0; this one gives the state some time for rebind
    // to clear.
    animator->update(0.3f);
    // Set after the last update, so the trigger is still waiting when rebind is called and rebind
    // itself has to clear it.
    animator->setTrigger("Blow");
    ASSERT_EQ(animator->currentStateName(), "Run");
    animator->rebind();
    EXPECT_EQ(animator->currentStateName(), "Idle");
    EXPECT_FLOAT_EQ(animator->stateTime(), 0.0f);
    EXPECT_FALSE(animator->getBool("Run"));
    EXPECT_TRUE(animator->getBool("Grounded"));  // its declared default
    EXPECT_FALSE(animator->getBool("Blow"));
    animator->update(0);  // the level reset's zero-time update changes nothing
    EXPECT_EQ(animator->currentStateName(), "Idle");
    // Everything used here is declared with the matching kind, so neither the setters nor rebind
    // have a reason to warn.
    EXPECT_EQ(warnings(), 0);
}

// Each misuse must be reported once, name the parameter or state and the animator concerned, and
// leave the animator as it was.
TEST_F(AnimatorTest, UndeclaredOrMismatchedParameterLogsOneWarningAndDoesNothing) {
    struct Case {
        const char* name;
        std::function<void(Animator&)> act;
        // The name expected in the message, in single quotes. For play it is a state name, not a
        // parameter.
        const char* parameter;
    } cases[] = {
        {"setBool unknown", [](Animator& a) { a.setBool("Walk", true); }, "Walk"},
        {"getBool unknown", [](Animator& a) { EXPECT_FALSE(a.getBool("Walk")); }, "Walk"},
        {"setTrigger unknown", [](Animator& a) { a.setTrigger("Jump"); }, "Jump"},
        {"resetTrigger unknown", [](Animator& a) { a.resetTrigger("Jump"); }, "Jump"},
        {"setTrigger on a bool", [](Animator& a) { a.setTrigger("Run"); }, "Run"},
        {"setBool on a trigger", [](Animator& a) { a.setBool("Blow", true); }, "Blow"},
        {"play unknown state", [](Animator& a) { a.play("Swim"); }, "Swim"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        animator->rebind();
        // Cleared after rebind, so that only messages from the call under test are counted.
        Log::clearCapture();
        c.act(*animator);
        // An assertion, because the lines below index the first message and need it to exist.
        ASSERT_EQ(Log::captured().size(), 1u);
        EXPECT_EQ(Log::captured()[0].level, LogLevel::Warning);
        // The quotes are part of the search: without them 'Run' would also be found inside
        // "Runner".
        EXPECT_NE(Log::captured()[0].text.find(std::string("'") + c.parameter + "'"), std::string::npos)
            << Log::captured()[0].text;
        // Object and controller are both called Runner, so this accepts either of the two names.
        EXPECT_NE(Log::captured()[0].text.find("Runner"), std::string::npos);
        // An update follows, because a setter that wrongly took effect might only show there: had
        // setTrigger switched the bool Run on, Idle would now change to Run.
        animator->update(0.1f);
        EXPECT_EQ(animator->currentStateName(), "Idle");
        EXPECT_FALSE(animator->getBool("Run"));
        EXPECT_FALSE(animator->getBool("Blow"));
    }
    // Bools and triggers both count as declared parameters.
    EXPECT_TRUE(animator->hasParameter("Run"));
    EXPECT_TRUE(animator->hasParameter("Blow"));
    EXPECT_FALSE(animator->hasParameter("Walk"));
}

TEST_F(AnimatorTest, WithoutControllerEverythingIsANoOp) {
    Animator& bare = scene.createObject("Prop").addComponent<Animator>();
    Log::clearCapture();
    bare.setBool("Run", true);
    bare.setTrigger("Blow");
    bare.update(1.0f);
    bare.rebind();
    // One warning each from setBool and setTrigger; update and rebind stay quiet without a
    // controller.
    EXPECT_EQ(warnings(), 2);
    // With no controller there is no state, so the name is empty and the clip is null.
    EXPECT_EQ(bare.currentStateName(), "");
    EXPECT_EQ(bare.currentClip(), nullptr);
    EXPECT_FALSE(bare.hasParameter("Run"));
}

TEST_F(AnimatorTest, OverrideReplacesTheNamedClipWherePlayed) {
    auto base = runnerController();
    animator->setController(base);
    animator->setBool("Run", true);
    animator->update(0.1f);
    // Built over the very controller the animator already runs; that is why installing it keeps
    // the state.
    auto overrides = std::make_shared<AnimatorOverrideController>(base);
    animator->setOverrides(overrides);
    // Over the same controller the state and parameters stay.
    EXPECT_EQ(animator->currentStateName(), "Run");
    EXPECT_TRUE(animator->getBool("Run"));

    auto salsa = AnimationClip::make("salsa", 2.0f);
    overrides->overrideClip("dance1", salsa);
    animator->setBool("Run", false);
    // Run to Idle has to happen in an update of its own, as Fun only leads on from Idle and one
    // update takes one transition.
    animator->update(0);
    animator->setTrigger("Fun");
    animator->update(0);
    ASSERT_EQ(animator->currentStateName(), "Dance");
    // Compared by address: the state still names dance1, but the clip it plays is the override
    // object itself.
    EXPECT_EQ(animator->currentClip(), salsa.get());
    animator->update(1.0f);
    // 1 s of the 2 s salsa is 0.5; measured against the 4 s base clip it would be 0.25.
    EXPECT_NEAR(animator->normalizedTime(), 0.5f, 1e-5f);  // the override's length

    // Another animator on the bare controller still plays the base clip.
    Animator& other = scene.createObject("Other").addComponent<Animator>();
    other.setController(base);
    // play enters the state directly, with no trigger and no update.
    other.play("Dance");
    EXPECT_EQ(other.currentClip()->name, "dance1");

    // A later replacement takes effect at once; null removes it.
    auto tango = AnimationClip::make("tango", 3.0f);
    // setOverrides is not called again: the animator shares the override object and sees the
    // change through it.
    overrides->overrideClip("dance1", tango);
    EXPECT_EQ(animator->currentClip(), tango.get());
    overrides->overrideClip("dance1", nullptr);
    EXPECT_EQ(animator->currentClip()->name, "dance1");
    // Clips that are not overridden resolve to the base.
    EXPECT_EQ(overrides->resolve("run")->name, "run");
}

TEST_F(AnimatorTest, OverridingAClipTheBaseLacksLogsAndChangesNothing) {
    auto overrides = std::make_shared<AnimatorOverrideController>(runnerController());
    Log::clearCapture();
    overrides->overrideClip("dance9", AnimationClip::make("salsa"));
    ASSERT_EQ(Log::captured().size(), 1u);
    EXPECT_NE(Log::captured()[0].text.find("'dance9'"), std::string::npos);
    // The refused override is not stored either. Overrides need a base to check names against, so
    // a null base throws.
    EXPECT_EQ(overrides->overrideCount(), 0u);
    EXPECT_THROW(AnimatorOverrideController(nullptr), std::invalid_argument);
}

TEST_F(AnimatorTest, OverridesOverAnotherControllerRebindToIt) {
    animator->setBool("Run", true);
    animator->update(0.1f);
    // Unlike the runner it has one state and no parameters, which makes a leftover from the old
    // controller easy to see.
    auto dancer = AnimatorControllerBuilder("Dancer")
                      .state("Dance", AnimationClip::make("dance1", 2.0f))
                      .build();
    auto overrides = std::make_shared<AnimatorOverrideController>(dancer);
    overrides->overrideClip("dance1", AnimationClip::make("salsa", 2.0f));
    animator->setOverrides(overrides);
    EXPECT_EQ(animator->controller(), dancer);
    // Another base controller means starting over: the animator leaves Run for the new entry
    // state, and the parameter Run is gone.
    EXPECT_EQ(animator->currentStateName(), "Dance");
    EXPECT_EQ(animator->currentClip()->name, "salsa");
    EXPECT_FALSE(animator->hasParameter("Run"));
    // Installing a plain controller drops the overrides.
    animator->setController(dancer);
    EXPECT_EQ(animator->currentClip()->name, "dance1");
}

TEST(AnimatorControllerBuilderTest, AuthoringMistakesThrowNamingTheCulprit) {
    using B = AnimatorControllerBuilder;
    // Each row holds one mistake and a piece of text the exception has to contain, so that the
    // author of a controller can find the spot.
    struct Case {
        const char* culprit;
        // Rows without build() must throw in the chained call itself. The others are allowed to
        // throw as late as build(), where the whole controller is known.
        std::function<void()> build;
    } cases[] = {
        {"no states", [] { B("c").build(); }},
        {"'Run'", [] { B("c").boolParameter("Run").trigger("Run"); }},
        {"'Idle'", [] { B("c").state("Idle", "").state("Idle", ""); }},
        {"'walk'", [] { B("c").state("Idle", "walk").build(); }},
        {"'Swim'", [] { B("c").state("Idle", "").entry("Swim").build(); }},
        {"'Run'", [] { B("c").state("Idle", "").transition("Idle", "Run").exitTime(1).build(); }},
        {"'Jump'", [] { B("c").state("Idle", "").anyState("Idle", true).whenTrigger("Jump").build(); }},
        {"not a bool", [] { B("c").trigger("Blow").state("A", "").anyState("A").whenBool("Blow", true).build(); }},
        {"not a trigger", [] { B("c").boolParameter("Run").state("A", "").anyState("A").whenTrigger("Run").build(); }},
        {"neither conditions nor exit time", [] { B("c").state("A", "").state("B", "").transition("A", "B").build(); }},
        {"before any transition", [] { B("c").whenBool("Run", true); }},
        {"exit time", [] { B("c").state("A", "").transition("A", "A").exitTime(-1); }},
        {"two different clips", [] { B("c").clip(AnimationClip::make("a")).clip(AnimationClip::make("a")); }},
    };
    for (auto& c : cases) {
        try {
            c.build();
            // Records a failure and lets the loop go on, so one row that fails to throw does not
            // hide the rest. An exception of another type is not caught here and ends the test.
            ADD_FAILURE() << "no error for " << c.culprit;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.culprit), std::string::npos) << e.what();
        }
    }
}

TEST(AnimatorControllerBuilderTest, FirstStateIsTheDefaultEntry) {
    auto c = AnimatorControllerBuilder("c").state("A", "").state("B", "").build();
    // States are numbered from 0 in the order they are declared, and without a call to entry()
    // number 0 is the entry. An unknown name gives -1.
    EXPECT_EQ(c->entryState(), 0);
    EXPECT_EQ(c->stateIndex("B"), 1);
    EXPECT_EQ(c->stateIndex("Z"), -1);
}

// --- the system -------------------------------------------------------------------

class AnimatorSystemTest : public ::testing::Test {
protected:
    // The stderr switch is static and outlives the test, so TearDown has to turn it back on for
    // the tests that follow.
    void SetUp() override {
        Log::setStderr(false);
        // The clip is far longer than the time any of these tests steps, so state time is simply
        // the time played, with no wrap to allow for.
        controller = AnimatorControllerBuilder("Clock").state("Tick", AnimationClip::make("tick", 10.0f)).build();
    }
    void TearDown() override { Log::setStderr(true); }
    // Adds an animator on the shared controller. With a parent given, its object is a child, so it
    // can be hidden by deactivating the parent.
    Animator& make(const std::string& name, GameObject* parent = nullptr) {
        Animator& a = scene.createObject(name, parent).addComponent<Animator>();
        a.setController(controller);
        return a;
    }
    Scene scene;
    std::shared_ptr<const AnimatorController> controller;
};

TEST_F(AnimatorSystemTest, AdvancesActiveEnabledAnimatorsByScaledFrameTime) {
    Animator& running = make("running");
    Animator& disabled = make("disabled");
    GameObject& hiddenParent = scene.createObject("hidden");
    Animator& hidden = make("hidden child", &hiddenParent);
    disabled.setEnabled(false);
    hiddenParent.setActive(false);
    scene.frame(0.1f);
    scene.time().timeScale = 0.5f;
    scene.frame(0.2f);
    // 0.1 * 1 + 0.2 * 0.5 = 0.2: the time scale applies to the frames stepped after it was set.
    EXPECT_NEAR(running.stateTime(), 0.2f, 1e-5f);
    EXPECT_FLOAT_EQ(disabled.stateTime(), 0.0f);
    EXPECT_FLOAT_EQ(hidden.stateTime(), 0.0f);
    // Re-enabled ones run again.
    disabled.setEnabled(true);
    hiddenParent.setActive(true);
    scene.time().timeScale = 1;
    scene.frame(0.1f);
    // Just the last frame counts: time missed while disabled or hidden is not made up.
    EXPECT_NEAR(disabled.stateTime(), 0.1f, 1e-5f);
    EXPECT_NEAR(hidden.stateTime(), 0.1f, 1e-5f);
    EXPECT_EQ(scene.system<AnimatorSystem>().count(), 3u);
}

TEST_F(AnimatorSystemTest, DestroyedAndClonedAnimators) {
    Animator& doomed = make("doomed");
    scene.destroy(doomed.gameObject());
    // A frame is stepped before the count is read, so the test does not require destroy to remove
    // the animator on the spot.
    scene.frame(0.1f);
    EXPECT_EQ(scene.system<AnimatorSystem>().count(), 0u);

    GameObject& tpl = scene.createTemplate("enemy");
    tpl.addComponent<Animator>().setController(controller);
    scene.frame(0.1f);  // a template never plays
    EXPECT_FLOAT_EQ(tpl.getComponent<Animator>()->stateTime(), 0.0f);
    GameObject& clone = scene.instantiate(tpl);
    scene.frame(0.1f);
    // The clone got its controller from the template, as none is set on it here, and its time
    // starts at 0.
    EXPECT_NEAR(clone.getComponent<Animator>()->stateTime(), 0.1f, 1e-5f);
    EXPECT_FLOAT_EQ(tpl.getComponent<Animator>()->stateTime(), 0.0f);
}

}  // namespace
