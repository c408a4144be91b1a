#pragma once
// What travels between a game and an ad network: the request, the errors and the
// reward of a watched rewarded ad.
#include <string>

namespace engine {

// A request for an ad. The game's requests are empty: no keywords, extras or targeting.
struct AdRequest {};

// Why an ad did not load ("No fill.", a network error).
struct LoadAdError {
    std::string message;
    const std::string& getMessage() const { return message; }
};

// Why a loaded ad could not be shown.
struct AdError {
    std::string message;
    const std::string& getMessage() const { return message; }
};

// What the network says the viewer earned by watching a rewarded ad to the end.
struct Reward {
    std::string type = "reward";
    double amount = 1;
};

// The network's answer to its initialisation.
struct InitializationStatus {
    bool ready = true;
};

enum class AdFormat { Interstitial, Rewarded };

}  // namespace engine
