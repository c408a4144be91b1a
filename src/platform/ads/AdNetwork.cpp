/*
 * Holds the process's one installed ad network and implements the default that fills no ads.
 * Ads::set() and Ads::shared() both go through installed(), whose mutex guards the pointer while
 * it is swapped or copied. The default's ad objects ignore loads and shows and report that nothing
 * is loaded.
 */
#include "platform/ads/AdNetwork.h"

#include <mutex>

namespace engine {

namespace {

class NullInterstitial final : public InterstitialAd {
public:
    NullInterstitial() : InterstitialAd(std::make_shared<InterstitialAdEvents>()) {}
    void loadAd(const AdRequest&) override {}
    bool isLoaded() const override { return false; }
    void show() override {}
    void destroy() override {
        events()->failedToLoad.clear();
        events()->closed.clear();
    }
};

class NullRewarded final : public RewardedAd {
public:
    NullRewarded() : RewardedAd(std::make_shared<RewardedAdEvents>()) {}
    void loadAd(const AdRequest&) override {}
    bool isLoaded() const override { return false; }
    void show() override {}
    void destroy() override {}
};

struct Installed {
    std::mutex mutex;
    std::shared_ptr<AdNetwork> network = std::make_shared<NullAdNetwork>();
};
// A function-local static is built on first use, so Ads already has a network when other static
// objects are being set up.
Installed& installed() {
    static Installed s;
    return s;
}

}  // namespace

// Completion runs on the caller's thread, before this returns.
void NullAdNetwork::initialize(std::function<void(const InitializationStatus&)> onComplete) {
    if (onComplete) onComplete(InitializationStatus{});
}

std::unique_ptr<InterstitialAd> NullAdNetwork::createInterstitial(const std::string&) {
    return std::make_unique<NullInterstitial>();
}

std::unique_ptr<RewardedAd> NullAdNetwork::createRewarded(const std::string&) {
    return std::make_unique<NullRewarded>();
}

void Ads::set(std::shared_ptr<AdNetwork> network) {
    std::lock_guard lock(installed().mutex);
    installed().network = network ? std::move(network) : std::make_shared<NullAdNetwork>();
}

// The returned reference does not keep the network alive; the pointer from shared() does.
AdNetwork& Ads::network() { return *shared(); }

std::shared_ptr<AdNetwork> Ads::shared() {
    std::lock_guard lock(installed().mutex);
    return installed().network;
}

}  // namespace engine
