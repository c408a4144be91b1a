#pragma once
// What plays a run besides the player's own hand: the autoplay bot (--autoplay), the
// input script (--script), the screenshot at a game time (--screenshot, --at), and when
// the run is over (--seconds, --levels, the script's end). The headless driver and the
// window play them through this one class, each main loop at its own frame times:
//
//   RunDriver driver(scene, options, std::move(script), savePicture, RunDriver::kUntilClosed);
//   while (!window.quitRequested()) {
//       window.pollEvents(scene.input());   // the player's input first
//       const float dt = window.frameSeconds();
//       driver.beforeFrame(dt);             // then the script's and the bot's
//       scene.frame(dt);
//       driver.afterFrame();                // screenshots, the bot's level ends
//       if (driver.failed()) return 1;
//       ... draw, present ...
//       if (driver.over()) break;
//   }
//
// Script and bot positions are pixels of the 1080 x 1920 reference screen, placed on the
// screen the game has (ReferenceScreen.h); script and bot time is game time.
#include <cstdio>
#include <functional>
#include <limits>
#include <optional>
#include <string>

#include "app/Autoplay.h"
#include "app/InputScript.h"
#include "app/Options.h"
#include "platform/engine/Scene.h"

namespace glasspunch {

class RunDriver : private ScriptPlayer::Actions {
public:
    // Writes a PNG of the current frame to the file; false (with a log line) when it
    // cannot. Empty: the run has no pictures, and any it is asked for fails it.
    using SavePicture = std::function<bool(const std::string& file)>;
    // Game seconds a run lasts when nothing is asked of it: kUntilClosed plays on until
    // the player closes the window.
    static constexpr double kUntilClosed = std::numeric_limits<double>::infinity();

    RunDriver(engine::Scene& scene, const Options& options, std::optional<ParsedScript> script, SavePicture savePicture,
              double idleSeconds, std::FILE* out = stdout);

    // The options ask for a bot or a script: something other than the player drives the run.
    static bool drives(const Options& options) { return options.autoplay || !options.script.empty(); }

    // Before scene.frame(frameSeconds): queues the script's and the bot's input for the
    // frame, which they see at the game time and step the frame will have.
    void beforeFrame(float frameSeconds);
    // After scene.frame: the script's and --screenshot's pictures due, the bot's level ends.
    void afterFrame();

    // A picture could not be written: the run ends in failure.
    bool failed() const { return failed_; }
    // --seconds is reached (counted in frames at normal speed, whatever the game's time
    // scale: an ad, under which game time stands still, counts), or everything asked of
    // the run is done (the script with its last wait, the bot's levels, the screenshot)
    // and the run has lasted its idle time.
    bool over() const;

    const Autoplay* bot() const { return bot_ ? &*bot_ : nullptr; }

private:
    // The script's commands on the running game.
    void press(engine::Vec2 p) override;
    void move(engine::Vec2 p) override;
    void release() override;
    bool click(const std::string& name) override;
    void screenshot(const std::string& file) override;

    engine::Scene& scene_;
    double seconds_;      // --seconds; < 0: none
    double runSeconds_ = 0;  // the frames so far at normal speed, each held to the longest step
    std::string shot_;    // --screenshot, taken once at shotAt_
    double shotAt_ = 0;
    bool shotTaken_;
    double endTime_;      // the run's least length when it has nothing more to do
    bool untilBotDone_;   // the bot's levels end the run
    SavePicture savePicture_;
    std::optional<ScriptPlayer> script_;
    std::optional<Autoplay> bot_;
    bool failed_ = false;
};

}  // namespace glasspunch
