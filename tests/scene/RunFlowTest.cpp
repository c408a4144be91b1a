// A run from the start to a loss, to the end of the path or to a reset, and the level
// label after each import.
#include <gtest/gtest.h>

#include <cmath>

#include "core/Tags.h"
#include "platform/animation/Animator.h"
#include "platform/path/Path.h"
#include "platform/path/PathFollower.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderRegistry.h"
#include "platform/render/ShadowCaster.h"
#include "platform/render/TextLabel.h"
#include "scene/Episodes.h"
#include "support/SceneFixture.h"
#include "world/CharacterController.h"
#include "world/PlayerTrigger.h"
#include "world/LevelGenerate.h"

namespace {

using engine::Vec3;
namespace P = AnimatorParameters;

// Counts the trigger entries of the object it sits on, by tag of the other object.
struct TriggerCounter : engine::Behaviour<TriggerCounter> {
    // Both counts only grow, so a test takes a snapshot and compares it later to see whether
    // anything was entered in between.
    int gates = 0;
    int enemies = 0;
    void onTriggerEnter(engine::Collider& other) override {
        // compareTag gives a bool that adds 0 or 1, so a collider with neither tag changes
        // nothing.
        gates += other.gameObject().compareTag(Tags::obstacle);
        enemies += other.gameObject().compareTag(Tags::enemy);
    }
};

// The accessors look their object up through game() on every call instead of caching it, so they
// still point at the right one after a test calls build() again.
class RunFlowTest : public SceneFixture {
protected:
    engine::Animator& runnerAnimator() { return *game().characterAnimator; }
    engine::PathFollower& runner() { return *game().characterSpline; }
    engine::PathFollower& rig() { return *game().cameraParent; }
    std::string levelLabel() { return ui().levelTMP->text; }
    // Counts captured lines equal to the whole text; a longer line that merely contains it does
    // not count. The count covers everything since the capture was last cleared, which matters to
    // a test that builds several scenes.
    int logged(const std::string& text) {
        int n = 0;
        for (const auto& line : engine::Log::captured()) n += line.text == text;
        return n;
    }
    // A test that needs a certain level or punch value must call storeRecord before this, as the
    // build starts from the stored record. The gates are switched off on the runner just built, so
    // every new build needs that step again.
    void startLevel() {
        build();
        frames(1);
        ignoreGatesAndEnemies();
    }
    // These tests follow the run's flow, not its arithmetic: the runner passes through
    // the gates and enemies without the dispatch applying them.
    void ignoreGatesAndEnemies() { game().characterObj->getComponent<PlayerTrigger>()->setEnabled(false); }
};

TEST_F(RunFlowTest, PlayStartsTheRunAndALossStopsIt) {
    startLevel();
    EXPECT_EQ(game().characterAnimator.get(), game().characterObj->getComponent<engine::Animator>());
    EXPECT_TRUE(game().gameOver);
    seconds(0.5f);
    EXPECT_EQ(runner().distance, 0) << "the followers wait with speed 0";

    game().PlayGame();
    EXPECT_FALSE(game().gameOver);
    EXPECT_TRUE(runnerAnimator().getBool(P::Run));
    EXPECT_EQ(game().speedParameters, 10);
    EXPECT_EQ(runner().followSpeed, 10);
    EXPECT_EQ(rig().followSpeed, 10);
    seconds(2.0f);
    // Speed 10 for 2 s gives 20 units; the 0.5 tolerance is worth 0.05 s of running.
    EXPECT_NEAR(runner().distance, 20.0f, 0.5f);
    EXPECT_NEAR(rig().distance, runner().distance, 1e-3f) << "the camera rig keeps pace";

    game().GameOver();
    EXPECT_EQ(game().speedParameters, 0);
    EXPECT_FALSE(runnerAnimator().getBool(P::Run));
    EXPECT_EQ(runner().followSpeed, 0);
    EXPECT_EQ(rig().followSpeed, 0);
    EXPECT_FALSE(game().gameOver) << "its caller sets gameOver";
    // The Run flag is checked right after the call, but the state name only after two frames,
    // which give the animator time to change state.
    frames(2);
    EXPECT_EQ(runnerAnimator().currentStateName(), "Blow");
    // Taken once the speed is already 0, so the later comparison can be exact.
    const float stopped = runner().distance;
    seconds(1.0f);
    EXPECT_EQ(runner().distance, stopped);
}

TEST_F(RunFlowTest, AResetAfterALossReturnsToTheStartWithTheRunStillOver) {
    PlayerData stored;
    // 37 differs from the 0 set by hand below, so the check after the reset passes only if the
    // stored value was really brought back.
    stored.punchValuePref = 37.0f;
    storeRecord(stored);
    startLevel();
    game().PlayGame();
    seconds(3.0f);
    // From here the test moves everything the reset must restore away from its starting value:
    // side offset, animator flags, punch value and camera. Otherwise the checks below could pass
    // on state that was never touched.
    runner().motionOffset = {2.0f, 0.0f};  // steered to the side
    runnerAnimator().setBool(P::Walk, true);
    runnerAnimator().setBool(P::Stretch, true);
    runnerAnimator().setBool(P::HorizontalPunch, true);
    game().GameOver();
    // GameOver() leaves this flag alone, so the test plays the part of its caller.
    game().gameOver = true;
    game().punchValue = 0;
    game().mainCamera->setLocalPosition({3, 3, 3});

    run(game().RestartLevelImport());
    run(game().GameReset());
    EXPECT_TRUE(game().gameOver);
    for (const char* flag : {P::Run, P::Walk, P::Stretch, P::HorizontalPunch})
        EXPECT_FALSE(runnerAnimator().getBool(flag)) << flag;
    EXPECT_EQ(runnerAnimator().currentStateName(), "Idle");
    EXPECT_EQ(runner().distance, 0);
    EXPECT_EQ(rig().distance, 0);
    EXPECT_EQ(runner().motionOffset, engine::Vec2(0, 0));
    EXPECT_EQ(game().punchValue, 37.0f);
    // The range is a hundredth of the power: 37 / 100 = 0.37.
    EXPECT_FLOAT_EQ(game().punchRange, 0.37f);
    EXPECT_EQ(game().mainCamera->localPosition(), Vec3(3, 3, 3)) << "the camera settles after 0.1 s";

    seconds(0.2f);
    EXPECT_TRUE(game().gameOver) << "only the play button clears it";
    EXPECT_EQ(game().speedParameters, 0);
    EXPECT_EQ(runner().followSpeed, 0);
    EXPECT_EQ(rig().followSpeed, 0);
    EXPECT_TRUE(runner().enabled());
    EXPECT_TRUE(rig().enabled());
    EXPECT_TRUE(CharacterController::Instance()->enabled());
    EXPECT_FALSE(game().punchCollider->enabled());
    EXPECT_EQ(game().mainCamera->localPosition(), Vec3(0, -1.95f, -1.1f));
    const Vec3 angles = game().mainCamera->localEulerAngles();
    EXPECT_NEAR(angles.x, 22.0f, 1e-3f);
    EXPECT_NEAR(std::fmod(angles.y + 360.0f, 360.0f), 0.0f, 1e-3f);
    EXPECT_EQ(game().characterObj->position(), Vec3(0, 0, 0));
    seconds(1.0f);
    EXPECT_EQ(runner().distance, 0) << "nothing moves until play";

    game().PlayGame();
    EXPECT_FALSE(game().gameOver);
    seconds(1.0f);
    EXPECT_GT(runner().distance, 9.0f);
}

TEST_F(RunFlowTest, TheJumpBackToTheStartTouchesNothingOnTheWay) {
    startLevel();
    // A behaviour of its own on the runner, so it goes on counting although startLevel disabled
    // PlayerTrigger.
    auto& counter = game().characterObj->addComponent<TriggerCounter>();
    game().PlayGame();
    seconds(9.0f);  // past the first gates and enemies of the track
    const int gates = counter.gates;
    const int enemies = counter.enemies;
    // Shows that the runner did cross gates; with zero entries the equal counts at the end would
    // prove nothing.
    EXPECT_GE(gates, 2);
    game().GameOver();
    game().gameOver = true;
    run(game().GameReset());  // on the same level instance, its gates still standing
    seconds(0.5f);
    EXPECT_EQ(game().characterSpline->distance, 0);
    EXPECT_EQ(counter.gates, gates);
    EXPECT_EQ(counter.enemies, enemies);
}

TEST_F(RunFlowTest, PunchSizeFollowsThePower) {
    startLevel();
    const struct {
        float power;
        float range;
    } cases[] = {{0, 0}, {-5, 0}, {50, 0.5f}, {899, 8.99f}, {900, 9}, {1000, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.power);
        game().punchValue = c.power;
        game().PunchRange();
        EXPECT_FLOAT_EQ(game().punchRange, c.range);
        // The range is right as soon as the call returns, while the scale gets 1.3 s to settle at
        // scalePunch plus the range.
        seconds(1.3f);
        EXPECT_NEAR(game().punch->localScale().x, game().scalePunch + c.range, 1e-3f);
    }
}

TEST_F(RunFlowTest, TheLevelLabelAfterEachImport) {
    PlayerData stored;
    stored.levelInfo = 6;
    storeRecord(stored);
    startLevel();

    run(game().NewLevelImport());
    // The label is one above the stored index: 6 becomes 7 on import, shown as "Level 8".
    EXPECT_EQ(levelLabel(), "Level 8") << "written at once, before the next track is built";
    EXPECT_EQ(prefs().levelInfo, 7);
    EXPECT_EQ(storedRecord().levelInfo, 7);
    seconds(0.2f);
    // Below level index 15 the episode equals the index, so 7 plays episode 7.
    EXPECT_EQ(state()["episode"], 7);

    run(game().RestartLevelImport());
    EXPECT_EQ(levelLabel(), "Level 8");
    EXPECT_EQ(prefs().levelInfo, 7);
    seconds(0.2f);
    EXPECT_EQ(state()["episode"], 7);

    run(game().NewLevelImport());
    seconds(0.2f);
    EXPECT_EQ(levelLabel(), "Level 9");
}

TEST_F(RunFlowTest, AnImportReplacesTheLevelInstanceAndKeepsTheRunner) {
    for (const bool restart : {false, true}) {
        SCOPED_TRACE(restart ? "restart" : "next level");
        startLevel();
        // Kept only to compare addresses; it must not be dereferenced once the new track has
        // replaced the old one.
        engine::GameObject* first = game().splineLevel.get();
        run(restart ? game().RestartLevelImport() : game().NewLevelImport());
        // The old track stays until the new one replaces it 0.1 s later: no frame shows
        // the world without a track.
        const double start = scene->time().time;
        // The one-second bound ends the loop if the swap never comes, and the elapsed-time check
        // below then fails instead of the test hanging.
        while (game().splineLevel.get() == first && scene->time().time - start < 1) {
            frames(1);
            ASSERT_TRUE(game().splineLevel);
            EXPECT_EQ(game().splineParent->childCount(), 1);
        }
        EXPECT_NEAR(scene->time().time - start, 0.1, 0.02);
        seconds(0.2f);
        ASSERT_TRUE(game().splineLevel);
        EXPECT_NE(game().splineLevel.get(), first);
        EXPECT_EQ(game().splineParent->childCount(), 1);
        EXPECT_EQ(game().characterObj->parent(), &*ui().playerParent);
        // Runner and rig outlive the old track, so both followers have to be bound to the new
        // one's path.
        EXPECT_EQ(runner().path.get(), game().splineLevel->getComponent<engine::Path>());
        EXPECT_EQ(rig().path.get(), runner().path.get());
    }
}

// Headless there is no renderer to tidy the drawing lists: rebuilding level after level
// must still leave them the size of one level, not of every level played.
TEST_F(RunFlowTest, RebuildingLevelsKeepsTheDrawingListsFlat) {
    startLevel();
    const auto& registry = scene->system<engine::RenderRegistry>();
    auto rebuild = [&](int times) {
        for (int i = 0; i < times; ++i) {
            run(game().RestartLevelImport());
            // Longer than the 0.1 s an import waits before swapping tracks, so each rebuild
            // finishes before the next begins.
            seconds(0.15f);
        }
    };
    rebuild(5);
    const std::size_t afterFive = registry.size();
    rebuild(60);
    // If every rebuild left its entries behind, the lists would hold 66 levels against 6, eleven
    // times as many, far beyond the factor of two allowed here.
    EXPECT_LE(registry.size(), afterFive * 2) << "after 5 rebuilds: " << afterFive;
}

TEST_F(RunFlowTest, TheEndOfThePathStartsTheFinale) {
    startLevel();
    seconds(2.1f);  // the giant is bound
    const float length = runner().path->length();
    game().PlayGame();
    // The 60 s cap is in scene time and leaves room for the longest track: under 470 units at
    // speed 10 is less than 47 s.
    const double start = scene->time().time;
    while (!game().gameOver && scene->time().time - start < 60) frames(1);
    EXPECT_NEAR(scene->time().time - start, length / 10.0f, 0.1);
    EXPECT_EQ(logged("Oyun bitti"), 1);

    // Nothing in the test sets this flag; unlike a loss, reaching the end of the path sets it
    // within the game.
    EXPECT_TRUE(game().gameOver);
    EXPECT_EQ(game().speedParameters, 0);
    EXPECT_FALSE(runner().enabled());
    EXPECT_FALSE(rig().enabled());
    EXPECT_FALSE(CharacterController::Instance()->enabled());
    EXPECT_TRUE(game().punchCollider->enabled());
    EXPECT_FALSE(game().punchText->gameObject().activeSelf());
    EXPECT_FALSE(runnerAnimator().getBool(P::Run));
    EXPECT_EQ(game().mainCamera->parent(), &*game().giantDancer);
    EXPECT_EQ(game().characterObj->parent(), &*game().ringTransform);

    // The runner slides into the ring (the rest of the finale is FinaleTest's).
    seconds(0.8f);
    // The runner is now a child of the ring, so these are offsets from the ring, not world
    // coordinates.
    EXPECT_NEAR(game().characterObj->localPosition().x, 0.0f, 1e-3f);
    EXPECT_NEAR(game().characterObj->localPosition().z, -3.0f, 1e-3f);
    seconds(3.0f);
    EXPECT_EQ(logged("Oyun bitti"), 1) << "the end event fires once";
}

TEST_F(RunFlowTest, AResetAfterTheFinaleGivesBackTheControls) {
    startLevel();
    seconds(2.1f);
    game().PlayGame();
    // Running time at speed 10 plus half a second, which lands inside the finale.
    seconds(runner().path->length() / 10.0f + 0.5f);
    ASSERT_TRUE(game().gameOver);
    // No import comes first, so the reset alone must undo what the finale switched: followers,
    // controller, punch collider and punch text.
    run(game().GameReset());
    seconds(0.2f);
    EXPECT_TRUE(runner().enabled());
    EXPECT_TRUE(rig().enabled());
    EXPECT_TRUE(CharacterController::Instance()->enabled());
    EXPECT_FALSE(game().punchCollider->enabled());
    EXPECT_TRUE(game().punchText->gameObject().activeSelf());
    EXPECT_EQ(runner().distance, 0);
    EXPECT_TRUE(game().gameOver);
}

// Every track runs from its start into its end ring.
TEST_F(RunFlowTest, EveryEpisodeRunsToItsEnd) {
    for (int index = 0; index < Episodes::kCount; ++index) {
        SCOPED_TRACE(Episodes::fileName(index));
        PlayerData stored;
        stored.levelInfo = index;
        storeRecord(stored);
        // Drops the end message of the previous track, so that a count of 1 below belongs to this
        // one.
        engine::Log::clearCapture();
        build();
        frames(1);
        ignoreGatesAndEnemies();
        ASSERT_EQ(state()["episode"], index);
        const float length = runner().path->length();
        EXPECT_GT(length, 140.0f);
        EXPECT_LT(length, 470.0f);
        game().PlayGame();
        const double start = scene->time().time;
        while (!game().gameOver && scene->time().time - start < 60) frames(1, 0.05f);
        // The loop above advances in 0.05 s steps, so the tolerance amounts to two of them.
        EXPECT_NEAR(scene->time().time - start, length / 10.0f, 0.1);
        EXPECT_EQ(logged("Oyun bitti"), 1);
        // The runner reached the end ring straight ahead of it.
        const Vec3 ring = game().splineLevel->getComponent<LevelGenerate>()->ring->position();
        const Vec3 end = game().characterObj->position();
        EXPECT_NEAR(end.x, ring.x, 0.05f);
        // Read in the frame the run ends, before the finale slides the runner on to 3 units from
        // the ring.
        EXPECT_NEAR(ring.z - end.z, 6.0f, 0.05f);
    }
}

}  // namespace
