#pragma once
// Command line of the game.
#include <cstdint>
#include <optional>
#include <string>

namespace glasspunch {

struct Options {
    bool headless = false;
    int fps = 60;
    bool fpsGiven = false;    // --fps was on the command line (a window refuses it)
    std::optional<std::uint64_t> seed;  // empty: headless runs use 1, the window a fresh seed per launch
    std::string dataDir;      // empty: the user's data directory for the game
    double seconds = -1;      // stop after this many seconds of frames at normal speed (< 0: script end or 10 s)
    std::string script;
    std::string logFile;
    bool verbose = false;     // debug lines on the terminal too (warnings and errors always show)
    bool stats = false;       // print the frame-time figures at exit
    std::string stateJson;
    std::string screenshot;
    double screenshotAt = 0;
    bool autoplay = false;
    bool worseBot = false;    // the autoplay bot takes the worse panel (for testing the tracks)
    int levels = 1;
    int taps = 12;                 // with --autoplay: taps of each tap frenzy
    std::string choice = "collect";  // with --autoplay: "collect" or "reward" on the level-end screen
    std::string assets;       // folder holding episodes/; default: next to the executable or the source tree
    bool reminders = false;   // list the pending reminders and exit
    std::string writeIcon;    // write the game's icon as a PNG to this file and exit
    std::string renderer = "auto";  // how meshes are drawn: auto (by the GL driver), placed, instanced
    std::string store = "ok"; // the simulated store's answer to a review: ok, fail-request, fail-launch
    std::string ads;          // "off", or the simulated network's settings (empty: its defaults)

    bool operator==(const Options&) const = default;
};

struct ParseOutcome {
    std::optional<Options> options;  // empty: exit with exitCode (help, or a bad option)
    int exitCode = 0;
    std::string error;  // the bad option's line, without the program's name
};

// Prints the help, or a bad option's line, unless `quiet` (the line is in the outcome).
ParseOutcome parseOptions(int argc, char** argv, bool quiet = false);

}  // namespace glasspunch
