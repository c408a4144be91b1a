#pragma once
// An ad network for tests: it records every call a game makes (initialise, create,
// subscribe, load, show, destroy) and raises the events a test asks for, on the
// test's thread or any other. Loads never answer by themselves unless fillAtOnce is set.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ads/AdNetwork.h"

namespace engine {

class ScriptedAdNetwork final : public AdNetwork {
public:
    void initialize(std::function<void(const InitializationStatus&)> onComplete) override;
    std::unique_ptr<InterstitialAd> createInterstitial(const std::string& adUnitId) override;
    std::unique_ptr<RewardedAd> createRewarded(const std::string& adUnitId) override;

    // --- what the game did ---------------------------------------------------------------
    // Every call in order: "initialize", "createInterstitial <id>", "createRewarded <id>",
    // "subscribe <format> <event>", "load <format>", "show <format>", "destroy <format>";
    // format is "interstitial" or "rewarded".
    std::vector<std::string> calls() const;
    void clearCalls();
    int loadRequests(AdFormat format) const;
    int shows(AdFormat format) const;
    std::string adUnitId(AdFormat format) const;  // of the latest object of that format
    bool destroyed(AdFormat format) const;
    // Called (on the game's thread) at every show of the latest object of a format.
    std::function<void(AdFormat)> onShow;

    // --- the test's side (any thread) ------------------------------------------------------
    // Loads answer at once on the calling thread: filled (the rewarded ad raises loaded).
    bool fillAtOnce = false;
    // Sets whether the latest ad object of a format holds a loaded ad, raising nothing.
    void setLoaded(AdFormat format, bool loaded);
    bool isLoaded(AdFormat format) const;
    // The answer to a pending load: loaded (rewarded: the loaded event) or failed-to-load.
    void finishLoad(AdFormat format, bool filled, const std::string& error = "No fill.");
    void raiseOpening();
    void raiseFailedToShow(const std::string& message);
    void raiseUserEarnedReward();
    // The shown ad is closed; it is no longer loaded.
    void raiseClosed(AdFormat format);
    void completeInitialization();

    struct Record;

private:
    std::shared_ptr<Record> latest(AdFormat format) const;
    void log(std::string call);
    // What a scripted ad of that record does when the manager calls it ("load", "show", "destroy").
    std::function<void(const char*)> callsOf(std::weak_ptr<Record> record, AdFormat format);

    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
    std::vector<std::shared_ptr<Record>> records_;
    std::function<void(const InitializationStatus&)> initDone_;
};

}  // namespace engine
