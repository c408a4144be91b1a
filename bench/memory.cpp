// The whole game for 10 s of play through the offscreen renderer at 540 x 960: resident
// memory at the end (target: at most 80 MB) and heap allocations of steady-state frames
// (target: none), with the autoplay bot's own allocations counted apart; beside it the
// floors under it, each measured in a process of its own (see main); and the peak resident
// memory of the game itself playing 15 levels headless (target: at most 20 MB).
#include <benchmark/benchmark.h>

#include "Measure.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CountingAllocator.h"
#include "OneTriangle.h"
#include "app/Autoplay.h"
#include "platform/device/PersistentData.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "scene/GameScene.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;


static void BM_TenSecondsOfPlay(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    engine::Log::setStderr(false);
    const std::string dir = bench::useFreshDataFolder("memory");
    if (dir.empty()) {
        state.SkipWithError("no temp dir");
        return;
    }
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
        // The game's frame (scene, drawing, present) is counted apart from the bot, which
        // stands in for the player's finger and is no part of the game.
        long long steadyAllocs = 0, botAllocs = 0, steadyFrames = 0;
        for (int frame = 0; frame < 600; ++frame) {
            const long long start = g_allocations.load();
            bot.beforeFrame(1.0f / 60);
            const long long afterBot = g_allocations.load();
            scene.frame(1.0f / 60);
            const long long afterScene = g_allocations.load();
            bot.afterFrame();
            const long long afterBotAgain = g_allocations.load();
            renderer->render(scene, 540, 960);
            window->present();
            if (frame >= 300) {  // running down the track, past the menu
                botAllocs += (afterBot - start) + (afterBotAgain - afterScene);
                steadyAllocs += (afterScene - afterBot) + (g_allocations.load() - afterBotAgain);
                ++steadyFrames;
            }
        }
        state.counters["rss_MB"] = double(bench::residentKilobytes()) / 1024.0;
        state.counters["allocs/frame"] = double(steadyAllocs) / double(steadyFrames);
        state.counters["bot_allocs/frame"] = double(botAllocs) / double(steadyFrames);
    }
}
BENCHMARK(BM_TenSecondsOfPlay)->Iterations(1)->Unit(benchmark::kMillisecond);

// A hidden 540 x 960 window with a GL 3.3 core context and nothing of the game's.
SDL_GLContext openBareWindow(const char* title, SDL_Window*& window) {
    SDL_Init(SDL_INIT_VIDEO);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    window = SDL_CreateWindow(title, 0, 0, 540, 960, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    return window ? SDL_GL_CreateContext(window) : nullptr;
}

// The floor under the figure above: a bare SDL window with a GL context drawing cleared
// frames (the software rasterizer and its compiler are most of it). Each benchmark runs
// in its own process (main does that), since resident memory only grows.
static void BM_BareWindow(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    for (auto _ : state) {
        SDL_Window* w = nullptr;
        SDL_GLContext c = openBareWindow("bare", w);
        if (!c) {
            state.SkipWithError("no GL context");
            return;
        }
        for (int i = 0; i < 600; ++i) {
            glClearColor(0.3f, 0.6f, 0.9f, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            SDL_GL_SwapWindow(w);
        }
        state.counters["rss_MB"] = double(bench::residentKilobytes()) / 1024.0;
        SDL_GL_DeleteContext(c);
        SDL_DestroyWindow(w);
    }
}
BENCHMARK(BM_BareWindow)->Iterations(1)->Unit(benchmark::kMillisecond);

// The floor under any drawing at all: the same window drawing one flat triangle with the
// smallest shader program. Compiling a shader and running it the first time brings in
// the driver's compiler and code generator, whatever the shader does.
static void BM_OneTriangle(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    for (auto _ : state) {
        SDL_Window* w = nullptr;
        SDL_GLContext c = openBareWindow("triangle", w);
        if (!c) {
            state.SkipWithError("no GL context");
            return;
        }
        std::optional<bench::OneTriangle> triangle;
        triangle.emplace();
        glReleaseShaderCompiler();
        for (int i = 0; i < 600; ++i) {
            triangle->draw();
            SDL_GL_SwapWindow(w);
            glFinish();
        }
        state.counters["rss_MB"] = double(bench::residentKilobytes()) / 1024.0;
        triangle.reset();  // while its context is current
        SDL_GL_DeleteContext(c);
        SDL_DestroyWindow(w);
    }
}
BENCHMARK(BM_OneTriangle)->Iterations(1)->Unit(benchmark::kMillisecond);

// Without a --benchmark_filter, each benchmark runs in a child process of its own (a
// process's resident memory only grows, so one figure must not carry another's), and a
// summary line gives the game's share above the one-triangle window.
namespace {
double residentOfChild(const char* self, const char* filter) {
    const std::string command = std::string("'") + self + "' --benchmark_filter=" + filter +
                                " --benchmark_format=csv 2>/dev/null";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    std::vector<std::string> header;
    double rss = -1;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe)) {
        std::vector<std::string> cells;
        std::string cell;
        for (const char* c = line; *c && *c != '\n'; ++c) {
            if (*c == ',') {
                cells.push_back(cell);
                cell.clear();
            } else if (*c != '"') {
                cell += *c;
            }
        }
        cells.push_back(cell);
        if (!cells.empty() && cells[0] == "name") {
            header = cells;
            continue;
        }
        for (std::size_t i = 0; i < header.size() && i < cells.size(); ++i)
            if (header[i] == "rss_MB" && !cells[i].empty()) rss = std::atof(cells[i].c_str());
    }
    pclose(pipe);
    return rss;
}
// Peak resident memory, in MB, of `glasspunch --headless --autoplay --levels 15` with a
// fresh data folder; -1 when it cannot be run or does not finish.
double headlessAutoplayPeak() {
#ifdef GP_GAME_BINARY
    const std::string dir = bench::useFreshDataFolder("memory-headless");
    if (dir.empty()) return -1;
    std::vector<std::string> args = {GP_GAME_BINARY, "--headless", "--autoplay", "--levels", "15", "--data-dir", dir};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in kilobytes
#else
    return -1;
#endif
}
}  // namespace

int main(int argc, char** argv) {
    bool filtered = false;
    for (int i = 1; i < argc; ++i) filtered = filtered || std::strncmp(argv[i], "--benchmark_filter", 18) == 0;
    if (filtered) {
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        return 0;
    }
    const double game = residentOfChild(argv[0], "TenSecondsOfPlay");
    const double triangle = residentOfChild(argv[0], "OneTriangle");
    const double bare = residentOfChild(argv[0], "BareWindow");
    std::printf("resident memory, each in its own process: 10 s of play %.1f MB, one-triangle window %.1f MB, "
                "bare window %.1f MB\n",
                game, triangle, bare);
    std::printf("the game's share above the one-triangle window: %.1f MB (target at most 10 MB)\n", game - triangle);
    const double headless = headlessAutoplayPeak();
    std::printf("peak resident memory of the game playing 15 levels headless: %.1f MB (target at most 20 MB)\n",
                headless);
    return game > 0 && triangle > 0 && bare > 0 && headless > 0 ? 0 : 1;
}
