// The headless driver as a player or a script sees it: exit codes, the one-line
// errors, the state file.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int exitCode = -1;
    std::string output;  // stdout and stderr together
};

Outcome glasspunch(const std::string& args) {
    Outcome r;
    const std::string cmd = std::string(GP_GLASSPUNCH) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    while (std::fgets(buf.data(), buf.size(), p)) r.output += buf.data();
    const int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

class DriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("glasspunch-driver-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    void write(const std::string& name, const std::string& text) const { std::ofstream(path(name)) << text; }
    fs::path dir;
};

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
    };
    for (const Case& c : cases) {
        const Outcome r = glasspunch(c.args + " --data-dir " + path("data"));
        EXPECT_NE(r.exitCode, 0) << c.args;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << "\n" << r.output;
        EXPECT_LE(std::count(r.output.begin(), r.output.end(), '\n'), 2) << r.output;
    }
}

TEST_F(DriverTest, HelpListsTheOptions) {
    const Outcome r = glasspunch("--help");
    EXPECT_EQ(r.exitCode, 0);
    for (const char* option : {"--headless", "--fps", "--seed", "--data-dir", "--seconds", "--script", "--log",
                               "--state-json", "--screenshot", "--autoplay", "--levels", "--verbose", "--stats", "--taps",
                               "--choice"})
        EXPECT_NE(r.output.find(option), std::string::npos) << option;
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
    const Outcome r = glasspunch("--headless --autoplay --levels 1 --taps 6 --choice reward --data-dir " + path("data") +
                                 " --state-json " + path("s.json"));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::size_t at = r.output.find("level 1 episode 1 power ");
    ASSERT_NE(at, std::string::npos) << r.output;
    const std::string line = r.output.substr(at, r.output.find('\n', at) - at);
    EXPECT_NE(line.find(" taps 6 panes "), std::string::npos) << line;
    EXPECT_NE(line.find(" multiplier "), std::string::npos) << line;
    // No ad can be shown here: the bot asked for the tripled reward, then collected.
    EXPECT_NE(line.find(" collect "), std::string::npos) << line;
    EXPECT_NE(line.find(" finished"), std::string::npos) << line;
    std::ifstream f(path("s.json"));
    const nlohmann::json state = nlohmann::json::parse(f);
    EXPECT_EQ(state["levelInfo"], 1) << "the coin flight started the next level";
    EXPECT_EQ(state["episode"], 1);
    EXPECT_GT(state["goldInfo"], 0);
}
