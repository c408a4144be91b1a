// The bot, an input script and screenshots in a real window, on an X server of the
// tests' own (Xvfb on a display it picks itself), at the window's own frame times.
#include <gtest/gtest.h>

#include "GameProcess.h"
#include "support/XServer.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>

namespace fs = std::filesystem;

namespace {

using testsupport::XServer;

// Width and height of a PNG from its header; empty when the file is no PNG.
std::optional<std::pair<int, int>> pngSize(const std::string& file) {
    std::ifstream f(file, std::ios::binary);
    unsigned char h[24] = {};
    if (!f.read(reinterpret_cast<char*>(h), sizeof h) || h[1] != 'P' || h[2] != 'N' || h[3] != 'G') return std::nullopt;
    auto big = [&](int at) { return (h[at] << 24) | (h[at + 1] << 16) | (h[at + 2] << 8) | h[at + 3]; };
    return std::pair{big(16), big(20)};
}

nlohmann::json readJson(const std::string& file) {
    std::ifstream f(file);
    return nlohmann::json::parse(f, nullptr, false);
}

class WindowDriverTest : public FolderTest {
protected:
    static void SetUpTestSuite() {
        if (!XServer::installed()) {
            unavailable_ = "Xvfb is not installed (tools/deps.sh installs it)";
            return;
        }
        server_ = new XServer;
        broken_ = server_->start();
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        FolderTest::SetUp();
        if (!unavailable_.empty()) GTEST_SKIP() << unavailable_;
        ASSERT_TRUE(broken_.empty()) << broken_;
    }
    // `glasspunch ARGS` in a window on the tests' X server, its data folder holding a
    // 540 x 960 window's place (a 9:16 drawable of half the reference size).
    Outcome inWindow(const std::string& args, const std::string& data) {
        fs::create_directories(data);
        std::ofstream(data + "/window.json") << R"({"x": 20, "y": 40, "width": 540, "height": 960})" << "\n";
        return glasspunch("--data-dir " + data + " " + args);
    }
    // The window's environment for the children: the display, no video driver forced,
    // and under the leak checker what SDL and D-Bus keep of their own left out.
    struct Display {
        explicit Display(const std::string& display) {
            for (auto& [name, value] : kept)
                if (const char* v = std::getenv(name)) value = v;
            ::unsetenv("SDL_VIDEODRIVER");
            ::setenv("DISPLAY", display.c_str(), 1);
            const std::string suppressions =
                "suppressions=" GP_SOURCE_DIR "/tools/lsan-window.supp:print_suppressions=0";
            ::setenv("LSAN_OPTIONS", (kept[2].second ? *kept[2].second + ":" : "").append(suppressions).c_str(), 1);
        }
        ~Display() {
            for (auto& [name, value] : kept) {
                if (value) ::setenv(name, value->c_str(), 1);
                else ::unsetenv(name);
            }
        }
        std::pair<const char*, std::optional<std::string>> kept[3] = {
            {"SDL_VIDEODRIVER", {}}, {"DISPLAY", {}}, {"LSAN_OPTIONS", {}}};
    };

    static inline XServer* server_ = nullptr;
    static inline std::string unavailable_;  // no Xvfb: the tests are skipped
    static inline std::string broken_;       // Xvfb would not start: they fail
};

// The bot plays two whole levels in the window (each its per-level line) and the run ends
// there with 0; its --screenshot is the window's frame, at the drawable's size.
TEST_F(WindowDriverTest, TheBotFinishesTheLevelsAskedForAndTheRunEnds) {
    const Display display(server_->display());
    const Outcome r = inWindow("--autoplay --levels 2 --seed 3 --state-json " + path("s.json") + " --screenshot " +
                                   path("shot.png") + " --at 2",
                               path("data"));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    for (const char* level : {"level 1 episode 1 power ", "level 2 episode 2 power "}) {
        const std::size_t at = r.output.find(level);
        ASSERT_NE(at, std::string::npos) << level << "\n" << r.output;
        EXPECT_NE(r.output.substr(at, r.output.find('\n', at) - at).find(" finished"), std::string::npos) << r.output;
    }
    EXPECT_EQ(r.output.find("level 3 "), std::string::npos) << r.output;
    const nlohmann::json state = readJson(path("s.json"));
    EXPECT_EQ(state["levelInfo"], 2);
    EXPECT_EQ(state["episode"], 2) << "the coin flight started the third level";
    EXPECT_EQ(pngSize(path("shot.png")), (std::pair{540, 960}));
}

// A script plays in the window as it does headless: its taps by reference pixels land on
// the same widgets of the smaller window (the gear, the settings switches, the upgrade,
// play), so progress, gold and settings come out the same; its screenshot is the
// window's frame.
TEST_F(WindowDriverTest, AScriptLeavesTheSameStateAsHeadless) {
    // Progress to start from: one level won, gold to buy an upgrade with.
    ASSERT_EQ(glasspunch("--headless --autoplay --levels 1 --data-dir " + path("start")).exitCode, 0);
    write("script.txt",
          "wait 1.5\n"
          "tap 100 1806\n"  // the gear opens the settings
          "wait 1\n"
          "tap 150 1564\n"  // sound off
          "tap 590 1564\n"  // vibration off
          "tap 100 1806\n"  // the settings close
          "wait 1\n"
          "tap 294 420\n"   // the punch upgrade
          "wait 0.5\n"
          "tap 540 1210\n"  // play
          "wait 2\n"
          "screenshot " + path("shot.png") + "\n");
    const std::string run = "--seed 1 --script " + path("script.txt") + " --state-json ";
    fs::copy(path("start"), path("headless"));
    fs::copy(path("start"), path("window"));
    const Outcome headless = glasspunch("--headless " + run + path("headless.json") + " --data-dir " + path("headless"));
    ASSERT_EQ(headless.exitCode, 0) << headless.output;
    EXPECT_EQ(pngSize(path("shot.png")), (std::pair{1080, 1920}));
    fs::remove(path("shot.png"));
    {
        const Display display(server_->display());
        const Outcome window = inWindow(run + path("window.json"), path("window"));
        ASSERT_EQ(window.exitCode, 0) << window.output;
    }
    EXPECT_EQ(pngSize(path("shot.png")), (std::pair{540, 960}));

    const nlohmann::json h = readJson(path("headless.json")), w = readJson(path("window.json"));
    EXPECT_EQ(h["soundValue"], false) << "the taps reached the settings";
    EXPECT_EQ(h["boxLevelInfo"], 2) << "the tap bought the upgrade";
    EXPECT_EQ(h["gameOver"], false) << "the tap on play started the run";
    for (const char* key : {"levelInfo", "goldInfo", "boxLevelInfo", "goldLevelInfo", "soundValue", "musicValue",
                            "vibrate", "gameOver", "episode"})
        EXPECT_EQ(w[key], h[key]) << key;
    EXPECT_GE(w["gameTime"].get<double>(), 6.0) << "the window played the script's waits";
}

// The window stays the player's while the bot plays: closing it (the quit a window
// manager's close button or a terminal's interrupt sends) ends the run there, with 0 and
// the state written, long before the bot's thousand levels.
TEST_F(WindowDriverTest, TheWindowClosesWhileTheBotPlays) {
    const Display display(server_->display());
    fs::create_directories(path("data"));
    std::ofstream(path("data/window.json")) << R"({"x": 20, "y": 40, "width": 540, "height": 960})" << "\n";
    const std::string game = std::string(GP_GLASSPUNCH) + " --autoplay --levels 1000 --data-dir " + path("data") +
                             " --state-json " + path("s.json");
    // Closed 8 s in; one that has not ended 10 s later is killed (and the test fails).
    FILE* p = popen((game + " 2>&1 & game=$!; sleep 8; kill -TERM $game; "
                            "for i in $(seq 50); do kill -0 $game 2>/dev/null || break; sleep 0.2; done; "
                            "kill -KILL $game 2>/dev/null; wait $game")
                        .c_str(),
                    "r");
    ASSERT_NE(p, nullptr);
    std::string output;
    for (char buf[512]; std::fgets(buf, sizeof buf, p);) output += buf;
    const int status = pclose(p);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    const nlohmann::json state = readJson(path("s.json"));
    ASSERT_TRUE(state.is_object()) << output;
    EXPECT_GT(state["gameTime"].get<double>(), 1.0) << "the bot played a while";
    EXPECT_EQ(state["levelInfo"], 0) << "and stopped within its first level";
}

// What a window cannot do it refuses in one line, before the window shows.
TEST_F(WindowDriverTest, TheFixedFrameTimeIsRefusedInAWindow) {
    const Display display(server_->display());
    const Outcome r = inWindow("--fps 30 --seconds 1", path("data"));
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_NE(r.output.find("--fps"), std::string::npos) << r.output;
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
}

}  // namespace
