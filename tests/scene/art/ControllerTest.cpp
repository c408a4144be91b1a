/*
 * Drives the runner, enemy, giant and dancing giant controllers with parameter changes and checks
 * which state the animator ends up in. Most tests are scripts: a list of steps, each with an
 * action, a wait and an expected state, run in order on one animator. State carries over from step
 * to step, so a later expectation depends on the parameters set before it. The remaining tests
 * check the declared parameters, a trigger being used up, and clip replacement through overrides.
 * Time moves only by explicit updates of 1/60 s, not by scene frames.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/Tags.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorOverrideController.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "scene/art/AnimatorControllers.h"
#include "scene/art/FigurePose.h"
#include "support/CapturedLog.h"

using namespace engine;

namespace {

class ControllerTest : public ::testing::Test {
protected:
    // Declared before the scene, so capturing starts before the scene is built and ends after it
    // is destroyed.
    testsupport::CapturedLog capturedLog;
    Animator& make(std::shared_ptr<const AnimatorController> c) {
        Animator& a = scene.createObject("A").addComponent<Animator>();
        a.setController(std::move(c));
        return a;
    }
    static void step(Animator& a, float seconds) {
        // Adding 0.5 before the cast rounds to the nearest step count: 0.75 s gives 45 updates.
        // Plain truncation would lose a step whenever the float product lands just below a whole
        // number.
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) a.update(1.0f / 60);
    }
    Scene scene;
};

// One step of a scripted sequence: do something, wait, expect a state.
struct Step {
    // May be empty, for a step that only waits.
    std::function<void(Animator&)> action;
    float wait;
    const char* state;
};

// ASSERT_EQ returns from this function at the first wrong state, so later steps don't report
// follow-on failures. It also requires the function to return void.
void play(Animator& a, const std::vector<Step>& steps, const char* story) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].action) steps[i].action(a);
        for (int k = 0; k < static_cast<int>(steps[i].wait * 60 + 0.5f); ++k) a.update(1.0f / 60);
        // A step with a wait of 0 makes no pass through the loop, so this is the only update it
        // gets outside its action.
        a.update(0);
        ASSERT_EQ(a.currentStateName(), steps[i].state) << story << ", step " << i;
    }
}

auto setBool(const char* name, bool v) {
    // Only the pointer is captured, so the name must outlive the step; the callers pass string
    // literals.
    return [=](Animator& a) { a.setBool(name, v); };
}
auto trigger(const char* name) {
    return [=](Animator& a) { a.setTrigger(name); };
}

}  // namespace

TEST_F(ControllerTest, ControllersDeclareTheParametersTheGameSets) {
    struct Want {
        std::shared_ptr<const AnimatorController> controller;
        std::vector<std::pair<const char*, ParameterKind>> params;
    };
    namespace P = AnimatorParameters;
    const Want wants[] = {
        {art::makeAnimatorControllerRunner(),
         {{P::Run, ParameterKind::Bool},
          {P::Walk, ParameterKind::Bool},
          {P::Stretch, ParameterKind::Bool},
          {P::HorizontalPunch, ParameterKind::Bool},
          {P::Blow, ParameterKind::Trigger},
          {P::PunchingWhileRuning, ParameterKind::Trigger},
          {P::Jump, ParameterKind::Trigger},
          {P::Idle, ParameterKind::Trigger},
          {P::Tumble, ParameterKind::Trigger},
          {P::Fun, ParameterKind::Trigger}}},
        {art::makeAnimatorControllerEnemy(), {{P::Blow, ParameterKind::Trigger}}},
        {art::makeAnimatorControllerGiant(), {{P::Blow, ParameterKind::Trigger}, {P::Die, ParameterKind::Trigger}}},
    };
    for (const Want& w : wants) {
        // The equal count together with the lookups below means the controller has no parameter
        // beyond the wanted ones.
        EXPECT_EQ(w.controller->parameters().size(), w.params.size()) << w.controller->name();
        for (auto& [name, kind] : w.params) {
            const int i = w.controller->parameterIndex(name);
            // A negative index means the name is unknown, so the test has to stop here before
            // using it as a subscript.
            ASSERT_GE(i, 0) << w.controller->name() << " lacks " << name;
            EXPECT_EQ(w.controller->parameters()[i].kind, kind) << name;
            EXPECT_FALSE(w.controller->parameters()[i].defaultValue) << name;
        }
        // Every state is one the figures can pose.
        for (auto& s : w.controller->states()) {
            // Idle is exempt because it is the one state expected to have the Idle pose.
            if (s.name != "Idle") {
                EXPECT_NE(art::poseKindForState(s.name), art::PoseKind::Idle) << s.name;
            }
        }
    }
}

TEST_F(ControllerTest, TheRunnerRunsAndPunchesOnTheTrack) {
    // The waits bracket the punch length. Retriggered after 0.2 s, it is still punching 0.3 s
    // later but back in Run after 0.6 s, so a punch returns by itself without another parameter
    // change.
    play(make(art::makeAnimatorControllerRunner()),
         {
             {nullptr, 0.5f, "Idle"},
             {setBool("Run", true), 0.1f, "Run"},
             {trigger("PunchingWhileRuning"), 0.1f, "PunchingWhileRuning"},
             {nullptr, 0.5f, "Run"},
             {trigger("PunchingWhileRuning"), 0.2f, "PunchingWhileRuning"},
             {trigger("PunchingWhileRuning"), 0.3f, "PunchingWhileRuning"},  // a new punch restarts it
             {nullptr, 0.3f, "Run"},
             {setBool("Run", false), 0.1f, "Idle"},
         },
         "run");
}

TEST_F(ControllerTest, TheRunnerFallsWhenTheRunIsLost) {
    play(make(art::makeAnimatorControllerRunner()),
         {
             {setBool("Run", true), 0.5f, "Run"},
             {[](Animator& a) {
                  // Both parameters change before the next update, so the controller sees them
                  // together and has to choose Blow over the way back to Idle. Blow then holds for
                  // 3 s, until the rebind.
                  a.setBool("Run", false);
                  a.setTrigger("Blow");
              },
              0.1f, "Blow"},
             {nullptr, 3.0f, "Blow"},
             {[](Animator& a) {
                  a.rebind();
                  a.update(0);
              },
              0.0f, "Idle"},
         },
         "lost");
}

TEST_F(ControllerTest, TheRunnerGoesThroughTheFinale) {
    // The finale's own timing: Jump, Walk at 0.75 s, Tumble at 2 s, Idle at 2.25 s, then
    // the giant hit (Stretch) and the final punch; the level end rebinds and celebrates.
    play(make(art::makeAnimatorControllerRunner()),
         {
             {setBool("Run", true), 1.0f, "Run"},
             {[](Animator& a) {
                  a.setBool("Run", false);
                  a.setTrigger("Jump");
              },
              0.75f, "Jump"},
             {setBool("Walk", true), 1.25f, "Walk"},
             {trigger("Tumble"), 0.25f, "Tumble"},
             {trigger("Idle"), 0.5f, "Tumble"},  // the flip is not cut short
             {nullptr, 0.5f, "Idle"},
             {nullptr, 1.0f, "Idle"},
             {setBool("Stretch", true), 1.0f, "Stretch"},
             {setBool("HorizontalPunch", true), 0.1f, "HorizontalPunch"},
             {nullptr, 3.0f, "HorizontalPunch"},  // and stays, no flicker back to Stretch
             {[](Animator& a) {
                  // The zero-length update settles the animator after the rebind, and only then is
                  // Fun triggered. The script never sets Walk, Stretch or HorizontalPunch back to
                  // false, yet Fun has to hold for 3 s.
                  a.rebind();
                  a.update(0);
                  a.setTrigger("Fun");
              },
              0.1f, "Fun"},
             {nullptr, 3.0f, "Fun"},
         },
         "finale");
}

TEST_F(ControllerTest, TheIdleTriggerDoesNotLingerAfterTheFinale) {
    Animator& a = make(art::makeAnimatorControllerRunner());
    a.setTrigger("Jump");
    step(a, 0.5f);
    a.setBool("Walk", true);
    step(a, 0.5f);
    a.setTrigger("Tumble");
    step(a, 0.2f);
    // Set 0.2 s into the Tumble, while the flip is still playing, so the trigger has to wait for
    // the flip to finish.
    a.setTrigger("Idle");
    step(a, 1.5f);
    EXPECT_EQ(a.currentStateName(), "Idle");
    // On a trigger, getBool tells whether it is still pending. One left set could fire a later
    // transition nobody asked for.
    EXPECT_FALSE(a.getBool("Idle")) << "the Tumble's way back used it up";
}

TEST_F(ControllerTest, TheEnemyIsThrownAway) {
    // The second Blow arrives when the enemy is already in that state and must not lead out of it.
    play(make(art::makeAnimatorControllerEnemy()),
         {{nullptr, 1.0f, "Idle"}, {trigger("Blow"), 0.1f, "Blow"}, {trigger("Blow"), 3.0f, "Blow"}}, "enemy");
}

TEST_F(ControllerTest, TheGiantIsHitThenLiesDown) {
    // The speed stays at 0.3 for the rest of the script, so Die must be entered within 0.1 s even
    // in slow motion.
    play(make(art::makeAnimatorControllerGiant()),
         {
             {nullptr, 1.0f, "Idle"},
             {trigger("Blow"), 0.1f, "Blow"},
             {[](Animator& a) { a.speed = 0.3f; }, 2.0f, "Blow"},
             {trigger("Die"), 0.1f, "Die"},
             {trigger("Blow"), 2.0f, "Die"},  // a late punch does not stand it up again
         },
         "giant");
}

TEST_F(ControllerTest, TheDancersClipIsTheOneTheDanceChangerReplaces) {
    auto base = art::makeAnimatorControllerDancingGiant();
    Animator& a = make(base);
    EXPECT_EQ(a.currentStateName(), "dance1");
    ASSERT_NE(a.currentClip(), nullptr);
    EXPECT_EQ(a.currentClip()->name, AnimationClips::dance1);

    const std::vector<ClipPtr> dances = art::makeDanceClips();
    ASSERT_GE(dances.size(), 3u);
    const char* names[] = {"dance_a", "dance_b", "dance_c", "dance_d"};
    // The loop below indexes names by dance, so the two sizes must agree first.
    ASSERT_EQ(dances.size(), 4u);
    auto overrides = std::make_shared<AnimatorOverrideController>(base);
    // The overrides are attached while still empty. Each replacement made afterwards has to show
    // in currentClip() at once, with no update in between, while the state keeps its name.
    a.setOverrides(overrides);
    for (std::size_t i = 0; i < dances.size(); ++i) {
        EXPECT_EQ(dances[i]->name, names[i]);
        EXPECT_TRUE(dances[i]->loop);
        overrides->overrideClip(AnimationClips::dance1, dances[i]);
        EXPECT_EQ(a.currentStateName(), "dance1");
        EXPECT_EQ(a.currentClip()->name, names[i]);
    }
    EXPECT_TRUE(Log::captured().empty());
}
