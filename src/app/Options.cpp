/*
 * Turns the command line into an Options value, or into an exit code with an error line. Each
 * option is bound by reference to a field of one local Options, so parsing writes straight into it
 * and an option left out keeps the default from Options.h. Validators run on the raw text before
 * it is stored, and a refusal ends as the same kind of exception as an unknown option. Those
 * exceptions are caught here and become a ParseOutcome.
 */
#include "app/Options.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/engine/Log.h"

#include "platform/ads/SimulatedAdNetwork.h"

namespace glasspunch {

namespace {

// A time of a run in seconds: from 0 to a day, as the script's waits (NaN, infinity and
// the like never end a run).
constexpr double kMostRunSeconds = 86400;
// CLI11 takes an empty string from a validator as acceptance and any other text as the error
// message.
const CLI::Validator kGameSeconds(
    [](std::string& text) -> std::string {
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        // Empty text needs its own test: strtod then leaves end at the start, which is also the
        // end of the text. "5s" fails because end stops at the s. The range is written as a
        // negated "inside" test since NaN compares false with everything, so value < 0 || value >
        // kMostRunSeconds would let it through.
        if (text.empty() || end != text.c_str() + text.size() || !(value >= 0 && value <= kMostRunSeconds))
            return "must be a number of seconds from 0 to 86400";
        return {};
    },
    "SECONDS");

// A seed: the digits of a number from 0 to 2^64 - 1, never wrapped round.
const CLI::Validator kSeed(
    [](std::string& text) -> std::string {
        std::uint64_t value = 0;
        // from_chars takes no minus sign for an unsigned type, so "-1" is an error, where strtoull
        // would turn it into 18446744073709551615. One more than that maximum gives
        // result_out_of_range, and "12x" leaves end at the x.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (text.empty() || error != std::errc() || end != text.data() + text.size())
            return "must be a whole number from 0 to 18446744073709551615";
        return {};
    },
    "SEED");

}  // namespace

// Callers should test options, not exitCode: help and a good command line both give 0, but only
// the latter carries options.
ParseOutcome parseOptions(int argc, char** argv, bool quiet) {
    Options o;
    CLI::App app{"Glasspunch: steer the runner through the gates, punch the giant, break the glass."};
    // Without a name set here, CLI11 would show the program path from argv[0] in the help.
    app.name("glasspunch");
    // GP_VERSION must be a string literal, as it is joined to the text before it at compile time.
    app.set_version_flag("--version", "glasspunch " GP_VERSION);
    app.add_flag("--headless", o.headless, "Run without a window: fixed frame time, reproducible from the seed");
    app.add_option("--fps", o.fps, "Frames per second of the fixed frame time (headless only: a window runs at its own)")
        ->check(CLI::Range(1, 1000))
        ->capture_default_str();
    // Without --seed the optional stays empty, so a seed of 1 that was typed differs from none at
    // all.
    app.add_option("--seed", o.seed, "Seed of the game's random numbers (default: 1 headless, a fresh one in the window)")
        ->check(kSeed);
    app.add_option("--data-dir", o.dataDir,
                   "Folder of the progress file (default: $XDG_DATA_HOME/Glasspunch/Glasspunch, without "
                   "XDG_DATA_HOME ~/.local/share/Glasspunch/Glasspunch); one game at a time per folder");
    // The default of -1 never meets the check, which sees only typed values. A negative value
    // therefore means "not given".
    app.add_option("--seconds", o.seconds,
                   "Stop after this many seconds of play, 0 to 86400 (fractions allowed; counted at normal speed "
                   "whatever the game's time scale, so an ad, under which game time stands still, counts too)")
        ->check(kGameSeconds);
    app.add_option("--script", o.script,
                   "Input script in game time, headless or in the window: wait S, press X Y, move X Y, release, "
                   "tap X Y, click NAME, screenshot FILE (X Y: pixels of a 1080 x 1920 screen)")
        ->check(CLI::ExistingFile);
    app.add_option("--log", o.logFile, "Also write the log, debug lines included, to this file");
    app.add_flag("--verbose", o.verbose, "Show the debug lines on the terminal (warnings and errors always show)");
    app.add_flag("--stats", o.stats, "At exit, print the frame count and the frame time's median, 95th and 99th percentile");
    app.add_option("--state-json", o.stateJson, "Write the game state as JSON to this file at exit");
    app.add_option("--screenshot", o.screenshot,
                   "Write a PNG of the frame at --at seconds: 1080 x 1920 headless, the window's drawable size in the "
                   "window (a script's screenshots too)");
    app.add_option("--at", o.screenshotAt, "Game time of the --screenshot frame in seconds, 0 to 86400")
        ->check(kGameSeconds);
    // Kept so that the bot's options can name it in needs(): "--levels 3" without --autoplay is a
    // parse error.
    CLI::Option* autoplay = app.add_flag(
        "--autoplay", o.autoplay, "Let the bot play through the same pointer input a player uses, headless or in the window");
    // The bot's settings mean nothing without the bot: given alone they are refused.
    app.add_flag("--worse-bot", o.worseBot, "With --autoplay: always take the worse panel")->needs(autoplay);
    app.add_option("--levels", o.levels, "With --autoplay: play this many levels in a row")
        ->check(CLI::Range(1, 100000))
        ->capture_default_str()
        ->needs(autoplay);
    app.add_option("--taps", o.taps, "With --autoplay: taps of each tap frenzy, spread over its countdown")
        ->check(CLI::Range(0, 1000))
        ->capture_default_str()
        ->needs(autoplay);
    app.add_option("--choice", o.choice, "With --autoplay: the level-end reward to take, collect or reward")
        ->check(CLI::IsMember({"collect", "reward"}))
        ->capture_default_str()
        ->needs(autoplay);
    app.add_option("--assets", o.assets, "Folder of the game's data, holding episodes/ (default: share/glasspunch beside the game's bin/ folder)");
    app.add_option("--write-icon", o.writeIcon, "Write the game's icon (256 x 256 PNG) to this file and exit, for packaging");
    app.add_flag("--reminders", o.reminders, "List the pending reminders (channel, title, text, local fire time) and exit");
    app.add_option("--renderer", o.renderer,
                   "How meshes are drawn: auto (by the GL driver), placed (software rasterizers) or instanced")
        ->check(CLI::IsMember({"auto", "placed", "instanced"}));
    app.add_option("--store", o.store, "The simulated store's review flow: ok, fail-request or fail-launch")
        ->check(CLI::IsMember({"ok", "fail-request", "fail-launch"}))
        ->capture_default_str();
    app.add_option("--ads", o.ads,
                   "The simulated ad network: fill=F,latency=S,length=S,watch=full|close|fail-show (each optional; "
                   "F from 0 to 1, latency and length 0 to 3600 seconds; default fill=0.9,latency=1,length=5,"
                   "watch=full, and headless or with the bot or a script an ad closes itself 0.5 s after "
                   "it has played), or off (no ad ever loads)")
        ->check([](const std::string& value) {
            std::string error;
            // "off" is accepted before the settings parser sees it. The parsed settings are
            // dropped, as o.ads keeps the text. A failure has to fill error, or the value would
            // count as accepted.
            if (value == "off" || engine::parseSimulatedAdSettings(value, {}, error)) return std::string();
            return error;
        });
    app.footer(
        "Exit codes: 0 done; 1 the game could not run or write its results; 2 a bad option or script; "
        "3 another copy of the game is using the data folder, or it cannot be locked.");
    try {
        app.parse(argc, argv);
        // Comparing o.fps with its default could not tell "--fps 60" from no --fps, so the
        // occurrences are counted, which works only after the parse.
        o.fpsGiven = app.count("--fps") > 0;
    } catch (const CLI::CallForHelp&) {
        // Help and version are thrown as subclasses of ParseError, so their handlers must come
        // before that one, or --help would exit with 2.
        if (!quiet) std::printf("%s", app.help().c_str());
        return {std::nullopt, 0, {}};
    } catch (const CLI::CallForVersion& e) {
        if (!quiet) std::printf("%s\n", e.what());
        return {std::nullopt, 0, {}};
    } catch (const CLI::ParseError& e) {
        // The message quotes the command line: one printable line, kept short.
        ParseOutcome bad{std::nullopt, 2, engine::printable(e.what(), 200)};
        if (!quiet) std::fprintf(stderr, "glasspunch: %s (see --help)\n", bad.error.c_str());
        return bad;
    }
    // "--fps 30" without --headless gets this far; fpsGiven lets the caller refuse it.
    return {o, 0, {}};
}

}  // namespace glasspunch
