// The camera's view of the left-handed world, and which camera is the main one.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSettings.h"

using namespace engine;

namespace {

// Narrower than its narrowest shape, the view keeps its width and grows taller; wider
// or taller windows are never stretched: a round thing stays round.
TEST(Camera, ANarrowWindowKeepsTheViewsWidthAndNoShapeIsStretched) {
    Scene scene;
    Camera& cam = scene.createObject("Camera").addComponent<Camera>();
    cam.narrowestAspect = 9.0f / 16.0f;
    // Half of a 60 degree field gives tan(30) = 0.577; times 9/16 and depth 10 that is about 3.25
    // units from the middle.
    const float edgeX = std::tan(glm::radians(30.0f)) * 9.0f / 16.0f * 10.0f;  // the 9:16 view's edge at depth 10
    // The shapes run from exactly 9:16 to narrower (300 x 960 is 0.31) and wider (1600 x 900 is
    // 1.78), so both sides of the limit are tried.
    const struct {
        int w, h;
    } screens[] = {{540, 960}, {360, 840}, {300, 960}, {1080, 1440}, {1600, 900}};
    for (const auto& s : screens) {
        SCOPED_TRACE(testing::Message() << s.w << " x " << s.h);
        const Vec3 edge = cam.worldToScreenPoint({edgeX * 0.99f, 0, 10}, s.w, s.h);
        EXPECT_LE(edge.x, static_cast<float>(s.w) + 0.5f);
        const Vec3 right = cam.worldToScreenPoint({1, 0, 10}, s.w, s.h);
        const Vec3 up = cam.worldToScreenPoint({0, 1, 10}, s.w, s.h);
        // At 540 x 960 one unit at depth 10 covers about 83 pixels each way; at 300 x 960 keeping
        // the width shrinks both to about 46.
        EXPECT_NEAR(right.x - s.w / 2.0f, up.y - s.h / 2.0f, 0.05f) << "the same size across as up";
    }
}

TEST(Camera, ProjectsTheWorldAsAViewerLookingForwardSeesIt) {
    Scene scene;
    GameObject& o = scene.createObject("Camera");
    Camera& cam = o.addComponent<Camera>();
    const int w = 540, h = 960;
    struct {
        Vec3 world;
        bool right, up;
    } cases[] = {{{2, 0, 10}, true, false}, {{-2, 0, 10}, false, false}, {{0, 2, 10}, false, true}};
    Vec3 centre = cam.worldToScreenPoint({0, 0, 10}, w, h);
    EXPECT_NEAR(centre.x, w / 2.0f, 0.5f);
    EXPECT_NEAR(centre.y, h / 2.0f, 0.5f);
    // z comes back as the distance ahead of the camera in world units, not as a depth between 0
    // and 1.
    EXPECT_NEAR(centre.z, 10.0f, 1e-4f);
    for (auto& c : cases) {
        Vec3 s = cam.worldToScreenPoint(c.world, w, h);
        if (c.right) {
            EXPECT_GT(s.x, w / 2.0f + 10);
        }
        // The point straight above has right = false too, so a point on the left is told by the
        // sign of its x.
        if (c.world.x < 0) {
            EXPECT_LT(s.x, w / 2.0f - 10);
        }
        if (c.up) {
            EXPECT_GT(s.y, h / 2.0f + 10);
        }
    }
    // Behind the camera z is negative; callers need that sign, since x and y alone do not tell
    // front from back.
    EXPECT_LT(cam.worldToScreenPoint({0, 0, -5}, w, h).z, 0.0f);

    // Turned to look along +x: a point ahead on x is in the middle.
    o.setEulerAngles({0, 90, 0});
    Vec3 ahead = cam.worldToScreenPoint({10, 0, 0}, w, h);
    EXPECT_NEAR(ahead.x, w / 2.0f, 0.5f);
    EXPECT_GT(ahead.z, 0.0f);
}

TEST(Camera, BadSettingsStillGiveAFiniteProjection) {
    Scene scene;
    Camera& cam = scene.createObject("Camera").addComponent<Camera>();
    cam.fieldOfView = std::numeric_limits<float>::quiet_NaN();
    cam.nearClipPlane = -1;
    cam.farClipPlane = -5;
    // An aspect of 0 joins the NaN field of view, the negative near plane and the far plane behind
    // it; all 16 entries must still be finite.
    Mat4 p = cam.projectionMatrix(0.0f);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_TRUE(std::isfinite(p[c][r]));
}

TEST(Camera, MainIsTheChosenOneOrTheFirstEnabled) {
    Scene scene;
    EXPECT_EQ(Camera::main(scene), nullptr);
    Camera& a = scene.createObject("A").addComponent<Camera>();
    Camera& b = scene.createObject("B").addComponent<Camera>();
    EXPECT_EQ(Camera::main(scene), &a);
    a.setEnabled(false);
    EXPECT_EQ(Camera::main(scene), &b);
    a.setEnabled(true);
    RenderSettings::of(scene).mainCamera = Ref<Camera>(b);
    EXPECT_EQ(Camera::main(scene), &b);
    // RenderSettings still names b, but a camera on an inactive object does not count, so the
    // choice falls back to a.
    b.gameObject().setActive(false);
    EXPECT_EQ(Camera::main(scene), &a);
    scene.destroy(a.gameObject());
    scene.frame(1.0f / 60);
    // a is destroyed and b is still inactive, so no candidate is left.
    EXPECT_EQ(Camera::main(scene), nullptr);
}

}  // namespace
