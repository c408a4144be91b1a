// Frames of the real game scene, headless, the way `glasspunch --headless` steps it:
//   IdleMenuFrame    the main menu with nothing pressed
//   RunFrame         a run of the first track from the play button to its end ring, the
//                    player bot steering; the time is the scene's frames only (the bot's
//                    reading of the track is left out), reported per frame
//   Autoplay15       the bot playing 15 levels in a row, everything counted, reported as
//                    a multiple of real time (game seconds per wall-clock second)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/Autoplay.h"
#include "core/GameManager.h"
#include "platform/device/PersistentData.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "scene/GameScene.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
using Clock = std::chrono::steady_clock;

std::string assets() {
    if (const char* source = std::getenv("GP_SOURCE_DIR"); source && *source) return std::string(source) + "/assets";
    return (std::filesystem::path(__FILE__).parent_path() / ".." / "assets").lexically_normal().string();
}

// The game scene as a first start builds it: fresh progress, main menu.
std::unique_ptr<engine::Scene> freshGame() {
    const auto dir = std::filesystem::temp_directory_path() / "gp-bench-scene";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    engine::setPersistentDataPath(dir.string());
    engine::Log::setStderr(false);
    auto scene = std::make_unique<engine::Scene>(7);
    scene->input().setScreenSize(1080, 1920);
    GameConfig config;
    config.assetsFolder = assets();
    config.headless = true;
    buildGameScene(*scene, config);
    return scene;
}

std::FILE* quiet() {
    static std::FILE* sink = std::fopen("/dev/null", "w");
    return sink;
}

void IdleMenuFrame(benchmark::State& state) {
    auto scene = freshGame();
    for (int i = 0; i < 120; ++i) scene->frame(kFrame);  // the menu has slid in
    for (auto _ : state) scene->frame(kFrame);
    state.counters["objects"] = double(scene->objectCount());
}
BENCHMARK(IdleMenuFrame)->Unit(benchmark::kMicrosecond);

void RunFrame(benchmark::State& state) {
    long long frames = 0;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = freshGame();
        glasspunch::Autoplay bot(*scene, {false, 1, quiet()});
        // Up to the press of the play button.
        while (GameManager::Instance()->gameOver && scene->time().time < 30) {
            bot.beforeFrame(kFrame);
            scene->frame(kFrame);
            bot.afterFrame();
        }
        double run = 0;
        long long runFrames = 0;
        while (!bot.finished() && scene->time().time < 300) {
            bot.beforeFrame(kFrame);
            const auto t0 = Clock::now();
            scene->frame(kFrame);
            run += std::chrono::duration<double>(Clock::now() - t0).count();
            ++runFrames;
            bot.afterFrame();
        }
        if (!bot.finished() || !bot.results().front().won) state.SkipWithError("the bot did not finish the track");
        frames += runFrames;
        seconds += run;
        state.SetIterationTime(run);
        state.ResumeTiming();
    }
    state.counters["frames"] = double(frames) / double(state.iterations());
    state.counters["us/frame"] = frames ? seconds * 1e6 / double(frames) : 0.0;
}
BENCHMARK(RunFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void Autoplay15(benchmark::State& state) {
    double game = 0, wall = 0;
    long long frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = freshGame();
        state.ResumeTiming();
        const auto t0 = Clock::now();
        glasspunch::Autoplay bot(*scene, {false, 15, quiet()});
        while (!bot.finished() && scene->time().time < 3600) {
            bot.beforeFrame(kFrame);
            scene->frame(kFrame);
            bot.afterFrame();
            ++frames;
        }
        wall += std::chrono::duration<double>(Clock::now() - t0).count();
        game += scene->time().time;
        if (!bot.finished()) state.SkipWithError("the bot did not finish 15 levels");
    }
    state.counters["game s"] = game / double(state.iterations());
    state.counters["x real time"] = wall > 0 ? game / wall : 0.0;
    state.counters["us/frame"] = frames ? wall * 1e6 / double(frames) : 0.0;
}
BENCHMARK(Autoplay15)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(false);

}  // namespace

BENCHMARK_MAIN();
