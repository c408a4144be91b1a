// Pictures of small scenes drawn offscreen, checked region by region with tolerance.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <limits>
#include <filesystem>
#include <fstream>

#include <epoxy/gl.h>

#include "support/RenderFixture.h"
#include "support/PictureMatch.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/ShadowCaster.h"
#include "platform/render/TextLabel.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Shatter.h"
#include "support/CapturedLog.h"

using namespace engine;
using rendertest::Gpu;
using rendertest::Picture;

namespace {

// Each test draws through either path (and render() checks the other path's picture).
class DrawTest : public ::testing::TestWithParam<RenderPath> {
protected:
    // The skip needs both renderers, not just the one under test, because every picture taken with
    // render() is compared with the other path's. GTEST_SKIP in SetUp also keeps the test body
    // from running, so no test has to check again.
    void SetUp() override {
        if (!Gpu::get().placed || !Gpu::get().instanced) GTEST_SKIP() << "no OpenGL context available";
        Gpu::get().use(GetParam());
        sky = SkyMaterial::make("test", {0.10f, 0.30f, 0.90f, 1}, {0.95f, 0.70f, 0.40f, 1}, {0.30f, 0.25f, 0.20f, 1});
        RenderSettings::of(scene).skybox = sky;
        GameObject& cam = scene.createObject("Camera");
        // From 3 up and 10 back, pitched down 10 degrees, the centre ray is at height 3 - 10 *
        // tan(10°) = 1.24 when it reaches z = 0. That is why the tests that keep this camera put
        // their box at y = 1.5.
        cam.setPosition({0, 3, -10});
        cam.setEulerAngles({10, 0, 0});
        camera = &cam.addComponent<Camera>();
    }

    // Makes a new material per call, so changing one through the returned renderer leaves the
    // other objects alone. Pass unlit when a test compares colours with fixed thresholds, since
    // lighting would otherwise scale them.
    MeshRenderer& add(PrimitiveMesh mesh, Vec3 position, Vec3 scale, Vec4 colour, bool unlit = false) {
        GameObject& o = scene.createObject("thing");
        o.setPosition(position);
        o.setLocalScale(scale);
        auto m = Material::make(colour);
        m->unlit = unlit;
        return o.addComponent<MeshRenderer>(mesh, m);
    }

    Scene scene;
    std::shared_ptr<SkyMaterial> sky;
    // Null until SetUp has run. The component lives on an object of the scene, so tests move the
    // view through its gameObject().
    Camera* camera = nullptr;
};

// Supplies the suffix of each test's name. googletest accepts only letters and digits here and
// needs a different name for each parameter.
std::string pathName(const ::testing::TestParamInfo<RenderPath>& info) {
    return info.param == RenderPath::Placed ? "Placed" : "Instanced";
}

TEST_P(DrawTest, SkyGroundAndBoxShowTheirColours) {
    add(PrimitiveMesh::Plane, {0, 0, 10}, {4, 1, 4}, {0.2f, 0.8f, 0.3f, 1});
    add(PrimitiveMesh::Box, {0, 1.5f, 0}, {2, 2, 2}, {0.9f, 0.15f, 0.1f, 1});
    scene.frame(1.0f / 60);
    Picture p = rendertest::render(scene, 270, 480);
    // For looking at by eye: with the variable set, the scene is also written at twice the size
    // checked here. Both paths write the same file name, so the later run's picture remains.
    if (const char* dir = std::getenv("GP_RENDER_PREVIEW")) {
        Gpu::get().renderer->saveScreenshot(scene, std::string(dir) + "/draw_basic.png", 540, 960);
    }

    // Top rows: the upper sky, bluer than the horizon colour.
    Vec3 top = p.mean(0, 0, 1, 0.05f);
    // Only the upper sky colour has more blue than red (0.90 against 0.10); at the horizon it is
    // 0.40 against 0.95, so a gradient drawn upside down fails.
    EXPECT_GT(top.b, top.r);
    EXPECT_GT(top.b, 0.5f);
    // Centre: the box, clearly red.
    Vec3 centre = p.mean(0.45f, 0.45f, 0.55f, 0.55f);
    EXPECT_GT(centre.r, 0.45f);
    // A ratio, because lighting scales the channels: the material's green is 0.15 / 0.9, about
    // 0.17 of its red, well under half however bright the face is.
    EXPECT_LT(centre.g, centre.r * 0.5f);
    // Lower part: the green ground.
    Vec3 ground = p.mean(0.05f, 0.85f, 0.25f, 0.95f);
    EXPECT_GT(ground.g, ground.r);
    EXPECT_GT(ground.g, ground.b);
}

TEST_P(DrawTest, WorldTextWithTheDivisionSignShows) {
    // Without a sky the background is one flat colour, so pixels that differ from it can be
    // counted as text.
    RenderSettings::of(scene).skybox = nullptr;
    camera->backgroundColor = {0.1f, 0.1f, 0.1f, 1};
    camera->gameObject().setPosition({0, 0, -10});
    camera->gameObject().setEulerAngles({0, 0, 0});
    GameObject& o = scene.createObject("label");
    // The literal is split because a hex escape takes in every hex digit after it: written
    // together, the 2 would become part of \xB7. The two bytes are the sign in UTF-8.
    TextLabel& label = o.addComponent<TextLabel>("\xC3\xB7" "2", 3.0f, Vec4(1, 0.9f, 0.2f, 1));
    scene.frame(1.0f / 60);
    Picture p = rendertest::render(scene, 270, 480);
    const Vec3 background(0.1f, 0.1f, 0.1f);
    int lit = p.countDifferent(0.2f, 0.4f, 0.8f, 0.6f, background, 0.2f);
    EXPECT_GT(lit, 200);
    // The sign alone (left half of the text) draws too.
    label.text = "\xC3\xB7";
    // No scene.frame() between the change of text and this picture: the label has to be drawn from
    // its present text, not from what an earlier frame prepared.
    Picture sign = rendertest::render(scene, 270, 480);
    EXPECT_GT(sign.countDifferent(0.3f, 0.4f, 0.7f, 0.6f, background, 0.2f), 50);
    // Counted over the whole picture, so a digit left over anywhere, not just in the middle, would
    // push the count up to that of both characters.
    EXPECT_LT(sign.countDifferent(0, 0, 1, 1, background, 0.2f), lit);
    // Hidden behind an opaque wall in front of it, unless it ignores depth.
    add(PrimitiveMesh::Box, {0, 0, -3}, {6, 6, 0.2f}, {0.1f, 0.1f, 0.1f, 1}, true);
    // The wall stands at z = -3, between the camera at -10 and the label at 0. It is unlit and has
    // the background's colour, so it adds no differing pixels itself and exactly 0 means no text
    // shows through.
    EXPECT_EQ(rendertest::render(scene, 270, 480).countDifferent(0.3f, 0.4f, 0.7f, 0.6f, background, 0.2f), 0);
    label.depthTest = false;
    EXPECT_GT(rendertest::render(scene, 270, 480).countDifferent(0.3f, 0.4f, 0.7f, 0.6f, background, 0.2f), 50);
}

TEST_P(DrawTest, TransparentObjectsBlendBackToFront) {
    camera->gameObject().setPosition({0, 0, -10});
    camera->gameObject().setEulerAngles({0, 0, 0});
    // Added near first, so drawing in the order of creation would be wrong.
    MeshRenderer& nearQuad = add(PrimitiveMesh::Quad, {0, 0, 0}, {4, 4, 1}, {1, 0, 0, 0.6f}, true);
    MeshRenderer& farQuad = add(PrimitiveMesh::Quad, {0, 0, 3}, {4, 4, 1}, {0, 0, 1, 0.6f}, true);
    nearQuad.material->transparent = farQuad.material->transparent = true;
    scene.frame(1.0f / 60);
    Vec3 c = rendertest::render(scene, 270, 480).mean(0.45f, 0.45f, 0.55f, 0.55f);
    // With plain alpha blending, red drawn last gives at least 0.6 red, while blue keeps 0.4 * 0.6
    // = 0.24 plus at most 0.16 of the sky. Drawn the other way round, blue would lead instead, so
    // the margin of 0.2 tells the two orders apart.
    EXPECT_GT(c.r, c.b + 0.2f);  // red over blue
    // A higher sorting order draws later whatever the distance.
    farQuad.sortingOrder = 1;
    Vec3 d = rendertest::render(scene, 270, 480).mean(0.45f, 0.45f, 0.55f, 0.55f);
    EXPECT_GT(d.b, d.r + 0.2f);
}

TEST_P(DrawTest, WhatChangesBetweenFramesShowsInTheNextOne) {
    // The instanced path keeps each drawable's record from frame to frame: a moved,
    // recoloured, removed or added drawable, or one that takes over the record slot of
    // one removed, must show as it is now (render() checks the other path's picture,
    // which keeps nothing).
    RenderSettings::of(scene).skybox = nullptr;
    camera->gameObject().setPosition({0, 0, -10});
    camera->gameObject().setEulerAngles({0, 0, 0});
    camera->backgroundColor = {0, 0, 0, 1};
    std::vector<GameObject*> spare;  // registered before the boxes, removed later
    // Far below the view: these boxes take up records without touching any region measured later.
    for (int i = 0; i < 300; ++i) {
        MeshRenderer& m = add(PrimitiveMesh::Box, {0, -100, 0}, {1, 1, 1}, {1, 1, 1, 1});
        spare.push_back(&m.gameObject());
    }
    MeshRenderer& mover = add(PrimitiveMesh::Box, {-2, 2, 0}, {1.5f, 1.5f, 1.5f}, {0.9f, 0.1f, 0.1f, 1}, true);
    MeshRenderer& tinted = add(PrimitiveMesh::Box, {2, 2, 0}, {1.5f, 1.5f, 1.5f}, {0.1f, 0.9f, 0.1f, 1}, true);
    MeshRenderer& leaving = add(PrimitiveMesh::Box, {-2, -2, 0}, {1.5f, 1.5f, 1.5f}, {0.1f, 0.1f, 0.9f, 1}, true);
    scene.frame(1.0f / 60);
    // Regions in fractions of the picture: left and right, upper and lower.
    const auto mean = [](const Picture& p, bool right, bool upper) {
        // The boxes sit 2 units from the middle both ways, which is 0.31 * 270 = 84 pixels across
        // and 0.17 * 480 = 82 down. The patch is about 11 by 10 pixels, well inside a box 1.5
        // units wide, so edges don't enter the mean.
        const float x = right ? 0.81f : 0.19f, y = upper ? 0.33f : 0.67f;
        return p.mean(x - 0.02f, y - 0.01f, x + 0.02f, y + 0.01f);
    };
    Picture before = rendertest::render(scene, 270, 480);
    EXPECT_GT(mean(before, false, true).r, 0.6f);
    EXPECT_GT(mean(before, true, true).g, 0.6f);
    EXPECT_GT(mean(before, false, false).b, 0.6f);

    // Lower right was empty until now, and the place left behind is filled by the magenta box
    // below, so a stale record shows up at either end of the move.
    mover.gameObject().setPosition({2, -2, 0});
    // The material is replaced, not edited, so the new colour must be picked up through the
    // renderer's new pointer. Unlit is set again because a new material takes nothing over from
    // the old one.
    tinted.material = Material::make({0.9f, 0.9f, 0.1f, 1});
    tinted.material->unlit = true;
    scene.destroy(leaving.gameObject());
    add(PrimitiveMesh::Box, {-2, 2, 0}, {1.5f, 1.5f, 1.5f}, {0.9f, 0.1f, 0.9f, 1}, true);
    scene.frame(1.0f / 60);
    Picture after = rendertest::render(scene, 270, 480);
    EXPECT_GT(mean(after, true, false).r, 0.6f);   // the mover, lower right
    // Low green rules out the yellow and green of the tinted box, which has red of its own once
    // recoloured.
    EXPECT_LT(mean(after, true, false).g, 0.3f);
    EXPECT_GT(mean(after, true, true).r, 0.6f);    // recoloured yellow
    EXPECT_LT(mean(after, false, false).b, 0.1f);  // gone
    // Blue tells the newcomer from the red box that stood here before, whose blue is only 0.1.
    EXPECT_GT(mean(after, false, true).b, 0.6f);   // the newcomer, magenta
    EXPECT_GT(mean(after, false, true).r, 0.6f);

    // The spare boxes go (their slots are given out again), and new ones take them.
    for (GameObject* o : spare) scene.destroy(*o);
    scene.frame(1.0f / 60);
    // The picture is not measured, but it must be drawn: the instanced path has to go through a
    // frame without the spare boxes before new ones arrive. render() still compares the two paths.
    rendertest::render(scene, 270, 480);
    // All 300 lie on the same spot, lower left, which has been empty since the blue box went. Cyan
    // is a colour no earlier box had.
    for (int i = 0; i < 300; ++i) add(PrimitiveMesh::Box, {-2, -2, 0}, {1.5f, 1.5f, 1.5f}, {0.1f, 0.9f, 0.9f, 1}, true);
    scene.frame(1.0f / 60);
    Picture reused = rendertest::render(scene, 270, 480);
    EXPECT_GT(mean(reused, false, false).g, 0.6f);
    EXPECT_GT(mean(reused, false, false).b, 0.6f);
    // The mover was left alone while slots around it were freed and given out again, so it must
    // still be red.
    EXPECT_GT(mean(reused, true, false).r, 0.6f);
}

TEST_P(DrawTest, AMirroredBoxShowsItsOutside) {
    // Sideways, a box shows two faces of its own shading; mirrored on x, the same box
    // shows the same two faces (not its inside: the far faces, lit the other way).
    RenderSettings::of(scene).skybox = nullptr;
    // The camera looks at the origin: yaw 45 faces it along the diagonal, and the drop of 6 over a
    // level distance of 6 * sqrt(2) = 8.49 is an angle of 35.3 degrees. The box shows its top and
    // two sides, meeting at an edge in the middle of the picture.
    camera->gameObject().setPosition({-6, 6, -6});
    camera->gameObject().setEulerAngles({35, 45, 0});
    MeshRenderer& box = add(PrimitiveMesh::Box, {0, 0, 0}, {3, 3, 3}, {0.8f, 0.8f, 0.8f, 1});
    scene.frame(1.0f / 60);
    Picture plain = rendertest::render(scene, 270, 480);
    // The box is symmetric, so the mirrored one fills the same space. What changes is the winding
    // of its triangles, which a negative scale on one axis reverses, and with it which faces
    // culling would drop.
    box.gameObject().setLocalScale({-3, 3, 3});
    scene.frame(1.0f / 60);
    Picture mirrored = rendertest::render(scene, 270, 480);
    // One patch on each side of the middle edge, so both side faces are compared.
    for (float x : {0.42f, 0.58f}) {
        const Vec3 a = plain.mean(x - 0.03f, 0.52f, x + 0.03f, 0.56f), b = mirrored.mean(x - 0.03f, 0.52f, x + 0.03f, 0.56f);
        EXPECT_NEAR(a.r, b.r, 0.02f) << x;
    }
    // The top face, lit from above, is there too.
    EXPECT_NEAR(plain.mean(0.47f, 0.40f, 0.53f, 0.44f).r, mirrored.mean(0.47f, 0.40f, 0.53f, 0.44f).r, 0.02f);
}

TEST_P(DrawTest, BlobShadowDarkensTheGroundBelow) {
    // Unlit, so the ground has one even shade and a darker spot can only be the shadow. The ball
    // has no mesh and hides nothing.
    add(PrimitiveMesh::Plane, {0, 0, 10}, {4, 1, 4}, {0.9f, 0.9f, 0.9f, 1}, true);
    GameObject& ball = scene.createObject("ball");
    ball.setPosition({0, 0.5f, 4});
    ball.addComponent<ShadowCaster>(0.0f, 1.5f);
    scene.frame(1.0f / 60);
    Picture p = rendertest::render(scene, 270, 480);
    // Projected with the picture's own size, so the results are pixels in it. The second point
    // differs only in x, giving bare ground at the same depth.
    Vec3 under = camera->worldToScreenPoint({0, 0, 4}, 270, 480);
    Vec3 aside = camera->worldToScreenPoint({3, 0, 4}, 270, 480);
    // Screen points count y from the bottom and picture rows count from the top, hence the flip: y
    // = 0 is row 479 and y = 479 is row 0.
    Vec3 a = p.at(static_cast<int>(under.x), 480 - 1 - static_cast<int>(under.y));
    Vec3 b = p.at(static_cast<int>(aside.x), 480 - 1 - static_cast<int>(aside.y));
    EXPECT_LT(a.r, b.r - 0.15f);
    // Lifted beyond its fade height, the shadow is gone.
    ball.setPosition({0, 20, 4});
    Picture q = rendertest::render(scene, 270, 480);
    // The camera has not moved, so the point worked out for the first picture still names the same
    // spot of ground.
    Vec3 c = q.at(static_cast<int>(under.x), 480 - 1 - static_cast<int>(under.y));
    EXPECT_NEAR(c.r, b.r, 0.03f);
}

TEST_P(DrawTest, GradientMaterialRunsFromBottomToTop) {
    camera->gameObject().setPosition({0, 0, -10});
    camera->gameObject().setEulerAngles({0, 0, 0});
    MeshRenderer& q = add(PrimitiveMesh::Quad, {0, 0, 0}, {6, 10, 1}, {1, 0, 0, 1}, true);
    q.material->gradientTopColor = Vec4(0, 0, 1, 1);
    scene.frame(1.0f / 60);
    Picture p = rendertest::render(scene, 270, 480);
    // The bands are centred at 0.34 and 0.66, equally far from the middle, where the two colours
    // are mixed evenly and neither check would mean anything.
    Vec3 top = p.mean(0.45f, 0.32f, 0.55f, 0.36f), bottom = p.mean(0.45f, 0.64f, 0.55f, 0.68f);
    EXPECT_GT(top.b, top.r);
    EXPECT_GT(bottom.r, bottom.b);
}

TEST_P(DrawTest, ShardsAndParticlesDraw) {
    RenderSettings::of(scene).skybox = nullptr;
    camera->backgroundColor = {0.1f, 0.1f, 0.1f, 1};
    camera->gameObject().setPosition({0, 0, -10});
    camera->gameObject().setEulerAngles({0, 0, 0});
    MeshRenderer& box = add(PrimitiveMesh::Box, {0, 0, 0}, {3, 3, 3}, {1, 0.5f, 0, 1});
    Shatter& shatter = box.gameObject().addComponent<Shatter>();
    // An assertion, not an expectation: with no shards the picture below would have nothing to
    // count.
    ASSERT_GT(shatter.explode(), 0);
    // With the box itself gone, whatever differs from the background is shards. They must outlive
    // the object they came from.
    scene.destroy(box.gameObject());
    scene.frame(1.0f / 60);
    const Vec3 background(0.1f, 0.1f, 0.1f);
    EXPECT_GT(rendertest::render(scene, 270, 480).countDifferent(0.3f, 0.4f, 0.7f, 0.6f, background, 0.1f), 100);

    // Shards still in the scene would be counted as particles in the next picture.
    scene.system<ShatterSystem>().clear();
    GameObject& fx = scene.createObject("fx");
    ParticleSystem& ps = fx.addComponent<ParticleSystem>();
    // Without speed the particles stay where they start, inside the small region measured at the
    // centre.
    ps.startSpeed = 0;
    ps.startSize = 1.5f;
    ps.burstCount = 5;
    ps.play();
    // Drawn straight after play(), with no frame in between, so the burst has to be there at once.
    EXPECT_GT(rendertest::render(scene, 270, 480).countDifferent(0.4f, 0.45f, 0.6f, 0.55f, background, 0.1f), 50);
}

TEST_P(DrawTest, ScreenshotIsAPngOfThePhoneSize) {
    add(PrimitiveMesh::Box, {0, 1.5f, 0}, {2, 2, 2}, {0.9f, 0.15f, 0.1f, 1});
    scene.frame(1.0f / 60);
    // A name of this run's own: the variants of this test, and other test runs on the
    // machine, run at the same time.
    const auto path = std::filesystem::temp_directory_path() /
                      ("glasspunch_render_test-" + std::to_string(::getpid()) + "-" +
                       std::to_string(static_cast<int>(GetParam())) + ".png");
    // A file left by an earlier process with the same id must not pass for this run's picture.
    std::filesystem::remove(path);
    ASSERT_TRUE(Gpu::get().renderer->saveScreenshot(path.string()));  // the current scene
    std::ifstream in(path, std::ios::binary);
    // Zeroed, so a short or failed read fails the checks below instead of comparing garbage. 24
    // bytes reach to the end of the height: 8 of signature, 4 of chunk length, 4 of chunk type,
    // then width at 16 and height at 20.
    unsigned char header[24] = {};
    in.read(reinterpret_cast<char*>(header), sizeof(header));
    EXPECT_EQ(header[1], 'P');
    EXPECT_EQ(header[2], 'N');
    EXPECT_EQ(header[3], 'G');
    // PNG stores numbers with the high byte first: 1080 is 0, 0, 4, 56, read as 4 * 256 + 56. The
    // array must stay unsigned, or bytes from 128 up would turn negative before the shift.
    auto be32 = [&](int at) { return (header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3]; };
    EXPECT_EQ(be32(16), 1080);
    EXPECT_EQ(be32(20), 1920);
    std::filesystem::remove(path);

    // Capturing starts only here, so the single line expected below belongs to the failed save
    // alone.
    const testsupport::CapturedLog testLog;
    EXPECT_FALSE(Gpu::get().renderer->saveScreenshot(scene, "/no/such/dir/shot.png"));
    ASSERT_EQ(Log::captured().size(), 1u);
    EXPECT_NE(Log::captured()[0].text.find("/no/such/dir/shot.png"), std::string::npos);
    std::vector<unsigned char> pixels;
    EXPECT_FALSE(Gpu::get().renderer->renderToPixels(scene, 0, 100, pixels));
    // A side of zero and one of 100000 are both refused with false, without a crash.
    EXPECT_FALSE(Gpu::get().renderer->renderToPixels(scene, 100, 100000, pixels));
}

TEST_P(DrawTest, MissingFontFailsWithOneLineNamingIt) {
    const testsupport::CapturedLog testLog;
    RendererOptions options;
    options.boldFontPath = "/nowhere/Missing-Bold.ttf";
    std::string error;
    EXPECT_EQ(Renderer::create(options, &error), nullptr);
    EXPECT_NE(error.find("/nowhere/Missing-Bold.ttf"), std::string::npos);
    // Asserted before the indexing below, which would read past the end of an empty log.
    ASSERT_EQ(Log::captured().size(), 1u);
    EXPECT_EQ(Log::captured()[0].level, LogLevel::Error);
    EXPECT_EQ(Log::captured()[0].text, error);
}

TEST_P(DrawTest, NonFiniteValuesAreSkipped) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    add(PrimitiveMesh::Box, {0, 1.5f, 0}, {2, 2, 2}, {0.9f, 0.15f, 0.1f, 1});
    add(PrimitiveMesh::Sphere, {nan, 0, 0}, {1, 1, 1}, {0, 1, 0, 1});
    // Transparent, so that an object with a non-finite scale also goes through the blended
    // drawing.
    add(PrimitiveMesh::Box, {0, 0, 5}, {1, nan, 1}, {0, 1, 0, 0.5f}).material->transparent = true;
    // One fault per object: label 2 has a bad position, label 3 a bad text size and label 4 a bad
    // shadow size. Labels 0 and 1 are finite, so good and bad ones are mixed.
    for (int i = 0; i < 5; ++i) {
        GameObject& o = scene.createObject("label");
        o.setPosition({i == 2 ? nan : 0.0f, 1, 3.0f + i});
        o.addComponent<TextLabel>("7", i == 3 ? nan : 1.0f);
        o.addComponent<ShadowCaster>(0.0f, i == 4 ? nan : 1.0f);
    }
    MeshRenderer& bad = add(PrimitiveMesh::Capsule, {0, 2, 2}, {1, 1, 1}, {nan, nan, nan, nan});
    bad.material->gradientTopColor = Vec4(nan);
    // A zero vector has no direction: normalising it divides by zero, giving another source of
    // non-finite values.
    RenderSettings::of(scene).sunDirection = Vec3(0);
    camera->fieldOfView = nan;
    scene.frame(1.0f / 60);
    Picture p = rendertest::render(scene, 90, 160);
    // Only the full buffer size is checked here, 90 * 160 * 4 = 57600 bytes.
    EXPECT_EQ(p.rgba.size(), 90u * 160 * 4);
}

TEST_P(DrawTest, EmptySceneAndTinySizesDrawNothingAndDoNotFail) {
    Scene empty;
    // This scene has no camera at all, yet the picture must come back in full size.
    Picture p = rendertest::render(empty, 16, 16);
    EXPECT_EQ(p.rgba.size(), 16u * 16 * 4);
    Gpu::get().renderer->render(scene, 1, 1);
    // Nothing to assert: returning from a zero and a negative size is the whole check.
    Gpu::get().renderer->render(scene, 0, -5);
    std::vector<unsigned char> one;
    EXPECT_TRUE(Gpu::get().renderer->renderToPixels(scene, 1, 1, one));
}

TEST(OneSampleTarget, BothPathsAgree) {
    // The window's own target has one sample a pixel, where the placed path leaves out
    // the triangles that cover no pixel centre: small far things, many of them, before a
    // pane of glass.
    Gpu& gpu = Gpu::get();
    // Not a DrawTest, as it compares the two renderers directly, so it repeats the skip and builds
    // its own scene.
    if (!gpu.placed || !gpu.instanced) GTEST_SKIP() << "no OpenGL context available";
    Scene scene;
    GameObject& cam = scene.createObject("Camera");
    cam.setPosition({0, 3, -10});
    cam.setEulerAngles({10, 0, 0});
    cam.addComponent<Camera>();
    RenderSettings::of(scene).skybox =
        SkyMaterial::make("test", {0.10f, 0.30f, 0.90f, 1}, {0.95f, 0.70f, 0.40f, 1}, {0.30f, 0.25f, 0.20f, 1});
    auto add = [&](PrimitiveMesh mesh, Vec3 at, Vec3 scale, Vec4 colour) -> MeshRenderer& {
        GameObject& o = scene.createObject("thing");
        o.setPosition(at);
        o.setLocalScale(scale);
        return o.addComponent<MeshRenderer>(mesh, Material::make(colour));
    };
    add(PrimitiveMesh::Plane, {0, 0, 40}, {20, 1, 60}, {0.3f, 0.7f, 0.4f, 1});
    for (int i = 0; i < 400; ++i) {
        // A grid of 20 by 20: i % 20 gives x from -9.5 to 9.5 and i / 20 gives z from 8 to 122 in
        // steps of 6. Below, x is widened with distance, by 1.4 at z = 8 and 7.1 at z = 122, so
        // the far rows still spread across the view.
        const float x = static_cast<float>(i % 20) - 9.5f, z = 8.0f + static_cast<float>(i / 20) * 6.0f;
        const PrimitiveMesh mesh = i % 3 == 0 ? PrimitiveMesh::Sphere : i % 3 == 1 ? PrimitiveMesh::Box : PrimitiveMesh::Capsule;
        add(mesh, {x * (1 + z * 0.05f), 0.3f + static_cast<float>(i % 7) * 0.2f, z}, Vec3(0.12f + 0.05f * (i % 5)),
            {0.2f + 0.002f * i, 0.5f, 0.9f - 0.002f * i, 1});
    }
    // At z = 6 the pane stands before the nearest row, so blending over the small things is
    // compared too.
    add(PrimitiveMesh::Box, {0, 1.5f, 6}, {3, 2, 0.1f}, {0.4f, 0.7f, 1.0f, 0.5f}).material->transparent = true;
    scene.frame(1.0f / 60);
    Window& window = *gpu.window;
    ASSERT_TRUE(window.canDraw());
    const int w = window.drawableWidth(), h = window.drawableHeight();
    std::vector<unsigned char> pictures[2];
    // Same order as the pictures: index 0 is the placed path and 1 the instanced one, which the
    // checks at the end rely on.
    Renderer* renderers[2] = {gpu.placed.get(), gpu.instanced.get()};
    GLint samples = -1;
    for (int k = 0; k < 2; ++k) {
        // GL_SAMPLES describes the framebuffer bound at the time, and earlier offscreen drawing
        // may have left another one bound.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glGetIntegerv(GL_SAMPLES, &samples);
        renderers[k]->render(scene, w, h);
        pictures[k].resize(static_cast<std::size_t>(w) * h * 4);
        // Read before present(): after a swap the back buffer's contents are undefined.
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pictures[k].data());
    }
    window.present();
    // Checked only after drawing, since the count is read in the loop. With several samples a
    // pixel, a triangle that misses the centre can still cover a sample, so the triangle counts
    // below need not hold.
    if (samples > 1) GTEST_SKIP() << "the window's target is multisampled here";
    // The placed path drew fewer triangles (none between the pixel centres, none facing
    // away), the same picture.
    EXPECT_LT(renderers[0]->lastStats().triangles, renderers[1]->lastStats().triangles / 2);
    // glReadPixels gives the bottom row first, but for both pictures alike, so they are compared
    // without a flip.
    const picturematch::Difference d = picturematch::compare(pictures[0], pictures[1]);
    EXPECT_TRUE(d.within()) << d.describe();
}

// Without this the TEST_P bodies would not run at all. Each one runs twice, once per path.
INSTANTIATE_TEST_SUITE_P(BothPaths, DrawTest, ::testing::Values(RenderPath::Placed, RenderPath::Instanced), pathName);

}  // namespace
