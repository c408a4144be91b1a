/*
 * Turns script text into commands and feeds them to a game frame by frame. loadScript reads a file
 * and parseScript does the checking, so a script is either accepted whole or rejected at its first
 * bad line. ScriptPlayer then needs beforeFrame and afterFrame called around each frame: the first
 * hands out input or waits, the second takes the screenshot the first asked for. The two share
 * pendingShot_.
 */
#include "app/InputScript.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/engine/Log.h"

namespace glasspunch {

namespace {
// The whole word must be a number, so "12px" fails because ptr stops before last. from_chars also
// reads "inf" and "nan", which isfinite turns away.
bool parseNumber(const std::string& word, float& out) {
    if (word.empty()) return false;
    const char* first = word.data();
    const char* last = first + word.size();
    auto [ptr, ec] = std::from_chars(first, last, out);
    return ec == std::errc() && ptr == last && std::isfinite(out);
}

// The longest wait a script may ask for: a day of game time.
constexpr float kLongestWait = 86400.0f;
}  // namespace

ParsedScript parseScript(const std::string& text, const std::string& fileName) {
    ParsedScript result;
    std::istringstream in(text);
    std::string lineText;
    int lineNo = 0;
    // Dropping the commands read so far keeps a caller from playing the first half of a broken
    // script.
    auto fail = [&](const std::string& what) {
        result.error = engine::printable(fileName, 200) + ":" + std::to_string(lineNo) + ": " + what;
        result.commands.clear();
        return result;
    };
    while (std::getline(in, lineText)) {
        ++lineNo;
        if (!lineText.empty() && lineText.back() == '\r') lineText.pop_back();
        std::istringstream words(lineText);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        if (w.empty() || w[0][0] == '#') continue;
        ScriptCommand c;
        c.line = lineNo;
        const std::string& cmd = w[0];
        // w holds the command word too, hence n + 1. This test comes first in the conditions
        // below, so w[1] and w[2] are read only when they exist.
        auto needArgs = [&](std::size_t n) { return w.size() == n + 1; };
        if (cmd == "wait") {
            if (!needArgs(1) || !parseNumber(w[1], c.seconds) || c.seconds < 0 || c.seconds > kLongestWait)
                return fail("'wait' takes one number of seconds from 0 to 86400 (a day)");
            c.kind = ScriptCommand::Kind::Wait;
        } else if (cmd == "press" || cmd == "move" || cmd == "tap") {
            if (!needArgs(2) || !parseNumber(w[1], c.point.x) || !parseNumber(w[2], c.point.y))
                return fail("'" + cmd + "' takes two numbers: X Y in pixels");
            c.kind = cmd == "press" ? ScriptCommand::Kind::Press
                     : cmd == "move" ? ScriptCommand::Kind::Move
                                     : ScriptCommand::Kind::Tap;
        } else if (cmd == "release") {
            if (!needArgs(0)) return fail("'release' takes no arguments");
            c.kind = ScriptCommand::Kind::Release;
        } else if (cmd == "click") {
            if (!needArgs(1)) return fail("'click' takes one name");
            c.kind = ScriptCommand::Kind::Click;
            c.text = w[1];
        } else if (cmd == "screenshot") {
            if (!needArgs(1)) return fail("'screenshot' takes one file name");
            c.kind = ScriptCommand::Kind::Screenshot;
            c.text = w[1];
        } else {
            return fail("unknown command '" + engine::printable(cmd, 40) + "'");
        }
        result.commands.push_back(std::move(c));
    }
    return result;
}

ParsedScript loadScript(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        ParsedScript r;
        r.error = engine::printable(path, 200) + ": cannot read the script file";
        return r;
    }
    std::stringstream ss;
    // An empty file gives empty text, which parses to no commands and no error.
    ss << f.rdbuf();
    return parseScript(ss.str(), path);
}

void ScriptPlayer::beforeFrame(double now, Actions& actions) {
    // The release uses up this frame and leaves anchor_ at the press, so a wait after a tap counts
    // from the press, not from the release.
    if (pendingRelease_) {  // second frame of a tap
        actions.release();
        pendingRelease_ = false;
        return;
    }
    for (;;) {
        if (waitUntil_ >= 0) {
            // The margin absorbs rounding: 0.1 stored as a float is about 1.5e-9 too long, which
            // could otherwise cost one more frame.
            if (now + 1e-6 < waitUntil_) return;
            waitUntil_ = -1;  // a wait at the end of the script ends here too
        }
        if (next_ >= commands_.size()) return;
        const ScriptCommand& c = commands_[next_];
        if (c.kind == ScriptCommand::Kind::Wait) {
            // A wait counts from the frame of the command before it (or from the end
            // of the wait before it), so waits add up exactly.
            waitUntil_ = anchor_ + c.seconds;
            // With the last command at 1.0, waits of 0.5 and 0.25 end at 1.5 and 1.75, whichever
            // frames notice them.
            anchor_ = waitUntil_;
            ++next_;
            continue;
        }
        ++next_;
        anchor_ = now;
        switch (c.kind) {
            case ScriptCommand::Kind::Press: actions.press(c.point); break;
            case ScriptCommand::Kind::Move: actions.move(c.point); break;
            case ScriptCommand::Kind::Release: actions.release(); break;
            case ScriptCommand::Kind::Tap:
                actions.press(c.point);
                pendingRelease_ = true;
                break;
            case ScriptCommand::Kind::Click: actions.click(c.text); break;
            // The frame is not drawn yet, so the name is kept for afterFrame; until then
            // finished() stays false.
            case ScriptCommand::Kind::Screenshot: pendingShot_ = c.text; break;
            case ScriptCommand::Kind::Wait: break;
        }
        return;  // one input command per frame
    }
}

void ScriptPlayer::afterFrame(Actions& actions) {
    if (pendingShot_) {
        actions.screenshot(*pendingShot_);
        pendingShot_.reset();
    }
}

}  // namespace glasspunch
