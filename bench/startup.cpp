// Cold start of the game in a window: the time from the start of its process until its
// first frame is on the screen (the game says so in its log), against the same for a
// bare SDL window with a GL context that clears and shows one frame. Both are new
// processes each time, the game on a fresh data folder (a first launch); whole_ms is the
// process's whole life, closing included. Needs a display (an X server such as Xvfb):
//
//   Xvfb :48 -screen 0 1280x1024x24 &  DISPLAY=:48 bench_startup
//
// Prints the ratio of the medians; the target is at most 1.5 times the bare window.
#include <benchmark/benchmark.h>

#include "RatioReporter.h"

#include <SDL.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace {

std::string gSelf;  // this program, which opens the bare window when asked

using Clock = std::chrono::steady_clock;

// Runs the command until it ends, and the milliseconds from its start until it wrote a
// line holding `shown` (its first frame on the screen) and until it ended. False when it
// could not start, failed or never said so.
bool runProcess(const std::vector<std::string>& args, const char* shown, double& firstMs, double& wholeMs) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const auto began = Clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return false;
    }
    // The output is read as it comes: the line is timed when it arrives.
    std::string text;
    bool said = false;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(n));
        if (!said && text.find(shown) != std::string::npos) {
            said = true;
            firstMs = std::chrono::duration<double, std::milli>(Clock::now() - began).count();
        }
    }
    close(out[0]);
    int status = 0;
    const bool waited = waitpid(pid, &status, 0) == pid;
    wholeMs = std::chrono::duration<double, std::milli>(Clock::now() - began).count();
    return said && waited && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool haveDisplay(benchmark::State& state) {
    if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) return true;
    state.SkipWithError("no display: run under an X server (DISPLAY=:N)");
    return false;
}

// Each iteration's time is the time to the first frame; "whole_ms" is the process's
// whole life, closing included.
void timeStarts(benchmark::State& state, const char* shown, const std::function<std::vector<std::string>()>& command) {
    if (!haveDisplay(state)) return;
    double whole = 0;
    for (auto _ : state) {
        double firstMs = 0, wholeMs = 0;
        if (!runProcess(command(), shown, firstMs, wholeMs)) {
            state.SkipWithError("the program did not show its first frame");
            return;
        }
        state.SetIterationTime(firstMs / 1000);
        whole += wholeMs;
    }
    state.counters["whole_ms"] = benchmark::Counter(whole, benchmark::Counter::kAvgIterations);
}

void BM_BareWindow(benchmark::State& state) {
    timeStarts(state, "shown", [] { return std::vector<std::string>{gSelf, "--bare-window"}; });
}

void BM_GameColdStart(benchmark::State& state) {
    // A first launch each time: a fresh data folder (removed after the run).
    std::vector<std::string> dirs;
    timeStarts(state, "Start-up: the first frame is on the screen", [&] {
        std::string dir = "/tmp/glasspunch-startup-XXXXXX";
        if (mkdtemp(dir.data())) dirs.push_back(dir);
        // One frame of game time: the first frame is shown, then the game closes.
        return std::vector<std::string>{GP_GAME_BINARY, "--verbose", "--seconds", "0.001", "--data-dir", dir};
    });
    std::error_code ec;
    for (const std::string& dir : dirs) std::filesystem::remove_all(dir, ec);
}

BENCHMARK(BM_BareWindow)->Name("startup/bare SDL+GL window")->Unit(benchmark::kMillisecond)->UseManualTime()
    ->Iterations(1)->Repetitions(15);
BENCHMARK(BM_GameColdStart)->Name("startup/game cold start")->Unit(benchmark::kMillisecond)->UseManualTime()
    ->Iterations(1)->Repetitions(15);

// The bare window: SDL's video, a window with a GL 3.3 context, one cleared frame shown.
int bareWindow() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960,
                                          SDL_WINDOW_OPENGL);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) return 1;
    using ClearColor = void (*)(float, float, float, float);
    using Clear = void (*)(unsigned);
    auto clearColor = reinterpret_cast<ClearColor>(SDL_GL_GetProcAddress("glClearColor"));
    auto clear = reinterpret_cast<Clear>(SDL_GL_GetProcAddress("glClear"));
    if (!clearColor || !clear) return 1;
    clearColor(0.2f, 0.4f, 0.6f, 1);
    clear(0x00004000);  // GL_COLOR_BUFFER_BIT
    SDL_GL_SwapWindow(window);
    std::fprintf(stderr, "shown\n");
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && !std::strcmp(argv[1], "--bare-window")) return bareWindow();
    gSelf = std::filesystem::read_symlink("/proc/self/exe").string();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto game = reporter.median("startup/game cold start");
    const auto bare = reporter.median("startup/bare SDL+GL window");
    if (game && bare && *bare > 0)
        std::printf("first frame: median %.0f ms / bare window %.0f ms = %.2f (target <= 1.50: %s)\n", *game,
                    *bare, *game / *bare, *game / *bare <= 1.5 ? "met" : "NOT met");
    return 0;
}
