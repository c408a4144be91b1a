/*
 * Plays an ad network whose answers come from explicit calls, and logs what is asked of it.
 * Creating an ad object adds a Record to records_, and the object's load, show and destroy update
 * that Record through the function built by callsOf(). The queries and the raise methods then act
 * on the newest Record of a format. mutex_ is released before an event is raised or a callback
 * runs, so handlers may call back into the network. Ad objects keep a plain reference to the
 * network, which must outlive them.
 */
#include "platform/ads/ScriptedAdNetwork.h"

namespace engine {

// Owned jointly by the network's list and the ad object, so the counts can still be read after the
// ad object is gone. Just one of interstitial and rewarded is set, matching format; the other
// stays null.
struct ScriptedAdNetwork::Record {
    AdFormat format;
    std::string adUnitId;
    int loads = 0;
    int shows = 0;
    bool loaded = false;
    bool destroyed = false;
    std::shared_ptr<InterstitialAdEvents> interstitial;
    std::shared_ptr<RewardedAdEvents> rewarded;
};

namespace {

class ScriptedInterstitial final : public InterstitialAd {
public:
    // The base class is initialised before the members, so record->interstitial is read before
    // record is moved into record_.
    ScriptedInterstitial(ScriptedAdNetwork& network, std::shared_ptr<ScriptedAdNetwork::Record> record,
                         std::function<void(const char*)> call)
        : InterstitialAd(record->interstitial), network_(network), record_(std::move(record)), call_(std::move(call)) {}
    void loadAd(const AdRequest&) override { call_("load"); }
    bool isLoaded() const override { return network_.isLoaded(AdFormat::Interstitial) && !record_->destroyed; }
    void show() override { call_("show"); }
    void destroy() override {
        // The record is marked destroyed before the handlers go, so isLoaded() is already false
        // while clear() waits for a raise on another thread.
        call_("destroy");
        onAdFailedToLoad.clear();
        onAdClosed.clear();
    }

private:
    ScriptedAdNetwork& network_;
    std::shared_ptr<ScriptedAdNetwork::Record> record_;
    std::function<void(const char*)> call_;
};

class ScriptedRewarded final : public RewardedAd {
public:
    ScriptedRewarded(ScriptedAdNetwork& network, std::shared_ptr<ScriptedAdNetwork::Record> record,
                     std::function<void(const char*)> call)
        : RewardedAd(record->rewarded), network_(network), record_(std::move(record)), call_(std::move(call)) {}
    void loadAd(const AdRequest&) override { call_("load"); }
    bool isLoaded() const override { return network_.isLoaded(AdFormat::Rewarded) && !record_->destroyed; }
    void show() override { call_("show"); }
    void destroy() override {
        call_("destroy");
        // These three events carry no arguments and so share one type; the others each have their
        // own type and are cleared singly.
        for (auto* e : {&onAdLoaded, &onAdOpening, &onAdClosed}) e->clear();
        onAdFailedToLoad.clear();
        onAdFailedToShow.clear();
        onUserEarnedReward.clear();
    }

private:
    ScriptedAdNetwork& network_;
    std::shared_ptr<ScriptedAdNetwork::Record> record_;
    std::function<void(const char*)> call_;
};

}  // namespace

void ScriptedAdNetwork::log(std::string call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
}

void ScriptedAdNetwork::initialize(std::function<void(const InitializationStatus&)> onComplete) {
    log("initialize");
    std::lock_guard lock(mutex_);
    // Only stored here: completeInitialization() decides when it runs. A second initialize()
    // before that replaces the first callback.
    initDone_ = std::move(onComplete);
}

void ScriptedAdNetwork::completeInitialization() {
    std::function<void(const InitializationStatus&)> done;
    {
        std::lock_guard lock(mutex_);
        // Swapping takes the callback out, so it runs once and a repeated call does nothing.
        done.swap(initDone_);
    }
    if (done) done(InitializationStatus{});
}

// Counts the calls; a load is answered at once when the network fills at once (a
// rewarded ad says so through its loaded event) and a show uses the ad up.
std::function<void(const char*)> ScriptedAdNetwork::callsOf(std::weak_ptr<Record> weak, AdFormat format) {
    // The leading space joins the kind to the verb, giving log entries such as "load rewarded".
    const char* kind = format == AdFormat::Rewarded ? " rewarded" : " interstitial";
    return [this, weak, format, kind](const char* what) {
        // The ad object making this call holds the record itself, so the weak pointer can still be
        // locked.
        auto r = weak.lock();
        log(std::string(what) + kind);
        const std::string call = what;
        bool answer = false;
        {
            std::lock_guard lock(mutex_);
            if (call == "load") {
                ++r->loads;
                // A load while an ad is already held is counted but not answered. With fillAtOnce
                // on, two loads in a row give loads = 2 and one loaded event; after a show clears
                // the flag, the next load is answered again.
                answer = fillAtOnce && !r->loaded;
                if (answer) r->loaded = true;
            } else if (call == "show") {
                ++r->shows;
                r->loaded = false;
            } else if (call == "destroy") {
                r->destroyed = true;
            }
        }
        // An interstitial's record has no rewarded events, so its immediate fill shows only
        // through isLoaded().
        if (answer && r->rewarded) r->rewarded->loaded.raise();
        if (call == "show" && onShow) onShow(format);
    };
}

std::unique_ptr<InterstitialAd> ScriptedAdNetwork::createInterstitial(const std::string& adUnitId) {
    log("createInterstitial " + adUnitId);
    auto record = std::make_shared<Record>();
    record->format = AdFormat::Interstitial;
    record->adUnitId = adUnitId;
    record->interstitial = std::make_shared<InterstitialAdEvents>();
    // The observers are set before the ad object is returned, so its very first subscription is
    // logged too.
    record->interstitial->failedToLoad.setSubscribeObserver([this] { log("subscribe interstitial failedToLoad"); });
    record->interstitial->closed.setSubscribeObserver([this] { log("subscribe interstitial closed"); });
    {
        std::lock_guard lock(mutex_);
        records_.push_back(record);
    }
    return std::make_unique<ScriptedInterstitial>(*this, record, callsOf(record, AdFormat::Interstitial));
}

std::unique_ptr<RewardedAd> ScriptedAdNetwork::createRewarded(const std::string& adUnitId) {
    log("createRewarded " + adUnitId);
    auto record = std::make_shared<Record>();
    record->format = AdFormat::Rewarded;
    record->adUnitId = adUnitId;
    record->rewarded = std::make_shared<RewardedAdEvents>();
    auto& e = *record->rewarded;
    e.loaded.setSubscribeObserver([this] { log("subscribe rewarded loaded"); });
    e.failedToLoad.setSubscribeObserver([this] { log("subscribe rewarded failedToLoad"); });
    e.opening.setSubscribeObserver([this] { log("subscribe rewarded opening"); });
    e.failedToShow.setSubscribeObserver([this] { log("subscribe rewarded failedToShow"); });
    e.userEarnedReward.setSubscribeObserver([this] { log("subscribe rewarded userEarnedReward"); });
    e.closed.setSubscribeObserver([this] { log("subscribe rewarded closed"); });
    {
        std::lock_guard lock(mutex_);
        records_.push_back(record);
    }
    return std::make_unique<ScriptedRewarded>(*this, record, callsOf(record, AdFormat::Rewarded));
}

std::vector<std::string> ScriptedAdNetwork::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

void ScriptedAdNetwork::clearCalls() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}

std::shared_ptr<ScriptedAdNetwork::Record> ScriptedAdNetwork::latest(AdFormat format) const {
    std::lock_guard lock(mutex_);
    // Records are appended as ads are created, so the search from the back finds the newest, even
    // if it is destroyed.
    for (auto it = records_.rbegin(); it != records_.rend(); ++it)
        if ((*it)->format == format) return *it;
    return nullptr;
}

int ScriptedAdNetwork::loadRequests(AdFormat format) const {
    auto r = latest(format);
    std::lock_guard lock(mutex_);
    // Counts belong to one ad object: after two loads, creating another ad of the same format
    // brings this back to 0.
    return r ? r->loads : 0;
}

int ScriptedAdNetwork::shows(AdFormat format) const {
    auto r = latest(format);
    std::lock_guard lock(mutex_);
    return r ? r->shows : 0;
}

std::string ScriptedAdNetwork::adUnitId(AdFormat format) const {
    auto r = latest(format);
    // Read without the lock because the identifier is set before the record joins the list and
    // does not change afterwards.
    return r ? r->adUnitId : std::string();
}

bool ScriptedAdNetwork::destroyed(AdFormat format) const {
    auto r = latest(format);
    std::lock_guard lock(mutex_);
    return r && r->destroyed;
}

// Changes the flag silently; finishLoad() is the call that also raises the matching event.
void ScriptedAdNetwork::setLoaded(AdFormat format, bool loaded) {
    auto r = latest(format);
    std::lock_guard lock(mutex_);
    if (r) r->loaded = loaded;
}

bool ScriptedAdNetwork::isLoaded(AdFormat format) const {
    auto r = latest(format);
    std::lock_guard lock(mutex_);
    // destroy leaves the loaded flag as it was, so both flags have to be tested.
    return r && r->loaded && !r->destroyed;
}

void ScriptedAdNetwork::finishLoad(AdFormat format, bool filled, const std::string& error) {
    auto r = latest(format);
    if (!r) return;
    // The flag is set before the event, so a handler that asks isLoaded() sees the outcome. A
    // filled interstitial raises nothing, since it has no loaded event.
    setLoaded(format, filled);
    if (format == AdFormat::Rewarded) {
        if (filled) r->rewarded->loaded.raise();
        else r->rewarded->failedToLoad.raise(LoadAdError{error});
    } else if (!filled) {
        r->interstitial->failedToLoad.raise(LoadAdError{error});
    }
}

void ScriptedAdNetwork::raiseOpening() {
    if (auto r = latest(AdFormat::Rewarded)) r->rewarded->opening.raise();
}

void ScriptedAdNetwork::raiseFailedToShow(const std::string& message) {
    if (auto r = latest(AdFormat::Rewarded)) r->rewarded->failedToShow.raise(AdError{message});
}

void ScriptedAdNetwork::raiseUserEarnedReward() {
    if (auto r = latest(AdFormat::Rewarded)) r->rewarded->userEarnedReward.raise(Reward{});
}

void ScriptedAdNetwork::raiseClosed(AdFormat format) {
    auto r = latest(format);
    if (!r) return;
    // Cleared before the event because a closed handler may load the next ad. With fillAtOnce on,
    // that load finds the flag false, is answered and sets it to true; clearing afterwards would
    // lose the new ad.
    setLoaded(format, false);
    if (format == AdFormat::Rewarded) r->rewarded->closed.raise();
    else r->interstitial->closed.raise();
}

}  // namespace engine
