#pragma once
// The input script (headless or in the window): timed pointer input in pixels of a
// 1080 x 1920 screen from its bottom-left corner (placed on another screen size as
// ReferenceScreen.h says).
//
//   wait S          let S game seconds pass (fractions allowed, at most a day: 86400)
//   press X Y       primary pointer goes down at (X, Y)
//   move X Y        pointer moves to (X, Y)
//   release         pointer goes up where it is
//   tap X Y         press, and release on the next frame
//   click NAME      click the interface button or toggle named NAME
//   screenshot FILE save a PNG of the frame
//
// Blank lines and lines starting with # are ignored. Each command other than wait
// takes effect on a frame of its own, so commands with no wait between them fall on
// consecutive frames.
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Math.h"

namespace glasspunch {

struct ScriptCommand {
    enum class Kind { Wait, Press, Move, Release, Tap, Click, Screenshot };
    Kind kind;
    float seconds = 0;    // wait
    engine::Vec2 point{}; // press, move, tap
    std::string text;     // click name, screenshot file
    int line = 0;
};

struct ParsedScript {
    std::vector<ScriptCommand> commands;
    std::string error;  // "FILE:LINE: what is wrong" when the script is malformed
    bool ok() const { return error.empty(); }
};

ParsedScript parseScript(const std::string& text, const std::string& fileName);
ParsedScript loadScript(const std::string& path);

// Plays a parsed script frame by frame.
class ScriptPlayer {
public:
    struct Actions {
        virtual ~Actions() = default;
        virtual void press(engine::Vec2 p) = 0;
        virtual void move(engine::Vec2 p) = 0;
        virtual void release() = 0;
        virtual bool click(const std::string& name) = 0;
        virtual void screenshot(const std::string& file) = 0;
    };
    explicit ScriptPlayer(std::vector<ScriptCommand> commands) : commands_(std::move(commands)) {}
    // Called once before each frame with the game time that frame will have.
    void beforeFrame(double now, Actions& actions);
    // Called after each frame: screenshots asked for by this frame's command.
    void afterFrame(Actions& actions);
    // Every command played, and the wait after the last one over.
    bool finished() const { return next_ >= commands_.size() && !pendingRelease_ && waitUntil_ < 0 && !pendingShot_; }

private:
    std::vector<ScriptCommand> commands_;
    std::size_t next_ = 0;
    double waitUntil_ = -1;
    double anchor_ = 0;
    bool pendingRelease_ = false;
    std::optional<std::string> pendingShot_;
};

}  // namespace glasspunch
