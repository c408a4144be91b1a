#pragma once
// A real window with the game's renderer, for the benchmarks that play the game on a
// display: the game's art registered, the log kept off the terminal and a fresh data
// folder of its own. Skips the benchmark, with the reason, when any of it cannot be had.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "Measure.h"
#include "app/Autoplay.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "scene/GameScene.h"
#include "scene/art/InterfaceArt.h"

namespace bench {

struct GameWindow {
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::Renderer> renderer;
    std::string dataFolder;
    explicit operator bool() const { return renderer != nullptr; }
};

inline GameWindow openGameWindow(benchmark::State& state, const std::string& name, bool resizable) {
    GameWindow w;
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        state.SkipWithError("no display: run under an X server (DISPLAY=:N)");
        return w;
    }
    registerGameArt();
    engine::Log::setStderr(false);
    w.dataFolder = useFreshDataFolder(name);
    if (w.dataFolder.empty()) {
        state.SkipWithError("no temp dir");
        return w;
    }
    std::string error;
    engine::WindowOptions options;
    options.resizable = resizable;
    w.window = engine::Window::create(options, &error);
    if (w.window) w.renderer = engine::Renderer::create({}, &error);
    if (!w.renderer) state.SkipWithError(error.c_str());
    return w;
}

// The game as the window benchmarks play it: the scene built as the game builds it,
// from the source tree's tracks, and the bot on it, its per-level lines kept off the
// terminal.
struct BotGame {
    engine::Scene scene{1};
    std::FILE* quiet = std::fopen("/dev/null", "w");
    glasspunch::Autoplay bot;

    BotGame() : bot(built(scene), {false, 1000, quiet ? quiet : stdout}) {}
    ~BotGame() {
        if (quiet) std::fclose(quiet);
    }
    BotGame(const BotGame&) = delete;
    BotGame& operator=(const BotGame&) = delete;

private:
    static engine::Scene& built(engine::Scene& scene) {
        GameConfig config;
        config.assetsFolder = std::string(GP_SOURCE_DIR) + "/assets";
        buildGameScene(scene, config);
        return scene;
    }
};

}  // namespace bench
