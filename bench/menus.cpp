// The interface's share of a frame in the real game scene: a main menu frame with both
// upgrade buttons pulsing and the hand hint swinging, a frame with a refresh of the upgrade buttons,
// and one coin flight of 25 coins from the burst to the next level.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/GameManager.h"
#include "platform/device/PersistentData.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "scene/GameScene.h"
#include "ui/AnimationManager.h"
#include "ui/UIManager.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

std::string assets() {
    if (const char* source = std::getenv("GP_SOURCE_DIR"); source && *source) return std::string(source) + "/assets";
    return (std::filesystem::path(__FILE__).parent_path() / ".." / "assets").lexically_normal().string();
}

// The game scene in its main menu, with gold for both upgrades.
std::unique_ptr<engine::Scene> mainMenu() {
    static const std::string data = [] {
        auto dir = std::filesystem::temp_directory_path() / "gp-bench-menus";
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        return dir.string();
    }();
    engine::setPersistentDataPath(data);
    engine::Log::setStderr(false);
    auto scene = std::make_unique<engine::Scene>(7);
    GameConfig config;
    config.assetsFolder = assets();
    config.headless = true;
    buildGameScene(*scene, config);
    scene->frame(kFrame);
    UIManager::Instance()->playerPreferences.goldInfo = 100000;
    AnimationManager::Instance()->BuyingButtonAnimation();
    for (int i = 0; i < 60; ++i) scene->frame(kFrame);
    return scene;
}

void MainMenuFrame(benchmark::State& state) {
    auto scene = mainMenu();
    for (auto _ : state) scene->frame(kFrame);
}
BENCHMARK(MainMenuFrame)->Unit(benchmark::kMicrosecond);

// A main menu frame in which the upgrade buttons are refreshed (as after a purchase);
// compare with MainMenuFrame for the refresh's own cost.
void FrameWithUpgradeButtonRefresh(benchmark::State& state) {
    auto scene = mainMenu();
    AnimationManager& anim = *AnimationManager::Instance();
    for (auto _ : state) {
        anim.BuyingButtonAnimation();
        scene->frame(kFrame);
    }
}
BENCHMARK(FrameWithUpgradeButtonRefresh)->Unit(benchmark::kMicrosecond);

// Game time 2.5 s of a 25-coin flight (burst, flight, next level started), frame by frame.
void CoinFlight(benchmark::State& state) {
    std::unique_ptr<engine::Scene> scene;
    for (auto _ : state) {
        state.PauseTiming();
        scene.reset();  // one scene at a time: its managers register on creation
        scene = mainMenu();
        UIManager& ui = *UIManager::Instance();
        state.ResumeTiming();
        ui.startRoutine(AnimationManager::Instance()->CoinAnimation(true));
        for (int i = 0; i < 150; ++i) scene->frame(kFrame);
    }
}
BENCHMARK(CoinFlight)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
