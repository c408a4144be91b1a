// The browser build's start: the page (web/page/) reads the address, mounts the data
// folder from IndexedDB and calls main() with the address's query as the one argument.
// The game then runs one frame per animation frame of the browser (never a busy wait;
// a hidden tab gets none, and the first frame back is clamped by the engine as always).
// With autoplay the frame time is fixed, as in a headless run, so that the bot plays
// the run the headless driver plays from the same seed, taps and choice.
//
// What the page's script calls (exported, see cmake/WebPage.cmake):
//   gp_state_json()        the state JSON of --state-json, now
//   gp_bot_finished()      1 once the bot has played its levels (the game then stands still)
//   gp_check_progress(p,n) "" when the n bytes at p are a progress file, else why not
//   gp_progress_path()     where the progress file lives in the data folder
#include <emscripten/emscripten.h>

#include <SDL.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "app/AddressOptions.h"
#include "app/Autoplay.h"
#include "core/PlayerData.h"
#include "core/SaveSystem.h"
#include "platform/ads/AdNetwork.h"
#include "platform/ads/SimulatedAdNetwork.h"
#include "platform/audio/Audio.h"
#include "platform/device/PersistentData.h"
#include "platform/device/Vibrator.h"
#include "platform/device/web/WebVibrator.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/notifications/FileNotificationService.h"
#include "platform/notifications/LocalNotifications.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/store/SimulatedStore.h"
#include "scene/GameScene.h"
#include "scene/ReminderIcons.h"
#include "scene/art/InterfaceArt.h"

namespace glasspunch {

namespace {

// Where the page mounts the browser's IndexedDB (web/page/page.js).
constexpr const char* kDataFolder = "/data";
constexpr const char* kAssets = "/assets";

struct WebGame {
    Options options;
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::Renderer> renderer;
    std::shared_ptr<engine::SimulatedAdNetwork> ads;
    std::unique_ptr<engine::Scene> scene;
    std::optional<Autoplay> bot;
    bool fixedStep = false;
    float step = 1.0f / 60.0f;
    bool standing = false;  // the bot is done (or --seconds is over): frames are drawn, not played
    int framesShown = 0;
};

WebGame* gGame = nullptr;

// The start's stages, as marks on the page's performance timeline (the browser's
// developer tools show them beside its own loading and compiling).
void mark(const char* stage) {
    EM_ASM({ if (self.performance && performance.mark) performance.mark(UTF8ToString($0)); }, stage);
}

// One line on the page, under the canvas, and in the console as a warning.
void notice(const std::string& line) {
    engine::Log::warning(line);
    EM_ASM({ if (Module.gpNotice) Module.gpNotice(UTF8ToString($0)); }, line.c_str());
}

// The simulated network, its events raised on this thread: its clock moves with the
// frames (the game's time with autoplay, the real time otherwise).
std::shared_ptr<engine::SimulatedAdNetwork> installAds(const Options& o, std::uint64_t seed) {
    if (o.ads == "off") {
        engine::Ads::set(nullptr);
        return nullptr;
    }
    engine::SimulatedAdSettings defaults;
    defaults.fill = 0.9;
    // A bot cannot close an ad: it closes itself half a second after it has played.
    defaults.autoClose = o.autoplay ? 0.5 : -1;
    std::string error;
    const auto settings = engine::parseSimulatedAdSettings(o.ads, defaults, error);
    auto network = std::make_shared<engine::SimulatedAdNetwork>(settings.value_or(defaults),
                                                                engine::SimulatedAdNetwork::Clock::Stepped, seed);
    engine::Ads::set(network);
    return network;
}

void playFrame(WebGame& g);

// An exception out of a frame would end the page's loop with no word: it stops the game
// with one line instead.
void frame(void*) {
    if (!gGame) return;  // still starting (see start)
    try {
        playFrame(*gGame);
    } catch (const std::exception& e) {
        emscripten_cancel_main_loop();
        notice(std::string("The game stopped: ") + e.what());
    }
}

void addSounds(void*) {
    // The sound device too waits for the first frame: the page's audio context starts
    // held until the first touch anyway, and no sound plays before its clip is made.
    engine::Audio::openDevice();
    try {
        addGameSounds(*gGame->scene);
    } catch (const std::exception& e) {
        notice(std::string("The game's sounds could not be made: ") + e.what());
    }
}

void playFrame(WebGame& g) {
    if (g.framesShown == 0) mark("glasspunch: first frame begins");
    engine::Scene& scene = *g.scene;
    g.window->pollEvents(scene.input());
    // The bot plays on the 1080 x 1920 screen of the headless driver.
    if (g.fixedStep) scene.input().setScreenSize(1080, 1920);
    if (!g.standing) {
        const float dt = g.fixedStep ? g.step : g.window->frameSeconds();
        const float gameStep = std::min(dt, scene.time().maximumDeltaTime) * scene.time().timeScale;
        if (g.bot) g.bot->beforeFrame(gameStep);
        if (g.ads) g.ads->advance(dt);
        scene.frame(dt);
        if (g.bot) g.bot->afterFrame();
        const bool botDone = g.bot && g.bot->finished() && g.options.seconds < 0;
        const bool timeUp = g.options.seconds >= 0 && scene.time().time + 1e-6 >= g.options.seconds;
        if (botDone || timeUp) {
            g.standing = true;
            std::printf("glasspunch: run over at %.3f s of game time; state: %s\n", scene.time().time,
                        gameStateJson(scene).dump().c_str());
            std::fflush(stdout);
        }
    }
    if (g.framesShown == 0) mark("glasspunch: first frame played");
    if (g.window->canDraw()) g.renderer->render(scene, g.window->drawableWidth(), g.window->drawableHeight());
    g.window->present();
    if (g.framesShown == 0) {
        mark("glasspunch: first frame drawn");
        EM_ASM({ if (Module.gpFirstFrame) Module.gpFirstFrame(); });
    }
    // What the first frame does not need waits: the sound device and the sounds come
    // right after it (a page holds its sound until the first touch anyway; SDL resumes
    // it on the first press or key), the reminders' icons, read only once a reminder is
    // set, in the second.
    if (++g.framesShown == 1) emscripten_async_call(addSounds, nullptr, 0);
    if (g.framesShown == 2) writeReminderIcons(engine::persistentDataPath());
}

int start(const char* query) {
    mark("glasspunch: main");
    registerGameArt();
    AddressOptions address = optionsFromAddress(query ? query : "");
    Options o = address.options;
    engine::Log::setStderrLevel(o.verbose ? engine::LogLevel::Info : engine::LogLevel::Warning);
    if (!address.error.empty()) notice("Address: " + address.error + "; the game starts with the default options");

    engine::setPersistentDataPath(kDataFolder);
    // The page lets one tab play (web/page/page.js); the lock also clears what a save
    // cut short left behind.
    std::string lockError;
    if (engine::lockPersistentData(&lockError) != engine::DataLock::Taken) {
        // As on the desktop, a game that cannot hold its data folder does not start.
        notice("The data folder cannot be locked (" + (lockError.empty() ? std::string("it is in use") : lockError) +
               "); the game does not start");
        return 3;
    }

    auto game = std::make_unique<WebGame>();
    game->options = o;
    std::string error;
    engine::WindowOptions wo;
    mark("glasspunch: data folder locked");
    game->window = engine::Window::create(wo, &error);
    if (!game->window) {
        notice("This browser gives the game no WebGL2: " + error);
        return 1;
    }
    mark("glasspunch: window");
    game->renderer = engine::Renderer::create({}, &error);
    if (!game->renderer) {
        notice("The game cannot draw here: " + error);
        return 1;
    }
    mark("glasspunch: renderer");
    engine::Vibrator::set(std::make_unique<engine::WebVibrator>());

    const std::string data = engine::persistentDataPath();
    // A page cannot wake itself once it is closed: the reminders wait in the data folder.
    engine::LocalNotifications::set(
        std::make_unique<engine::FileNotificationService>(data, "a page cannot show reminders once it is closed"));
    engine::Log::info("Notifications: " + engine::LocalNotifications::service().describe());
    auto store = std::make_unique<engine::SimulatedStore>(
        engine::SimulatedStore::parseMode(o.store).value_or(engine::SimulatedStore::Mode::Ok));
    engine::Log::info("Store: " + store->describe());
    engine::Store::set(std::move(store));

    // A bot's run repeats from its seed, as headless; a player's plays differently each time.
    const std::uint64_t seed =
        o.seed ? *o.seed : o.autoplay ? 1 : (static_cast<std::uint64_t>(emscripten_random() * 4294967296.0) << 20) ^
                                              static_cast<std::uint64_t>(emscripten_get_now() * 1000.0);
    game->ads = installAds(o, seed);
    game->scene = std::make_unique<engine::Scene>(seed);
    game->fixedStep = o.autoplay;
    game->step = 1.0f / static_cast<float>(o.fps);
    GameConfig config;
    config.assetsFolder = kAssets;
    config.headless = false;
    config.soundsLater = true;
    mark("glasspunch: services");
    // The first animation frame is asked for now, so that it is due by the time the
    // scene is built rather than a frame's wait later.
    emscripten_set_main_loop_arg(frame, nullptr, 0, 0);
    try {
        buildGameScene(*game->scene, config);
    } catch (const std::exception& e) {
        emscripten_cancel_main_loop();
        notice(std::string("The game cannot start: ") + e.what());
        return 1;
    }
    mark("glasspunch: scene built");
    if (o.autoplay)
        game->bot.emplace(*game->scene,
                          Autoplay::Settings{o.worseBot, o.levels, stdout, o.taps, o.choice == "reward"});
    gGame = game.release();  // lives as long as the page
    EM_ASM({ if (Module.gpStarted) Module.gpStarted(); });
    return 0;
}

}  // namespace

}  // namespace glasspunch

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* gp_state_json() {
    static std::string text;
    text = glasspunch::gGame ? gameStateJson(*glasspunch::gGame->scene).dump() : std::string("null");
    return text.c_str();
}

EMSCRIPTEN_KEEPALIVE int gp_bot_finished() { return glasspunch::gGame && glasspunch::gGame->standing ? 1 : 0; }

EMSCRIPTEN_KEEPALIVE const char* gp_check_progress(const std::uint8_t* bytes, int size) {
    static std::string error;
    error.clear();
    PlayerData record;
    if (size <= 0) {
        error = "the file is empty";
    } else if (!SaveSystem::decode(std::span<const std::uint8_t>(bytes, static_cast<std::size_t>(size)), record,
                                   error)) {
        if (error.empty()) error = "the file is not a progress file";
    } else if (const auto changes = SaveSystem::clampToRange(record, SaveSystem::sceneLimits()); !changes.empty()) {
        // A load would bring such a value back into range; a file taken in on purpose
        // is taken as it is or not at all.
        error = changes.front();
    }
    return error.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* gp_progress_path() {
    static std::string path;
    path = SaveSystem::filePath();
    return path.c_str();
}

}  // extern "C"

int main(int argc, char** argv) { return glasspunch::start(argc > 1 ? argv[1] : ""); }
