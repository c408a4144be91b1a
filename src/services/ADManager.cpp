/*
 * Keeps an interstitial and a rewarded ad loaded and shows them on request. start creates both and
 * routes their events through the scene's frame queue to the handlers, which request the next ad
 * and update the show state. A rewarded show is described by showOpen_, showType_, showGranted_
 * and closedAt_: the reward event leads to grant, while a failure to show, or a closed ad whose
 * reward stays away too long, leads to missed. update watches for that last case, since closing
 * and reward may arrive in either order.
 */
#include "services/ADManager.h"

#include "platform/ads/HandOver.h"
#include "platform/device/LocalClock.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "ui/UIManager.h"

namespace {

// Minimum age of the last load request before a failed show attempt sends another.
constexpr auto kReloadAfter = std::chrono::seconds(10);

std::string trimmed(const std::string& s) {
    const char* space = " \t\n\r\f\v";
    const std::size_t first = s.find_first_not_of(space);
    if (first == std::string::npos) return {};
    // The length runs from the first to the last non-space character: " ab " has them at 1 and 2,
    // so two characters are kept. Text of nothing but spaces has already returned empty.
    return s.substr(first, s.find_last_not_of(space) - first + 1);
}

void log(std::string_view text) { engine::Log::info(text); }

// The live manager behind a life token, or nullptr once it is gone (frame thread only).
ADManager* alive(const std::shared_ptr<engine::Life>& life) { return static_cast<ADManager*>(life->target); }

}  // namespace

// Copies just the two ids. The ad objects stay with the original, so destroying the copy does not
// destroy ads still in use.
ADManager::ADManager(const ADManager& other)
    : Singleton<ADManager>(other), InterstitialId(other.InterstitialId), adUnitId(other.adUnitId) {}

ADManager::~ADManager() { destroyAds(); }

void ADManager::start() {
    network_ = engine::Ads::shared();
    engine::FrameQueue& queue = scene().frameQueue();
    // The callbacks hold this token and not the manager itself, because a queued event can run
    // after the manager is gone; alive then yields nullptr and the event is dropped.
    const std::shared_ptr<engine::Life> self = life();
    using engine::AdError;
    using engine::LoadAdError;
    using engine::Reward;

    network_->initialize([](const engine::InitializationStatus&) {});

    // Handlers are attached before the first request so that even a very quick failure is heard.
    interstitial = network_->createInterstitial(trimmed(InterstitialId));
    interstitial->onAdFailedToLoad += engine::handOver<const LoadAdError&>(queue, [self](LoadAdError e) {
        if (ADManager* m = alive(self)) m->HandleOnAdFailedToLoad(e);
    });
    interstitial->onAdClosed += engine::handOver<>(queue, [self] {
        if (ADManager* m = alive(self)) m->HandleOnAdClosed();
    });
    RequestAdsInterstial();

    rewardIntialize();
}

void ADManager::rewardIntialize() {
    // A repeated call replaces the rewarded ad, so the old one is destroyed before its pointer is
    // overwritten.
    if (rewardedAd) {
        rewardedAd->destroy();
        rewardedAd.reset();
    }
    engine::FrameQueue& queue = scene().frameQueue();
    const std::shared_ptr<engine::Life> self = life();
    using engine::AdError;
    using engine::LoadAdError;
    using engine::Reward;

    rewardedAd = network_->createRewarded(trimmed(adUnitId));
    rewardedAd->onAdLoaded += engine::handOver<>(queue, [self] {
        if (ADManager* m = alive(self)) m->HandleRewardedAdLoaded();
    });
    rewardedAd->onAdFailedToLoad += engine::handOver<const LoadAdError&>(queue, [self](LoadAdError e) {
        if (ADManager* m = alive(self)) m->HandleRewardedAdFailedToLoad(e);
    });
    rewardedAd->onAdOpening += engine::handOver<>(queue, [self] {
        if (ADManager* m = alive(self)) m->HandleRewardedAdOpening();
    });
    rewardedAd->onAdFailedToShow += engine::handOver<const AdError&>(queue, [self](AdError e) {
        if (ADManager* m = alive(self)) m->HandleRewardedAdFailedToShow(e);
    });
    rewardedAd->onUserEarnedReward += engine::handOver<const Reward&>(queue, [self](Reward r) {
        if (ADManager* m = alive(self)) m->HandleUserEarnedReward(r);
    });
    rewardedAd->onAdClosed += engine::handOver<>(queue, [self] {
        if (ADManager* m = alive(self)) m->HandleRewardedAdClosed();
    });
    RequestAdsReward();
}

void ADManager::RequestAdsInterstial() {
    std::lock_guard hold(lock_);
    // An ad that is already loaded is kept. A request still under way is not noticed here; callers
    // that may repeat quickly compare the request time first.
    if (!interstitial || interstitial->isLoaded()) return;
    const engine::AdRequest request;
    interstitial->loadAd(request);
    requestTimeGecis = engine::LocalClock::now();
}

void ADManager::RequestAdsReward() {
    std::lock_guard hold(lock_);
    if (!rewardedAd || rewardedAd->isLoaded()) return;
    log("Reklamm isteiği tamam");
    requestTime = engine::LocalClock::now();
    const engine::AdRequest request;
    rewardedAd->loadAd(request);
}

void ADManager::InterstitialAdShowEndGame() {
    log("Reklamm i0");
    // GecisReklamiGoster and RequestAdsInterstial take lock_ again on the same thread, so it has
    // to be a recursive mutex.
    std::lock_guard hold(lock_);
    // Calls take turns: one sets the flag, the next clears it and tries to show an ad. The turn is
    // used up even when no ad is loaded.
    if (ShowInterstitialAds) {
        log("Reklamm i1");
        ShowInterstitialAds = false;
        log("Reklamm i2");
        GecisReklamiGoster();
    } else {
        ShowInterstitialAds = true;
    }
}

void ADManager::GecisReklamiGoster() {
    if (interstitial && interstitial->isLoaded()) {
        log("Reklamm i3");
        interstitial->show();
        return;
    }
    log("Reklamm i4");
    std::lock_guard hold(lock_);
    // Until ten seconds have passed since the last request nothing is sent, which leaves a slow
    // load time to finish.
    if (engine::LocalClock::now() > requestTimeGecis + kReloadAfter) RequestAdsInterstial();
}

void ADManager::rewardShow(int _type) {
    std::lock_guard hold(lock_);
    log("Reklamm 0");
    if (!rewardShowBool) {
        // Another rewarded ad is on screen. Its own end answers a caller of the same
        // reward; any other caller hears at once that nothing comes of this request.
        if (!(showOpen_ && showType_ == _type)) missed(_type, true);
        return;
    }
    log("Reklamm 1");
    type = _type;
    if (rewardedAd && rewardedAd->isLoaded()) {
        // All show state is set before show(), so an event it sets off finds the new values. A
        // closedAt_ of -1 means the ad has not closed yet.
        rewardShowBool = false;
        showOpen_ = true;
        showType_ = _type;
        showGranted_ = false;
        closedAt_ = -1;
        log("Reklamm 1.2;");
        rewardedAd->show();
        return;
    }
    log("Reklamm 1.33");
    // With no ad ready the caller hears of the miss whatever happens here. If the last request is
    // 4 seconds old nothing is sent; at 11 seconds a new one goes out.
    if (engine::LocalClock::now() > requestTime + kReloadAfter) RequestAdsReward();
    missed(_type, true);
}

// --- the network's events, on the frame thread -------------------------------------------

void ADManager::HandleOnAdFailedToLoad(const engine::LoadAdError& args) {
    RequestAdsInterstial();
    log("Reklamm failedToload " + args.getMessage());
}

void ADManager::HandleOnAdClosed() { RequestAdsInterstial(); }

void ADManager::HandleRewardedAdLoaded() { log("Reklamm HandleRewardedAdLoaded event received"); }

void ADManager::HandleRewardedAdFailedToLoad(const engine::LoadAdError& args) {
    RequestAdsReward();
    rewardShowBool = true;
    log("Reklamm failedToload " + args.getMessage());
}

void ADManager::HandleRewardedAdOpening() { log("Reklamm HandleRewardedAdOpening event received"); }

void ADManager::HandleRewardedAdFailedToShow(const engine::AdError& args) {
    log("Reklamm HandleRewardedAdFailedToShow event received with message: " + args.getMessage());
    rewardShowBool = true;
    // After a grant the player already has the reward, so no miss is reported.
    if (showOpen_ && !showGranted_) {
        showOpen_ = false;
        missed(showType_, false);
    }
}

void ADManager::HandleUserEarnedReward(const engine::Reward&) {
    // One grant per show, whether the closed event came first or the reward is reported
    // twice; a reward after its show was given up grants nothing.
    if (showOpen_ && !showGranted_) {
        showGranted_ = true;
        // If the ad had already closed, nothing more is expected and the show ends here. Otherwise
        // it stays open until HandleRewardedAdClosed sees showGranted_.
        if (closedAt_ >= 0) showOpen_ = false;
        grant();
    }
    rewardShowBool = true;
    log("Reklamm YeahThisIs");
}

void ADManager::HandleRewardedAdClosed() {
    RequestAdsReward();
    rewardShowBool = true;
    log("Reklamm Reklam kapatıldı");
    // A show that has already been answered, for example by a failure, must not start the wait for
    // a late reward.
    if (!showOpen_) return;
    if (showGranted_)
        showOpen_ = false;
    else
        closedAt_ = scene().time().unscaledTime;  // the reward may still be on its way
}

void ADManager::update() {
    // Runs the wait only for a show that has closed without a reward; before closing there is no
    // time limit.
    if (!showOpen_ || showGranted_ || closedAt_ < 0) return;
    // The tiny addend absorbs rounding, so a wait of exactly kLateRewardSeconds is not stretched
    // by another frame.
    if (scene().time().unscaledTime - closedAt_ + 1e-9 < kLateRewardSeconds) return;
    showOpen_ = false;
    missed(showType_, false);
}

void ADManager::onDestroy() { destroyAds(); }

// --- grants ------------------------------------------------------------------------------

void ADManager::grant() {
    engine::Ref<UIManager> ui = UIManager::Instance();
    if (!ui) return;
    // The codes are those passed to rewardShow; an unknown one grants nothing and raises no error.
    switch (type) {
        case 2: ui->GiftAnimation(); break;
        case 1: ui->GoldLevelUpRewarded(); break;
        case 0: ui->BoxLevelUpRewarded(); break;
        default: break;
    }
}

void ADManager::missed(int _type, bool duringRequest) {
    // Captures just the number and looks the UIManager up when it runs, so a posted call does not
    // depend on this manager, or on that UI, still existing.
    auto tell = [_type] {
        if (engine::Ref<UIManager> ui = UIManager::Instance()) ui->RewardedAdMissed(_type);
    };
    // A request answered at once is heard at the start of the next frame, after the
    // caller has finished its own steps (it may still be disabling its buttons).
    if (duringRequest)
        scene().frameQueue().post(tell);
    else
        tell();
}

// Reached from both onDestroy and the destructor; resetting each pointer makes the second call do
// nothing.
void ADManager::destroyAds() {
    if (interstitial) {
        interstitial->destroy();
        interstitial.reset();
    }
    if (rewardedAd) {
        rewardedAd->destroy();
        rewardedAd.reset();
    }
}
