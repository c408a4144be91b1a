// Power in a window: the processor time the whole process spends per second of play in
// a real 540 x 960 window at the game's frame cap (140 frames per second), for the idle
// main menu and for a run (the autoplay bot steering), against a window that draws one
// triangle at the same cap, all in one run; and the time it spends while the window is
// out of sight (hidden), when the game pauses as a phone app in the background. Needs
// a display (an X server such as Xvfb):
//
//   Xvfb :16 -screen 0 1280x1024x24 &  DISPLAY=:16 bench_power
//
// Each figure is CPU-seconds per wall second over all the process's threads (the GL
// driver's included: on Mesa's software rasterizer its pixel work is most of the
// triangle's figure), and split into the rasterizer's threads (raster_s_per_s, the
// driver's pixel work) and all the others (others_s_per_s: the game's threads, with the
// GL calls they make). The summary gives the game's figures as multiples of the
// triangle's and what the game spends above it.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <epoxy/gl.h>

#include "GameWindow.h"
#include "Measure.h"
#include "OneTriangle.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include <unistd.h>

#include "app/Autoplay.h"
#include "platform/audio/Audio.h"
#include "platform/device/Display.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "scene/GameScene.h"
#include "scene/art/InterfaceArt.h"

namespace {

using Clock = std::chrono::steady_clock;

std::map<std::string, double> g_cpuPerSecond;  // for the summary

// The game's frame cap (its interface sets it when the scene is built).
constexpr int kFrameCap = 140;

bool haveDisplay(benchmark::State& state) {
    if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) return true;
    state.SkipWithError("no display: run under an X server (DISPLAY=:N)");
    return false;
}

// Processor time so far, in seconds, of this process's threads: those of Mesa's software
// rasterizer (named "llvmpipe-N": the driver's pixel work) and all the others (the
// game's threads, the GL calls made on them included).
struct CpuSplit {
    double rasterizer = 0, rest = 0;
};
CpuSplit threadCpu() {
    CpuSplit split;
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        std::ifstream stat(task.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const auto close = text.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream fields(text.substr(close + 2));
        std::string field;
        double ticks = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i)
            if (i == 14 || i == 15) ticks += std::atof(field.c_str());  // utime, stime
        (name.rfind("llvmpipe", 0) == 0 ? split.rasterizer : split.rest) += ticks / tick;
    }
    return split;
}

double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Sleeps to the next tick of a steady rhythm of `fps` frames per second.
void waitForFrame(Clock::time_point start, long long frame, int fps) {
    const auto due = start + std::chrono::nanoseconds(frame * 1'000'000'000LL / fps);
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(due.time_since_epoch()).count();
    timespec at{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
}

// The floor: a plain SDL window of the same size with a GL 3.3 core context, clearing
// and drawing one triangle at the game's frame cap, shown by buffer swaps.
void OneTriangleWindow(benchmark::State& state) {
    if (!haveDisplay(state)) return;
    const double length = static_cast<double>(state.range(0));
    for (auto _ : state) {
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_Window* w = SDL_CreateWindow("triangle", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960,
                                         SDL_WINDOW_OPENGL);
        SDL_GLContext c = w ? SDL_GL_CreateContext(w) : nullptr;
        if (!c) {
            state.SkipWithError("no GL window");
            return;
        }
        SDL_GL_SetSwapInterval(0);
        std::optional<bench::OneTriangle> triangle;
        triangle.emplace();
        const int fps = kFrameCap;
        const auto start = Clock::now();
        const double cpuStart = bench::processCpuMs();
        const CpuSplit splitStart = threadCpu();
        long long frame = 0;
        while (seconds(start) < length) {
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
            }
            triangle->draw();
            SDL_GL_SwapWindow(w);
            waitForFrame(start, ++frame, fps);
        }
        const double cpu = (bench::processCpuMs() - cpuStart) / 1000.0 / seconds(start);
        state.counters["cpu_s_per_s"] = cpu;
        state.counters["fps"] = static_cast<double>(frame) / seconds(start);
        const CpuSplit split = threadCpu();
        state.counters["raster_s_per_s"] = (split.rasterizer - splitStart.rasterizer) / seconds(start);
        state.counters["others_s_per_s"] = (split.rest - splitStart.rest) / seconds(start);
        g_cpuPerSecond["triangle"] = cpu;
        g_cpuPerSecond["triangle others"] = (split.rest - splitStart.rest) / seconds(start);
        triangle.reset();  // while its context is current
        SDL_GL_DeleteContext(c);
        SDL_DestroyWindow(w);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

// The game's own loop (as the window's app runs it): events, the background pause,
// scene, drawing, present with the game's pacing. `phase` is "menu", "run" or "hidden"
// (a run whose window is hidden after a second and shown again at the end).
void playInAWindow(benchmark::State& state, const std::string& phase) {
    bench::GameWindow gw = bench::openGameWindow(state, "power", false);
    if (!gw) return;
    auto& window = gw.window;
    auto& renderer = gw.renderer;
    const bool run = phase != "menu", hide = phase == "hidden";
    const double length = static_cast<double>(state.range(0));
    for (auto _ : state) {
        bench::BotGame game;
        engine::Scene& scene = game.scene;
        glasspunch::Autoplay& bot = game.bot;
        // A second of play first (the run under way, the window's start-up done).
        const auto warm = Clock::now();
        auto frame = [&] {
            window->pollEvents(scene.input());
            if (window->inBackground()) {
                window->waitInBackground(scene.input());
                return;
            }
            const float dt = window->frameSeconds();
            if (run) bot.beforeFrame(dt);
            scene.frame(dt);
            if (run) bot.afterFrame();
            if (window->canDraw()) renderer->render(scene, window->drawableWidth(), window->drawableHeight());
            window->present();
        };
        while (seconds(warm) < 1.0) frame();
        const std::uint64_t shownBefore = window->framesShown();
        const double gameTimeBefore = scene.time().time;
        const auto start = Clock::now();
        const double cpuStart = bench::processCpuMs();
        const CpuSplit splitStart = threadCpu();
        if (hide) {
            // Minimised now, restored from another thread once the time is up: the
            // game's thread sleeps in the window's event queue meanwhile.
            const Uint32 id = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
            auto push = [id](Uint8 event) {
                SDL_Event e{};
                e.type = SDL_WINDOWEVENT;
                e.window.event = event;
                e.window.windowID = id;
                SDL_PushEvent(&e);
            };
            push(SDL_WINDOWEVENT_MINIMIZED);
            std::thread restore([&] {
                std::this_thread::sleep_for(std::chrono::duration<double>(length));
                push(SDL_WINDOWEVENT_RESTORED);
            });
            frame();  // takes the minimise, then waits until restored
            restore.join();
        } else {
            while (seconds(start) < length) frame();
        }
        const double wall = seconds(start);
        const double cpu = (bench::processCpuMs() - cpuStart) / 1000.0 / wall;
        state.counters["cpu_s_per_s"] = cpu;
        state.counters["fps"] = static_cast<double>(window->framesShown() - shownBefore) / wall;
        state.counters["game_s_per_s"] = (scene.time().time - gameTimeBefore) / wall;
        if (engine::Display::settings().targetFrameRate != kFrameCap)
            state.SkipWithError("the game's frame cap is not the triangle's");
        const CpuSplit split = threadCpu();
        state.counters["raster_s_per_s"] = (split.rasterizer - splitStart.rasterizer) / wall;
        state.counters["others_s_per_s"] = (split.rest - splitStart.rest) / wall;
        g_cpuPerSecond[phase] = cpu;
        g_cpuPerSecond[phase + " others"] = (split.rest - splitStart.rest) / wall;
    }
}

void MenuInAWindow(benchmark::State& state) { playInAWindow(state, "menu"); }
void RunInAWindow(benchmark::State& state) { playInAWindow(state, "run"); }
void MinimisedWindow(benchmark::State& state) { playInAWindow(state, "hidden"); }

}  // namespace

BENCHMARK(OneTriangleWindow)->Arg(6)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(MenuInAWindow)->Arg(6)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(RunInAWindow)->Arg(10)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(MinimisedWindow)->Arg(4)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    auto& f = g_cpuPerSecond;
    if (f.count("triangle") && f["triangle"] > 0) {
        const double t = f["triangle"];
        const double to = f["triangle others"];
        for (const std::string phase : {"menu", "run", "hidden"})
            if (f.count(phase))
                std::printf("%-7s %.3f CPU-s/s = %.2f x the one-triangle window (%.3f), %+.3f CPU-s/s above it; "
                            "without the rasterizer's threads %.3f = %.2f x (%.3f)\n",
                            phase.c_str(), f[phase], f[phase] / t, t, f[phase] - t, f[phase + " others"],
                            to > 0 ? f[phase + " others"] / to : 0.0, to);
    }
    return 0;
}
