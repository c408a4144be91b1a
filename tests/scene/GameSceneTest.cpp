// The scene as it starts: managers, vocabulary, the first level, the end ring and its
// panes, the camera rig, and the state dump.
#include <gtest/gtest.h>

#include "world/CameraController.h"

#include <set>
#include <string>

#include "core/Tags.h"
#include "platform/animation/Animator.h"
#include "platform/path/Path.h"
#include "platform/path/PathFollower.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/TextLabel.h"
#include "scene/EpisodeInfo.h"
#include "support/SceneFixture.h"
#include "services/ADManager.h"
#include "services/MobileNotificationAndroid.h"
#include "services/MobileNotificationIOS.h"
#include "services/RateUsManager.h"
#include "services/SoundManager.h"
#include "ui/AnimationManager.h"
#include "world/CharacterController.h"
#include "world/CreateGlasses.h"
#include "world/LevelGenerate.h"

namespace {

using engine::Vec3;

// The empty subclass gives these tests their own suite name. GoogleTest constructs a fresh fixture
// object per test, so fixture members do not carry over and each test builds its scene itself
// before touching game(), ui() or state().
class GameSceneTest : public SceneFixture {};

// Counts the T components on the scene's roots and on their direct children, then checks that the
// single one found is matched by a registered instance. A manager nested two or more levels deep
// would not be counted and would fail as 0.
template <class T>
void expectRegisteredOnce(engine::Scene& scene, const char* name) {
    // The calls for all managers share these lines, so the trace is what tells a reader of the
    // failure output which manager broke.
    SCOPED_TRACE(name);
    int count = 0;
    for (const auto& root : scene.roots()) count += static_cast<int>(root->getComponents<T>().size());
    for (const auto& root : scene.roots())
        for (int i = 0; i < root->childCount(); ++i)
            count += static_cast<int>(root->child(i).getComponents<T>().size());
    EXPECT_EQ(count, 1);
    // A fatal assertion returns only from this helper: it guards the dereferences below, while the
    // calling test goes on to the next manager.
    ASSERT_TRUE(T::Instance());
    // Compares addresses, so an instance left registered from an earlier scene fails even when the
    // count in this scene is right.
    EXPECT_EQ(&T::Instance()->scene(), &scene);
    EXPECT_TRUE(T::Instance()->gameObject().survivesSceneLoad());
}

TEST_F(GameSceneTest, EveryManagerIsPlacedOnceAndRegisteredFromItsCreation) {
    build();
    // Registered as soon as the scene exists, before any frame.
    expectRegisteredOnce<GameManager>(*scene, "GameManager");
    expectRegisteredOnce<UIManager>(*scene, "UIManager");
    expectRegisteredOnce<AnimationManager>(*scene, "AnimationManager");
    expectRegisteredOnce<SoundManager>(*scene, "SoundManager");
    expectRegisteredOnce<ADManager>(*scene, "ADManager");
    expectRegisteredOnce<CharacterController>(*scene, "CharacterController");
    expectRegisteredOnce<MobileNotificationAndroid>(*scene, "MobileNotificationAndroid");
    expectRegisteredOnce<MobileNotificationIOS>(*scene, "MobileNotificationIOS");
    expectRegisteredOnce<RateUsManager>(*scene, "RateUsManager");
    // Ties the registered controller to the very object the game manager treats as the runner,
    // which the count alone would not show.
    EXPECT_EQ(&CharacterController::Instance()->gameObject(), &*game().characterObj);
}

TEST_F(GameSceneTest, ANewSceneRegistersItsOwnManagers) {
    build();
    build();  // the previous scene is gone first, its managers with it
    ASSERT_TRUE(GameManager::Instance());
    // The ASSERT above only shows that some instance exists; this address check shows that it
    // belongs to the second scene.
    EXPECT_EQ(&GameManager::Instance()->scene(), scene.get());
    EXPECT_EQ(&UIManager::Instance()->scene(), scene.get());
    frames(1);
    EXPECT_EQ(state()["episode"], 0);
}

TEST_F(GameSceneTest, TheSceneDeclaresExactlyTheGameTags) {
    build();
    for (const char* tag : Tags::all) EXPECT_TRUE(scene->isTagDeclared(tag)) << tag;
    // The set collapses duplicates, so this counts distinct spellings: if two of eight constants
    // held the same text, the size would be 7.
    EXPECT_EQ(std::set<std::string>(Tags::all.begin(), Tags::all.end()).size(), 8u);
    EXPECT_FALSE(scene->isTagDeclared("Enemy"));
    EXPECT_FALSE(scene->isTagDeclared("giantEnemy3"));

    // The first frame builds the level and the giant is bound two seconds later. Waiting 2.1
    // seconds clears that delay, and dereferencing giantTransform sooner would find it unset.
    frames(1);
    seconds(2.1f);
    engine::GameObject& giant = *game().giantTransform;
    EXPECT_TRUE(giant.compareTag(Tags::giantEnemy));
    giant.setTag(Tags::giantEnemy2);
    EXPECT_TRUE(giant.compareTag(Tags::giantEnemy2));
    EXPECT_FALSE(giant.compareTag(Tags::giantEnemy));
    // An undeclared name is rejected with an exception, so a misspelt tag shows up where it is set
    // rather than in a later compareTag that never matches.
    EXPECT_THROW(giant.setTag("giantEnemy3"), std::invalid_argument);
}

TEST_F(GameSceneTest, AFirstLaunchSavesTheDefaultsAndBuildsLevelOneUnderANewSky) {
    ScriptedRandom& random = buildScripted();
    // The value has to be queued before the first frame, because the sky is drawn during it. The 3
    // given for the draw with bounds 0 and 8 is what the checks on skyboxInfo, sky and skyboxList
    // below expect.
    random.script(0, 8, {3});
    frames(1);

    const std::string file = dataDir + "/player.fun";
    // The logged message runs straight from "in" into the path, so the expected text has no space
    // there either.
    EXPECT_TRUE(engine::Log::capturedContains("Save file not found in" + file));
    EXPECT_EQ(random.count(0, 8), 1) << "level index 0 is a multiple of 3: one sky draw";
    EXPECT_EQ(random.count(0, 15), 0) << "the first 15 levels draw no episode";

    // Starts from the default record and changes only the fields that start-up touches, so the
    // whole-record comparisons also catch an unexpected change in some other field.
    PlayerData expected;
    expected.skyboxInfo = 3;
    // The end ring's dancing giant and the track's two dancers each step the saved dance
    // as they start: -1, then 0, 1 and 2.
    expected.animationIndex = 2;
    EXPECT_EQ(prefs(), expected);
    EXPECT_EQ(storedRecord(), expected);

    const nlohmann::json s = state();
    EXPECT_EQ(s["episode"], 0);
    EXPECT_EQ(s["sky"], 3);
    EXPECT_EQ(s["gameOver"], true);
    // Asserted first because two null skyboxes would compare equal on the next line.
    ASSERT_TRUE(engine::RenderSettings::of(*scene).skybox);
    EXPECT_EQ(engine::RenderSettings::of(*scene).skybox, game().skyboxList[3]);

    // The level instance lies under its parent at the origin; both followers ride its path
    // and wait at its start.
    engine::GameObject& level = *game().splineLevel;
    EXPECT_EQ(level.parent(), &*game().splineParent);
    EXPECT_EQ(level.position(), Vec3(0, 0, 0));
    const engine::Path* path = level.getComponent<engine::Path>();
    // Both followers must point at this level's own path object; a path with equal points on
    // another object would fail.
    EXPECT_EQ(game().characterSpline->path.get(), path);
    EXPECT_EQ(game().cameraParent->path.get(), path);
    EXPECT_EQ(game().characterSpline->followSpeed, 0);
    EXPECT_EQ(game().cameraParent->followSpeed, 0);
    // Further frames pass before the position is read, so a runner that drifts while waiting would
    // no longer be at exact zero.
    frames(2);
    EXPECT_EQ(state()["runnerPosition"], nlohmann::json::array({0.0, 0.0, 0.0}));
}

TEST_F(GameSceneTest, TheStartViewLooksDownTheTrackOverTheRunner) {
    build();
    frames(3);
    const engine::GameObject& camera = *game().mainCamera;
    // The camera rests on the rig's follow object, which follows the runner sideways.
    ASSERT_TRUE(camera.parent());
    // The chain is the path-following rig, then its child 0 carrying the CameraController, then
    // the camera. Adding another child ahead of that one in the rig breaks this lookup.
    EXPECT_EQ(camera.parent(), &game().cameraParent->gameObject().child(0));
    EXPECT_TRUE(camera.parent()->getComponent<CameraController>());
    EXPECT_EQ(camera.parent()->parent(), &game().cameraParent->gameObject());
    EXPECT_EQ(camera.localPosition(), Vec3(0, -1.95f, -1.1f));
    const Vec3 eye = camera.position();
    const Vec3 runner = game().characterObj->position();
    // Heights may differ by 4.5 to 5.5; the next two checks put the eye between 6 and 8 units
    // behind the runner along z.
    EXPECT_NEAR(eye.y - runner.y, 5.0f, 0.5f);
    EXPECT_GT(runner.z - eye.z, 6.0f);
    EXPECT_LT(runner.z - eye.z, 8.0f);

    // The runner and the road ahead are on screen (portrait 1080 x 1920).
    const engine::Camera& lens = *camera.getComponent<engine::Camera>();
    for (const Vec3 point : {runner + Vec3(0, 0.9f, 0), runner + Vec3(0, 0, 40), runner + Vec3(0, 0, 80)}) {
        const Vec3 pixel = lens.worldToScreenPoint(point, 1080, 1920);
        // The z of a screen point is its depth. Without this check, a point behind the lens could
        // still land inside the pixel rectangle and pass.
        EXPECT_GT(pixel.z, 0);
        EXPECT_GT(pixel.x, 0);
        EXPECT_LT(pixel.x, 1080);
        EXPECT_GT(pixel.y, 0);
        EXPECT_LT(pixel.y, 1920);
    }
    const Vec3 runnerPixel = lens.worldToScreenPoint(runner + Vec3(0, 0.9f, 0), 1080, 1920);
    // Screen y grows upwards, so the lower half of the 1920 pixels is below 960.
    EXPECT_LT(runnerPixel.y, 960) << "the runner stands in the lower half";
}

TEST_F(GameSceneTest, EachLevelPlacesItsEndRingWithNineteenNumberedPanes) {
    build();
    frames(2);
    const engine::GameObject& level = *game().splineLevel;
    const LevelGenerate& generate = *level.getComponent<LevelGenerate>();
    ASSERT_TRUE(generate.ring);
    const engine::GameObject& ring = *generate.ring;
    EXPECT_TRUE(ring.isChildOf(level)) << "the ring goes with the level instance";
    // The ring's place follows from the last control point in world space: a track ending at z =
    // 100 puts the ring at z = 106, lowered by 2.4.
    const float lastZ = level.getComponent<engine::Path>()->worldControlPoints().back().z;
    EXPECT_EQ(ring.position(), Vec3(0, -2.4f, lastZ + 6));

    const CreateGlasses& glasses = *ring.getComponent<CreateGlasses>();
    ASSERT_EQ(glasses.glasses.size(), 19u);
    // Pane heights are checked relative to the first pane, each 10 below the one before: pane 3
    // sits at top - 30 and pane 18 at top - 180.
    const float top = glasses.glasses[0]->localPosition().y;
    for (int i = 0; i < 19; ++i) {
        SCOPED_TRACE(i);
        const engine::GameObject& pane = *glasses.glasses[static_cast<std::size_t>(i)];
        EXPECT_EQ(pane.parent(), &*glasses.glassesParent);
        EXPECT_FLOAT_EQ(pane.localPosition().y, top - 10.0f * static_cast<float>(i));
        const std::string label = pane.child(0).getComponent<engine::TextLabel>()->text;
        const float value = static_cast<float>(i) * 0.5f + 1.0f;
        // Even indices give whole values and odd ones end in .5, so the cast loses only a half
        // that is appended again. Index 4 gives 3 and "3X"; index 3 gives 2.5, cut to 2, and
        // "2.5X". Calling to_string on the float itself would print "2.500000".
        const std::string number = i % 2 == 0 ? std::to_string(static_cast<int>(value))
                                              : std::to_string(static_cast<int>(value)) + ".5";
        EXPECT_EQ(label, number + "X");
        EXPECT_EQ(pane.getComponent<engine::MeshRenderer>()->material,
                  glasses.glassesMaterials[static_cast<std::size_t>(i)]);
        EXPECT_TRUE(pane.getComponent<engine::Collider>()->isTrigger);
    }
    // Literal labels at both ends check the formula used in the loop as well: index 18 gives 18 *
    // 0.5 + 1 = 10.
    EXPECT_EQ(glasses.glasses.front()->child(0).getComponent<engine::TextLabel>()->text, "1X");
    EXPECT_EQ(glasses.glasses.back()->child(0).getComponent<engine::TextLabel>()->text, "10X");

    // The dancing giant waits, the giant to be punched is ready but hidden.
    EXPECT_TRUE(glasses.danceGiantEnemy->activeSelf());
    const engine::GameObject& giant = *glasses.giantEnemy;
    EXPECT_FALSE(giant.activeSelf());
    EXPECT_TRUE(giant.getComponent<engine::Animator>()->hasParameter(AnimatorParameters::Blow));
    EXPECT_TRUE(giant.getComponent<engine::Animator>()->hasParameter(AnimatorParameters::Die));
    EXPECT_FALSE(giant.getComponent<engine::Rigidbody>()->useGravity);
    EXPECT_NE(giant.getComponent<engine::BoxCollider>(), nullptr);
    // The particle system is found by child position, so reordering the giant's children breaks
    // this check.
    EXPECT_NE(giant.child(2).getComponent<engine::ParticleSystem>(), nullptr);
}

TEST_F(GameSceneTest, TheGiantIsBoundTwoSecondsAfterEveryBuild) {
    build();
    frames(1);
    // Stops just short of the two-second delay; the 0.2 seconds that follow carry the total to
    // 2.1, past it.
    seconds(1.9f);
    EXPECT_FALSE(game().giantTransform);
    seconds(0.2f);
    // Takes the level as a parameter so that the same checks serve the first level and its
    // replacement, reaching the expected objects through that level's own ring.
    auto expectBoundTo = [&](const engine::GameObject& level) {
        const engine::GameObject& ring = *level.getComponent<LevelGenerate>()->ring;
        const CreateGlasses& glasses = *ring.getComponent<CreateGlasses>();
        EXPECT_EQ(game().ringTransform.get(), &ring);
        EXPECT_EQ(game().giantTransform.get(), glasses.giantEnemy.get());
        EXPECT_EQ(game().giantDancer.get(), glasses.danceGiantEnemy.get());
        EXPECT_EQ(game().giantEnemyAnimator.get(), glasses.giantEnemy->getComponent<engine::Animator>());
    };
    expectBoundTo(*game().splineLevel);

    // Kept only to compare addresses after the reset; it must not be dereferenced once the level
    // has been replaced.
    const engine::GameObject* first = game().splineLevel.get();
    run(game().RestartLevelImport());
    run(game().GameReset());
    seconds(0.2f);
    ASSERT_NE(game().splineLevel.get(), first);
    EXPECT_FALSE(game().giantTransform) << "the old level's giant is gone with it";
    // Together with the 0.2 seconds above, this brings the wait since the reset to at least 2.2
    // seconds, so the delay has run out again for the new level.
    seconds(2.0f);
    expectBoundTo(*game().splineLevel);
}

TEST_F(GameSceneTest, TheRunnerIsWiredForTheTrack) {
    build();
    engine::GameObject& runner = *game().characterObj;
    EXPECT_TRUE(runner.compareTag(Tags::player));
    EXPECT_EQ(runner.parent(), &*ui().playerParent);
    EXPECT_EQ(&game().characterSpline->gameObject(), &runner);
    EXPECT_EQ(CharacterController::Instance()->xMinLimit, -2.5f);
    EXPECT_EQ(CharacterController::Instance()->xMaxLimit, 2.5f);
    const engine::Collider* body = runner.getComponent<engine::Collider>();
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->isTrigger);

    const engine::Animator& animator = *runner.getComponent<engine::Animator>();
    using Kind = engine::ParameterKind;
    // Lists each parameter with its kind, because a name that exists with the wrong kind should
    // fail too.
    const struct {
        const char* name;
        Kind kind;
    } parameters[] = {
        {AnimatorParameters::Run, Kind::Bool},      {AnimatorParameters::Blow, Kind::Trigger},
        {AnimatorParameters::PunchingWhileRuning, Kind::Trigger}, {AnimatorParameters::Jump, Kind::Trigger},
        {AnimatorParameters::Walk, Kind::Bool},     {AnimatorParameters::Idle, Kind::Trigger},
        {AnimatorParameters::Tumble, Kind::Trigger}, {AnimatorParameters::Stretch, Kind::Bool},
        {AnimatorParameters::HorizontalPunch, Kind::Bool}, {AnimatorParameters::Fun, Kind::Trigger},
    };
    const auto& controller = *animator.controller();
    for (const auto& p : parameters) {
        const int index = controller.parameterIndex(p.name);
        // A negative index means the name was not found. The assertion must come before the cast
        // below, which would turn -1 into a huge subscript.
        ASSERT_GE(index, 0) << p.name;
        EXPECT_EQ(controller.parameters()[static_cast<std::size_t>(index)].kind, p.kind) << p.name;
    }

    const engine::GameObject& punch = *game().punch;
    EXPECT_TRUE(punch.isChildOf(runner));
    EXPECT_TRUE(punch.compareTag(Tags::punch));
    EXPECT_EQ(&game().punchCollider->gameObject(), &punch);
    // The punch collider starts disabled, so merely standing on the track does not make the punch
    // hit anything.
    EXPECT_FALSE(game().punchCollider->enabled());
    EXPECT_TRUE(game().punchText->gameObject().isChildOf(runner));
    EXPECT_GT(game().punchText->gameObject().localPosition().y, 1.8f);
    EXPECT_TRUE(game().goldParticle);
    EXPECT_GE(game().skyboxList.size(), 6u);
    // Fifteen entries match the fifteen levels that draw no random episode, as the first-launch
    // test states.
    EXPECT_EQ(game().splineObject.size(), 15u);
    // Levels are placed under splineParent, so the runner's parent has to stay outside it to be
    // independent of the level being replaced.
    EXPECT_FALSE(ui().playerParent->isChildOf(*game().splineParent));
}

TEST_F(GameSceneTest, TheStateDumpNamesTheFields) {
    PlayerData stored;
    stored.levelInfo = 4;
    stored.goldInfo = 250;
    // The record must be stored before build() and the first frame, so that start-up loads it
    // instead of falling back to the defaults.
    storeRecord(stored);
    build();
    frames(2);
    const nlohmann::json s = state();
    // Checks only that the keys are present; the values that matter are compared below.
    for (const char* key : {"soundValue", "musicValue", "punchValuePref", "goldValuePref", "goldInfo", "levelInfo",
                            "boxLevelInfo", "goldLevelInfo", "goldLevelUpInfo", "boxLevelUpInfo", "lastEpisode",
                            "lastEpisodePref", "skyboxInfo", "vibrate", "animationIndex", "punchValue", "punchRange",
                            "gameOver", "howManyTimes", "extraGoldValue", "episode", "sky", "runnerPosition"})
        EXPECT_TRUE(s.contains(key)) << key;
    EXPECT_EQ(s["levelInfo"], 4);
    EXPECT_EQ(s["goldInfo"], 250);
    // Level index 4 is below 15, so the episode equals the level index without a draw.
    EXPECT_EQ(s["episode"], 4);
    EXPECT_EQ(s["sky"], s["skyboxInfo"]) << "level index 4 keeps the saved sky, applied at start";
    EXPECT_EQ(s["runnerPosition"].size(), 3u);
}

}  // namespace
