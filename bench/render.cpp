// Frame time of a runner-sized scene through the offscreen driver, next to an empty
// clear-and-present frame, and the time from start to the first presented frame next
// to a bare SDL + GL window (each measured in a fresh child process).
//
//   bench_render                       the frame benchmarks, then the start-up summary
//   GameFrame/0, /1                    the real game scene: its main menu, and a run of
//                                      the first track 6 s after the play button (the bot
//                                      steering), each drawn again and again as it stands
//   PathFrame/P/T                      the run scene of the first (T 0) or the longest
//                                      track (T 1) at 540 x 960 through the placed (P 0)
//                                      or the instanced path (P 1): the game's own
//                                      processor time of the frame on the frame thread
//                                      (the draw list, and the placing or packing of the
//                                      meshes; GL calls apart) and on the placing
//                                      workers, bytes sent to GL and draw calls a frame
//   GP_RENDER_PREVIEW=dir bench_render also writes the scene's picture to dir/scene.png
//   GP_COLD_DETAIL=1 bench_render --cold=game   prints where the start-up time goes
#include <SDL.h>
#include <benchmark/benchmark.h>

#include "Measure.h"
#include <epoxy/gl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/device/Display.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/ShadowCaster.h"
#include "platform/render/TextLabel.h"
#include "platform/render/Window.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScreenText.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UIBuilder.h"
#include "platform/ui/UIRect.h"
#include "app/Autoplay.h"
#include "core/GameManager.h"
#include "core/SaveSystem.h"
#include "platform/device/PersistentData.h"
#include "platform/engine/Log.h"
#include "scene/GameScene.h"
#include "scene/art/InterfaceArt.h"

// Draws a synthetic scene and the real game scene into hidden windows and reports the cost per
// frame, then starts copies of its own executable to time the first frame. The frame benchmarks
// take their window and renderer from gpuAt(), warm up with an untimed frame where glyphs and
// sprites are needed, and leave mean times in gMillis, which main() turns into ratios once the
// library has finished. For the start-up times, main() also serves as the child's entry point: a
// --cold argument sends it to coldBare() or coldGame(), which print one number that runChild()
// reads through a pipe. The GL window and its context must exist before a renderer is made, and
// the renderer goes before the window.
extern char** environ;

namespace {

using namespace engine;
using Clock = std::chrono::steady_clock;

// --- the scene ------------------------------------------------------------------------

struct Look {
    // Parts of one kind are handed the same material, so the roughly 300 meshes of the scene share
    // these few. The two gate colours are the transparent ones, with alpha 0.55, which puts
    // see-through surfaces into the measured frame next to the opaque ones.
    MaterialPtr road = Material::make({0.36f, 0.40f, 0.52f, 1});
    MaterialPtr roadAlt = Material::make({0.42f, 0.46f, 0.58f, 1});
    MaterialPtr curb = Material::make({1.0f, 1.0f, 1.0f, 1});
    MaterialPtr grass = Material::make({0.45f, 0.82f, 0.45f, 1});
    MaterialPtr blue = Material::makeTransparent({0.20f, 0.55f, 1.0f, 0.55f});
    MaterialPtr red = Material::makeTransparent({1.0f, 0.25f, 0.30f, 0.55f});
    MaterialPtr post = Material::make({0.95f, 0.95f, 1.0f, 1});
    MaterialPtr enemy = Material::make({0.95f, 0.35f, 0.35f, 1});
    MaterialPtr skin = Material::make({1.0f, 0.80f, 0.62f, 1});
    MaterialPtr runner = Material::make({0.25f, 0.55f, 1.0f, 1});
    MaterialPtr glove = Material::make({1.0f, 0.85f, 0.15f, 1});
    MaterialPtr trunk = Material::make({0.55f, 0.38f, 0.25f, 1});
    MaterialPtr leaves = Material::make({0.30f, 0.75f, 0.40f, 1});
    MaterialPtr ring = Material::make({1.0f, 0.55f, 0.20f, 1});
};

// The transform is set in the parent's space, so a part follows its parent's position and scale. A
// null parent makes a root object, whose local values are then its place in the world.
GameObject& part(Scene& s, GameObject* parent, PrimitiveMesh mesh, const MaterialPtr& m, Vec3 pos, Vec3 scale,
                 Vec3 euler = Vec3(0)) {
    GameObject& o = s.createObject("part", parent);
    o.setLocalPosition(pos);
    o.setLocalScale(scale);
    o.setLocalEulerAngles(euler);
    o.addComponent<MeshRenderer>(mesh, m);
    return o;
}

// Builds a body from seven meshes under one root. The root carries the size: with 0.9 the head, at
// a local height of 2.05, sits 1.845 above the figure's position.
GameObject& figure(Scene& s, const Look& look, Vec3 at, const MaterialPtr& body, float size) {
    GameObject& root = s.createObject("figure");
    root.setPosition(at);
    root.setLocalScale(Vec3(size));
    part(s, &root, PrimitiveMesh::Capsule, body, {0, 1.25f, 0}, {0.7f, 0.45f, 0.55f});
    part(s, &root, PrimitiveMesh::Sphere, look.skin, {0, 2.05f, 0}, {0.55f, 0.55f, 0.55f});
    part(s, &root, PrimitiveMesh::Capsule, body, {-0.2f, 0.45f, 0}, {0.26f, 0.4f, 0.26f});
    part(s, &root, PrimitiveMesh::Capsule, body, {0.2f, 0.45f, 0}, {0.26f, 0.4f, 0.26f});
    part(s, &root, PrimitiveMesh::Capsule, body, {-0.48f, 1.35f, 0}, {0.22f, 0.35f, 0.22f}, {0, 0, -20});
    part(s, &root, PrimitiveMesh::Capsule, body, {0.48f, 1.35f, 0}, {0.22f, 0.35f, 0.22f}, {0, 0, 20});
    part(s, &root, PrimitiveMesh::Sphere, look.glove, {0.6f, 1.0f, 0.1f}, {0.3f, 0.3f, 0.3f});
    // The size is multiplied in here by hand, giving 0.495 for a figure of size 0.9.
    root.addComponent<ShadowCaster>(0.0f, 0.55f * size);
    return root;
}

// Builds a pair of see-through panels with a label each and three posts, five part() meshes in
// all. The left text goes to the blue panel at negative x, the right text to the red one at
// positive x.
void gate(Scene& s, const Look& look, float z, const char* left, const char* right) {
    GameObject& g = s.createObject("gate");
    g.setPosition({0, 0, z});
    // Takes side as -1 and then 1. With a unit box as the mesh, a panel 3.0 wide centred at 1.55
    // reaches from 0.05 to 3.05, so the two leave a gap of 0.1 in the middle, which the 0.12 wide
    // centre post covers.
    for (int side = -1; side <= 1; side += 2) {
        GameObject& panel = part(s, &g, PrimitiveMesh::Box, side < 0 ? look.blue : look.red, {side * 1.55f, 1.6f, 0},
                                 {3.0f, 3.2f, 0.15f});
        (void)panel;
        GameObject& label = s.createObject("label", &g);
        // This is a world position, unlike the local ones that part() sets, so the gate's z is
        // added here and the gate has to be in place already. For a gate at z 18 the label lies at
        // 17.8, on the camera's side of the panel.
        label.setPosition({side * 1.55f, 1.9f, z - 0.2f});
        auto& t = label.addComponent<TextLabel>(side < 0 ? left : right, 1.3f);
        t.outlineColor = {0.1f, 0.1f, 0.25f, 1};
    }
    part(s, &g, PrimitiveMesh::Box, look.post, {-3.15f, 1.7f, 0}, {0.25f, 3.4f, 0.25f});
    part(s, &g, PrimitiveMesh::Box, look.post, {3.15f, 1.7f, 0}, {0.25f, 3.4f, 0.25f});
    part(s, &g, PrimitiveMesh::Box, look.post, {0, 1.7f, 0}, {0.12f, 3.4f, 0.2f});
}

// Takes the parent ahead of the name, so that the calls in buildInterface() read from parent to
// child.
GameObject& widget(Scene& s, GameObject& parent, const char* name, Vec2 pos, Vec2 size) {
    return ui::widget(s, name, parent, pos, size);
}

// Lays a menu over the 3D scene so that the measured frame also pays for pictures, outlined text
// and controls. The buttons and the toggle get no handlers. The sprite names rely on
// registerGameArt() having run, which main() does before anything else.
void buildInterface(Scene& s) {
    GameObject& layer = s.createObject("MainMenu");
    layer.addComponent<Canvas>();
    GameObject& goldPanel = widget(s, layer, "GoldPanel", {300, 860}, {380, 110});
    goldPanel.addComponent<Image>(Sprite::make("panel"), Vec4(0.1f, 0.12f, 0.25f, 0.55f));
    widget(s, goldPanel, "Coin", {-130, 0}, {90, 90}).addComponent<Image>(Sprite::make("coin"));
    widget(s, goldPanel, "Gold", {40, 0}, {220, 90}).addComponent<ScreenText>("12,450", 72.0f).bold = true;
    auto& level = widget(s, layer, "Level", {-280, 860}, {400, 100}).addComponent<ScreenText>("Level 7", 76.0f);
    level.bold = true;
    level.outlineColor = {0.1f, 0.1f, 0.3f, 1};
    level.outlineWidth = 5;
    for (int i = 0; i < 2; ++i) {
        // The step of 440 for buttons 380 wide puts them at x -220 and 220 with 60 between them.
        GameObject& b = widget(s, layer, "Upgrade", {-220.0f + 440 * i, -700}, {380, 200});
        b.addComponent<Image>(Sprite::make("button"), i == 0 ? Vec4(1.0f, 0.6f, 0.15f, 1) : Vec4(0.2f, 0.8f, 0.75f, 1));
        b.addComponent<Button>();
        widget(s, b, "Title", {0, 45}, {340, 60}).addComponent<ScreenText>(i == 0 ? "PUNCH" : "GOLD", 52.0f).bold = true;
        widget(s, b, "Icon", {-90, -40}, {70, 70}).addComponent<Image>(Sprite::make(i == 0 ? "ad" : "coin"));
        widget(s, b, "Price", {40, -40}, {200, 70}).addComponent<ScreenText>("1,200", 56.0f);
    }
    GameObject& gear = widget(s, layer, "Settings", {440, 700}, {130, 130});
    gear.addComponent<Image>(Sprite::make("round"), Vec4(0.1f, 0.12f, 0.25f, 0.5f));
    gear.addComponent<Button>();
    widget(s, gear, "Gear", {0, 0}, {90, 90}).addComponent<Image>(Sprite::make("gear"));
    widget(s, layer, "Toggle", {440, 540}, {150, 80}).addComponent<Toggle>(true);
    widget(s, layer, "Hand", {80, -320}, {180, 180}).addComponent<Image>(Sprite::make("hand"));
    widget(s, layer, "Hint", {0, -460}, {900, 90}).addComponent<ScreenText>("HOLD AND MOVE", 64.0f).bold = true;
}

// About 300 mesh renderers: road, curbs, grass, gates, figures, trees, the end ring.
void buildScene(Scene& s) {
    // The part() calls below add up to 303 meshes: 90 for the road and curbs, 1 for the grass, 30
    // for six gates, 140 for twenty figures, 40 for twenty trees and 2 for the end ring. Changing
    // a loop count changes the load, and times taken before and after are then not comparable.
    Look look;
    RenderSettings& rs = RenderSettings::of(s);
    rs.skybox = SkyMaterial::make("day", {0.28f, 0.55f, 1.0f, 1}, {0.80f, 0.92f, 1.0f, 1}, {0.95f, 0.85f, 0.80f, 1});
    rs.fog = true;
    rs.fogStart = 60;
    rs.fogEnd = 220;
    // Thirty segments 8 long, spaced 8 apart, join without gaps: their centres run from z 0 to
    // 232. The curbs at 3.45, 0.3 wide, start at 3.3, just where the 6.6 wide road ends.
    for (int i = 0; i < 30; ++i) {
        float z = i * 8.0f;
        part(s, nullptr, PrimitiveMesh::Box, i % 2 ? look.roadAlt : look.road, {0, -0.25f, z}, {6.6f, 0.5f, 8.0f});
        part(s, nullptr, PrimitiveMesh::Box, look.curb, {-3.45f, -0.1f, z}, {0.3f, 0.6f, 8.0f});
        part(s, nullptr, PrimitiveMesh::Box, look.curb, {3.45f, -0.1f, z}, {0.3f, 0.6f, 8.0f});
    }
    part(s, nullptr, PrimitiveMesh::Plane, look.grass, {0, -1.2f, 120}, {40, 1, 30});
    const char* ops[][2] = {{"+20", "X2"}, {"-10", "÷2"}, {"X3", "+50"}, {"÷3", "-5"}, {"+15", "X2"}, {"-30", "+40"}};
    // The bound must match the number of pairs in ops. The gates stand from z 18 to 158.
    for (int i = 0; i < 6; ++i) gate(s, look, 18.0f + i * 28.0f, ops[i][0], ops[i][1]);
    // The remainder cycles the figures through x -1.8, 0 and 1.8, while z runs from 30 to 192 in
    // steps of 9.
    for (int i = 0; i < 19; ++i)
        figure(s, look, {(i % 3 - 1) * 1.8f, 0, 30.0f + i * 9.0f}, look.enemy, 0.9f);
    GameObject& runner = figure(s, look, {0, 0, 4}, look.runner, 1.0f);
    // A child of the runner, so the number keeps its place 3.1 above the runner's feet wherever
    // the runner stands.
    GameObject& punch = s.createObject("punchLabel", &runner);
    punch.setLocalPosition({0, 3.1f, 0});
    auto& pl = punch.addComponent<TextLabel>("12", 1.0f);
    pl.faceCamera = true;
    pl.outlineColor = {0.1f, 0.1f, 0.3f, 1};
    // Trees alternate between the two sides, with x varying from 7 to 9 away from the middle. For
    // i = 5 the side is 1 and the remainder 2, so that tree stands at x 9 and z 66.
    for (int i = 0; i < 20; ++i) {
        float side = i % 2 ? 1.0f : -1.0f;
        GameObject& tree = s.createObject("tree");
        tree.setPosition({side * (7.0f + (i % 3)), -1.2f, 6.0f + i * 12.0f});
        part(s, &tree, PrimitiveMesh::Cylinder, look.trunk, {0, 0.8f, 0}, {0.4f, 0.8f, 0.4f});
        part(s, &tree, PrimitiveMesh::Cone, look.leaves, {0, 2.6f, 0}, {2.2f, 2.6f, 2.2f});
    }
    part(s, nullptr, PrimitiveMesh::Torus, look.ring, {0, 0.2f, 200}, {14, 6, 14});
    part(s, nullptr, PrimitiveMesh::Cylinder, look.post, {0, -1.0f, 200}, {12, 0.5f, 12});

    GameObject& confetti = s.createObject("confetti");
    confetti.setPosition({0, 2, 10});
    auto& ps = confetti.addComponent<ParticleSystem>();
    // At the benchmark's step of 1/60 s this comes to about one new particle a frame. Looping
    // keeps the emission going however many iterations the library asks for.
    ps.rateOverTime = 60;
    ps.looping = true;
    ps.startColor = {1, 0.85f, 0.2f, 1};
    ps.gravityModifier = 0.5f;
    ps.play();

    // Looks along the road from behind the runner. From a height of 7.5 with a downward pitch of
    // 28 degrees, the middle of the view meets the ground about 14.1 further on, near z 8, a
    // little past the runner at z 4.
    GameObject& cam = s.createObject("Camera");
    cam.setPosition({0, 7.5f, -6});
    cam.setEulerAngles({28, 0, 0});
    cam.addComponent<Camera>().fieldOfView = 60;
    buildInterface(s);
}

// Walks the object tree with its own stack and counts objects that have a MeshRenderer, whether or
// not they end up on screen. SceneFrame() reports it as "meshes" next to the renderer's own
// "drawn" count.
int meshCount(Scene& s) {
    int n = 0;
    std::vector<const GameObject*> stack;
    for (auto& r : s.roots()) stack.push_back(r.get());
    while (!stack.empty()) {
        const GameObject* o = stack.back();
        stack.pop_back();
        if (o->getComponent<MeshRenderer>()) ++n;
        for (int i = 0; i < o->childCount(); ++i) stack.push_back(&o->child(i));
    }
    return n;
}

// --- frame benchmarks ---------------------------------------------------------------------

struct Gpu {
    // Declared ahead of the renderer, because members are destroyed in reverse order: the renderer
    // then goes while the window and its GL context still exist.
    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
    int w = 0, h = 0;
};

// The function-local static is made on first use, so a start in a --cold mode, which never gets
// here, makes no shared window.
Gpu& sharedGpu() {
    static Gpu gpu;
    return gpu;
}

// Returns the shared window and renderer at the given size, rebuilding both only when the size
// changes. Going from 540 x 960 to 1080 x 1920 and back therefore builds them anew each time. If
// creation fails the renderer stays null, so callers must test it before drawing.
Gpu& gpuAt(int w, int h) {
    Gpu& gpu = sharedGpu();
    if (gpu.w != w || gpu.h != h) {
        // The renderer must go before the window, since its GL objects live in that window's
        // context.
        gpu.renderer.reset();
        gpu.window.reset();
        WindowOptions o;
        o.width = w;
        o.height = h;
        o.hidden = true;
        gpu.window = Window::create(o);
        if (gpu.window) gpu.renderer = Renderer::create();
        // The size is recorded even when creation failed, so a later call with the same size
        // returns the empty result at once instead of trying again.
        gpu.w = w;
        gpu.h = h;
    }
    return gpu;
}

// The keys are "empty WxH", "scene WxH", "game menu" and "game run". main() looks them up by the
// same text, so a change of wording on one side silently drops a line of the summary.
std::map<std::string, double> gMillis;  // mean frame time per benchmark


// Ends a measured frame. Without the glFinish() the swap could return with drawing still queued,
// and the pixel work of one frame would be charged to the next or fall outside the timed span.
void present(Window& window) {
    window.present();
    glFinish();  // the frame is only done when the rasterizer has finished it
}

void EmptyFrame(benchmark::State& state) {
    int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    Gpu& gpu = gpuAt(w, h);
    // Leaving before the state loop means no time is recorded, and gMillis gets no entry, so the
    // summary skips this size.
    if (!gpu.renderer) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    auto start = Clock::now();
    const double cpuStart = bench::processCpuMs();
    long long frames = 0;
    for (auto _ : state) {
        glViewport(0, 0, w, h);
        glClearColor(0.2f, 0.3f, 0.5f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        present(*gpu.window);
        ++frames;
    }
    // The count is held to at least 1 so that a loop without iterations does not divide by zero.
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / std::max(frames, 1LL);
    // The library may call this function several times while it looks for a suitable iteration
    // count. Each call overwrites the entry, so the summary shows the last one.
    gMillis["empty " + std::to_string(w) + "x" + std::to_string(h)] = ms;
    state.counters["fps"] = 1000.0 / ms;
    // Processor time of all the process's threads (the rasterizer's too) per frame:
    // the work of a frame, which other programs on the machine do not stretch.
    state.counters["cpu_ms"] = (bench::processCpuMs() - cpuStart) / std::max(frames, 1LL);
}

// Times the synthetic scene with its simulation step included, unlike GameFrame() and PathFrame(),
// which draw a scene that stands still.
void SceneFrame(benchmark::State& state) {
    int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    Gpu& gpu = gpuAt(w, h);
    if (!gpu.renderer) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    Scene scene;
    buildScene(scene);
    // One step and one drawn frame come before the clock starts, so one-time work such as making
    // glyphs and sprites does not count towards the mean.
    scene.frame(1.0f / 60);
    gpu.renderer->render(scene, w, h);  // first frame: glyphs and sprites
    present(*gpu.window);
    // Only the 540 wide run writes the picture, as both sizes would use the same file name. It is
    // written ahead of the timed span.
    if (const char* dir = std::getenv("GP_RENDER_PREVIEW"); dir && w == 540)
        gpu.renderer->saveScreenshot(scene, std::string(dir) + "/scene.png");
    auto start = Clock::now();
    const double cpuStart = bench::processCpuMs();
    long long frames = 0;
    // Two wall-clock sums split the frame. With a mean frame of 10 ms, scene_ms at 1 and submit_ms
    // at 3, about 6 ms would be left for pixels, finish and present.
    double sceneMs = 0, renderMs = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        scene.frame(1.0f / 60);
        auto t1 = Clock::now();
        gpu.renderer->render(scene, w, h);
        auto t2 = Clock::now();
        present(*gpu.window);
        sceneMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
        renderMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
        ++frames;
    }
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / std::max(frames, 1LL);
    gMillis["scene " + std::to_string(w) + "x" + std::to_string(h)] = ms;
    // These statistics describe the last frame drawn, not a mean over the loop, and the counts
    // below are therefore those of one frame.
    const RenderStats& st = gpu.renderer->lastStats();
    state.counters["fps"] = 1000.0 / ms;
    // Processor time of all the process's threads (the rasterizer's too) per frame:
    // the work of a frame, which other programs on the machine do not stretch.
    state.counters["cpu_ms"] = (bench::processCpuMs() - cpuStart) / std::max(frames, 1LL);
    // Where the frame goes: the scene's own frame, the draw calls (lists, uploads and the
    // rasterizer's vertex work), and the rest (pixels, finish and present).
    state.counters["scene_ms"] = sceneMs / std::max(frames, 1LL);
    state.counters["submit_ms"] = renderMs / std::max(frames, 1LL);
    state.counters["meshes"] = meshCount(scene);
    state.counters["drawn"] = st.meshes;
    state.counters["draws"] = st.drawCalls;
    state.counters["tris"] = st.triangles;
}

// The real game scene as a first start builds it (fresh progress; or the progress of a
// player at `level`, from 0), stepped headless to the moment to draw: the main menu, or
// 6 s into a run of the level's track.
std::unique_ptr<Scene> gameAt(bool running, int level = 0) {
    // The folder is emptied on every call, so progress saved by an earlier benchmark cannot change
    // the scene that is built. Concurrent runs of this program on one machine would share the
    // folder.
    const auto dir = std::filesystem::temp_directory_path() / "gp-bench-render";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    setPersistentDataPath(dir.string());
    // For a level above 0 a save file is written before the scene is built, which is when the game
    // needs to find it. Level 0 needs no file, as fresh progress starts there. If the file cannot
    // be opened the step is skipped without a message.
    if (level > 0) {
        PlayerData record;
        record.levelInfo = level;
        const std::vector<std::uint8_t> bytes = SaveSystem::encode(record);
        std::FILE* f = std::fopen(SaveSystem::filePath().c_str(), "wb");
        if (f) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
    }
    // Stays off after this function returns; GameFrame() and PathFrame() turn it on again when
    // they finish.
    Log::setStderr(false);
    auto scene = std::make_unique<Scene>(7);
    scene->input().setScreenSize(540, 960);
    GameConfig config;
    config.assetsFolder = GP_SOURCE_DIR "/assets";
    config.headless = true;
    buildGameScene(*scene, config);
    // A fixed step instead of the wall clock: the same number of frames is simulated on a fast and
    // on a slow machine, so each call steps to the same moment.
    constexpr float kStep = 1.0f / 60;
    // Opened once and kept for the life of the process, as every bot made here shares it.
    static std::FILE* sink = std::fopen("/dev/null", "w");
    if (!running) {
        // 120 steps of 1/60 s are two seconds of game time.
        for (int i = 0; i < 120; ++i) scene->frame(kStep);  // the menu has slid in
        return scene;
    }
    glasspunch::Autoplay bot(*scene, {false, 1, sink});
    // The bot plays until the run is under way, which shows as gameOver turning false. The limit
    // of 30 s of game time ends the loop if the run never starts; the steps below are then still
    // carried out and the scene is returned as it stands.
    while (GameManager::Instance()->gameOver && scene->time().time < 30) {
        bot.beforeFrame(kStep);
        scene->frame(kStep);
        bot.afterFrame();
    }
    const float start = scene->time().time;
    // Measured from the moment the run began rather than from the scene's start, so the time spent
    // in the menu does not shorten the 6 s: about 360 steps.
    while (scene->time().time < start + 6) {
        bot.beforeFrame(kStep);
        scene->frame(kStep);
        bot.afterFrame();
    }
    return scene;
}

// Draws one fixed moment of the game over and over: scene.frame() is not called in the loop, so
// neither game logic nor the bot is part of the time.
void GameFrame(benchmark::State& state) {
    const int w = 540, h = 960;
    Gpu& gpu = gpuAt(w, h);
    if (!gpu.renderer) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    auto scene = gameAt(state.range(0) == 1);
    // The game asks for a steady 140 fps; the benchmark wants the frame's own cost.
    Display::setTargetFrameRate(0);
    // Both settings must follow gameAt(), because building the scene sets the frame cap. With the
    // cap left at 140, present() would wait and no frame could show less than about 7.1 ms.
    Display::setVSyncCount(0);
    gpu.renderer->render(*scene, w, h);  // first frame: glyphs and sprites
    present(*gpu.window);
    auto start = Clock::now();
    const double cpuStart = bench::processCpuMs();
    long long frames = 0;
    double renderMs = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        gpu.renderer->render(*scene, w, h);
        renderMs += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        present(*gpu.window);
        ++frames;
    }
    const double n = static_cast<double>(std::max(frames, 1LL));
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / n;
    gMillis[state.range(0) == 1 ? "game run" : "game menu"] = ms;
    const RenderStats& st = gpu.renderer->lastStats();
    state.counters["fps"] = 1000.0 / ms;
    state.counters["cpu_ms"] = (bench::processCpuMs() - cpuStart) / n;
    state.counters["submit_ms"] = renderMs / n;
    state.counters["drawn"] = st.meshes;
    state.counters["draws"] = st.drawCalls;
    state.counters["tris"] = st.triangles;
    Log::setStderr(true);
}

// A renderer of each path in the shared window's context.
Renderer* pathRenderer(RenderPath path) {
    // One slot for each path, filled on first use and then reused, so later calls of a benchmark
    // do not pay for building the renderer. A failed creation leaves the slot null, and the next
    // request tries again.
    static std::unique_ptr<Renderer> renderers[2];
    std::unique_ptr<Renderer>& r = renderers[path == RenderPath::Instanced ? 1 : 0];
    if (!r) {
        RendererOptions o;
        o.path = path;
        r = Renderer::create(o);
    }
    return r.get();
}

// Compares the two ways of getting meshes to GL on the same scene. Both paths call gameAt() with
// the same arguments for a given track, so differences in the counters come from the renderer.
void PathFrame(benchmark::State& state) {
    const int w = 540, h = 960;
    const RenderPath path = state.range(0) == 1 ? RenderPath::Instanced : RenderPath::Placed;
    Gpu& gpu = gpuAt(w, h);
    // gpuAt() has to come first, because it makes the window whose GL context the path's renderer
    // is built in. Its own renderer serves here only as a sign that this worked.
    Renderer* renderer = gpu.renderer ? pathRenderer(path) : nullptr;
    if (!renderer) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    // The longest track is the last of the fifteen.
    auto scene = gameAt(true, state.range(1) == 1 ? 14 : 0);
    Display::setTargetFrameRate(0);
    Display::setVSyncCount(0);
    renderer->render(*scene, w, h);  // first frame: glyphs and sprites
    present(*gpu.window);
    auto start = Clock::now();
    // workerCpuMs() is a running total, so its value before the loop is kept and subtracted at the
    // end.
    const double cpuStart = bench::processCpuMs(), workersStart = renderer->workerCpuMs();
    long long frames = 0;
    double renderMs = 0, buildMs = 0, meshMs = 0, bytes = 0, meshBytes = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        renderer->render(*scene, w, h);
        renderMs += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        // lastStats() covers one frame only, so the times and byte counts are added up inside the
        // loop. The draw, mesh and triangle counts are read once afterwards, which is enough for a
        // scene that does not move.
        const RenderStats& st = renderer->lastStats();
        buildMs += st.buildCpuMs;
        meshMs += st.meshCpuMs;
        bytes += static_cast<double>(st.uploadBytes);
        meshBytes += static_cast<double>(st.meshUploadBytes);
        present(*gpu.window);
        ++frames;
    }
    const double n = static_cast<double>(std::max(frames, 1LL));
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / n;
    const RenderStats& st = renderer->lastStats();
    state.counters["fps"] = 1000.0 / ms;
    state.counters["cpu_ms"] = (bench::processCpuMs() - cpuStart) / n;
    state.counters["submit_ms"] = renderMs / n;
    // The game's own work: the draw list (the same for both paths), the meshes on the
    // frame thread, the meshes on the workers.
    state.counters["list_ms"] = buildMs / n;
    state.counters["mesh_ms"] = meshMs / n;
    state.counters["workers_ms"] = (renderer->workerCpuMs() - workersStart) / n;
    state.counters["upload_KB"] = bytes / n / 1024.0;
    state.counters["mesh_KB"] = meshBytes / n / 1024.0;
    state.counters["draws"] = st.drawCalls;
    state.counters["drawn"] = st.meshes;
    state.counters["tris"] = st.triangles;
    Log::setStderr(true);
}

// With UseRealTime() the library chooses its iteration count by wall time. The calling thread's
// processor time alone would miss work done on the driver's threads.
BENCHMARK(EmptyFrame)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SceneFrame)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(GameFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
// The product of the two lists gives four benchmarks, from path 0 with track 0 to path 1 with
// track 1.
BENCHMARK(PathFrame)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"path", "track"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// --- start-up ---------------------------------------------------------------------------------

double sinceStart(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// Child: a bare SDL window with a GL context, cleared and presented once.
int coldBare() {
    // The clock starts inside the child, so the time to launch the process and load its libraries
    // is left out, here and in coldGame().
    auto t0 = Clock::now();
    // Exit code 2 tells the parent that there is no valid time; runChild() turns any code other
    // than 0 into -1.
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 2;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* w = SDL_CreateWindow("bare", 0, 0, 540, 960, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!w) return 2;
    SDL_GLContext c = SDL_GL_CreateContext(w);
    if (!c) return 2;
    glClearColor(0.2f, 0.3f, 0.5f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SDL_GL_SwapWindow(w);
    glFinish();
    // Printed before the clean-up, so taking the window down does not count. The parent parses
    // this line, so nothing else may go to standard output ahead of it.
    std::printf("%.3f\n", sinceStart(t0));
    SDL_GL_DeleteContext(c);
    SDL_DestroyWindow(w);
    SDL_Quit();
    return 0;
}

// Child: the game's window and renderer drawing the benchmark scene once.
int coldGame() {
    // registerGameArt() has already run in main() by now, so its cost is not part of this time.
    auto t0 = Clock::now();
    WindowOptions o;
    o.hidden = true;
    auto window = Window::create(o);
    if (!window) return 2;
    double tWindow = sinceStart(t0);
    auto renderer = Renderer::create();
    if (!renderer) return 2;
    double tRenderer = sinceStart(t0);
    Scene scene;
    buildScene(scene);
    scene.frame(1.0f / 60);
    double tScene = sinceStart(t0);
    renderer->render(scene, window->drawableWidth(), window->drawableHeight());
    double tRender = sinceStart(t0);
    window->present();
    glFinish();
    std::printf("%.3f\n", sinceStart(t0));
    // The detail goes to standard error because standard output is the pipe to the parent. The
    // stored times all count from t0, so each stage is a difference: with the window done at 40 ms
    // and the renderer at 55 ms, the line shows 40 and 15.
    if (std::getenv("GP_COLD_DETAIL"))
        std::fprintf(stderr, "window %.1f renderer %.1f scene %.1f render %.1f present %.1f\n", tWindow,
                     tRenderer - tWindow, tScene - tRenderer, tRender - tScene, sinceStart(t0) - tRender);
    return 0;
}

// Starts this executable in the given mode and returns the milliseconds it printed, or -1 if the
// pipe, the start, the reading or the child itself fails.
double runChild(const char* self, const char* mode, bool shaderCache) {
    std::vector<std::string> env;
    // Drops an inherited setting of this variable (26 characters with the equals sign), so that
    // shaderCache alone decides whether the child's cache is on.
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "MESA_SHADER_CACHE_DISABLE=", 26) != 0) env.emplace_back(*e);
    if (!shaderCache) env.emplace_back("MESA_SHADER_CACHE_DISABLE=true");
    std::vector<char*> envp;
    // These pointers lead into the strings held by env, so env must not change from here until the
    // child has been started. The list has to end with a null pointer.
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::string arg = std::string("--cold=") + mode;
    char* argv[] = {const_cast<char*>(self), arg.data(), nullptr};
    pid_t pid = 0;
    int rc = posix_spawn(&pid, self, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its copy of the write end. Otherwise read() would wait forever for a
    // child that ends without printing, as the pipe would never report its end.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return -1;
    }
    char buf[64] = {};
    // Waits until the child writes or ends. One read is enough for a single short number, and the
    // zeroed buffer with one byte held back keeps the text terminated for atof().
    ssize_t n = read(fds[0], buf, sizeof(buf) - 1);
    close(fds[0]);
    int status = 0;
    // Collects the child even when nothing was read, so that it does not linger as a zombie.
    waitpid(pid, &status, 0);
    if (n <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::atof(buf);
}

// Takes the upper middle for an even count and -1 for an empty list. Failed runs count as -1 and
// sort to the front: of five, two failures still leave a real time at index 2, three make the
// result -1.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

// Starts 22 children: for each cache setting one to warm up, whose time is dropped, and five pairs
// that count.
void startupSummary(const char* self) {
    for (bool cache : {true, false}) {
        std::vector<double> bare, game;
        runChild(self, "game", cache);  // warm the file cache (and the shader cache when on)
        for (int i = 0; i < 5; ++i) {
            // Bare and game runs alternate, so a slow change in the machine's load touches both
            // medians alike.
            bare.push_back(runChild(self, "bare", cache));
            game.push_back(runChild(self, "game", cache));
        }
        double b = median(bare), g = median(game);
        // A bare median that is zero or negative prints a ratio of 0 instead of a division by it;
        // the -1 itself shows up as the time.
        std::printf("start to first frame (shader cache %s): bare SDL+GL window %.1f ms, game renderer %.1f ms, ratio %.2f\n",
                    cache ? "on" : "off", b, g, b > 0 ? g / b : 0.0);
    }
}

}  // namespace

// Doubles as the entry point of the child processes. The --cold modes return before the benchmark
// library starts and before startupSummary(), so a child never starts children of its own. The art
// is registered ahead of that check because coldGame() draws the same interface pictures.
int main(int argc, char** argv) {
    registerGameArt();  // the interface pictures of the benchmark scene are the game's
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--cold=bare") == 0) return coldBare();
        if (std::strcmp(argv[i], "--cold=game") == 0) return coldGame();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Frees the shared window before the start-up children run. If no benchmark asked for it, both
    // pointers are null and nothing happens.
    sharedGpu().renderer.reset();
    sharedGpu().window.reset();

    for (const char* size : {"540x960", "1080x1920"}) {
        auto e = gMillis.find(std::string("empty ") + size), s = gMillis.find(std::string("scene ") + size);
        // A benchmark filter or a missing GL context can leave either figure out; a ratio needs
        // both, so that size is passed over.
        if (e == gMillis.end() || s == gMillis.end()) continue;
        std::printf("%s: empty frame %.3f ms (%.0f fps), scene frame %.3f ms (%.0f fps), ratio %.2f\n", size, e->second,
                    1000.0 / e->second, s->second, 1000.0 / s->second, s->second / e->second);
    }
    // The game frames are drawn at 540 x 960 only, so the empty frame of that size is the one to
    // compare with.
    if (auto e = gMillis.find("empty 540x960"); e != gMillis.end())
        for (const char* what : {"game menu", "game run"})
            if (auto g = gMillis.find(what); g != gMillis.end())
                std::printf("540x960: %s frame %.3f ms (%.0f fps), ratio %.2f to the empty frame\n", what, g->second,
                            1000.0 / g->second, g->second / e->second);
    // This link leads to the running executable whatever the working directory or argv[0], so the
    // children run the same binary.
    startupSummary("/proc/self/exe");
    return 0;
}
