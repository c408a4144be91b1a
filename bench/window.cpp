// Frame rate of the game in a real 540 x 960 window: the whole game (scene, drawing,
// present with the game's own pacing, target 140 frames per second), counted in buffer
// swaps per second of wall time. Needs a display (an X server such as Xvfb):
//
//   Xvfb :16 -screen 0 1280x1024x24 &  DISPLAY=:16 bench_window
//
// Reports the median, lowest and highest of the one-second counts of frames that
// reached the screen for the idle main menu and for a run (the autoplay bot steering),
// the processor time of a frame over all threads, and the wall time of a frame's
// stages on the game's thread: the scene step (with input and the bot), render (the
// draw list and its GL commands) and present (the hand-over and the wait for the
// frame rate, which is most of it when the target is met).
#include <benchmark/benchmark.h>

#include "GameWindow.h"
#include "Measure.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "app/Autoplay.h"
#include "platform/device/PersistentData.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "scene/GameScene.h"
#include "scene/art/InterfaceArt.h"

namespace {

using Clock = std::chrono::steady_clock;


// seconds of play; with the bot when `run`. Counts swaps per wall-clock second.
void playInAWindow(benchmark::State& state, bool run) {
    bench::GameWindow gw = bench::openGameWindow(state, "window", false);
    if (!gw) return;
    auto& window = gw.window;
    auto& renderer = gw.renderer;
    const double seconds = static_cast<double>(state.range(0));
    for (auto _ : state) {
        bench::BotGame game;
        engine::Scene& scene = game.scene;
        glasspunch::Autoplay& bot = game.bot;
        std::vector<int> perSecond;
        int frames = 0;
        std::uint64_t shownBefore = window->framesShown();
        double tScene = 0, tRender = 0, tPresent = 0;
        const auto start = Clock::now();
        auto secondStart = start;
        const double cpuStart = bench::processCpuMs();
        while (std::chrono::duration<double>(Clock::now() - start).count() < seconds) {
            auto t0 = Clock::now();
            window->pollEvents(scene.input());
            const float dt = window->frameSeconds();
            if (run) bot.beforeFrame(dt);
            scene.frame(dt);
            if (run) bot.afterFrame();
            auto t1 = Clock::now();
            renderer->render(scene, window->drawableWidth(), window->drawableHeight());
            auto t2 = Clock::now();
            window->present();
            auto t3 = Clock::now();
            tScene += std::chrono::duration<double, std::milli>(t1 - t0).count();
            tRender += std::chrono::duration<double, std::milli>(t2 - t1).count();
            tPresent += std::chrono::duration<double, std::milli>(t3 - t2).count();
            ++frames;
            if (Clock::now() - secondStart >= std::chrono::seconds(1)) {
                const std::uint64_t shown = window->framesShown();
                perSecond.push_back(static_cast<int>(shown - shownBefore));
                shownBefore = shown;
                secondStart += std::chrono::seconds(1);
            }
        }
        const double cpuMs = (bench::processCpuMs() - cpuStart) / std::max(frames, 1);
        std::sort(perSecond.begin(), perSecond.end());
        if (perSecond.empty()) perSecond.push_back(static_cast<int>(window->framesShown() - shownBefore));
        state.counters["fps_median"] = perSecond[perSecond.size() / 2];
        state.counters["fps_low"] = perSecond.front();
        state.counters["fps_high"] = perSecond.back();
        state.counters["cpu_ms"] = cpuMs;
        state.counters["scene_ms"] = tScene / std::max(frames, 1);
        state.counters["render_ms"] = tRender / std::max(frames, 1);
        state.counters["present_ms"] = tPresent / std::max(frames, 1);
        state.counters["width"] = window->drawableWidth();
        state.counters["height"] = window->drawableHeight();
    }
}

void MenuInAWindow(benchmark::State& state) { playInAWindow(state, false); }
void RunInAWindow(benchmark::State& state) { playInAWindow(state, true); }

}  // namespace

BENCHMARK(MenuInAWindow)->Arg(8)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(RunInAWindow)->Arg(16)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
