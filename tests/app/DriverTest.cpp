// The headless driver as a player or a script sees it: exit codes, the one-line
// errors, the state file.
#include <gtest/gtest.h>

#include "GameProcess.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

using DriverTest = FolderTest;

}  // namespace

TEST_F(DriverTest, RunsForTheGivenGameTimeAndWritesTheState) {
    const Outcome r = glasspunch("--headless --seconds 0.5 --data-dir " + path("data") + " --state-json " + path("s.json"));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::ifstream f(path("s.json"));
    const nlohmann::json state = nlohmann::json::parse(f);
    EXPECT_EQ(state["levelInfo"], 0);
    EXPECT_EQ(state["gameOver"], true);
    EXPECT_EQ(state["episode"], 0);
    EXPECT_TRUE(fs::exists(path("data/player.fun")));
}

TEST_F(DriverTest, BadOptionsAndScriptsFailWithOneLine) {
    write("bad.txt", "wait 1\npress 10\n");
    struct Case {
        std::string args;
        std::string says;
    } cases[] = {
        {"--headless --fps 0", "--fps"},
        {"--headless --frobnicate", "frobnicate"},
        {"--headless --seconds -1", "--seconds"},
        {"--headless --script " + path("missing.txt"), "missing.txt"},
        {"--headless --script " + path("bad.txt"), path("bad.txt") + ":2: 'press' takes two numbers"},
        {"--headless --autoplay --choice triple", "--choice"},
        {"--headless --autoplay --taps -2", "--taps"},
        // No time option takes what cannot end a run; no seed wraps round.
        {"--headless --seconds nan", "--seconds"},
        {"--headless --seconds inf", "--seconds"},
        {"--headless --seconds -0.5", "--seconds"},
        {"--headless --screenshot " + path("s.png") + " --at nan", "--at"},
        {"--headless --screenshot " + path("s.png") + " --at 5 --seconds 2", "--at 5"},
        {"--headless --seed -1", "--seed"},
        {"--headless --seed 18446744073709551616", "--seed"},
        {"--headless --seed 12abc", "--seed"},
        // Outputs into a folder that is not there fail at the start.
        {"--headless --state-json " + path("nowhere/s.json"), "--state-json: the folder " + path("nowhere")},
        {"--headless --screenshot " + path("nowhere/s.png"), "--screenshot: the folder"},
        {"--headless --log " + path("nowhere/log.txt"), "--log: the folder"},
        {"--headless --log " + path(""), "cannot write the log file " + path("") + " (Is a directory)"},
        {"--headless --script " + path("shot.txt"), path("shot.txt") + ":2: the folder " + path("nowhere")},
        // Script lines: waits beyond a day, raw input kept out of the terminal.
        {"--headless --script " + path("long-wait.txt"), "long-wait.txt:1: 'wait' takes one number of seconds from 0 to 86400"},
        {"--headless --script " + path("escape.txt"), "unknown command 'cl\\x1b[2Jick'"},
        {"--headless --script " + path("binary.txt"), "binary.txt:1: unknown command"},
        {"--headless --script " + path("huge.txt"), "(200000 bytes)"},
        {"--headless --ads fill=2", "fill=2"},
        // Every wait a run can be given is bounded: the run's length, the ads'.
        {"--headless --seconds 1e308", "--seconds: must be a number of seconds from 0 to 86400"},
        {"--headless --seconds 86400.5", "--seconds"},
        {"--headless --ads fill=1,latency=0,length=1e9", "length=1e9: expected seconds from 0 to 3600"},
        {"--headless --ads latency=3601", "latency=3601"},
        {"--headless --ads watch=maybe", "watch=maybe"},
        // The bot's settings without the bot.
        {"--headless --levels 3", "--levels requires --autoplay"},
        {"--headless --taps 5", "--taps requires --autoplay"},
        {"--headless --choice reward", "--choice requires --autoplay"},
        {"--headless --worse-bot", "--worse-bot requires --autoplay"},
        // Tracks that are not there: the message says how to give them.
        {"--headless --assets " + path("empty"), "--assets " + path("empty")},
    };
    fs::create_directories(path("empty"));
    write("shot.txt", "wait 1\nscreenshot " + path("nowhere/a.png") + "\n");
    write("long-wait.txt", "wait 1e30\nclick largePlayButton\n");
    write("escape.txt", "wait 1\ncl\x1b[2Jick largePlayButton\n");
    write("binary.txt", std::string("\x7f" "ELF\x02\x01\x01\x00\x00\x9b\x32\x4a\r\n", 14));
    write("huge.txt", std::string(200000, 'x') + "\n");
    for (const Case& c : cases) {
        const Outcome r = glasspunch(c.args + " --data-dir " + path("data"));
        EXPECT_NE(r.exitCode, 0) << c.args;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << "\n" << r.output.substr(0, 600);
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output.substr(0, 600);
        EXPECT_LE(r.output.size(), 600u) << c.args;
        for (char ch : r.output) EXPECT_TRUE(ch == '\n' || static_cast<unsigned char>(ch) >= 0x20) << c.args << ": " << int(ch);
    }
}

// Game time decides: --seconds ends every run, a script ends after its last wait, and at
// one frame a second (each frame held to a third of a second of game time) the script
// still counts game seconds.
TEST_F(DriverTest, TheRunEndsWhereItsGameTimeSays) {
    write("long.txt", "wait 80000\nclick largePlayButton\n");
    write("trailing.txt", "press 540 400\nwait 5\n");
    write("slow.txt", "wait 1.5\nclick largePlayButton\n");
    struct Case {
        const char* what;
        std::string args;
        double from, to;  // game time at the end
        bool running;     // the play click got through
    } cases[] = {
        {"--seconds ends a script still waiting", "--seconds 2 --script " + path("long.txt"), 2.0, 2.05, false},
        {"a trailing wait is played", "--script " + path("trailing.txt"), 5.0, 5.05, false},
        {"one frame a second", "--fps 1 --seconds 3 --script " + path("slow.txt"), 2.9, 3.4, true},
        // Game time stands still under an ad: --seconds counts the frames at normal speed.
        {"an hour-long ad", "--seconds 60 --autoplay --choice reward --ads fill=1,latency=0,length=3600", 20, 59, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome r = glasspunch("--headless " + c.args + " --data-dir " + path("data") + " --state-json " + path("s.json"));
        ASSERT_EQ(r.exitCode, 0) << r.output;
        std::ifstream f(path("s.json"));
        const nlohmann::json state = nlohmann::json::parse(f);
        EXPECT_GE(state["gameTime"].get<double>(), c.from);
        EXPECT_LE(state["gameTime"].get<double>(), c.to);
        EXPECT_EQ(state["gameOver"].get<bool>(), !c.running);
        EXPECT_EQ(state["adOnScreen"].get<bool>(), c.what == std::string("an hour-long ad"));
    }
}

// One game per data folder: a second one says so and stops; a relative folder is named
// in full.
TEST_F(DriverTest, OneGamePerDataFolderAndTheFolderNamedInFull) {
    fs::create_directories(path("data"));
    const int held = ::open(path("data/instance.lock").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    Outcome r = glasspunch("--headless --seconds 0.1 --data-dir " + path("data"));
    EXPECT_EQ(r.exitCode, 3) << r.output;
    EXPECT_NE(r.output.find("another copy of the game is using the data folder " + path("data")), std::string::npos)
        << r.output;
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    EXPECT_FALSE(fs::exists(path("data/player.fun")));
    ::close(held);

    r = glasspunch("--headless --seconds 0.1 --data-dir " + path("data"));
    EXPECT_EQ(r.exitCode, 0) << r.output;

    // A lock that cannot be taken keeps the game out as well: without it nothing would.
    fs::remove(path("data/instance.lock"));
    fs::create_directories(path("data/instance.lock"));
    fs::remove(path("data/player.fun"));
    r = glasspunch("--headless --seconds 0.1 --data-dir " + path("data"));
    EXPECT_EQ(r.exitCode, 3) << r.output;
    EXPECT_NE(r.output.find("the data folder " + path("data") + " cannot be locked ("), std::string::npos) << r.output;
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    EXPECT_FALSE(fs::exists(path("data/player.fun")));

    r = glasspunch("--headless --seconds 0.1 --data-dir d1", dir.string());
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("Save file not found in" + path("d1/player.fun")), std::string::npos) << r.output;
}

TEST_F(DriverTest, HelpListsTheOptionsWithTheirDefaults) {
    const Outcome r = glasspunch("--help");
    EXPECT_EQ(r.exitCode, 0);
    for (const char* text : {"--headless", "--fps", "--seed", "--data-dir", "--seconds", "--script", "--log",
                             "--state-json", "--screenshot", "--autoplay", "--levels", "--verbose", "--stats", "--taps",
                             "--choice", "--ads", "--version", "[1 - 1000]=60", "[0 - 1000]=12", "reward}=collect",
                             "fail-launch}=ok", "default fill=0.9,latency=1,length=5,watch=full",
                             "~/.local/share/Glasspunch/Glasspunch", "3 another copy of the game is using the data folder"})
        EXPECT_NE(r.output.find(text), std::string::npos) << text;
    const Outcome v = glasspunch("--version");
    EXPECT_EQ(v.exitCode, 0);
    EXPECT_EQ(v.output.rfind("glasspunch ", 0), 0u) << v.output;
    EXPECT_EQ(std::count(v.output.begin(), v.output.end(), '\n'), 1) << v.output;
}

// A window that cannot open (here: no EGL library to load) is one line, not one from
// the window and one more from the game.
TEST_F(DriverTest, AWindowThatCannotOpenIsReportedInOneLine) {
    setenv("SDL_VIDEO_EGL_DRIVER", "/nonexistent/libEGL.so.1", 1);
    const Outcome r = glasspunch("--headless --screenshot " + path("s.png") + " --data-dir " + path("data"));
    unsetenv("SDL_VIDEO_EGL_DRIVER");
    EXPECT_NE(r.exitCode, 0);
    std::string lines;
    std::istringstream in(r.output);
    for (std::string line; std::getline(in, line);)
        if (line.find("Save file not found") == std::string::npos) lines += line + "\n";
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << r.output;
    EXPECT_NE(lines.find("Cannot open the window"), std::string::npos) << r.output;
}

// The binary finds its tracks beside its own bin/ folder, from any current folder; a
// copy without them says so and names --assets.
TEST_F(DriverTest, TheTracksAreFoundBesideTheBinaryOrTheMessageNamesAssets) {
    Outcome r = glasspunch("--headless --seconds 0.1 --data-dir " + path("data"), dir.string());
    EXPECT_EQ(r.exitCode, 0) << r.output;
    fs::create_directories(path("prefix/bin"));
    fs::copy_file(GP_GLASSPUNCH, path("prefix/bin/glasspunch"));
    const std::string copy = path("prefix/bin/glasspunch") + " --headless --seconds 0.1 --data-dir " + path("data") + " 2>&1";
    FILE* p = popen(copy.c_str(), "r");
    ASSERT_TRUE(p);
    std::string output;
    std::array<char, 4096> buf{};
    while (std::fgets(buf.data(), buf.size(), p)) output += buf.data();
    EXPECT_NE(pclose(p), 0);
    EXPECT_NE(output.find(path("prefix/share/glasspunch/episodes") + "; give their folder with --assets"),
              std::string::npos) << output;
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
}

TEST_F(DriverTest, AMalformedEpisodeStopsTheStartNamingTheFile) {
    fs::copy(fs::path(GP_SOURCE_DIR) / "assets", path("assets"), fs::copy_options::recursive);
    write("assets/episodes/episode07.json", "{\"name\": \"Broken\", \"points\": [[0, 0, 0]]}");
    const Outcome r = glasspunch("--headless --seconds 0.1 --assets " + path("assets") + " --data-dir " + path("data"));
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.output.find("episode07.json"), std::string::npos) << r.output;
}

// Debug lines (two per gate on a run) stay off the terminal unless --verbose; the log
// file gets them either way; warnings always show.
TEST_F(DriverTest, DebugLinesShowOnlyWithVerboseAndAlwaysGoToTheLogFile) {
    const std::string run = "--headless --autoplay --seconds 8 --data-dir " + path("data");
    const Outcome quiet = glasspunch(run + " --log " + path("quiet.log"));
    ASSERT_EQ(quiet.exitCode, 0) << quiet.output;
    EXPECT_NE(quiet.output.find("warning: Save file not found"), std::string::npos) << quiet.output;
    std::ifstream file(path("quiet.log"));
    const std::string logged((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(logged.find("\n+\n"), std::string::npos) << "the gates' debug lines reach the file:\n" << logged;
    EXPECT_EQ(quiet.output.find("\n+\n"), std::string::npos) << quiet.output;

    const Outcome verbose = glasspunch(run + " --verbose");
    ASSERT_EQ(verbose.exitCode, 0) << verbose.output;
    EXPECT_NE(verbose.output.find("\n+\n"), std::string::npos) << verbose.output;
}

TEST_F(DriverTest, StatsPrintTheFrameCountAndTheFrameTimes) {
    const Outcome r = glasspunch("--headless --fps 50 --seconds 1 --stats --data-dir " + path("data"));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("50 frames; frame time median "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(" % over 1/140 s"), std::string::npos) << r.output;
}

// The bot plays a whole level through the game's own level end: the line names the taps,
// the panes, the multiplier and the reward, and the progress file holds the next level.
TEST_F(DriverTest, TheBotPlaysAWholeLevelAndTheGameStartsTheNext) {
    const Outcome r = glasspunch("--headless --autoplay --levels 1 --taps 6 --choice reward --ads off --data-dir " +
                                 path("data") + " --state-json " + path("s.json"));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::size_t at = r.output.find("level 1 episode 1 power ");
    ASSERT_NE(at, std::string::npos) << r.output;
    const std::string line = r.output.substr(at, r.output.find('\n', at) - at);
    EXPECT_NE(line.find(" taps 6 panes "), std::string::npos) << line;
    EXPECT_NE(line.find(" multiplier "), std::string::npos) << line;
    // No ad can come: the bot asked for the tripled reward, then collected.
    EXPECT_NE(line.find(" collect "), std::string::npos) << line;
    EXPECT_NE(line.find(" finished"), std::string::npos) << line;
    std::ifstream f(path("s.json"));
    const nlohmann::json state = nlohmann::json::parse(f);
    EXPECT_EQ(state["levelInfo"], 1) << "the coin flight started the next level";
    EXPECT_EQ(state["episode"], 1);
    EXPECT_GT(state["goldInfo"], 0);
}

// Headless, the simulated ad network keeps game time: a run with ads repeats exactly, and
// with no ads at all the game plays on.
TEST_F(DriverTest, AdsKeepGameTimeAndOffPlaysOn) {
    auto run = [&](const std::string& ads, const std::string& name) {
        fs::remove_all(path("data"));
        const Outcome r = glasspunch("--headless --autoplay --worse-bot --levels 3 --seed 5 --ads " + ads +
                                     " --data-dir " + path("data") + " --log " + path(name) + " --state-json " +
                                     path(name + ".json"));
        EXPECT_EQ(r.exitCode, 0) << r.output;
        std::ifstream f(path(name));
        std::string log((std::istreambuf_iterator<char>(f)), {});
        return log;
    };
    const std::string first = run("fill=1,latency=0.2,length=1", "a.log");
    EXPECT_EQ(first, run("fill=1,latency=0.2,length=1", "b.log"));
    EXPECT_NE(first.find("Reklamm i3"), std::string::npos) << first;
    const std::string off = run("off", "off.log");
    EXPECT_NE(off.find("Reklamm i4"), std::string::npos) << off;
    EXPECT_EQ(off.find("Reklamm i3"), std::string::npos) << off;
    std::ifstream f(path("off.log.json"));
    const nlohmann::json state = nlohmann::json::parse(f);
    EXPECT_EQ(state["interstitialLoaded"], false);
    EXPECT_EQ(state["adOnScreen"], false);
}

// With the simulated ad network the bot's tripled reward comes through a rewarded ad
// watched to its end, level after level; with no ads it collects and plays on.
TEST_F(DriverTest, TheBotTakesTheTripledRewardThroughAnAd) {
    struct Case {
        std::string ads;
        std::string taken;
    } cases[] = {{"fill=1,latency=0.5,length=2", " reward "}, {"off", " collect "}};
    for (const Case& c : cases) {
        fs::remove_all(path("data"));
        const Outcome r = glasspunch("--headless --autoplay --levels 3 --choice reward --ads " + c.ads +
                                     " --data-dir " + path("data") + " --log " + path("run.log") + " --state-json " +
                                     path("s.json"));
        ASSERT_EQ(r.exitCode, 0) << r.output;
        int levels = 0;
        for (std::size_t at = r.output.find("level "); at != std::string::npos; at = r.output.find("\nlevel ", at + 1)) {
            const std::size_t from = r.output[at] == '\n' ? at + 1 : at;
            const std::string line = r.output.substr(from, r.output.find('\n', from) - from);
            EXPECT_NE(line.find(c.taken), std::string::npos) << c.ads << ": " << line;
            ++levels;
        }
        EXPECT_EQ(levels, 3) << r.output;
        std::ifstream f(path("s.json"));
        const nlohmann::json state = nlohmann::json::parse(f);
        EXPECT_EQ(state["levelInfo"], 3) << c.ads;
        std::ifstream logFile(path("run.log"));
        const std::string log((std::istreambuf_iterator<char>(logFile)), {});
        EXPECT_EQ(log.find("Reklamm YeahThisIs") != std::string::npos, c.ads != "off") << c.ads;
    }
}
