// Resizing a real window during a run under load: another X client (standing in for the
// window manager as the player drags the window's edge) resizes the game's window every
// few frames through a list of sizes (portrait, landscape 1280 x 720, small, large),
// while busy threads load the machine and the bot plays; every fifth resize is made
// holding the X server for GP_RESIZE_GRAB_MS milliseconds (default 0: never), as a
// window manager may when it is slow to be scheduled. Reports the longest frame on the
// game's thread, the longest time the screen went without a new picture (at least the
// longest hold), the 99th percentile frame, and how many frames took longer than
// 100 ms, and the longest of each stage of a frame (events, scene, drawing, present).
// No frame may stall on a resize. While another client holds the server nothing can
// reach the screen, and SDL's handling of a resize asks the server where the window
// is (a round trip): a frame with a resize in its events waits out the hold. Needs a
// display (an X server such as Xvfb):
//
//   Xvfb :16 -screen 0 1920x1200x24 &  DISPLAY=:16 bench_resize
//
// GP_RESIZE_LOAD sets the number of busy threads (default 8), GP_RESIZE_SECONDS the
// length of the run (default 20).
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include "GameWindow.h"
#include "Measure.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/Autoplay.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "scene/GameScene.h"
#include "scene/art/InterfaceArt.h"

namespace {

using Clock = std::chrono::steady_clock;

int fromEnvironment(const char* name, int fallback, int lowest) {
    const char* text = std::getenv(name);
    return text ? std::max(std::atoi(text), lowest) : fallback;
}

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void ResizeUnderLoad(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no X display: run under an X server (DISPLAY=:N)");
        return;
    }
    bench::GameWindow gw = bench::openGameWindow(state, "resize", true);
    if (!gw) return;
    auto& window = gw.window;
    auto& renderer = gw.renderer;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(SDL_GL_GetCurrentWindow(), &info) || info.subsystem != SDL_SYSWM_X11) {
        state.SkipWithError("not an X11 window");
        return;
    }
    const ::Window target = info.info.x11.window;
    const int loadThreads = fromEnvironment("GP_RESIZE_LOAD", 8, 0);
    const double length = fromEnvironment("GP_RESIZE_SECONDS", 20, 2);
    const int grabMs = fromEnvironment("GP_RESIZE_GRAB_MS", 0, 0);

    for (auto _ : state) {
        bench::BotGame game;
        engine::Scene& scene = game.scene;
        glasspunch::Autoplay& bot = game.bot;

        std::atomic<bool> stop{false};
        std::vector<std::thread> load;
        for (int i = 0; i < loadThreads; ++i)
            load.emplace_back([&stop] {
                // Busy with memory as well as arithmetic, as a compiler is.
                std::vector<unsigned> block(1 << 18, 1);
                unsigned x = 1;
                while (!stop.load(std::memory_order_relaxed))
                    for (unsigned& v : block) x = v = v * 1664525u + x;
                benchmark::DoNotOptimize(x);
            });
        std::atomic<int> resizes{0}, grabs{0};
        std::thread resizer([&] {
            Display* display = XOpenDisplay(nullptr);
            if (!display) return;
            const int sizes[][2] = {{540, 960}, {1280, 720}, {720, 1280}, {300, 520}, {1000, 1100}, {800, 600}};
            std::size_t next = 0;
            while (!stop.load()) {
                const int* s = sizes[next++ % std::size(sizes)];
                // Now and then the resize is made holding the server, as window managers
                // do for some of their work, for as long as a busy machine keeps them.
                const bool grab = grabMs > 0 && next % 5 == 0;
                if (grab) XGrabServer(display);
                XResizeWindow(display, target, static_cast<unsigned>(s[0]), static_cast<unsigned>(s[1]));
                XFlush(display);
                if (grab) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(grabMs));
                    XUngrabServer(display);
                    XFlush(display);
                    grabs.fetch_add(1);
                }
                resizes.fetch_add(1);
                // A drag resizes often; a player pausing between drags less so.
                std::this_thread::sleep_for(std::chrono::milliseconds(next % 7 == 0 ? 400 : 40));
            }
            XCloseDisplay(display);
        });

        std::vector<double> frames;
        frames.reserve(8192);
        double longestGap = 0;  // the screen without a new picture
        double longestEvents = 0, longestScene = 0, longestRender = 0, longestPresent = 0;
        std::uint64_t shown = window->framesShown();
        auto lastChange = Clock::now();
        const auto start = Clock::now();
        auto previous = start;
        while (ms(Clock::now() - start) < length * 1000.0) {
            const auto t0 = Clock::now();
            window->pollEvents(scene.input());
            const auto t1 = Clock::now();
            const float dt = window->frameSeconds();
            bot.beforeFrame(dt);
            scene.frame(dt);
            bot.afterFrame();
            const auto t2 = Clock::now();
            if (window->canDraw()) renderer->render(scene, window->drawableWidth(), window->drawableHeight());
            const auto t3 = Clock::now();
            window->present();
            const auto now = Clock::now();
            longestEvents = std::max(longestEvents, ms(t1 - t0));
            longestScene = std::max(longestScene, ms(t2 - t1));
            longestRender = std::max(longestRender, ms(t3 - t2));
            longestPresent = std::max(longestPresent, ms(now - t3));
            frames.push_back(ms(now - previous));
            previous = now;
            longestGap = std::max(longestGap, ms(now - lastChange));
            if (window->framesShown() != shown) {
                shown = window->framesShown();
                lastChange = now;
            }
        }
        stop = true;
        resizer.join();
        for (std::thread& t : load) t.join();

        std::vector<double> sorted = frames;
        std::sort(sorted.begin(), sorted.end());
        state.counters["frames"] = static_cast<double>(frames.size());
        state.counters["resizes"] = resizes.load();
        state.counters["server_grabs"] = grabs.load();
        state.counters["longest_frame_ms"] = sorted.back();
        state.counters["p99_frame_ms"] = sorted[sorted.size() * 99 / 100];
        state.counters["over_100ms"] =
            static_cast<double>(std::count_if(frames.begin(), frames.end(), [](double f) { return f > 100; }));
        state.counters["longest_unchanged_screen_ms"] = longestGap;
        state.counters["load_threads"] = loadThreads;
        // Where the longest frames went: the longest of each stage.
        state.counters["longest_events_ms"] = longestEvents;
        state.counters["longest_scene_ms"] = longestScene;
        state.counters["longest_render_ms"] = longestRender;
        state.counters["longest_present_ms"] = longestPresent;
    }
}

}  // namespace

BENCHMARK(ResizeUnderLoad)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
