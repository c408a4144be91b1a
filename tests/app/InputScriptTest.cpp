/*
 * Runs small scripts as text through the parser and the player and compares what came out. play()
 * parses the text, steps a ScriptPlayer through numbered frames and returns the Recorder's log, in
 * which every line starts with the frame it happened on, such as "3 release". Each frame is a
 * beforeFrame call with the time in seconds followed by an afterFrame call on the same Recorder.
 * The malformed-input test leaves the player out and checks the errors of parseScript and
 * loadScript.
 */
#include <gtest/gtest.h>

#include "app/InputScript.h"

using namespace glasspunch;

namespace {
// Records what the script did on which frame.
struct Recorder : ScriptPlayer::Actions {
    // The loop in play() uses this as its own counter, so a note carries the current frame without
    // being told it.
    int frame = 0;
    std::vector<std::string> log;
    void note(const std::string& s) { log.push_back(std::to_string(frame) + " " + s); }
    void press(engine::Vec2 p) override { note("press " + std::to_string(int(p.x)) + " " + std::to_string(int(p.y))); }
    void move(engine::Vec2 p) override { note("move " + std::to_string(int(p.x))); }
    void release() override { note("release"); }
    bool click(const std::string& name) override {
        note("click " + name);
        return true;
    }
    void screenshot(const std::string& file) override { note("shot " + file); }
};

std::vector<std::string> play(const std::string& text, int frames, int fps = 10) {
    ParsedScript s = parseScript(text, "s.txt");
    // An ASSERT would not compile here, since it returns nothing and this function returns a log.
    EXPECT_TRUE(s.ok()) << s.error;
    ScriptPlayer player(s.commands);
    Recorder r;
    for (r.frame = 1; r.frame <= frames; ++r.frame) {
        player.beforeFrame(double(r.frame) / fps, r);
        player.afterFrame(r);
    }
    return r.log;
}
}  // namespace

TEST(InputScript, CommandsWithoutWaitsFallOnConsecutiveFrames) {
    EXPECT_EQ(play("press 10 20\nmove 30 20\nrelease\nclick largePlayButton\n", 6),
              (std::vector<std::string>{"1 press 10 20", "2 move 30", "3 release", "4 click largePlayButton"}));
}

// The press falls due at 0.5 s, which is frame 5; the two waits after it make 0.3 + 0.2 = 0.5 s
// more, so the release lands on frame 10.
TEST(InputScript, WaitsCountFromThePreviousCommandAndAddUp) {
    // 10 frames per second: frame n has time n/10.
    EXPECT_EQ(play("# start\n\nwait 0.5\npress 1 1\nwait 0.3\nwait 0.2\nrelease\n", 20),
              (std::vector<std::string>{"5 press 1 1", "10 release"}));
}

// The tap's own release takes up frame 2, which pushes the screenshot to frame 3.
TEST(InputScript, TapReleasesOnTheNextFrameAndScreenshotsAfterTheFrame) {
    EXPECT_EQ(play("tap 5 6\nscreenshot a.png\n", 5),
              (std::vector<std::string>{"1 press 5 6", "2 release", "3 shot a.png"}));
}

TEST(InputScript, MalformedLinesAreNamed) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"wait\n", "s.txt:1: 'wait' takes one number of seconds from 0 to 86400 (a day)"},
        {"wait -1\n", "s.txt:1: 'wait' takes one number of seconds from 0 to 86400 (a day)"},
        {"wait 86400.5\n", "s.txt:1: 'wait' takes one number of seconds from 0 to 86400 (a day)"},
        {"press 1\n", "s.txt:1: 'press' takes two numbers: X Y in pixels"},
        {"wait 1\ntap 1 x\n", "s.txt:2: 'tap' takes two numbers: X Y in pixels"},
        {"release now\n", "s.txt:1: 'release' takes no arguments"},
        {"\n\njump 1 2\n", "s.txt:3: unknown command 'jump'"},
        {"move 1e999 0\n", "s.txt:1: 'move' takes two numbers: X Y in pixels"},
        {"click\n", "s.txt:1: 'click' takes one name"},
    };
    for (const Case& c : cases) {
        ParsedScript s = parseScript(c.text, "s.txt");
        EXPECT_EQ(s.error, c.error) << c.text;
        // One bad line empties the whole script: the valid "wait 1" before "tap 1 x" is not kept
        // either.
        EXPECT_TRUE(s.commands.empty());
    }
    EXPECT_EQ(loadScript("/nonexistent/x.txt").error, "/nonexistent/x.txt: cannot read the script file");
}
