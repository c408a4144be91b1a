// The bot plays level after level headless, the way a long session or the autoplay
// driver does: resident memory after the first 10 and 20 levels, its growth per 100
// levels after the 20th (target: flat), and the handles the drawing lists hold at the
// end. Each track is built when it is first played, so memory reaches its high-water
// mark only once all 15 have been played (the later tracks are the longer ones); the
// growth is counted from there.
// GP_SOAK_LEVELS sets the number of levels (default 300).
#include <benchmark/benchmark.h>

#include "Measure.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/Autoplay.h"
#include "platform/device/PersistentData.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderRegistry.h"
#include "platform/render/ShadowCaster.h"
#include "platform/render/TextLabel.h"
#include "scene/GameScene.h"

namespace {


int levelsToPlay() {
    const char* text = std::getenv("GP_SOAK_LEVELS");
    const int n = text ? std::atoi(text) : 300;
    return n >= 30 ? n : 30;
}

}  // namespace

static void BM_SoakLevels(benchmark::State& state) {
    engine::Log::setStderr(false);
    const std::string dir = bench::useFreshDataFolder("soak");
    if (dir.empty()) {
        state.SkipWithError("no temp dir");
        return;
    }
    const int levels = levelsToPlay();
    std::FILE* quiet = std::fopen("/dev/null", "w");
    for (auto _ : state) {
        engine::Scene scene(1);
        GameConfig config;
        config.assetsFolder = std::string(GP_SOURCE_DIR) + "/assets";
        config.headless = true;
        buildGameScene(scene, config);
        glasspunch::Autoplay bot(scene, {false, levels, quiet});
        const float dt = 1.0f / 60;
        long atTen = -1, atTwenty = -1;
        std::size_t playedBefore = 0;
        // A level the bot cannot finish must not keep the benchmark going for ever.
        const long long frameLimit = 60LL * 600 * levels;
        for (long long frame = 0; !bot.finished() && frame < frameLimit; ++frame) {
            bot.beforeFrame(dt);
            scene.frame(dt);
            bot.afterFrame();
            if (bot.results().size() != playedBefore) {
                playedBefore = bot.results().size();
                if (playedBefore == 10) atTen = bench::residentKilobytes();
                if (playedBefore == 20) atTwenty = bench::residentKilobytes();
            }
        }
        const long atEnd = bench::residentKilobytes();
        state.counters["levels"] = double(bot.results().size());
        state.counters["rss_at_10_levels_MB"] = double(atTen) / 1024.0;
        state.counters["rss_at_20_levels_MB"] = double(atTwenty) / 1024.0;
        state.counters["rss_at_end_MB"] = double(atEnd) / 1024.0;
        state.counters["rss_growth_per_100_levels_MB"] =
            double(atEnd - atTwenty) / 1024.0 * 100.0 / double(bot.results().size() - 20);
        state.counters["drawing_list_handles"] = double(scene.system<engine::RenderRegistry>().size());
    }
    std::fclose(quiet);
    std::string command = std::string("rm -rf ") + dir;
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", dir.c_str());
}
BENCHMARK(BM_SoakLevels)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
