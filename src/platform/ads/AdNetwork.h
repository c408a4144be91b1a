#pragma once
// A mobile ad network as a game sees it: initialised once, it makes interstitial and
// rewarded ad objects for ad unit identifiers. Each ad object loads one ad at a time
// with a request, tells whether that ad is loaded, shows it (full screen, over the
// game) and is destroyed when the game no longer needs it. The network raises the ad
// objects' events on any thread, often one of its own: a game hands them over to its
// frame thread before it touches its scene.
//
// The installed network is reached through engine::Ads; without one nothing ever loads.
#include <functional>
#include <memory>
#include <string>

#include "platform/ads/AdEvent.h"
#include "platform/ads/AdTypes.h"

namespace engine {

// The events of an interstitial ad object; shared with the network that raises them.
struct InterstitialAdEvents {
    AdEvent<const LoadAdError&> failedToLoad;
    AdEvent<> closed;
};

// The events of a rewarded ad object.
struct RewardedAdEvents {
    AdEvent<> loaded;
    AdEvent<const LoadAdError&> failedToLoad;
    AdEvent<> opening;
    AdEvent<const AdError&> failedToShow;
    AdEvent<const Reward&> userEarnedReward;
    AdEvent<> closed;
};

class InterstitialAd {
    std::shared_ptr<InterstitialAdEvents> events_;

public:
    AdEvent<const LoadAdError&>& onAdFailedToLoad;
    AdEvent<>& onAdClosed;

    InterstitialAd(const InterstitialAd&) = delete;
    InterstitialAd& operator=(const InterstitialAd&) = delete;
    virtual ~InterstitialAd() = default;

    virtual void loadAd(const AdRequest& request) = 0;
    // An ad is loaded and ready to show.
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;
    // No event of this object is raised once this returns; a destroyed object loads and
    // shows nothing.
    virtual void destroy() = 0;

protected:
    explicit InterstitialAd(std::shared_ptr<InterstitialAdEvents> events)
        : events_(std::move(events)), onAdFailedToLoad(events_->failedToLoad), onAdClosed(events_->closed) {}
    const std::shared_ptr<InterstitialAdEvents>& events() const { return events_; }
};

class RewardedAd {
    std::shared_ptr<RewardedAdEvents> events_;

public:
    AdEvent<>& onAdLoaded;
    AdEvent<const LoadAdError&>& onAdFailedToLoad;
    AdEvent<>& onAdOpening;
    AdEvent<const AdError&>& onAdFailedToShow;
    AdEvent<const Reward&>& onUserEarnedReward;
    AdEvent<>& onAdClosed;

    RewardedAd(const RewardedAd&) = delete;
    RewardedAd& operator=(const RewardedAd&) = delete;
    virtual ~RewardedAd() = default;

    virtual void loadAd(const AdRequest& request) = 0;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;
    virtual void destroy() = 0;

protected:
    explicit RewardedAd(std::shared_ptr<RewardedAdEvents> events)
        : events_(std::move(events)),
          onAdLoaded(events_->loaded),
          onAdFailedToLoad(events_->failedToLoad),
          onAdOpening(events_->opening),
          onAdFailedToShow(events_->failedToShow),
          onUserEarnedReward(events_->userEarnedReward),
          onAdClosed(events_->closed) {}
    const std::shared_ptr<RewardedAdEvents>& events() const { return events_; }
};

class AdNetwork {
public:
    virtual ~AdNetwork() = default;
    // Starts the network; onComplete runs (on any thread) once it is ready. Ad objects
    // may be made and loaded before that.
    virtual void initialize(std::function<void(const InitializationStatus&)> onComplete) = 0;
    virtual std::unique_ptr<InterstitialAd> createInterstitial(const std::string& adUnitId) = 0;
    virtual std::unique_ptr<RewardedAd> createRewarded(const std::string& adUnitId) = 0;
};

// A network where nothing ever loads: every load stays pending, nothing is shown and no
// event is raised. The default, and the desktop's "ads off".
class NullAdNetwork final : public AdNetwork {
public:
    void initialize(std::function<void(const InitializationStatus&)> onComplete) override;
    std::unique_ptr<InterstitialAd> createInterstitial(const std::string& adUnitId) override;
    std::unique_ptr<RewardedAd> createRewarded(const std::string& adUnitId) override;
};

// The installed network.
class Ads {
public:
    // nullptr goes back to the NullAdNetwork.
    static void set(std::shared_ptr<AdNetwork> network);
    static AdNetwork& network();
    static std::shared_ptr<AdNetwork> shared();
};

}  // namespace engine
