// Cold start of the game in a window: the whole process, from its start until it has
// shown its first frame and closed again, against the same for a bare SDL window with a
// GL context that clears and shows one frame. Both are new processes each time, the game
// on a fresh data folder (a first launch). Needs a display (an X server such as Xvfb):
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

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

std::string gSelf;  // this program, which opens the bare window when asked

// Runs the command and waits for it; false when it could not start or failed.
bool runProcess(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool haveDisplay(benchmark::State& state) {
    if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) return true;
    state.SkipWithError("no display: run under an X server (DISPLAY=:N)");
    return false;
}

void BM_BareWindow(benchmark::State& state) {
    if (!haveDisplay(state)) return;
    for (auto _ : state)
        if (!runProcess({gSelf, "--bare-window"})) state.SkipWithError("the bare window did not open");
}

void BM_GameColdStart(benchmark::State& state) {
    if (!haveDisplay(state)) return;
    for (auto _ : state) {
        state.PauseTiming();
        std::string dir = "/tmp/glasspunch-startup-XXXXXX";
        if (!mkdtemp(dir.data())) {
            state.SkipWithError("no temp dir");
            return;
        }
        state.ResumeTiming();
        // One frame of game time: the first frame is shown, then the game closes.
        const bool ok = runProcess({GP_GAME_BINARY, "--seconds", "0.001", "--data-dir", dir});
        state.PauseTiming();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        state.ResumeTiming();
        if (!ok) state.SkipWithError("the game did not start");
    }
}

BENCHMARK(BM_BareWindow)->Name("startup/bare SDL+GL window")->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Iterations(1)->Repetitions(15);
BENCHMARK(BM_GameColdStart)->Name("startup/game cold start")->Unit(benchmark::kMillisecond)->UseRealTime()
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
        std::printf("cold start: median %.0f ms / bare window %.0f ms = %.2f (target <= 1.50: %s)\n", *game,
                    *bare, *game / *bare, *game / *bare <= 1.5 ? "met" : "NOT met");
    return 0;
}
