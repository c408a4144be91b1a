// The small components of the track: the camera follow, the dance changer, the sway,
// the rocking and the renderer order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "support/RunFixture.h"
#include "platform/animation/Animator.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TextLabel.h"
#include "scene/art/AnimatorControllers.h"
#include "world/AnimationChangeSC.h"
#include "world/CameraController.h"
#include "world/CreateGlasses.h"
#include "world/LevelGenerate.h"
#include "world/LocalRotator.h"
#include "world/MeshRendererOrder.h"
#include "world/ObjectSpawnerActive.h"

namespace {

using engine::GameObject;
using engine::Vec3;

// The camera's edge cases: x covers the fraction t of its gap each frame and settles at
// target x + offset x / t; y and z follow rigidly; t above 1 acts as 1.
TEST(CameraControllerTest, OnlyXIsSmoothedAndSettlesAtTargetPlusOffsetOverT) {
    const struct {
        float offsetX, smoothSpeed, share, settleX;
    } cases[] = {
        {0, 0.1f, 0.1f, 9.0f},           // 10 % of the gap to the target each frame
        {1, 0.1f, 0.1f, 9.0f + 10.0f},   // settles at 9 + 1 / 0.1, not at 9 + 1
        {0, 1.0f, 1.0f, 9.0f},
        {0.5f, 3.0f, 1.0f, 9.5f},        // above 1 behaves as 1: target x + offset x every frame
        {0, 0.0f, 0.0f, 0.0f},           // 0 never moves sideways
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset x " << c.offsetX << ", smoothSpeed " << c.smoothSpeed);
        engine::Scene scene;
        GameObject& target = scene.createObject("Target");
        GameObject& camera = scene.createObject("Camera");
        camera.setPosition({c.offsetX, 5, -6});
        auto& follow = camera.addComponent<CameraController>();
        follow.objectPlayer = target;
        follow.smoothSpeed = c.smoothSpeed;
        scene.frame(1 / 60.0f);  // takes the offset, then follows once
        EXPECT_EQ(follow.offset, Vec3(c.offsetX, 5, -6));

        target.setPosition({9, 2, 30});
        const float before = camera.position().x;
        scene.frame(1 / 60.0f);
        EXPECT_NEAR(camera.position().x, before + (9 - before) * c.share + c.offsetX, 1e-4f);
        EXPECT_FLOAT_EQ(camera.position().y, 7);
        EXPECT_FLOAT_EQ(camera.position().z, 24);
        for (int i = 0; i < 600; ++i) scene.frame(1 / 60.0f);
        EXPECT_NEAR(camera.position().x, c.settleX, 1e-3f);
    }
}

// The rocking pose depends on the time within the loop only: it repeats every loop
// at any frame rate, and an enablement starts again at Offset.
TEST(LocalRotatorTest, ThePoseRepeatsEveryLoopAtAnyFrameRateAndRestartsAtTheOffset) {
    auto angleAfter = [](float fps, float seconds, float offset, bool reenable = false) {
        engine::Scene scene;
        GameObject& o = scene.createObject("Rocker");
        o.setLocalEulerAngles({0, 30, 0});
        auto& rock = o.addComponent<LocalRotator>();
        rock.Curve = engine::AnimationCurve({{0, 0.2f}, {0.25f, 1}, {0.5f, 0}, {0.75f, -1}, {1, 0.2f}});
        rock.LoopLength = 2;
        rock.Offset = offset;
        rock.Axis = {0, 0, 1};
        const int n = static_cast<int>(std::lround(seconds * fps));
        for (int i = 0; i < n; ++i) scene.frame(1 / fps);
        if (reenable) {
            rock.setEnabled(false);
            rock.setEnabled(true);
            scene.frame(0);
        }
        // The rocking turn on top of the start rotation, in degrees about the axis.
        const engine::Quat turn = o.localRotation() * glm::inverse(engine::quatFromEuler({0, 30, 0}));
        return glm::degrees(2 * std::atan2(turn.z, turn.w));
    };
    for (float fps : {30.0f, 144.0f}) {
        SCOPED_TRACE(testing::Message() << fps << " fps");
        const float once = angleAfter(fps, 0.5f, 0);
        EXPECT_NEAR(once, 15.0f, 0.05f) << "a quarter loop: the curve's 1 is MaxAngle";
        EXPECT_NEAR(angleAfter(fps, 0.5f + 2, 0), once, 0.05f);
        EXPECT_NEAR(angleAfter(fps, 0.5f + 6, 0), once, 0.05f);
        EXPECT_NEAR(angleAfter(fps, 0.5f, 1), angleAfter(fps, 1.5f, 0), 0.05f) << "Offset half a loop starts mid-loop";
        EXPECT_NEAR(angleAfter(fps, 0.7f, 0, true), 0.2f * 15.0f, 0.05f) << "an enablement starts again at Offset 0";
    }
}

TEST(ObjectSpawnerActiveTest, SwaysTwoAndAHalfOutAndBackEverySecond) {
    engine::Scene scene;
    GameObject& o = scene.createObject("Swayer");
    o.setLocalPosition({4, 0, 7});
    o.addComponent<ObjectSpawnerActive>();
    scene.frame(0.0f);
    const struct {
        float at, x;
    } samples[] = {{0.5f, 5.25f}, {1.0f, 6.5f}, {1.5f, 5.25f}, {2.0f, 4.0f}, {3.0f, 6.5f}};
    double t = 0;
    for (const auto& s : samples) {
        while (t + 1e-6 < s.at) {
            scene.frame(0.01f);
            t += 0.01;
        }
        EXPECT_NEAR(o.localPosition().x, s.x, 0.03f) << s.at;
        EXPECT_EQ(o.localPosition().z, 7);
    }
}

TEST(MeshRendererOrderTest, GivesItsRendererTheOrderWhenEnabled) {
    engine::Scene scene;
    GameObject& o = scene.createObject("Panel");
    o.setActive(false);
    auto& renderer = o.addComponent<engine::MeshRenderer>();
    o.addComponent<MeshRendererOrder>().Order = 3;
    EXPECT_EQ(renderer.sortingOrder, 0);
    o.setActive(true);
    EXPECT_EQ(renderer.sortingOrder, 3);
}

class CameraFollowTest : public RunFixture {};

// At either steering limit, the runner and its power label stay in the picture.
TEST_F(CameraFollowTest, TheRunnerAndItsLabelStayInViewAtBothSteeringLimits) {
    for (float limit : {-2.5f, 2.5f}) {
        SCOPED_TRACE(limit);
        startRun();
        runner().followSpeed = 10;
        game().cameraParent->followSpeed = 10;
        runner().motionOffset = {limit, 0};
        seconds(1.0f);
        const engine::Camera& lens = *game().mainCamera->getComponent<engine::Camera>();
        const Vec3 feet = game().characterObj->position();
        const Vec3 label = game().punchText->gameObject().position();
        for (const Vec3 point : {feet, label + Vec3(0.5f, 0.4f, 0), label + Vec3(-0.5f, 0.4f, 0)}) {
            const Vec3 pixel = lens.worldToScreenPoint(point, 1080, 1920);
            EXPECT_GT(pixel.x, 100);
            EXPECT_LT(pixel.x, 980);
            EXPECT_GT(pixel.y, 0);
            EXPECT_LT(pixel.y, 1920);
        }
    }
}

class AnimationChangeTest : public RunFixture {};

// Each start of a dancer takes the clip after the saved index, wrapping to the first,
// and saves the index.
TEST_F(AnimationChangeTest, EachStartPlaysTheNextDanceAndWrapsAfterTheLast) {
    build();
    frames(2);
    const struct {
        int stored, plays;
    } cases[] = {{-1, 0}, {1, 2}, {2, 0}, {7, 0}};  // three clips
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "stored " << c.stored);
        prefs().animationIndex = c.stored;
        GameObject& dancer = scene->createObject("Dancer");
        dancer.setActive(false);
        auto& animator = dancer.addComponent<engine::Animator>();
        animator.setController(art::makeAnimatorControllerDancingGiant());
        auto& change = dancer.addComponent<AnimationChangeSC>();
        const auto all = art::makeDanceClips();
        change.danceAnimations = {all[0], all[1], all[2]};
        engine::Log::clearCapture();
        dancer.setActive(true);
        frames(1);
        EXPECT_EQ(change.animationIndex, c.plays);
        EXPECT_EQ(prefs().animationIndex, c.plays);
        EXPECT_EQ(storedRecord().animationIndex, c.plays);
        ASSERT_TRUE(change.animationOverrideSet);
        EXPECT_EQ(animator.overrides(), change.animationOverrideSet);
        EXPECT_EQ(change.animationOverrideSet->overrideFor("dance1"), all[static_cast<std::size_t>(c.plays)].get());
        EXPECT_TRUE(engine::Log::capturedContains("Animationindex:" + std::to_string(c.plays)));
    }
}

// Across launches of the game the dancing giant steps through the dances.
TEST_F(AnimationChangeTest, TheDancingGiantDancesADifferentDanceAtEachLaunch) {
    std::vector<int> danced;
    for (int launch = 0; launch < 4; ++launch) {
        build();
        frames(2);
        const LevelGenerate* level = game().splineLevel->getComponent<LevelGenerate>();
        ASSERT_TRUE(level && level->ring);
        const CreateGlasses* glasses = level->ring->getComponent<CreateGlasses>();
        const AnimationChangeSC* giant = glasses->danceGiantEnemy->getComponent<AnimationChangeSC>();
        ASSERT_TRUE(giant);
        danced.push_back(giant->animationIndex);
    }
    std::sort(danced.begin(), danced.end());
    EXPECT_GE(std::unique(danced.begin(), danced.end()) - danced.begin(), 3) << "at least three dances in four launches";
}

}  // namespace
