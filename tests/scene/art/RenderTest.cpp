// Pictures of the art through the real renderer, offscreen (SDL_VIDEODRIVER=offscreen):
// a line-up of the characters on a road under a sky, checked by a few tolerant regions,
// and stills of the states, the track, the glove sizes and the end ring written next to
// the test for a look by eye.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorOverrideController.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/path/Path.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/TextLabel.h"
#include "platform/render/Window.h"
#include "scene/art/AnimatorControllers.h"
#include "scene/art/Figure.h"
#include "scene/art/Gates.h"
#include "scene/art/Look.h"
#include "scene/art/Props.h"
#include "scene/art/Ring.h"
#include "scene/art/Skies.h"
#include "scene/art/Track.h"

using namespace engine;

namespace {

// Mean channel values of a region, on the 0 to 255 scale of the pixels.
struct Rgb {
    float r, g, b;
};

class ArtRender : public ::testing::Test {
protected:
    // One hidden window and renderer for the whole run (a GL context is slow to make on
    // the software rasterizer); kept until the process ends, as the driver expects.
    static void SetUpTestSuite() {
        // A window means the setup is done and a reason means it has failed before. In both cases
        // a repeated run must not try again.
        if (window_ || !skipReason_.empty()) return;
        // A driver chosen from outside is kept; the offscreen one is just the default.
        if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        WindowOptions options;
        options.hidden = true;
        std::string error;
        // Ownership is given up on purpose: a plain static pointer has no destructor that would
        // close the window at exit.
        window_ = Window::create(options, &error).release();
        if (window_) renderer_ = Renderer::create({}, &error).release();
        // The reason must not be empty, since an empty one would read above as "not tried yet".
        // The error text comes from whichever of the two steps failed.
        if (!renderer_) skipReason_ = error.empty() ? "unknown" : error;
    }
    void SetUp() override {
        // Skipping in SetUp keeps the test's body from running, so the bodies can use the renderer
        // without checking it.
        if (!renderer_) GTEST_SKIP() << "no offscreen GL context: " << skipReason_;
    }

    static void lookAt(GameObject& camera, Vec3 eye, Vec3 target) {
        // The eye and the target must differ, since a zero vector cannot be normalized.
        const Vec3 d = glm::normalize(target - eye);
        camera.setPosition(eye);
        // A positive pitch looks down, hence the minus. From (0, 5, 0) to (0, 0, 5) the
        // direction's y is -0.707, which gives a pitch of 45 and a yaw of 0.
        camera.setEulerAngles({-glm::degrees(std::asin(d.y)), glm::degrees(std::atan2(d.x, d.z)), 0});
    }
    Camera& camera(Scene& scene, Vec3 eye, Vec3 target, float fov = 50) {
        GameObject& o = scene.createObject("Camera");
        lookAt(o, eye, target);
        auto& c = o.addComponent<Camera>();
        c.fieldOfView = fov;
        c.farClipPlane = 600;
        // The picture is taken through the scene's main camera, so making a camera component is
        // not enough by itself.
        RenderSettings::of(scene).mainCamera = c;
        return c;
    }
    static void sky(Scene& scene, int index) {
        auto skies = art::makeSkies();
        // The index wraps round, so a number past the end of the list still gives a sky: with six
        // skies, index 6 gives the first.
        RenderSettings::of(scene).skybox = skies[static_cast<std::size_t>(index) % skies.size()];
        art::applyRenderLook(RenderSettings::of(scene));
    }
    static Path& straightRoad(Scene& scene, float from, float to, float halfWidth = 3.25f, bool scenery = true) {
        GameObject& level = scene.createObject("Level");
        auto& path = level.addComponent<Path>();
        // The middle point lies half way on the same line, so the curve stays straight.
        path.setControlPoints({{0, 0, from}, {0, 0, (from + to) / 2}, {0, 0, to}});
        art::RoadStyle style;
        style.scenery = scenery;
        art::makeRoad(level, path, halfWidth, style);
        return path;
    }
    // An object with an animator of `controller`, placed and turned, dressed by `build`.
    template <class Build>
    static art::Figure actor(Scene& scene, std::shared_ptr<const AnimatorController> controller, Build build, Vec3 at,
                             float yaw) {
        GameObject& o = scene.createObject("Actor");
        o.setPosition(at);
        o.setEulerAngles({0, yaw, 0});
        // The controller is in place before build runs, so the figure is put on an object that
        // already has its animator.
        o.addComponent<Animator>().setController(std::move(controller));
        return build(o);
    }
    static Animator& animatorOf(const art::Figure& f) { return *f.root->parent()->getComponent<Animator>(); }
    static void label(Scene& scene, Vec3 at, const std::string& text, float size = 0.45f) {
        GameObject& o = scene.createObject("Caption");
        o.setPosition(at);
        auto& t = o.addComponent<TextLabel>(text, size, Vec4(1));
        t.outlineColor = {0.1f, 0.1f, 0.3f, 0.8f};
    }
    static void run(Scene& scene, float seconds) {
        // Steps of 1/60 s, not the real clock, bring the scene to the same moment in each run. A
        // part of a step is cut off; 0.8 s makes 48 steps.
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) scene.frame(1.0f / 60);
    }
    // Writes the large picture for the eye, then renders a small one of the same 9:16 shape for
    // the check, which is much quicker to go through. A failed assertion here leaves this helper
    // but not the test that called it.
    void shoot(Scene& scene, const std::string& file) {
        ASSERT_TRUE(renderer_->saveScreenshot(scene, file, 1080, 1920)) << file;
        std::vector<unsigned char> px;
        ASSERT_TRUE(renderer_->renderToPixels(scene, 108, 192, px));
        // Not one flat colour.
        float lo = 1e9f, hi = -1e9f;
        // Four bytes make a pixel, and the fourth is left out of the brightness.
        for (std::size_t i = 0; i < px.size(); i += 4) {
            const float l = 0.3f * px[i] + 0.59f * px[i + 1] + 0.11f * px[i + 2];
            lo = std::min(lo, l);
            hi = std::max(hi, l);
        }
        // The darkest and lightest pixels must lie at least 60 of 255 apart. An empty scene under
        // a plain colour would give nearly 0.
        EXPECT_GT(hi - lo, 60.0f) << file << " is nearly blank";
    }
    // Averages the box from (x0, y0) up to but not including (x1, y1), where w is the width of the
    // whole image. The box must hold at least one pixel, or the division is by zero.
    static Rgb average(const std::vector<unsigned char>& px, int w, int x0, int y0, int x1, int y1) {
        double r = 0, g = 0, b = 0;
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 4;
                r += px[i];
                g += px[i + 1];
                b += px[i + 2];
                ++n;
            }
        return {static_cast<float>(r / n), static_cast<float>(g / n), static_cast<float>(b / n)};
    }
    // Sums the differences of the three channels, so it runs from 0 to 765, and 60 is a clear but
    // not large change.
    static float differs(Rgb a, Rgb b) { return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b); }

    // Shared by the tests of the suite. A null renderer is what makes them skip.
    static inline Window* window_ = nullptr;
    static inline Renderer* renderer_ = nullptr;
    static inline std::string skipReason_;
};

}  // namespace

TEST_F(ArtRender, LineUp) {
    Scene scene(3);
    sky(scene, 0);
    straightRoad(scene, -30, 80);
    // Facing the camera: the runner, an enemy beside it, the giant behind them.
    art::Figure runner = actor(scene, art::makeAnimatorControllerRunner(), art::makeRunnerFigure, {-1.3f, 0, 0}, 160);
    art::Figure enemy = actor(scene, art::makeAnimatorControllerEnemy(), art::makeEnemyFigure, {1.4f, 0, 0.5f}, 200);
    art::Figure giant = actor(scene, art::makeAnimatorControllerGiant(), art::makeGiantFigure, {0, 0, 7.0f}, 180);
    camera(scene, {0, 3.4f, -10.5f}, {0, 3.0f, 4}, 55);
    // Gives the figures time to take up their poses; a still at time zero would show them before
    // the animators have run.
    run(scene, 0.8f);
    shoot(scene, "art_lineup.png");

    std::vector<unsigned char> px;
    const int w = 216, h = 384;
    ASSERT_TRUE(renderer_->renderToPixels(scene, w, h, px));
    // The regions are fractions of the picture, so they hold at other sizes too. This one is the
    // top 19 of the 384 rows.
    const Rgb topSky = average(px, w, 0, 0, w, h / 20);
    // Columns 81 to 135 and rows 172 to 211, a small box in the middle where the giant should hide
    // the sky.
    const Rgb centre = average(px, w, w * 3 / 8, h * 9 / 20, w * 5 / 8, h * 11 / 20);
    // Columns 54 to 162 and rows 211 to 249, wider and just below, to take in both figures in
    // front.
    const Rgb lowFigures = average(px, w, w / 4, h * 11 / 20, w * 3 / 4, h * 13 / 20);
    EXPECT_GT(topSky.b, topSky.r) << "a blue sky on top";
    EXPECT_GT(topSky.r + topSky.g + topSky.b, 150.0f) << "and a bright one";
    EXPECT_GT(differs(centre, topSky), 60.0f) << "the giant fills the middle";
    EXPECT_GT(differs(lowFigures, topSky), 60.0f) << "the runner and the enemy stand in front";
    (void)runner;
    (void)enemy;
    (void)giant;
}

TEST_F(ArtRender, StatesOfTheRunner) {
    Scene scene(4);
    sky(scene, 4);
    // A half width of 7 makes room for three columns of figures, and leaving out the scenery keeps
    // the view of them clear.
    straightRoad(scene, -30, 80, 7.0f, false);
    struct Shot {
        const char* state;
        float at;  // seconds into the state
    } shots[] = {{"Idle", 0.6f},  {"Run", 0.45f},    {"Walk", 0.3f},   {"PunchingWhileRuning", 0.12f},
                 {"Jump", 0.3f},  {"Tumble", 0.55f}, {"Stretch", 0.5f}, {"HorizontalPunch", 0.38f},
                 {"Fun", 0.3f},   {"Blow", 0.3f},    {"Blow", 2.0f},    {"Idle", 0.6f}};
    std::vector<art::Figure> figures;
    for (int i = 0; i < 12; ++i) {
        // Three columns and four rows: figure 7 has 7 % 3 = 1 and 7 / 3 = 2, so it stands at x =
        // 0, z = 7.2.
        const float x = -3.0f + 3.0f * static_cast<float>(i % 3);
        const float z = 3.6f * static_cast<float>(i / 3);
        figures.push_back(actor(scene, art::makeAnimatorControllerRunner(), art::makeRunnerFigure, {x, 0, z}, 165));
        figures.back().animator->phase = 0;
        // Blow is shown twice, in flight and lying down, and the later moment tells the captions
        // apart. The last Idle is named for its large glove.
        label(scene, {x, 0.25f, z - 1.1f}, shots[i].state == std::string("Blow") && shots[i].at > 1
                                                          ? "Blow (down)"
                                                          : (i == 11 ? "Idle glove 5" : shots[i].state));
    }
    figures[11].glove->setLocalScale(Vec3(5));
    animatorOf(figures[1]).setBool("Run", true);  // the runner's Run state needs its bool
    camera(scene, {0, 12.0f, -11.5f}, {0, 0.0f, 6.2f}, 52);
    run(scene, 0.05f);
    // Start each state so that its chosen moment is reached together.
    float longest = 0;
    for (auto& s : shots) longest = std::max(longest, s.at);
    // The states start one after another and are all seen in the final frame. The longest wait is
    // 2.0 s, or 120 frames: the late Blow starts at frame 0, while Run, wanted at 0.45 s, starts
    // at 1.55 s, frame 93.
    for (int t = 0; t < static_cast<int>(longest * 60 + 0.5f); ++t) {
        const float now = static_cast<float>(t) / 60;
        for (int i = 0; i < 12; ++i)
            if (std::fabs(now - (longest - shots[i].at)) < 0.5f / 60) animatorOf(figures[i]).play(shots[i].state);
        scene.frame(1.0f / 60);
    }
    shoot(scene, "art_states.png");
}

TEST_F(ArtRender, DancesAndGiants) {
    Scene scene(5);
    sky(scene, 2);
    straightRoad(scene, -30, 80, 9.0f, false);
    auto base = art::makeAnimatorControllerDancingGiant();
    const auto clips = art::makeDanceClips();
    auto dancer = [](GameObject& o) {
        // The place gives the seed: x = -1.9 makes 81 and x = 1.9 makes 119. The 100 keeps the
        // value positive, because turning a negative float into an unsigned number is undefined.
        art::makeDancer(o, Vec3(0), static_cast<std::uint32_t>(o.position().x * 10 + 100));
        // makeDancer's result is not a set of handles used here, so an empty Figure satisfies
        // actor(). The returned handles must not be used for these dancers.
        return art::Figure{};
    };
    for (int i = 0; i < 4; ++i) {
        const float x = i % 2 ? 1.9f : -1.9f;
        const float z = i < 2 ? 0.0f : 3.5f;
        actor(scene, base, dancer, {x, 0, z}, 180);
        auto overrides = std::make_shared<AnimatorOverrideController>(base);
        overrides->overrideClip("dance1", clips[static_cast<std::size_t>(i)]);
        // The dancer just made is the last root object. This has to come before label(), which
        // adds another root and would put the caption last.
        scene.roots().back()->getComponent<Animator>()->setOverrides(overrides);
        label(scene, {x, 0.25f, z - 1.0f}, clips[static_cast<std::size_t>(i)]->name);
    }
    actor(scene, base, art::makeDancingGiantFigure, {0, 0, 10}, 180);
    camera(scene, {0, 6.5f, -11}, {0, 3.0f, 5}, 58);
    run(scene, 1.1f);
    shoot(scene, "art_dances.png");
}

TEST_F(ArtRender, TrackFromBehindTheRunner) {
    Scene scene(6);
    sky(scene, 1);
    GameObject& level = scene.createObject("Level");
    auto& path = level.addComponent<Path>();
    path.setControlPoints({{0, 0, -20}, {0, 0, 20}, {8, 0, 60}, {-4, 0, 110}, {0, 0, 160}});
    art::makeRoad(level, path, 3.25f);
    const art::GateMaterials gm = art::makeGateMaterials();
    auto gate = [&](float z, const char* left, bool leftBlue, const char* right, bool rightBlue) {
        GameObject& g = scene.createObject("Gate");
        // Distances are counted from the start of the path, which lies at z = -20, so adding 20
        // turns a z into a distance. This is exact on the first straight and close to it on the
        // bends.
        g.setPosition(path.pointAt(z + 20));
        const Vec3 t = path.tangentAt(z + 20);
        // Turns the gate to the road's direction at that point, so that it stands square across
        // the road on a bend as well.
        g.setEulerAngles({0, glm::degrees(std::atan2(t.x, t.z)), 0});
        art::makeGateFrame(g, 3.45f);
        for (int side = 0; side < 2; ++side) {
            GameObject& panel = scene.createObject(side ? "RightPanel" : "LeftPanel", &g);
            // The panel hangs from its centre, so half its height plus 0.05 leaves its lower edge
            // just above the road.
            panel.setLocalPosition({side ? 1.55f : -1.55f, art::kGatePanelHeight / 2 + 0.05f, 0});
            const art::GatePanel p = art::makeGatePanel(panel, side ? rightBlue : leftBlue, gm);
            p.text->text = side ? right : left;
        }
    };
    gate(14, "+25", true, "-10", false);
    // The two bytes are the UTF-8 form of the division sign. The 2 is a separate literal because a
    // hex escape takes in as many hex digits as follow and would swallow it.
    gate(44, "X3", true, "\xC3\xB7" "2", false);
    art::Figure runner = actor(scene, art::makeAnimatorControllerRunner(), art::makeRunnerFigure, {0.6f, 0, 2}, 0);
    animatorOf(runner).setBool("Run", true);
    runner.glove->setLocalScale(Vec3(2.5f));
    for (float d : {28.0f, 31.0f, 58.0f}) {
        // The middle enemy stands on the left and the other two on the right, so they do not hide
        // one another.
        const Vec3 p = path.pointAt(d + 20) + Vec3(d == 31.0f ? -1.5f : 1.2f, 0, 0);
        actor(scene, art::makeAnimatorControllerEnemy(), art::makeEnemyFigure, p, 180);
    }
    for (float d : {20.0f, 50.0f}) art::makeCoin3D(scene.createObject("Coins"), path.pointAt(d + 20) + Vec3(-1.6f, 1.0f, 0));
    for (float d : {10.0f, 36.0f}) {
        GameObject& prop = scene.createObject("dancer");
        prop.setPosition(path.pointAt(d + 20) + Vec3(5.2f, 0, 0));
        // The dancer stands 5.2 to the right of the road's middle, so a yaw of -90 turns it toward
        // the road.
        prop.setEulerAngles({0, -90, 0});
        prop.addComponent<Animator>().setController(art::makeAnimatorControllerDancingGiant());
        art::makeProp(prop, "dancer");
    }
    // The game's view: the rig 5 above the runner and 6.6 behind it, looking down 22 degrees.
    GameObject& cam = scene.createObject("Camera");
    // The runner is at z = 2, and 2 - 6.6 = -4.6.
    cam.setPosition({0, 5.0f, -4.6f});
    cam.setEulerAngles({22, 0, 0});
    auto& c = cam.addComponent<Camera>();
    c.farClipPlane = 600;
    RenderSettings::of(scene).mainCamera = c;
    run(scene, 0.7f);
    shoot(scene, "art_track.png");
    // The most the punch grows: the glove is carried at the side, the road stays in view.
    runner.glove->setLocalScale(Vec3(10));
    // The same scene runs on from the first still, so the figures are 1.7 s into their motions in
    // this one.
    run(scene, 1.0f);
    shoot(scene, "art_track_glove10.png");
}

TEST_F(ArtRender, GloveSizes) {
    Scene scene(8);
    sky(scene, 5);
    straightRoad(scene, -30, 80, 7.0f, false);
    const float sizes[] = {1, 3, 6, 10};
    for (int i = 0; i < 4; ++i) {
        const float x = i % 2 ? 2.0f : -2.0f;
        const float z = i < 2 ? 0.0f : 4.5f;
        art::Figure f = actor(scene, art::makeAnimatorControllerRunner(), art::makeRunnerFigure, {x, 0, z}, 150);
        f.glove->setLocalScale(Vec3(sizes[i]));
        // The right column runs and the left one stands, so sizes 3 and 10 are seen in motion, and
        // 1 and 6 at rest.
        if (i % 2) animatorOf(f).setBool("Run", true);
        label(scene, {x, 0.25f, z - 1.3f}, std::string("x").append(std::to_string(static_cast<int>(sizes[i]))));
    }
    camera(scene, {0, 7, -11}, {0, 1.8f, 3.5f}, 58);
    run(scene, 1.3f);
    shoot(scene, "art_gloves.png");
}

TEST_F(ArtRender, EndRingAndPanes) {
    Scene scene(9);
    sky(scene, 6);
    straightRoad(scene, -40, 0, 3.25f, false);
    GameObject& ringRoot = scene.createObject("EndRing");
    // The road ends at z = 0 and the ring's centre is 6 beyond it. Sinking the root by the floor's
    // height brings the platform level with the road.
    ringRoot.setPosition({0, -art::kRingFloorHeight, 6});
    art::makeRing(ringRoot);
    GameObject& column = scene.createObject("Glasses", &ringRoot);
    column.setLocalPosition({0, -8, 3});
    const auto glass = art::makeGlassMaterials();
    for (int i = 0; i < art::kGlassPaneCount; ++i) {
        GameObject& pane = scene.createObject("Pane", &column);
        // Pane i hangs 10 * i below the first, and the column starts 8 below the ring's root.
        pane.setLocalPosition({0, -10.0f * static_cast<float>(i), 0});
        const art::GlassPane g = art::makeGlassPane(pane, 7.0f, 0.6f);
        // The colour is set after makeGlassPane, which is what hands over the slab. The index
        // needs at least as many materials as there are panes.
        g.slab->material = glass[static_cast<std::size_t>(i)];
        char text[16];
        // %g drops a trailing zero, so the panes read 1X, 1.5X, 2X and so on in steps of a half.
        std::snprintf(text, sizeof text, "%gX", 1 + 0.5 * i);
        g.label->text = text;
    }
    GameObject& dancer = scene.createObject("DancingGiant", &ringRoot);
    // Positions here are relative to the sunken root, so the floor's height puts the feet on the
    // platform.
    dancer.setLocalPosition({-2.5f, art::kRingFloorHeight, 3});
    dancer.setLocalEulerAngles({0, 200, 0});
    auto base = art::makeAnimatorControllerDancingGiant();
    dancer.addComponent<Animator>().setController(base);
    auto overrides = std::make_shared<AnimatorOverrideController>(base);
    overrides->overrideClip("dance1", art::makeDanceClips()[3]);
    // The override is in place before the figure is built, so its first frame already shows the
    // chosen dance.
    dancer.getComponent<Animator>()->setOverrides(overrides);
    art::makeDancingGiantFigure(dancer);
    GameObject& runner = scene.createObject("Runner", &ringRoot);
    runner.setLocalPosition({1.8f, art::kRingFloorHeight, -2.5f});
    runner.setLocalEulerAngles({0, -20, 0});
    runner.addComponent<Animator>().setController(art::makeAnimatorControllerRunner());
    art::makeRunnerFigure(runner);
    runner.getComponent<Animator>()->setTrigger("Fun");
    GameObject& giant = scene.createObject("Giant", &ringRoot);
    // The giant starts 16 below the platform and 9 ahead of the ring's centre, as if already
    // knocked off it.
    giant.setLocalPosition({3.0f, art::kRingFloorHeight - 16, 9});
    giant.setLocalEulerAngles({0, 180, 0});
    giant.addComponent<Animator>().setController(art::makeAnimatorControllerGiant());
    art::makeGiantFigure(giant);
    giant.getComponent<Animator>()->setTrigger("Blow");
    camera(scene, {22, 7, -12}, {0, -10, 8}, 60);
    run(scene, 0.9f);
    shoot(scene, "art_ring.png");

    // The landing, seen from above the giant as the game shows it: the giant down on
    // the 2X pane, the broken panes gone above it.
    for (int i = 0; i < 2; ++i) scene.destroy(column.child(i));
    // The 2X pane is number 2, at -8 - 20 = -28. The 0.3 is half its thickness of 0.6, so the
    // giant lies on its upper face. The two floor heights cancel out.
    giant.setLocalPosition({0, -8 - 20 + 0.3f + art::kRingFloorHeight - art::kRingFloorHeight, 3});
    giant.getComponent<Animator>()->setTrigger("Die");
    // transformPoint turns places in the ring into world places. The eye is 12 above the pane and
    // 3.5 nearer in z than the target, which gives a pitch of about 74 degrees; straight down
    // would leave the yaw undefined.
    lookAt(RenderSettings::of(scene).mainCamera->gameObject(), ringRoot.transformPoint({0, -8 - 20 + 12, 3 - 3}),
           ringRoot.transformPoint({0, -8 - 20, 3.5f}));
    // The fall needs time to play out, so that the still shows the giant lying down and not on the
    // way there.
    run(scene, 1.5f);
    shoot(scene, "art_fall.png");
}
