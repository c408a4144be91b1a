#pragma once
// The ad manager: interstitial and rewarded ads.
#include <functional>

#include "core/Singleton.h"

class ADManager : public Singleton<ADManager> {
public:
    // Asks for a rewarded ad for a reward type: 0 punch upgrade, 1 gold upgrade, 2 the
    // tripled level reward. The caller hears back only through its grant, called once the
    // player has earned the reward; when no ad is shown nothing happens. Returns whether
    // the request went to an ad (false: no ad will be shown, no grant will come).
    bool rewardShow(int _type);

    // A level ended: counts it for the interstitial ads. (No interstitial is shown until
    // the ad network is wired in.)
    void InterstitialAdShowEndGame();

    // Who shows the rewarded ads until the ad network is wired in: receives the reward
    // type of each request; whoever shows the ad calls the grant of that type when the
    // player has earned it. Empty (the default): no ad is shown.
    static inline std::function<void(int _type)> rewardRequestHook;
};
