#include "app/GameApp.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <random>

#include <SDL.h>
#include <cstring>
#include <nlohmann/json.hpp>

#include "app/Autoplay.h"
#include "app/FrameStats.h"
#include "app/InputScript.h"
#include "app/RunDriver.h"
#include "app/WindowPlacement.h"
#include "platform/ads/AdNetwork.h"
#include "platform/ads/SimulatedAdNetwork.h"
#include "platform/audio/Audio.h"
#include "platform/device/LocalClock.h"
#include "platform/device/PersistentData.h"
#include "platform/device/Png.h"
#include "platform/device/SdlRumbleVibrator.h"
#include "platform/device/Vibrator.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/notifications/LocalNotifications.h"
#include "platform/notifications/NotificationBackends.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/render/X11Window.h"
#include "platform/store/SimulatedStore.h"
#include "platform/ui/UISystem.h"
#include "scene/GameScene.h"
#include "scene/ReminderIcons.h"
#include "scene/art/Icon.h"
#include "scene/art/InterfaceArt.h"

namespace glasspunch {

namespace {

// Where the game's data (episodes/) lives: --assets, else beside the executable's own
// bin/ folder (<prefix>/bin/glasspunch with <prefix>/share/glasspunch/episodes), which
// is how an install and a build folder are both laid out. Empty, with one line on the
// terminal, when the tracks are not there.
std::string findAssets(const Options& o) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!o.assets.empty()) {
        if (fs::is_directory(fs::path(o.assets) / "episodes", ec)) return o.assets;
        std::fprintf(stderr, "glasspunch: --assets %s: the folder holds no episodes/ folder of tracks\n",
                     engine::printable(o.assets, 200).c_str());
        return {};
    }
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    const fs::path installed = ec ? fs::path() : exe.parent_path().parent_path() / "share" / "glasspunch";
    if (!installed.empty() && fs::is_directory(installed / "episodes", ec)) return installed.string();
    std::fprintf(stderr, "glasspunch: the game's tracks are not in %s; give their folder with --assets DIR\n",
                 installed.empty() ? "share/glasspunch/episodes beside the game's bin/ folder"
                                   : engine::printable((installed / "episodes").string(), 300).c_str());
    return {};
}

bool writeState(engine::Scene& scene, const std::string& path) {
    std::ofstream f(path);
    if (!f) {
        std::fprintf(stderr, "glasspunch: cannot write the state file %s\n", path.c_str());
        return false;
    }
    f << gameStateJson(scene).dump(2) << "\n";
    return static_cast<bool>(f);
}

// The folder a file is to be written into; empty when it exists. Checked at the start, so
// that a run never plays to its end only to fail at writing its result.
std::string missingFolderOf(const std::string& file) {
    namespace fs = std::filesystem;
    const fs::path parent = fs::path(file).parent_path();
    std::error_code ec;
    if (parent.empty() || fs::is_directory(parent, ec)) return {};
    return parent.string();
}

// One line about the first output that has no folder to go to; empty when all have one.
std::string checkOutputFolders(const Options& o, const std::optional<ParsedScript>& script) {
    const std::pair<const char*, const std::string*> outputs[] = {
        {"--log", &o.logFile}, {"--state-json", &o.stateJson}, {"--screenshot", &o.screenshot}};
    for (const auto& [option, file] : outputs) {
        if (file->empty()) continue;
        const std::string folder = missingFolderOf(*file);
        if (!folder.empty())
            return std::string(option) + ": the folder " + engine::printable(folder, 200) + " does not exist";
    }
    if (script) {
        for (const ScriptCommand& c : script->commands) {
            if (c.kind != ScriptCommand::Kind::Screenshot) continue;
            const std::string folder = missingFolderOf(c.text);
            if (!folder.empty())
                return engine::printable(o.script, 200) + ":" + std::to_string(c.line) + ": the folder " +
                       engine::printable(folder, 200) + " of the screenshot does not exist";
        }
    }
    return {};
}

std::uint64_t freshSeed() {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device() ^
           static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

// The device services of a launch: the reminders' backend (the desktop's own services
// only in a player's visible window) with the icons it shows, and the store.
struct DeviceServices {
    // The icons are written at once, or by writeIcons() later (a window writes them after
    // its first frame: they are first needed when a reminder is scheduled, a second in).
    // The reminders' backend is looked for now, or taken from a search begun earlier.
    DeviceServices(const Options& o, bool desktopSession, bool iconsNow = true,
                   std::future<std::unique_ptr<engine::NotificationService>> begun = {}) {
        const std::string data = engine::persistentDataPath();
        if (iconsNow) writeIcons();
        engine::LocalNotifications::set(begun.valid() ? begun.get()
                                                      : engine::openNotificationService(data, desktopSession));
        auto store = std::make_unique<engine::SimulatedStore>(
            engine::SimulatedStore::parseMode(o.store).value_or(engine::SimulatedStore::Mode::Ok));
        engine::Log::info("Store: " + store->describe());
        engine::Store::set(std::move(store));
    }
    ~DeviceServices() {
        // Commands still queued for the desktop (a reminder just scheduled) run first.
        engine::LocalNotifications::set(nullptr);
        engine::Store::set(nullptr);
    }
    void writeIcons() { writeReminderIcons(engine::persistentDataPath()); }
    DeviceServices(const DeviceServices&) = delete;
    DeviceServices& operator=(const DeviceServices&) = delete;
};

// --write-icon: the window's icon as a picture file, for the desktop entry of an install.
int writeIcon(const std::string& path) {
    constexpr int kSize = 256;
    const std::vector<std::uint32_t> argb = art::makeWindowIcon(kSize);
    std::vector<std::uint8_t> rgba;
    rgba.reserve(argb.size() * 4);
    for (std::uint32_t p : argb)
        rgba.insert(rgba.end(), {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                                 static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 24)});
    return engine::writePng(path, kSize, kSize, rgba) ? 0 : 1;
}

// --reminders: what the backend of a player's launch holds, soonest first.
int listReminders() {
    engine::Log::setStderr(false);
    auto service = engine::openNotificationService(engine::persistentDataPath(), true);
    const auto pending = service->pendingNotifications();
    std::printf("%zu pending reminder%s; backend: %s\n", pending.size(), pending.size() == 1 ? "" : "s",
                service->describe().c_str());
    // The texts come from a file: control characters are shown as escapes, as in the
    // error lines, so that a title cannot move the cursor or split a line.
    for (const engine::PendingNotification& p : pending)
        std::printf("channel %s (%s)\t%s\t%s\t%s\n", engine::printable(p.channelId, 100).c_str(),
                    engine::printable(p.channelName, 100).c_str(),
                    engine::formatLocalTime(p.notification.fireTime).c_str(),
                    engine::printable(p.notification.title, 300).c_str(),
                    engine::printable(p.notification.text, 300).c_str());
    std::fflush(stdout);
    engine::Log::setStderr(true);
    return 0;
}

// The ad network of the run: the simulated one (its ad drawn by the game), or none at all
// with --ads off. Headless, the network's clock is stepped with the frames. Headless, and
// in a window the bot or a script drives, an ad closes itself half a second after it has
// played; in the player's own window the player closes it.
std::shared_ptr<engine::SimulatedAdNetwork> installAds(const Options& o, bool headless, std::uint64_t seed) {
    if (o.ads == "off") {
        engine::Ads::set(nullptr);
        return nullptr;
    }
    engine::SimulatedAdSettings defaults;
    defaults.fill = 0.9;
    defaults.autoClose = headless || RunDriver::drives(o) ? 0.5 : -1;
    std::string error;
    const auto settings = engine::parseSimulatedAdSettings(o.ads, defaults, error);
    auto network = std::make_shared<engine::SimulatedAdNetwork>(
        settings.value_or(defaults),
        headless ? engine::SimulatedAdNetwork::Clock::Stepped : engine::SimulatedAdNetwork::Clock::RealTime, seed);
    engine::Ads::set(network);
    return network;
}

// Puts the device clock and the ad network back as they were for whoever runs next.
struct AdsInstalled {
    std::shared_ptr<engine::SimulatedAdNetwork> network;
    ~AdsInstalled() {
        engine::Ads::set(nullptr);
        engine::LocalClock::set(nullptr);
    }
};

struct Graphics {
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::Renderer> renderer;
};

// The window and its renderer; empty when either fails, which has logged its one line (also
// in error). `opened` is given the window before the renderer starts (what it begins goes
// on meanwhile).
std::optional<Graphics> openGraphics(const Options& o, const engine::WindowOptions& wo, std::string& error,
                                     const std::function<void(engine::Window&)>& opened = {}) {
    Graphics g;
    g.window = engine::Window::create(wo, &error);
    if (!g.window) return std::nullopt;
    if (opened) opened(*g.window);
    engine::RendererOptions ro;
    ro.path = o.renderer == "placed"      ? engine::RenderPath::Placed
              : o.renderer == "instanced" ? engine::RenderPath::Instanced
                                          : engine::RenderPath::Auto;
    g.renderer = engine::Renderer::create(ro, &error);
    if (!g.renderer) return std::nullopt;
    return g;
}

int runHeadless(const Options& o, const std::string& assets, std::optional<ParsedScript> script) {
    const bool wantsPictures = !o.screenshot.empty() || (script && [&] {
        for (auto& c : script->commands)
            if (c.kind == ScriptCommand::Kind::Screenshot) return true;
        return false;
    }());
    std::optional<Graphics> gfx;
    if (wantsPictures) {
        // Pictures without a screen come from Mesa's software rasterizer.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string error;
        engine::WindowOptions wo;
        wo.hidden = true;
        gfx = openGraphics(o, wo, error);
        if (!gfx) return 1;  // the window or the renderer has logged its one line
    }

    DeviceServices services(o, false);
    // Headless runs repeat from their seed. The ad network is declared before the scene,
    // so it goes after it.
    const std::uint64_t seed = o.seed.value_or(1);
    AdsInstalled ads{installAds(o, true, seed)};
    engine::Scene scene(seed);
    scene.input().setScreenSize(1080, 1920);
    // The device clock follows game time, so that a run repeats from its seed and script.
    const auto launched = std::chrono::system_clock::now();
    engine::LocalClock::set([&scene, launched] {
        return launched + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                              std::chrono::duration<double>(scene.time().unscaledTime));
    });
    GameConfig config;
    config.assetsFolder = assets;
    config.headless = true;
    try {
        buildGameScene(scene, config);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "glasspunch: %s\n", e.what());
        return 1;
    }

    RunDriver::SavePicture savePicture;
    if (gfx) savePicture = [&](const std::string& file) { return gfx->renderer->saveScreenshot(scene, file); };
    // With nothing asked of it, a headless run lasts 10 game seconds.
    RunDriver driver(scene, o, std::move(script), std::move(savePicture), 10);

    const float dt = 1.0f / static_cast<float>(o.fps);
    FrameStats stats;
    for (;;) {
        const auto began = std::chrono::steady_clock::now();
        driver.beforeFrame(dt);
        // The ad network's events due by this frame are raised before it starts.
        if (ads.network) ads.network->advance(dt);
        scene.frame(dt);
        driver.afterFrame();
        if (o.stats) stats.add(std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
        if (driver.failed()) return 1;
        if (driver.over()) break;
    }
    if (o.stats) std::printf("%s\n", stats.summary().c_str());
    if (!o.stateJson.empty() && !writeState(scene, o.stateJson)) return 1;
    return 0;
}

// The window's place corrected once the window manager tells the frame it has put round
// the window, which it does only after the window is on screen (and a desktop without a
// window manager never does): a first-launch fit is fitted again to the real frame, and
// the window is placed again (SDL places the inside only when it knows the frame; before,
// the window manager may put the frame's corner there). Looked at once a frame, for the
// first seconds; the game does not wait for it.
class PlaceWhenFramed {
public:
    PlaceWhenFramed() = default;
    PlaceWhenFramed(WindowPlace place, bool fitted)
        : place_(place), fitted_(fitted), until_(std::chrono::steady_clock::now() + std::chrono::seconds(5)) {}

    void check(engine::Window& window) {
        if (!place_) return;
        if (std::chrono::steady_clock::now() > until_) {
            place_.reset();
            return;
        }
        // On an X server without a window manager no frame ever comes: the window has none.
        if (!askedForManager_) {
            askedForManager_ = true;
            const char* driver = SDL_GetCurrentVideoDriver();
            if (driver && !std::strcmp(driver, "x11") && !engine::x11::windowManagerRuns(SDL_GL_GetCurrentWindow())) {
                placeWith(window, engine::FrameBorders{0, 0, 0, 0});
                return;
            }
        }
        // Until the frame is told SDL may report none: only a frame that shows up counts.
        const auto frame = window.borders();
        if (!frame || (frame->top <= 0 && frame->left <= 0 && frame->bottom <= 0 && frame->right <= 0)) return;
        placeWith(window, *frame);
    }

private:
    void placeWith(engine::Window& window, const engine::FrameBorders& frame) {
        if (fitted_) {
            if (const auto area = window.usableArea()) {
                const WindowPlace refitted = firstWindowPlace(*area, frame);
                if (refitted.width != place_->width || refitted.height != place_->height)
                    window.setSize(refitted.width, refitted.height);
                place_ = refitted;
            }
        }
        window.setPosition(place_->x, place_->y);
        place_.reset();
    }

    std::optional<WindowPlace> place_;
    bool fitted_ = false;
    bool askedForManager_ = false;
    std::chrono::steady_clock::time_point until_;
};

// Where the window opens: where the player left it, or at the largest portrait size that
// fits the screen, with the frame the window manager likely puts round it. Worked out
// before the window exists, so that it is made there: moving or sizing a window later
// waits for the window manager's answer. Holds SDL's video system from here until the
// window has it too (one start of it, not two).
struct PlannedPlace {
    std::optional<WindowPlace> place;
    bool fitted = false;  // a first launch's fit, not a remembered place
    bool videoHeld = false;
    PlannedPlace() {
        videoHeld = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        if (!videoHeld) return;
        std::vector<engine::ScreenRect> areas;
        for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
            SDL_Rect r;
            if (SDL_GetDisplayUsableBounds(i, &r) == 0 && r.w > 0 && r.h > 0) areas.push_back({r.x, r.y, r.w, r.h});
        }
        if (const auto saved = loadWindowPlace(windowSettingsFile())) place = keptWindowPlace(*saved, areas, kLikelyFrame);
        fitted = !place;
        if (fitted && !areas.empty()) place = firstWindowPlace(areas.front(), kLikelyFrame);
    }
    ~PlannedPlace() {
        if (videoHeld) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    PlannedPlace(const PlannedPlace&) = delete;
    PlannedPlace& operator=(const PlannedPlace&) = delete;

    engine::WindowOptions windowOptions() const {
        engine::WindowOptions o;
        o.hidden = true;  // shown once it has its icon
        if (place) {
            o.width = place->width;
            o.height = place->height;
            o.placed = true;
            o.x = place->x;
            o.y = place->y;
        }
        return o;
    }
};

// Shows the window (made at its planned place, with its icon, and asked to be shown
// already); the place is corrected when the real frame is told.
PlaceWhenFramed placeAndShow(engine::Window& window, const PlannedPlace& plan) {
    window.show();
    return plan.place ? PlaceWhenFramed(*plan.place, plan.fitted) : PlaceWhenFramed();
}

int runWindowed(const Options& o, const std::string& assets, std::optional<ParsedScript> script, Graphics& gfx,
                bool visible, const PlannedPlace& plan,
                std::future<std::unique_ptr<engine::NotificationService>> reminders) {
    if (o.fpsGiven) {
        std::fprintf(stderr, "glasspunch: --fps sets the fixed frame time of a headless run; the window runs at its "
                             "own frame times (add --headless)\n");
        return 2;
    }
    const auto launched = std::chrono::steady_clock::now();
    // The sound card opens while the window is placed and the game's services start.
    engine::Audio::startOpeningDevice();
    PlaceWhenFramed placing = placeAndShow(*gfx.window, plan);
    engine::Vibrator::set(std::make_unique<engine::SdlRumbleVibrator>());
    // A run the bot or a script drives is a demo or a test, not a player's launch: its
    // return reminders stay in the data folder instead of going to the desktop.
    DeviceServices services(o, visible && !RunDriver::drives(o), false, std::move(reminders));
    // Every launch in the window plays differently unless a seed is asked for.
    const std::uint64_t seed = o.seed ? *o.seed : freshSeed();
    AdsInstalled ads{installAds(o, false, seed)};
    engine::Scene scene(seed);
    GameConfig config;
    config.assetsFolder = assets;
    config.headless = false;
    // The sounds are made after the first frame (the music starts then, a frame in): the
    // window shows the game sooner.
    config.soundsLater = true;
    // The game's sounds are made for the device in use (or only keep time without one).
    engine::Audio::finishOpeningDevice();  // falls back to silence without a device
    try {
        buildGameScene(scene, config);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "glasspunch: %s\n", e.what());
        engine::Audio::shutdown();
        return 1;
    }
    // Pictures of the window's frame, at its drawable size.
    engine::Window& window = *gfx.window;
    RunDriver driver(
        scene, o, std::move(script),
        [&](const std::string& file) {
            return gfx.renderer->saveScreenshot(scene, file, std::max(window.drawableWidth(), 2),
                                                std::max(window.drawableHeight(), 2));
        },
        RunDriver::kUntilClosed);
    FrameStats stats;
    bool failed = false;
    bool shown = false;
    while (!window.quitRequested()) {
        // The player's input first, then the script's and the bot's: the window stays the
        // player's while they play.
        window.pollEvents(scene.input());
        if (window.inBackground()) {
            // Out of sight, the game pauses as a phone app in the background: no frame, its
            // time and sound held, until the window is shown again.
            engine::Audio::backend().setPaused(true);
            window.waitInBackground(scene.input());
            engine::Audio::backend().setPaused(false);
            continue;
        }
        const float dt = window.frameSeconds();
        driver.beforeFrame(dt);
        scene.frame(dt);
        driver.afterFrame();
        if (driver.failed()) {
            failed = true;
            break;
        }
        if (window.canDraw()) gfx.renderer->render(scene, window.drawableWidth(), window.drawableHeight());
        window.present();
        if (!shown) {
            shown = true;
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - launched);
            engine::Log::info("Start-up: the first frame is on the screen, " + std::to_string(ms.count()) +
                              " ms after the window opened");
            try {
                addGameSounds(scene);
            } catch (const std::exception& e) {
                engine::Log::warning(std::string("The game's sounds could not be made: ") + e.what());
            }
            services.writeIcons();
        }
        // After the frame is on its way to the screen: moving or sizing the window waits
        // for the window manager's answer, which the first frame need not wait for.
        placing.check(window);
        if (o.stats) stats.add(window.busySeconds());
        if (driver.over()) break;
    }
    if (!shown) services.writeIcons();
    if (o.stats) std::printf("%s\n", stats.summary().c_str());
    // Remembered for the next launch (not a full-screen size).
    if (!gfx.window->fullscreen()) {
        const engine::ScreenRect b = gfx.window->bounds();
        if (!saveWindowPlace(windowSettingsFile(), {b.x, b.y, b.width, b.height}))
            engine::Log::warning("Cannot save the window's place in " + windowSettingsFile());
    }
    const bool stateOk = !failed && (o.stateJson.empty() || writeState(scene, o.stateJson));
    engine::Audio::shutdown();
    return stateOk ? 0 : 1;
}

// One game per data folder: a second one would write the same progress file. False
// (with one line) when another copy of the game holds the folder, and when the folder
// cannot be locked at all: without the lock nothing keeps a second copy out.
bool lockDataFolder() {
    std::string error;
    switch (engine::lockPersistentData(&error)) {
        case engine::DataLock::Taken: return true;
        case engine::DataLock::Busy:
            std::fprintf(stderr, "glasspunch: another copy of the game is using the data folder %s\n",
                         engine::printable(engine::persistentDataPath(), 300).c_str());
            return false;
        case engine::DataLock::Unavailable:
            std::fprintf(stderr,
                         "glasspunch: the data folder %s cannot be locked (%s), so another copy of the game could use "
                         "it at the same time; the game does not start\n",
                         engine::printable(engine::persistentDataPath(), 300).c_str(),
                         engine::printable(error, 300).c_str());
            return false;
    }
    return false;
}

}  // namespace

int runGame(const Options& options) {
    // SDL goes last, after every window, device and controller of the run: its own
    // connections (the desktop's message bus among them) close with it.
    struct SdlShutdown {
        ~SdlShutdown() {
            engine::Vibrator::set(nullptr);
            engine::Audio::shutdown();
            SDL_Quit();
        }
    } sdlShutdown;
    registerGameArt();  // the name, data folder and pictures, before any of them is used
    Options o = options;
    // Debug lines stay off the terminal unless asked for; the log file gets them all.
    engine::Log::setStderrLevel(o.verbose ? engine::LogLevel::Info : engine::LogLevel::Warning);
    std::optional<ParsedScript> script;
    if (!o.script.empty()) {
        script = loadScript(o.script);
        if (!script->ok()) {
            std::fprintf(stderr, "glasspunch: %s\n", script->error.c_str());
            return 2;
        }
    }
    if (const std::string problem = checkOutputFolders(o, script); !problem.empty()) {
        std::fprintf(stderr, "glasspunch: %s\n", problem.c_str());
        return 2;
    }
    if (!o.screenshot.empty() && o.seconds >= 0 && o.screenshotAt > o.seconds) {
        std::fprintf(stderr, "glasspunch: --at %g comes after the end of the run (--seconds %g)\n", o.screenshotAt,
                     o.seconds);
        return 2;
    }
    std::string logError;
    if (!o.logFile.empty() && !engine::Log::openFile(o.logFile, &logError)) {
        std::fprintf(stderr, "glasspunch: cannot write the log file %s (%s)\n", engine::printable(o.logFile, 200).c_str(),
                     logError.c_str());
        return 2;
    }
    if (!o.dataDir.empty()) engine::setPersistentDataPath(o.dataDir);
    if (o.reminders) return listReminders();
    if (!o.writeIcon.empty()) return writeIcon(o.writeIcon);
    const std::string assets = findAssets(o);
    if (assets.empty()) return 1;
    if (!lockDataFolder()) return 3;

    if (!o.headless) {
        std::string error = "DISPLAY and WAYLAND_DISPLAY are not set";
        const bool mayHaveDisplay =
            std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("SDL_VIDEODRIVER");
        if (mayHaveDisplay) {
            const PlannedPlace plan;
            // Without a display SDL may still open an invisible offscreen window: that is
            // no place to play, so it counts as no display.
            auto invisible = [] {
                const char* driver = SDL_GetCurrentVideoDriver();
                return driver && (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy"));
            };
            std::future<std::unique_ptr<engine::NotificationService>> reminders;
            auto opened = [&](engine::Window& window) {
                if (invisible() && !std::getenv("SDL_VIDEODRIVER")) return;
                // The window gets its icon and is asked to be shown, and the reminders'
                // backend is looked for (questions to the desktop's services), while the
                // renderer starts.
                window.setIcon(art::makeWindowIcon(64), 64, 64);
                window.startShowing();
                const bool desktopSession = !invisible() && !RunDriver::drives(o);
                reminders = std::async(std::launch::async, [data = engine::persistentDataPath(), desktopSession] {
                    return engine::openNotificationService(data, desktopSession);
                });
            };
            if (auto gfx = openGraphics(o, plan.windowOptions(), error, opened)) {
                if (!invisible() || std::getenv("SDL_VIDEODRIVER"))
                    return runWindowed(o, assets, std::move(script), *gfx, !invisible(), plan, std::move(reminders));
                error = "only the offscreen video driver is available";
            } else {
                error = "the window could not open";  // its own line is on the terminal already
            }
        }
        std::printf("glasspunch: no display (%s); running the headless demo, start scene in glasspunch-start.png\n",
                    error.c_str());
        o.headless = true;
        if (o.screenshot.empty()) {
            o.screenshot = "glasspunch-start.png";
            o.screenshotAt = 1.0;
        }
    }
    return runHeadless(o, assets, std::move(script));
}

}  // namespace glasspunch
