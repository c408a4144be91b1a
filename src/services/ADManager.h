#pragma once
// The ad manager: the game's interstitial ad, tried at every second level end, and its
// rewarded ad, watched by choice for an upgrade or the tripled level reward. It keeps
// one ad of each kind loading or loaded ahead of time through the installed ad network
// (engine::Ads) and turns an earned reward into the matching grant of the interface
// manager. The network's events are handed over to the frame thread before any
// handler runs.
#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#include "core/Singleton.h"
#include "platform/ads/AdNetwork.h"

#ifndef GP_INTERSTITIAL_AD_UNIT
#define GP_INTERSTITIAL_AD_UNIT "glasspunch-interstitial"
#endif
#ifndef GP_REWARDED_AD_UNIT
#define GP_REWARDED_AD_UNIT "glasspunch-rewarded"
#endif

class ADManager : public Singleton<ADManager> {
public:
    using DateTime = std::chrono::system_clock::time_point;

    std::shared_ptr<engine::InterstitialAd> interstitial;
    std::shared_ptr<engine::RewardedAd> rewardedAd;
    std::string InterstitialId = GP_INTERSTITIAL_AD_UNIT;  // ad unit of the interstitial (a build setting)
    std::string adUnitId = GP_REWARDED_AD_UNIT;            // ad unit of the rewarded ad
    DateTime requestTimeGecis{};  // when the last interstitial load was asked for (device clock)
    bool ShowInterstitialAds = false;  // the next level end tries an interstitial
    bool rewardShowBool = true;        // a rewarded show may start
    DateTime requestTime{};            // when the last rewarded load was asked for
    int type = 0;                      // reward type of the last accepted rewarded request

    ADManager() = default;
    // Managers are never cloned; a copy takes the settings, not the ad objects.
    ADManager(const ADManager& other);
    ~ADManager() override;

    // Called at every end of a level, won or lost: every second one tries an interstitial.
    void InterstitialAdShowEndGame();
    // Asks for a rewarded ad for a reward type: 0 punch upgrade, 1 gold upgrade, 2 the
    // tripled level reward. The grant of that type follows once the player has earned the
    // reward. When nothing will grant it (no ad loaded, another ad on screen, the ad fails
    // to show or is closed before its end) the interface manager hears so through
    // UIManager::RewardedAdMissed, within a frame of this manager knowing it.
    void rewardShow(int _type);

    void rewardIntialize();
    void RequestAdsInterstial();
    void RequestAdsReward();
    void GecisReklamiGoster();

    void HandleOnAdFailedToLoad(const engine::LoadAdError& args);
    void HandleOnAdClosed();
    void HandleRewardedAdLoaded();
    void HandleRewardedAdFailedToLoad(const engine::LoadAdError& args);
    void HandleRewardedAdOpening();
    void HandleRewardedAdFailedToShow(const engine::AdError& args);
    void HandleUserEarnedReward(const engine::Reward& args);
    void HandleRewardedAdClosed();

    // A rewarded show was started and has neither granted its reward nor been given up.
    bool rewardedShowOpen() const { return showOpen_; }

    // How long a rewarded ad that closed without its reward waits for a late reward
    // event (some networks raise "closed" first) before it counts as not watched.
    static constexpr double kLateRewardSeconds = 0.5;

protected:
    // Before the first frame: initialises the network, makes both ad objects and loads
    // one ad of each kind.
    void start() override;
    // A rewarded ad closed without its reward is given up once the late reward's wait is over.
    void update() override;
    void onDestroy() override;

private:
    void grant();
    void missed(int _type, bool duringRequest);
    void destroyAds();

    std::recursive_mutex lock_;  // the manager lock
    std::shared_ptr<engine::AdNetwork> network_;

    // The rewarded show in progress (frame thread only).
    bool showOpen_ = false;
    int showType_ = 0;
    bool showGranted_ = false;
    double closedAt_ = -1;  // unscaled game time of its closed event, -1 before
};
