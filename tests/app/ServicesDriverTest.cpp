// The device-service options of the driver: --reminders lists what a launch left
// pending, --store picks the simulated store's answer.
#include <gtest/gtest.h>

#include <algorithm>

#include "GameProcess.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

using ServicesDriverTest = FolderTest;

// What the game prints on standard output alone.
Outcome glasspunchOut(const std::string& args) { return glasspunch(args, "", false); }

}  // namespace

// The steps share one data folder and depend on their order: nothing pending before the first
// launch, three after a launch of 1.2 s, none again after one of 0.5 s.
TEST_F(ServicesDriverTest, RemindersListsTheLastLaunchsThreeVerbatim) {
    const std::string data = " --data-dir " + (dir / "data").string();
    Outcome listed = glasspunchOut("--reminders" + data);
    ASSERT_EQ(listed.exitCode, 0);
    EXPECT_EQ(listed.output.rfind("0 pending reminders; backend: ", 0), 0u) << listed.output;
    // Tracks bracket nesting over the first line only: "a (b) (c)" peaks at 1 and passes, "a (b
    // (c))" peaks at 2 and fails.
    int depth = 0, deepest = 0;
    for (char c : listed.output.substr(0, listed.output.find('\n'))) {
        depth += c == '(' ? 1 : c == ')' ? -1 : 0;
        deepest = std::max(deepest, depth);
    }
    EXPECT_LE(deepest, 1) << "no brackets within brackets: " << listed.output;

    ASSERT_EQ(glasspunchOut("--headless --seconds 1.2" + data).exitCode, 0);
    EXPECT_TRUE(fs::exists(dir / "data" / "icon_0.png"));
    EXPECT_TRUE(fs::exists(dir / "data" / "icon_1.png"));
    listed = glasspunchOut("--reminders" + data);
    ASSERT_EQ(listed.exitCode, 0);
    EXPECT_EQ(listed.output.rfind("3 pending reminders", 0), 0u) << listed.output;
    // The tabs belong to the search text: they pin each title to a whole field, so extra
    // characters around it would fail the match.
    for (const char* line : {"channel 0 (8 Hours)\t", "channel 1 (24 Hours)\t", "channel 2 (48 Hours)\t",
                             "\tWe miss you 🙂\t", "\tWhere have you been? 😔\t", "\tAre you ready? 😎\t"})
        EXPECT_NE(listed.output.find(line), std::string::npos) << line << "\n" << listed.output;

    // A launch closed within its first second leaves nothing pending.
    ASSERT_EQ(glasspunchOut("--headless --seconds 0.5" + data).exitCode, 0);
    // The same folder held three reminders a moment ago, so this also shows that the short launch
    // removed them.
    EXPECT_EQ(glasspunchOut("--reminders" + data).output.rfind("0 pending reminders", 0), 0u);
}

// Texts from the file are shown with their control characters escaped, one line each.
TEST_F(ServicesDriverTest, RemindersShowControlCharactersAsEscapes) {
    fs::create_directories(dir / "data");
    write("data/reminders.json",
          "{\"nextId\": 2, \"notifications\": [{\"id\": 1, \"channel\": \"0\\u0007\", \"channelName\": \"8 Hours\", "
          "\"title\": \"Hi\\u001b[2J\\nthere\", \"text\": \"a\\tb\\r\", \"smallIcon\": \"icon_0\", "
          "\"largeIcon\": \"icon_1\", \"fireTime\": 4102444800, \"unit\": \"\"}]}");
    const Outcome listed = glasspunchOut("--reminders --data-dir " + (dir / "data").string());
    ASSERT_EQ(listed.exitCode, 0) << listed.output;
    // One newline ends the heading and one the single reminder; the line break inside the title
    // would make a third if printed raw.
    EXPECT_EQ(std::count(listed.output.begin(), listed.output.end(), '\n'), 2) << listed.output;
    EXPECT_NE(listed.output.find("channel 0\\x07 (8 Hours)\t"), std::string::npos) << listed.output;
    // The tab within the text appears as backslash and t, so real tabs still only separate fields.
    EXPECT_NE(listed.output.find("\tHi\\x1b[2J\\nthere\ta\\tb\\r\n"), std::string::npos) << listed.output;
    // Without the cast, bytes from 0x80 up would be negative where char is signed and fail as
    // control characters.
    for (char ch : listed.output) EXPECT_TRUE(ch == '\n' || ch == '\t' || static_cast<unsigned char>(ch) >= 0x20) << int(ch);
}

TEST_F(ServicesDriverTest, StoreTakesOnlyItsThreeAnswers) {
    const std::string data = " --data-dir " + (dir / "data").string();
    for (const char* mode : {"ok", "fail-request", "fail-launch"})
        EXPECT_EQ(glasspunchOut(std::string("--headless --seconds 0.1 --store ") + mode + data).exitCode, 0) << mode;
    EXPECT_NE(glasspunchOut("--headless --seconds 0.1 --store maybe" + data).exitCode, 0);
}
