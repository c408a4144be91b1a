// The whole game for 10 s of play through the offscreen renderer at 540 x 960: resident
// memory at the end (target: at most 80 MB) and heap allocations of steady-state frames.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>

#include "app/Autoplay.h"
#include "platform/device/PersistentData.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "scene/GameScene.h"

#include <SDL.h>
#include <epoxy/gl.h>

namespace {
std::atomic<long long> g_allocations{0};

long residentKilobytes() {
    std::ifstream f("/proc/self/status");
    std::string key;
    long value = 0;
    while (f >> key) {
        if (key == "VmRSS:") {
            f >> value;
            return value;
        }
        std::getline(f, key);
    }
    return -1;
}
}  // namespace

void* operator new(std::size_t n) {
    ++g_allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

static void BM_TenSecondsOfPlay(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    engine::Log::setStderr(false);
    char dir[] = "/tmp/glasspunch-memory-XXXXXX";
    if (!mkdtemp(dir)) {
        state.SkipWithError("no temp dir");
        return;
    }
    engine::setPersistentDataPath(dir);
    std::string error;
    auto window = engine::Window::create({540, 960, "Glasspunch", false, false, true}, &error);
    auto renderer = window ? engine::Renderer::create({}, &error) : nullptr;
    if (!renderer) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        engine::Scene scene(1);
        GameConfig config;
        config.assetsFolder = std::string(GP_SOURCE_DIR) + "/assets";
        buildGameScene(scene, config);
        glasspunch::Autoplay bot(scene, {false, 1, stdout});
        long long steadyAllocs = 0, steadyFrames = 0;
        for (int frame = 0; frame < 600; ++frame) {
            const long long before = g_allocations.load();
            bot.beforeFrame(1.0f / 60);
            scene.frame(1.0f / 60);
            bot.afterFrame();
            renderer->render(scene, 540, 960);
            window->present();
            if (frame >= 300) {  // running down the track, past the menu
                steadyAllocs += g_allocations.load() - before;
                ++steadyFrames;
            }
        }
        state.counters["rss_MB"] = double(residentKilobytes()) / 1024.0;
        state.counters["allocs/frame"] = double(steadyAllocs) / double(steadyFrames);
    }
}
BENCHMARK(BM_TenSecondsOfPlay)->Iterations(1)->Unit(benchmark::kMillisecond);

// The floor under the figure above: a bare SDL window with a GL context drawing cleared
// frames (the software rasterizer and its compiler are most of it). Run each benchmark in
// its own process (--benchmark_filter), since resident memory only grows.
static void BM_BareWindow(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    for (auto _ : state) {
        SDL_Init(SDL_INIT_VIDEO);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_Window* w = SDL_CreateWindow("bare", 0, 0, 540, 960, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        SDL_GLContext c = w ? SDL_GL_CreateContext(w) : nullptr;
        if (!c) {
            state.SkipWithError("no GL context");
            return;
        }
        for (int i = 0; i < 600; ++i) {
            glClearColor(0.3f, 0.6f, 0.9f, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            SDL_GL_SwapWindow(w);
        }
        state.counters["rss_MB"] = double(residentKilobytes()) / 1024.0;
        SDL_GL_DeleteContext(c);
        SDL_DestroyWindow(w);
    }
}
BENCHMARK(BM_BareWindow)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
