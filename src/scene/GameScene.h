#pragma once
// The one scene of the game: managers, runner, camera rig, interface, templates (end
// ring, glass pane, the 15 episodes) and every value the scene editor would fill in.
#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine/Scene.h"

struct GameConfig {
    std::string assetsFolder = "assets";  // holds episodes/
    bool headless = false;                // no window and no sound device
    // The sources start without clips and addGameSounds() gives them theirs later: a
    // page shows its first frame sooner, and holds its sound until the first touch anyway.
    bool soundsLater = false;
};

// Builds the scene into an empty engine::Scene. The episodes are read first: a missing
// or malformed episode file throws std::runtime_error (one line naming the file and the
// fault) before anything is built.
void buildGameScene(engine::Scene& scene, const GameConfig& config);

// Synthesizes the sounds of a scene built with soundsLater and gives each source its
// clip; the music, which plays from the scene's start, starts then. Does nothing for a
// scene that has its sounds already.
void addGameSounds(engine::Scene& scene);

// The state of the progress record and of the run, keyed by field name: the record's
// 15 values, punchValue, punchRange, gameOver, howManyTimes, extraGoldValue, "episode"
// (template index of the level instance, -1 without one), "sky" (index of the scene's
// sky in skyboxList, -1 without one) and "runnerPosition" ([x, y, z]); the ad manager's
// ShowInterstitialAds, rewardShowBool and type, "interstitialLoaded" and "rewardedLoaded"
// (an ad of that kind is loaded) and "adOnScreen" (the desktop's ad covers the game); then the
// interface's state (see interfaceStateJson): shown screens, HUD label texts, the
// menu's flags and the tap count.
nlohmann::json gameStateJson(engine::Scene& scene);
