// The end of a level: the pane column, the finale's timeline, the giant and the tap
// frenzy, the fall through the panes, the rewards, and whole levels one after another.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/Autoplay.h"
#include "core/NumberFormat.h"
#include "core/Tags.h"
#include "platform/ads/ScriptedAdNetwork.h"
#include "platform/animation/Animator.h"
#include "platform/path/Path.h"
#include "platform/path/PathFollower.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TextLabel.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ScreenText.h"
#include "platform/ui/UISystem.h"
#include "support/RenderFixture.h"
#include "support/SceneFixture.h"
#include "platform/ui/UILayout.h"
#include "services/ADManager.h"
#include "services/SoundManager.h"
#include "ui/AnimationManager.h"
#include "world/CreateGlasses.h"
#include "world/GiantEnemy.h"
#include "world/LevelGenerate.h"
#include "world/PlayerTrigger.h"

namespace {

using engine::Vec3;
namespace P = AnimatorParameters;

// The helpers build on each other: reachFinale() stages the run, reachTapScreen() waits on from
// there, and reachLevelEnd() adds taps and waits for the rewards. Each of them ends up in build(),
// so a new scene replaces the old one and references taken before the call must be fetched again.
class FinaleTest : public SceneFixture {
protected:
    // The ad network is set outside the scene and would stay in place for the next test, so it is
    // cleared here, after the fixture has taken the scene down. Tests that expect no ad rely on
    // this.
    void TearDown() override {
        SceneFixture::TearDown();
        engine::Ads::set(nullptr);
    }

    engine::PathFollower& runner() { return *game().characterSpline; }
    // Looked up from the current level on each call, so after a level change it gives the new
    // level's column. A reference kept across the change would still mean the old one.
    CreateGlasses& glasses() {
        return *game().splineLevel->getComponent<LevelGenerate>()->ring->getComponent<CreateGlasses>();
    }
    engine::GameObject& giant() { return *glasses().giantEnemy; }
    engine::Animator& runnerAnimator() { return *game().characterAnimator; }
    bool shown(const engine::Ref<engine::Canvas>& canvas) { return canvas && canvas->isActiveAndEnabled(); }
    // A broken pane is either a reference that has gone empty or an object still waiting to be
    // destroyed. Counting both gives the same number in the frame of the crash and in later ones.
    int brokenPanes() {
        int n = 0;
        for (const auto& pane : glasses().glasses) n += !pane || pane->pendingDestroy();
        return n;
    }

    // A level built and its giant bound, the run started a step before the end of the
    // path with the given power (the gates and enemies are behind it); returns when the
    // finale has begun.
    void reachFinale(float power = 50) {
        // build() alone is not enough: the giant is bound about two seconds after the level is
        // built, and the finale needs it. One frame plus 2.1 s passes that point before the run
        // starts.
        build();
        frames(1);
        seconds(2.1f);
        game().PlayGame();
        const float length = runner().path->length();
        // Runner and camera rig follow the path separately, so both are moved to the same
        // distance. Moving one alone would leave the camera far behind when the finale takes it
        // over.
        runner().restart(length - 0.5f);
        game().cameraParent->restart(length - 0.5f);
        // The jump along the path is not a movement to be tested for contacts. Clearing the sweep
        // keeps the gates and enemies between the old and new place from being hit, which would
        // change the power.
        for (auto* c : game().characterObj->getComponents<engine::Collider>()) c->resetSweep();
        game().punchValue = power;
        // The pane rule reads punchRange, not punchValue, so the range is brought up to date after
        // the power is set by hand. A power of 700, for example, gives a range of 7.
        game().PunchRange();
        while (!game().gameOver) frames(1);
        // The zero point for until() and sinceFinale(). It is taken in the first frame that shows
        // gameOver, so the times in the tests are accurate to about a frame.
        finaleStart = scene->time().time;
    }
    // Game seconds since the finale began.
    double sinceFinale() const { return scene->time().time - finaleStart; }
    // The small tolerance absorbs rounding in the summed frame times; without it a time that falls
    // just short of t would cost one more frame. A t already in the past runs no frame.
    void until(double t) {
        while (sinceFinale() + 1e-6 < t) frames(1);
    }
    // From the finale to the moment the tap screen opens.
    void reachTapScreen(float power = 50) {
        // The wait is bounded at 600 frames so that a tap screen that does not open fails the test
        // instead of hanging it. A failed ASSERT leaves this helper, not the test that called it.
        reachFinale(power);
        for (int i = 0; i < 60 * 10 && !shown(ui().clickCanvas); ++i) frames(1);
        ASSERT_TRUE(shown(ui().clickCanvas)) << "the tap screen opens";
    }
    // Taps the tap button as a player does: a press, and its release a frame later.
    void tap() {
        // Press and release need a frame each to be seen as separate events, so one tap takes two
        // frames. Twenty taps take 40 frames, which fits well inside the three-second countdown.
        scene->input().press({540, 700});
        frames(1);
        scene->input().release({540, 700});
        frames(1);
    }
    // From the finale to the level-end screen with both amounts on it.
    void reachLevelEnd(float power = 50, int taps = 0) {
        // The taps start right after the tap screen opens, while the countdown still accepts them.
        // RewardOffered() is the condition waited for, as the canvas alone does not show that both
        // amounts are ready.
        reachTapScreen(power);
        for (int i = 0; i < taps; ++i) tap();
        for (int i = 0; i < 60 * 20 && !ui().RewardOffered(); ++i) frames(1);
        ASSERT_TRUE(ui().RewardOffered()) << "the level-end screen opens";
    }

    // Where the camera rests during a run: the rig's follow object.
    engine::GameObject* cameraRest() { return &game().cameraParent->gameObject().child(0); }

    double finaleStart = 0;
};

// --- the pane column ---------------------------------------------------------------------

TEST_F(FinaleTest, TheColumnHoldsNineteenLabelledPanes) {
    // The multipliers rise by a half from pane to pane, so 19 panes run from 1X to 10X. Each pane
    // hangs 10 units below the one before: the last is 180 units under the first.
    build();
    frames(2);
    CreateGlasses& c = glasses();
    ASSERT_EQ(c.glasses.size(), 19u);
    const std::string labels[19] = {"1X", "1.5X", "2X", "2.5X", "3X", "3.5X", "4X", "4.5X", "5X", "5.5X",
                                    "6X", "6.5X", "7X", "7.5X", "8X", "8.5X", "9X", "9.5X", "10X"};
    const float top = c.glasses[0]->localPosition().y;
    for (int i = 0; i < 19; ++i) {
        SCOPED_TRACE(i);
        engine::GameObject& pane = *c.glasses[static_cast<std::size_t>(i)];
        EXPECT_EQ(pane.parent(), c.glassesParent.get());
        EXPECT_EQ(pane.child(0).getComponent<engine::TextLabel>()->text, labels[i]);
        EXPECT_EQ(pane.getComponent<engine::MeshRenderer>()->material, c.glassesMaterials[static_cast<std::size_t>(i)]);
        EXPECT_FLOAT_EQ(pane.localPosition().y, top - 10.0f * static_cast<float>(i));
    }
}

TEST_F(FinaleTest, ThePaneRule) {
    build();
    frames(2);
    // The rows fit n = range + 1 + taps / 2, cut to a whole number at the end: 2.9 + 1 + 1.5 = 5.4
    // gives 5. The multiplier is 1 + n / 2, so 5 gives 3.5. Taps above 20 are cut to 20, and n =
    // 20 gives 10, not 11.
    const struct {
        float range, taps;
        int n;             // panes that break
        float times;       // multiplier
        float tapsAfter;   // clickCount after the rule
    } cases[] = {
        {0, 0, 1, 1.5f, 0},     {0, 1, 1, 1.5f, 1},      {0, 2, 2, 2.0f, 2},      {2.9f, 3, 5, 3.5f, 3},
        {4, 12, 11, 6.5f, 12},  {9, 16, 18, 10.0f, 16},  {9, 18, 19, 10.5f, 18},  {9, 20, 20, 10.0f, 20},
        {9, 35, 20, 10.0f, 20}, {0, 20, 11, 6.5f, 20},   {8.99f, 17, 18, 10.0f, 17},
    };
    // The rows share one column, so each call must also undo the tags of the row before. Going
    // from n = 20 to n = 11 needs panes turned back from glass to floor.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "range " << c.range << " taps " << c.taps);
        game().punchRange = c.range;
        ui().clickCount = c.taps;
        glasses().ExplosionsGlasses();
        EXPECT_EQ(glasses().explodeGlasses, static_cast<float>(c.n));
        EXPECT_FLOAT_EQ(game().howManyTimes, c.times);
        EXPECT_EQ(ui().clickCount, c.tapsAfter);
        int glass = 0, firstFloor = -1;
        for (int i = 0; i < 19; ++i) {
            const bool isGlass = glasses().glasses[static_cast<std::size_t>(i)]->compareTag(Tags::glass);
            glass += isGlass;
            if (!isGlass && firstFloor < 0) firstFloor = i;
            if (!isGlass) {
                EXPECT_TRUE(glasses().glasses[static_cast<std::size_t>(i)]->compareTag(Tags::floor)) << i;
            }
        }
        // The two checks belong together. If the first floor pane has index k and there are k
        // glass panes in all, the glass is exactly the top k with none below. With n = 19 or 20
        // the limit of 18 still leaves the last pane solid.
        EXPECT_EQ(glass, std::min(c.n, 18));
        EXPECT_EQ(firstFloor, std::min(c.n, 18)) << "the giant rests on the first solid pane";
    }
}

// --- the finale --------------------------------------------------------------------------

TEST_F(FinaleTest, TheFinaleTimeline) {
    reachFinale();
    const int inRing = SoundManager::Instance()->inRingSound->playCount();
    EXPECT_GE(inRing, 1) << "the in-ring sound plays at once";
    EXPECT_FALSE(ui().largePlayButton->activeSelf());
    EXPECT_EQ(game().mainCamera->parent(), &*game().giantDancer);
    EXPECT_EQ(game().characterObj->parent(), &*game().ringTransform);
    // The five fields are those of this level's end ring.
    EXPECT_EQ(game().giantDancer.get(), glasses().danceGiantEnemy.get());
    EXPECT_EQ(game().giantTransform.get(), &giant());
    EXPECT_EQ(game().giantEnemyAnimator.get(), giant().getComponent<engine::Animator>());
    EXPECT_EQ(game().windlessParticle.get(), giant().getComponent<GiantEnemy>()->windParticle.get());
    EXPECT_TRUE(game().windlessParticle);
    EXPECT_EQ(game().ringTransform.get(), game().splineLevel->getComponent<LevelGenerate>()->ring.get());

    // Times in this test are taken slightly after an event is due, and slightly before the next
    // one, so that a frame of delay does not matter but a step in the wrong order does.
    until(0.8);
    // Kept as the reference height: the rise is measured against this y, first to show it has not
    // begun at 2.3 s and then that it has added 2.5 by 2.9 s.
    const Vec3 slid = game().characterObj->localPosition();
    EXPECT_NEAR(slid.x, 0.0f, 1e-3f);
    EXPECT_NEAR(slid.z, -3.0f, 1e-3f);
    EXPECT_TRUE(runnerAnimator().getBool(P::Walk)) << "the walk begins at 0.75 s";

    until(1.9);
    EXPECT_LT(game().characterObj->localPosition().z, -0.1f) << "still walking";
    until(2.3);
    const Vec3 camera = game().mainCamera->localPosition();
    EXPECT_NEAR(camera.x, 9.0f, 1e-3f);
    EXPECT_NEAR(camera.y, 10.4f, 1e-3f);
    EXPECT_NEAR(camera.z, 7.5f, 1e-3f);
    EXPECT_NEAR(game().characterObj->localPosition().y, slid.y, 1e-3f) << "the rise waits until 2.5 s";

    until(2.9);
    const Vec3 risen = game().characterObj->localPosition();
    EXPECT_NEAR(risen.y, slid.y + 2.5f, 1e-3f);
    // The bound asks that the walk had come at least to z = -0.9 by 2 s, since -0.9 + 1.8 = 0.9.
    EXPECT_GT(risen.z, 0.9f) << "forward 1.8 from where the walk was at 2 s";
    EXPECT_TRUE(glasses().danceGiantEnemy->activeSelf()) << "the dancer dances until 3.2 s";
    EXPECT_FALSE(giant().activeSelf());

    until(3.3);
    EXPECT_FALSE(glasses().danceGiantEnemy->activeSelf());
    EXPECT_TRUE(giant().activeSelf());
    // The camera hung on the dancer until now. It has to change parent as the dancer is switched
    // off, or it would go inactive together with it.
    EXPECT_EQ(game().mainCamera->parent(), &giant());

    // The runner's tumble meets the giant the moment it appears: it is punched.
    until(3.9);
    EXPECT_EQ(giant().getComponent<engine::Animator>()->currentStateName(), "Blow");
    EXPECT_TRUE(runnerAnimator().getBool(P::Stretch));
    EXPECT_GT(giant().getComponent<engine::Rigidbody>()->velocity.z, 0.0f) << "thrown back";
    const Vec3 above = game().mainCamera->localPosition();
    EXPECT_NEAR(above.x, 0.0f, 1e-3f);
    EXPECT_NEAR(above.y, 12.0f, 1e-3f);
    EXPECT_NEAR(above.z, -3.0f, 1e-3f);
}

TEST_F(FinaleTest, TheGiantStopsWithTheRunnerMountedAndTheFrenzyCounts) {
    reachFinale();
    // The new tag marks the moment the giant is held, so the test waits for the tag and not for a
    // fixed time. Later times are counted from that frame, because the length of the throw can
    // shift.
    until(3.3);
    // It is thrown up and back for a second, then held in the air.
    for (int i = 0; i < 60 * 3 && !giant().compareTag(Tags::giantEnemy2); ++i) frames(1);
    ASSERT_TRUE(giant().compareTag(Tags::giantEnemy2));
    const double frozen = sinceFinale();
    const Vec3 held = giant().position();
    EXPECT_EQ(giant().getComponent<engine::Rigidbody>()->velocity, Vec3(0, 0, 0));
    EXPECT_EQ(game().characterObj->parent(), &giant());
    EXPECT_EQ(ui().time, 0) << "the frenzy opens when the mount is over";
    // Called directly, since the tap screen is still closed and a press on the screen would not
    // reach the button. This tests the guard in the counter itself.
    ui().ClickClick();
    EXPECT_EQ(ui().clickCount, 0) << "a tap before the frenzy counts nothing";

    // The mount ends and the frenzy starts 0.15 s after the giant is held, which is why later
    // times read frozen + 0.15 + something. At 0.2 s the counter is set to 4 but the canvas is not
    // yet up.
    until(frozen + 0.2);
    EXPECT_EQ(ui().time, 4);
    EXPECT_NEAR(game().characterObj->localPosition().y, 5.2f, 1e-3f);
    EXPECT_FALSE(shown(ui().clickCanvas)) << "nothing shows for 0.5 s";
    until(frozen + 0.4);
    EXPECT_FLOAT_EQ(giant().getComponent<engine::Animator>()->speed, 0.3f);

    // The canvas is due 0.15 + 0.5 = 0.65 s after the hold. By then the counter has stepped from
    // 4, so the first number the player sees is 3.
    until(frozen + 0.75);
    ASSERT_TRUE(shown(ui().clickCanvas));
    EXPECT_FALSE(shown(ui().mainMenuCanvas));
    EXPECT_EQ(ui().timeTMP->text, "3");
    EXPECT_TRUE(ui().boxParticle->getComponent<engine::ParticleSystem>()->isPlaying());
    // 22 taps: every one counts on the label, the glow grows on the first 20 only.
    for (int i = 0; i < 22; ++i) tap();
    EXPECT_EQ(ui().clickCount, 22);
    EXPECT_EQ(ui().clickTMP->text, "22");
    // The scale is that of 20 growth steps. Two taps beyond the limit raise the count and the
    // label but must leave the glow as it was.
    EXPECT_NEAR(ui().boxParticle->localScale().x, 0.45f, 1e-4f);
    EXPECT_EQ(giant().position(), held) << "the giant hangs still while the player taps";

    // 0 shows 3 s after 3; then taps are ignored.
    until(frozen + 3.75);
    EXPECT_EQ(ui().timeTMP->text, "0");
    tap();
    EXPECT_EQ(ui().clickCount, 22);

    // The final punch at 4.5 s after the frenzy began, the launch at 4.75 s.
    until(frozen + 0.15 + 4.55);
    EXPECT_TRUE(runnerAnimator().getBool(P::HorizontalPunch));
    EXPECT_EQ(game().characterObj->parent(), &*ui().playerParent);
    EXPECT_TRUE(shown(ui().clickCanvas));
    // The launch is due at 4.75 s and closes the tap screen, while the punch at 4.5 s leaves it
    // open. The two checks on either side pin the closing to the launch.
    until(frozen + 0.15 + 4.85);
    EXPECT_FALSE(shown(ui().clickCanvas));
    until(frozen + 0.15 + 5.3);
    // The cap is applied by the pane rule when it runs, not while tapping, so the count stays at
    // 22 through the frenzy and drops to 20 here.
    EXPECT_EQ(ui().clickCount, 20) << "capped by the launch; the label keeps every tap";
    EXPECT_EQ(ui().clickTMP->text, "22");
    EXPECT_LT(giant().getComponent<engine::Rigidbody>()->velocity.y, -10.0f) << "pushed down";
    EXPECT_FLOAT_EQ(giant().getComponent<engine::Animator>()->speed, 0.7f);
    EXPECT_GT(game().characterObj->position().y, held.y + 5.0f) << "the runner flies up";
}

// The fall: every pane tagged "glass" shatters, the first "floor" pane holds the giant.
TEST_F(FinaleTest, TheGiantBreaksThePanesAndLandsOnTheFirstSolidOne) {
    const struct {
        float power;
        int taps;
        int broken;
    } cases[] = {{0, 0, 1}, {0, 1, 1}, {450, 12, 11}, {900, 20, 18}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "power " << c.power << " taps " << c.taps);
        reachTapScreen(c.power);
        for (int i = 0; i < c.taps; ++i) tap();
        // Play counts are read before the fall and compared as differences, so sounds from earlier
        // in the level do not enter the result.
        const int crashes = SoundManager::Instance()->glassCrash->playCount();
        const int thuds = SoundManager::Instance()->floorSound->playCount();
        engine::Rigidbody& body = *giant().getComponent<engine::Rigidbody>();
        // Zero velocity alone would end the wait at once, because the giant also hangs still
        // during the frenzy. A broken pane shows that the fall has begun, so standing still after
        // that means it has landed.
        for (int i = 0; i < 60 * 12 && !(brokenPanes() > 0 && body.velocity == Vec3(0, 0, 0)); ++i) frames(1);
        ASSERT_EQ(body.velocity, Vec3(0, 0, 0)) << "the giant landed";
        EXPECT_EQ(brokenPanes(), c.broken);
        EXPECT_EQ(SoundManager::Instance()->glassCrash->playCount() - crashes, c.broken) << "a crash per pane";
        EXPECT_EQ(SoundManager::Instance()->floorSound->playCount() - thuds, 1);
        EXPECT_FALSE(body.useGravity);
        // Panes 0 to broken - 1 are gone, so the index equal to the count is the pane under the
        // giant. For 18 broken panes this is the last of the 19.
        const engine::GameObject& rest = *glasses().glasses[static_cast<std::size_t>(c.broken)];
        EXPECT_TRUE(rest.compareTag(Tags::floor));
        EXPECT_FALSE(rest.pendingDestroy());
        const Vec3 held = giant().position();
        frames(2);
        EXPECT_EQ(giant().getComponent<engine::Animator>()->currentStateName(), "Die");
        EXPECT_FALSE(game().windlessParticle->isPlaying()) << "the wind of the fall stops";
        seconds(1.0f);
        EXPECT_FALSE(game().windlessParticle->isPlaying()) << "and stays off, however short the fall";
        EXPECT_NEAR(game().mainCamera->localPosition().y, 10.0f, 1e-3f);
        EXPECT_EQ(giant().position(), held);
    }
}

// The multiplier on the pane the giant lies on stays readable: over the giant and the
// frames below while the camera looks down the column, back in depth when it leaves.
TEST_F(FinaleTest, TheLandedPanesMultiplierStaysInViewUntilTheCameraLeaves) {
    for (const int taps : {0, 12}) {
        SCOPED_TRACE(taps);
        reachTapScreen(50);
        for (int i = 0; i < taps; ++i) tap();
        engine::Rigidbody& body = *giant().getComponent<engine::Rigidbody>();
        while (!(brokenPanes() > 0 && body.velocity == Vec3(0, 0, 0))) frames(1);
        engine::TextLabel* landed = nullptr;
        for (const auto& pane : glasses().glasses)
            if (pane && !pane->pendingDestroy() && pane->compareTag(Tags::floor)) {
                landed = pane->child(0).getComponent<engine::TextLabel>();
                break;
            }
        ASSERT_TRUE(landed);
        EXPECT_FALSE(landed->text.empty());
        EXPECT_FALSE(landed->depthTest) << "drawn over the giant lying on it";
        for (const auto& pane : glasses().glasses) {
            if (!pane || pane->pendingDestroy()) continue;
            for (int i = 0; i < pane->childCount(); ++i) {
                if (const auto* frame = pane->child(i).getComponent<engine::MeshRenderer>()) {
                    EXPECT_LT(frame->sortingOrder, landed->sortingOrder) << "and over every frame";
                }
            }
        }
        seconds(1.3f);
        EXPECT_FALSE(landed->depthTest) << "while the camera is on the column";
        seconds(0.3f);
        EXPECT_TRUE(landed->depthTest) << "and in depth again once it has left";
        EXPECT_EQ(game().mainCamera->parent(), &game().cameraParent->gameObject());
    }
}

// --- the level end ----------------------------------------------------------------------

TEST_F(FinaleTest, TheRewardRule) {
    const struct {
        float power, times;
        int plain, tripled;
    } cases[] = {
        {7, 3.5f, 24, 73},   // 24.5 and 73.5, each truncated
        {0, 10, 0, 0},
        {50, 1.5f, 75, 225},
        {1000, 10, 10000, 30000},
        {1e9f, 10, std::numeric_limits<int>::max(), std::numeric_limits<int>::max()},  // held, never negative
        {std::nanf(""), 2, 0, 0},
        // In 32-bit float, as the game reckons: a power of 7 through "÷3" is 2.3333333, and
        // tripled over multiplier 7 comes to 48.99999 (49 in double); 5/3 over 11, 54.99999.
        {7.0f / 3.0f, 7, 16, 48},
        {5.0f / 3.0f, 11, 18, 54},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.power << " x " << c.times);
        EXPECT_EQ(UIManager::RewardAmount(c.power, c.times, false), c.plain);
        EXPECT_EQ(UIManager::RewardAmount(c.power, c.times, true), c.tripled);
    }
}

TEST_F(FinaleTest, TheLevelEndScreenShowsBothAmounts) {
    reachTapScreen(700);
    for (int i = 0; i < 5; ++i) tap();  // 7 + 1 + 2.5: n = 10, multiplier 6
    engine::Rigidbody& body = *giant().getComponent<engine::Rigidbody>();
    while (!(brokenPanes() > 0 && body.velocity == Vec3(0, 0, 0))) frames(1);
    const double landed = scene->time().time;
    frames(2);
    EXPECT_EQ(runnerAnimator().currentStateName(), "Fun");
    for (const auto& effect : ui().gameEndParticles) EXPECT_TRUE(effect->gameObject().activeSelf());
    EXPECT_FALSE(ui().boxParticle->getComponent<engine::ParticleSystem>()->isPlaying());

    // The runner and camera leave the giant before the end screen opens. At about 1.6 s both have
    // their new parents while the canvas is still closed, which fixes the order of the two steps.
    seconds(1.6f);
    EXPECT_EQ(game().characterObj->parent(), &*game().ringTransform);
    EXPECT_EQ(game().mainCamera->parent(), &game().cameraParent->gameObject());
    EXPECT_FALSE(shown(ui().gameEndCanvas));

    while (!ui().RewardOffered()) frames(1);
    EXPECT_NEAR(scene->time().time - landed, 2.5, 0.05);
    EXPECT_FLOAT_EQ(game().howManyTimes, 6.0f);
    // Power 700 times the multiplier 6 is 4,200, and three times that is 12,600.
    EXPECT_EQ(ui().collectCount, 4200);
    EXPECT_EQ(ui().rewardCount, 12600);
    EXPECT_EQ(ui().collectTMP->text, "4,200");
    EXPECT_EQ(ui().rewardTMP->text, "12,600");
    const nlohmann::json s = state();
    EXPECT_EQ(s["explodeGlasses"], 10);
    EXPECT_EQ(s["clickCount"], 5);
    EXPECT_EQ(s["time"], 0);
    EXPECT_EQ(s["rewardCount"], 12600);
    EXPECT_EQ(s["collectCount"], 4200);
    EXPECT_EQ(s["tapScreen"]["shown"], false);
    EXPECT_EQ(s["tapScreen"]["taps"], "5");
    EXPECT_EQ(s["levelEndScreen"]["shown"], true);
    EXPECT_EQ(s["levelEndScreen"]["rewardOffered"], true);
    EXPECT_EQ(s["levelEndScreen"]["collectButton"], false) << "not yet shown";
    EXPECT_EQ(s["levelEndScreen"]["collect"], "4,200");
    EXPECT_TRUE(shown(ui().gameEndCanvas));
    EXPECT_TRUE(shown(ui().mainMenuCanvas)) << "the gold counter shows during the count-up";
    EXPECT_FALSE(AnimationManager::Instance()->collectButton->activeSelf());
    seconds(2.55f);
    EXPECT_TRUE(AnimationManager::Instance()->collectButton->activeSelf()) << "collect joins 2.5 s later";
}

TEST_F(FinaleTest, CollectCreditsOnceAndSavesBeforeTheCountUp) {
    reachLevelEnd(50);
    // With no taps and power 50 one pane breaks, so the multiplier is 1.5 and the credit 75. The
    // gold must be read before the first button call, which pays at once.
    const int before = prefs().goldInfo;
    const int plain = ui().collectCount;
    ASSERT_GT(plain, 0);
    // Collect twice and the reward in the same frame, then a late ad grant: one credit.
    ui().CollectButton();
    ui().CollectButton();
    ui().RewardButton();
    // This is the call that pays the tripled amount, made without an ad to imitate a grant
    // arriving after the player has collected. It must find the reward already taken.
    ui().GiftAnimation();
    EXPECT_EQ(prefs().goldInfo, before + plain);
    EXPECT_EQ(storedRecord().goldInfo, before + plain) << "saved before anything moves";
    EXPECT_FALSE(ui().collectButton->isInteractable());
    EXPECT_FALSE(ui().rewardButton->isInteractable());
    seconds(0.4f);
    EXPECT_EQ(ui().goldTMP->text, NumberFormat::grouped(before)) << "the count-up starts after 0.5 s";
    // Now 1.25 s after the collect, past both the delay of 0.5 s and the count-up, so the label
    // must show the exact total and not a value on the way.
    seconds(0.85f);
    EXPECT_EQ(ui().goldTMP->text, NumberFormat::grouped(before + plain));
    EXPECT_EQ(AnimationManager::Instance()->coinList.size(), 15u);
}

TEST_F(FinaleTest, TheTripledRewardComesOnlyWithTheAd) {
    // No ad to show: the screen answers again and the player can still collect.
    reachLevelEnd(50);
    // The collect button joins 2.5 s after the screen opens. It is clicked by name below, so it
    // has to be visible first.
    seconds(2.6f);
    const int before = prefs().goldInfo;
    ASSERT_TRUE(scene->system<engine::UISystem>().click("rewardButton"));
    frames(1);
    EXPECT_EQ(prefs().goldInfo, before);
    EXPECT_TRUE(ui().rewardButton->isInteractable());
    ASSERT_TRUE(scene->system<engine::UISystem>().click("collectButton"));
    EXPECT_EQ(prefs().goldInfo, before + ui().collectCount);

    // An ad watched to its end grants the tripled amount.
    auto network = std::make_shared<engine::ScriptedAdNetwork>();
    network->fillAtOnce = true;
    // Set before reachLevelEnd() builds the scene, so the whole level runs with this network and a
    // rewarded ad can be ready when the button is clicked.
    engine::Ads::set(network);
    reachLevelEnd(70);
    seconds(0.5f);
    const int gold = prefs().goldInfo;
    ASSERT_TRUE(scene->system<engine::UISystem>().click("rewardButton"));
    ASSERT_EQ(network->shows(engine::AdFormat::Rewarded), 1);
    EXPECT_EQ(prefs().goldInfo, gold) << "nothing before the ad is watched";
    // Earning the reward and closing the ad are separate events, raised in the order of an ad
    // watched to its end. The credit is checked one frame later. Power 70 at 1.5 gives 105, so the
    // grant is 315.
    network->raiseUserEarnedReward();
    network->raiseClosed(engine::AdFormat::Rewarded);
    frames(1);
    EXPECT_EQ(prefs().goldInfo, gold + ui().rewardCount);
    EXPECT_EQ(storedRecord().goldInfo, gold + ui().rewardCount);
    EXPECT_FALSE(AnimationManager::Instance()->collectButton->activeSelf());
    seconds(1.35f);
    EXPECT_EQ(ui().goldTMP->text, NumberFormat::grouped(gold + ui().rewardCount));
    EXPECT_EQ(AnimationManager::Instance()->coinList.size(), 25u);
}

TEST_F(FinaleTest, AHugeRewardHoldsAtTheLargestGold) {
    PlayerData stored;
    // The stored gold is close to the limit and the reward is the limit itself. Added as plain
    // 32-bit integers that could wrap to -12; the total must stop at the largest int instead. The
    // record is stored first because reachLevelEnd() loads it in build().
    stored.goldInfo = std::numeric_limits<int>::max() - 10;
    storeRecord(stored);
    reachLevelEnd(1e9f);
    EXPECT_EQ(ui().collectCount, std::numeric_limits<int>::max());
    EXPECT_EQ(ui().collectTMP->text, "2,147,483,647");
    ui().CollectButton();
    EXPECT_EQ(prefs().goldInfo, std::numeric_limits<int>::max());
    seconds(1.3f);
    EXPECT_EQ(ui().goldTMP->text, "2,147,483,647");
}

// Above 2^24 a float no longer holds every whole number: the count-up still climbs in
// whole gold, never past the credited balance, and ends on it exactly.
TEST_F(FinaleTest, CountUpsEndOnTheCreditedBalance) {
    const int balances[] = {0, 16777215, 99999999, 157403300, std::numeric_limits<int>::max() - 100000};
    for (const int start : balances) {
        SCOPED_TRACE(start);
        PlayerData stored;
        stored.goldInfo = start;
        storeRecord(stored);
        reachLevelEnd(53);
        const int credited = prefs().goldInfo + ui().collectCount;
        ui().CollectButton();
        ASSERT_EQ(prefs().goldInfo, credited);
        long long last = start;
        for (int i = 0; i < 60 * 2; ++i) {
            frames(1);
            std::string digits = ui().goldTMP->text;
            std::erase(digits, ',');
            const long long shown = std::stoll(digits);
            EXPECT_GE(shown, last) << "the count never goes back";
            EXPECT_LE(shown, credited) << "and never passes the balance";
            last = shown;
        }
        EXPECT_EQ(ui().goldTMP->text, NumberFormat::grouped(credited));
    }
}

TEST_F(FinaleTest, TheCoinFlightClosesTheLevelAndStartsTheNext) {
    reachLevelEnd(50);
    const int level = prefs().levelInfo;
    ui().CollectButton();
    // The level number changes at the end of the coin flight, not at the collect, so the loop
    // waits for that change, for at most 300 frames.
    for (int i = 0; i < 60 * 5 && prefs().levelInfo == level; ++i) frames(1);
    EXPECT_EQ(prefs().levelInfo, level + 1);
    EXPECT_EQ(storedRecord().levelInfo, level + 1);
    // levelInfo counts from 0 and the label from 1. After level 0 is closed levelInfo is 1 and the
    // label reads "Level 2".
    EXPECT_EQ(ui().levelTMP->text, "Level " + std::to_string(level + 2));
    seconds(0.2f);
    EXPECT_FALSE(shown(ui().gameEndCanvas));
    EXPECT_TRUE(ui().largePlayButton->activeSelf());
    EXPECT_EQ(game().mainCamera->parent(), cameraRest()) << "back on the rig's follow object";
    EXPECT_EQ(state()["episode"], level + 1);
    // Long enough for the new level's giant to be bound, which takes two seconds from the build.
    // The end screen's buttons must also have been enabled again, or the next reward could not be
    // claimed.
    seconds(3.0f);
    EXPECT_TRUE(ui().collectButton->isInteractable());
    EXPECT_TRUE(ui().rewardButton->isInteractable());
    EXPECT_EQ(game().giantTransform.get(), &giant()) << "the new level's giant is bound";
}

// --- every frame rate ---------------------------------------------------------------------

// What a level played in one lane comes to: the gates' and the enemies' lines of the
// run, the power at the end, and for a won level the panes, the multiplier and both
// amounts.
struct SteadyLevel {
    bool won = false;
    std::vector<std::string> run;
    float power = 0;
    int panes = 0;
    float multiplier = 0;
    int collect = 0, reward = 0;
    bool operator==(const SteadyLevel&) const = default;
};

std::ostream& operator<<(std::ostream& out, const SteadyLevel& l) {
    out << (l.won ? "won" : "lost") << ", power " << l.power << " panes " << l.panes << " multiplier "
        << l.multiplier << " collect " << l.collect << " reward " << l.reward << ", run";
    for (const auto& line : l.run) out << " " << line;
    return out;
}

class FrameRateTest : public FinaleTest {
protected:
    // A fresh launch on an empty data folder.
    void launch(std::uint64_t seed) {
        scene.reset();
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(dataDir, ec))
            std::filesystem::remove_all(entry.path(), ec);
        build(nullptr, seed);
    }
    // Plays the next level at frames of dt in one lane, never steering, taps the tap
    // screen `taps` times and collects. False (and a failure naming the stage) when the
    // level did not come to its end, or a won one not on to the next level, in time.
    bool playSteadily(float dt, float lane, int taps, SteadyLevel& out) {
        const auto within = [&](const char* stage, double limit, auto done) {
            const double end = scene->time().time + limit;
            while (!done()) {
                if (scene->time().time > end) {
                    const Vec3 at = game().characterObj->position();
                    ADD_FAILURE() << "stuck in the " << stage << " at game time " << scene->time().time
                                  << ", the runner at (" << at.x << ", " << at.y << ", " << at.z << ")";
                    return false;
                }
                scene->frame(dt);
            }
            return true;
        };
        // The play button answers once the menu has slid in.
        if (!within("menu", 10, [&] {
                if (ui().largePlayButton->activeInHierarchy()) scene->system<engine::UISystem>().click("largePlayButton");
                return !game().gameOver;
            }))
            return false;
        game().characterSpline->motionOffset = {lane, 0.0f};
        engine::Log::clearCapture();
        if (!within("run", 120, [&] { return shown(ui().failedCanvas) || (shown(ui().clickCanvas) && ui().time > 0); }))
            return false;
        for (const auto& line : engine::Log::captured()) {
            if (line.text == "Oyun bitti") break;
            if (line.level == engine::LogLevel::Info) out.run.push_back(line.text);
        }
        out.power = game().punchValue;
        if (shown(ui().failedCanvas)) return true;
        out.won = true;
        for (int i = 0; i < taps; ++i) {
            scene->input().press({540, 700});
            scene->frame(dt);
            scene->input().release({540, 700});
            scene->frame(dt);
        }
        if (!within("fall", 30, [&] { return ui().RewardOffered(); })) return false;
        out.panes = brokenPanes();
        out.multiplier = game().howManyTimes;
        out.collect = ui().collectCount;
        out.reward = ui().rewardCount;
        const int level = prefs().levelInfo;
        const engine::Ref<engine::GameObject> old = game().splineLevel;
        ui().CollectButton();
        // (The coin flight's steps last a frame at least: at a third of a second a frame
        // it takes some 10 s.)
        return within("coin flight", 30, [&] { return prefs().levelInfo == level + 1 && game().splineLevel != old; });
    }
};

// At any frame rate the finale reaches the giant and every level ends; a runner kept in
// one lane meets the same gates and enemies, breaks the same panes and earns the same
// reward at every rate. (Below 3 frames a second every frame is held to a third of a
// second of game time; four taps fit the countdown at that.)
TEST_F(FrameRateTest, EveryLevelEndsTheSameAtEveryFrameRate) {
#ifndef __OPTIMIZE__
    GTEST_SKIP() << "long: the optimised build runs it";
#endif
    const int rates[] = {1, 2, 5, 10, 15, 16, 24, 30, 60, 144, 240};
    constexpr int kLevels = 4, kTaps = 4;
    const struct {
        std::uint64_t seed;
        float lane;
    } runs[] = {{1, 1.55f}, {7, -1.55f}, {1234, 1.3f}, {99, -1.8f}};
    int won = 0;
    for (const auto& r : runs) {
        std::vector<SteadyLevel> first;
        for (const int fps : rates) {
            SCOPED_TRACE(testing::Message() << "seed " << r.seed << ", lane " << r.lane << ", " << fps
                                            << " frames a second");
            launch(r.seed);
            const float dt = 1.0f / static_cast<float>(fps);
            frames(1, dt);
            std::vector<SteadyLevel> levels;
            // Level after level until one is lost (the same lane would lose it again).
            while (static_cast<int>(levels.size()) < kLevels && (levels.empty() || levels.back().won)) {
                levels.emplace_back();
                ASSERT_TRUE(playSteadily(dt, r.lane, kTaps, levels.back())) << "level " << levels.size();
            }
            if (first.empty()) {
                first = levels;
                for (const SteadyLevel& l : levels) won += l.won;
            } else {
                EXPECT_EQ(levels, first);
            }
        }
    }
    EXPECT_GE(won, 4) << "the table plays the finale";
}

// The swap of levels after the coin flight happens under a veil: the old track gives way
// to the new one while the veil covers the window, and the veil clears at once after.
TEST_F(FinaleTest, TheNextLevelComesInUnderAShortVeil) {
    reachLevelEnd(50);
    const auto veil = [&] { return state()["levelVeil"].get<float>(); };
    EXPECT_EQ(veil(), 0.0f);
    engine::GameObject* level = game().splineLevel.get();
    ui().CollectButton();
    float atSwap = -1, atMenu = -1;
    for (int i = 0; i < 60 * 5 && atSwap < 0; ++i) {
        frames(1);
        if (atMenu < 0 && ui().largePlayButton->activeSelf()) atMenu = veil();
        if (game().splineLevel.get() != level) atSwap = veil();
    }
    EXPECT_GE(atMenu, 0.95f) << "the menu comes back under the veil";
    EXPECT_GE(atSwap, 0.95f) << "and so does the next level";
    seconds(0.55f);
    EXPECT_EQ(veil(), 0.0f) << "then the veil clears";
    EXPECT_TRUE(ui().largePlayButton->activeSelf());
}

// The level-end screen at the longest amount, drawn at every window shape: the amount
// shows on its button, in white, where it was laid out (with GP_RENDER_PREVIEW set, the
// pictures are kept there).
TEST_F(FinaleTest, TheLongestAmountIsDrawnOnItsButtonsAtEveryShape) {
    if (!rendertest::Gpu::get().renderer) GTEST_SKIP() << "no OpenGL context available";
    PlayerData stored;
    stored.goldInfo = 1000;
    storeRecord(stored);
    reachLevelEnd(1e9f);
    ASSERT_EQ(ui().collectTMP->text, "2,147,483,647");
    seconds(2.6f);
    ASSERT_TRUE(AnimationManager::Instance()->collectButton->activeSelf());
    const struct {
        const char* shape;
        int width, height;
    } shapes[] = {{"9x16", 540, 960}, {"3x4", 720, 960}, {"16x9", 1280, 720}, {"9x21", 412, 960}};
    for (const auto& s : shapes) {
        SCOPED_TRACE(s.shape);
        scene->input().setScreenSize(s.width, s.height);
        frames(1);
        const rendertest::Picture picture = rendertest::render(*scene, s.width, s.height);
        if (const char* dir = std::getenv("GP_RENDER_PREVIEW"))
            rendertest::Gpu::get().renderer->saveScreenshot(
                *scene, std::string(dir) + "/level-end-longest-" + s.shape + ".png", s.width, s.height);
        const engine::CanvasFit fit = engine::canvasFit(s.width, s.height);
        for (const engine::ScreenText* amount : {&*ui().rewardTMP, &*ui().collectTMP}) {
            const engine::CanvasRect r = engine::canvasRect(amount->gameObject());
            const engine::Vec2 lo = fit.canvasToScreen(r.min), hi = fit.canvasToScreen(r.max);
            const float x0 = lo.x / s.width, x1 = hi.x / s.width;
            const float y0 = 1 - hi.y / s.height, y1 = 1 - lo.y / s.height;
            const int all = picture.countDifferent(x0, y0, x1, y1, {1, 1, 1}, -1.0f);
            const int lit = all - picture.countDifferent(x0, y0, x1, y1, {1, 1, 1}, 0.12f);  // near white
            EXPECT_GT(lit, all / 12) << amount->gameObject().name << ": its digits are drawn where laid out";
        }
    }
}

// A restart while the giant hangs in the air: the old level goes with its finale, the
// camera and the runner stay, and the same level can be played again.
TEST_F(FinaleTest, ARestartDuringTheFrenzyLeavesAPlayableLevel) {
    reachTapScreen(50);
    tap();
    ui().RestartButton();
    seconds(2.5f);
    ASSERT_TRUE(game().mainCamera);
    EXPECT_EQ(game().mainCamera->parent(), cameraRest());
    EXPECT_FALSE(shown(ui().clickCanvas));
    EXPECT_EQ(ui().time, 0);
    EXPECT_EQ(game().characterObj->parent(), &*ui().playerParent);
    EXPECT_EQ(game().characterObj->position(), Vec3(0, 0, 0)) << "the frenzy's punch never came";
    // A click may come before the reset has finished and have no effect, so it is repeated each
    // 0.25 s, up to 20 times, until gameOver turns false.
    for (int tries = 0; game().gameOver && tries < 20; ++tries) {
        scene->system<engine::UISystem>().click("largePlayButton");
        seconds(0.25f);
    }
    EXPECT_FALSE(game().gameOver);
    seconds(1.0f);
    EXPECT_GT(runner().distance, 5.0f);
}

// Two whole levels as a player plays them, the progress file read after each; then a
// relaunch in the middle of the third level's finale keeps what was credited.
TEST_F(FinaleTest, WholeLevelsInARowAndARelaunch) {
    build();
    // The bot needs a stream for its output. A temporary file takes it and disappears when closed,
    // so it is closed after the loop that drives the bot.
    std::FILE* sink = std::tmpfile();
    glasspunch::Autoplay bot(*scene, {false, 2, sink, 12, false});
    int checked = 0;
    // The bot may report that it is finished before or after the second level's number is saved,
    // so the loop waits for both.
    while (!bot.finished() || checked < 2) {
        bot.beforeFrame(kFrame);
        scene->frame(kFrame);
        bot.afterFrame();
        if (prefs().levelInfo > checked) {
            // The coin flight has started the next level: the file has it all.
            const PlayerData stored = storedRecord();
            EXPECT_EQ(stored.levelInfo, checked + 1);
            EXPECT_EQ(stored.goldInfo, bot.results()[static_cast<std::size_t>(checked)].gold);
            EXPECT_EQ(stored.lastEpisodePref, -1);
            ++checked;
        }
        ASSERT_LT(scene->time().time, 200.0) << "the bot got stuck";
    }
    std::fclose(sink);
    for (const auto& r : bot.results()) {
        EXPECT_TRUE(r.won);
        EXPECT_EQ(r.taps, 12);
        // Twelve taps add 6 and the rule adds 1, so even a range of 0 breaks 7 panes. More power
        // can only raise that.
        EXPECT_GE(r.panes, 7);
        EXPECT_EQ(r.reward, UIManager::RewardAmount(r.power, r.multiplier, false));
    }

    // The third level, collected, then the game is closed during the coin flight.
    const int gold = prefs().goldInfo;
    // This builds a new scene on the progress file the bot left behind, so the level played is the
    // third one, index 2.
    reachLevelEnd(30);
    ui().CollectButton();
    const int credited = prefs().goldInfo;
    EXPECT_GT(credited, gold);
    seconds(0.5f);
    // Building again while the coins are flying stands for closing and reopening the game. The
    // credit was saved at the collect, but the level number moves only after the flight, so the
    // gold stays and the level repeats.
    build();
    frames(2);
    EXPECT_EQ(prefs().goldInfo, credited);
    EXPECT_EQ(prefs().levelInfo, 2) << "the third level is played again";
}

}  // namespace
