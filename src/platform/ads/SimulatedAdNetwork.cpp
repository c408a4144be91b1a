#include "platform/ads/SimulatedAdNetwork.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <random>
#include <vector>

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define GP_AD_EVENTS_ON_CALLER 1
#else
#define GP_AD_EVENTS_ON_CALLER 0
#endif

namespace engine {

namespace {

// The number must fill the whole text: "1.5" passes, "1.5s" and an empty text fail. from_chars
// also reads "inf" and "nan", hence the finite check.
bool parseNumber(const std::string& text, double& out) {
    const char* first = text.data();
    const char* last = first + text.size();
    auto [ptr, ec] = std::from_chars(first, last, out);
    return ec == std::errc() && ptr == last && std::isfinite(out);
}

}  // namespace

std::optional<SimulatedAdSettings> parseSimulatedAdSettings(const std::string& text, SimulatedAdSettings s,
                                                            std::string& error) {
    std::size_t at = 0;
    while (at <= text.size() && !text.empty()) {
        const std::size_t comma = std::min(text.find(',', at), text.size());
        const std::string part = text.substr(at, comma - at);
        at = comma + 1;
        const std::size_t eq = part.find('=');
        if (eq == std::string::npos) {
            error = "ad setting '" + part + "' is not key=value (fill, latency, length, watch)";
            return std::nullopt;
        }
        const std::string key = part.substr(0, eq);
        const std::string value = part.substr(eq + 1);
        double number = 0;
        if (key == "watch") {
            if (value == "full") s.watch = SimulatedAdSettings::Watch::Full;
            else if (value == "close") s.watch = SimulatedAdSettings::Watch::Close;
            else if (value == "fail-show") s.watch = SimulatedAdSettings::Watch::FailShow;
            else {
                error = "ad setting watch=" + value + ": expected full, close or fail-show";
                return std::nullopt;
            }
        } else if (key == "fill" || key == "latency" || key == "length") {
            const double most = key == "fill" ? 1.0 : kMostAdSeconds;
            if (!parseNumber(value, number) || number < 0 || number > most) {
                error = "ad setting " + key + "=" + value +
                        (key == "fill" ? ": expected a share from 0 to 1" : ": expected seconds from 0 to 3600");
                return std::nullopt;
            }
            (key == "fill" ? s.fill : key == "latency" ? s.latency : s.length) = number;
        } else {
            error = "unknown ad setting '" + key + "' (fill, latency, length, watch)";
            return std::nullopt;
        }
        if (comma == text.size()) break;
    }
    return s;
}

// --- the network's state and thread ------------------------------------------------------

class SimulatedAdNetwork::Core {
public:
    // Shared by an ad object, its pending timers and the current show. Just one of the two event
    // pointers is set, matching the format, and the steps tell the kinds apart by it.
    struct Slot {
        AdFormat format;
        enum class State { Idle, Loading, Loaded, Showing } state = State::Idle;
        bool destroyed = false;
        std::shared_ptr<InterstitialAdEvents> interstitial;
        std::shared_ptr<RewardedAdEvents> rewarded;
    };
    enum class Step { Initialized, LoadDone, Opening, PlayedToEnd, Close, FailShow };
    // due is in seconds on the network's clock; order breaks ties, so steps due at the same moment
    // run as scheduled.
    struct Timer {
        double due;
        std::uint64_t order;
        Step step;
        std::shared_ptr<Slot> slot;
        std::string message;
    };
    struct Show {
        std::shared_ptr<Slot> slot;
        double startedAt = 0;
        bool closeAvailable = false;
        bool rewardEarned = false;
    };

    Core(SimulatedAdSettings settings, Clock clock, std::uint64_t seed)
        : settings(settings), clock(clock), start(std::chrono::steady_clock::now()), rng(seed) {
#if GP_AD_EVENTS_ON_CALLER
        // No threads (a page without cross-origin isolation): the stepped clock raises
        // what falls due in advance(), on the caller's thread.
        if (clock == Clock::Stepped) return;
#endif
        worker = std::thread([this] { run(); });
    }
    ~Core() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        settled.notify_all();
        if (worker.joinable()) worker.join();
    }

    // The caller must hold the mutex, since steppedNow is written under it.
    double nowLocked() const {
        if (clock == Clock::Stepped) return steppedNow;
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    // Under the lock.
    void schedule(double due, Step step, std::shared_ptr<Slot> slot, std::string message = {}) {
        timers.push_back({due, nextOrder++, step, std::move(slot), std::move(message)});
        // Stepped, the next advance() raises it.
        if (clock == Clock::RealTime) wake.notify_all();
    }
    bool anyDueLocked() const {
        const double now = nowLocked();
        for (const Timer& t : timers)
            if (t.due <= now) return true;
        return false;
    }

    void load(const std::shared_ptr<Slot>& slot) {
        std::lock_guard lock(mutex);
        if (slot->destroyed || slot->state != Slot::State::Idle) return;  // one ad at a time
        slot->state = Slot::State::Loading;
        schedule(nowLocked() + settings.latency, Step::LoadDone, slot);
    }
    bool isLoaded(const std::shared_ptr<Slot>& slot) const {
        std::lock_guard lock(mutex);
        return !slot->destroyed && slot->state == Slot::State::Loaded;
    }
    void show(const std::shared_ptr<Slot>& slot) {
        std::lock_guard lock(mutex);
        if (slot->destroyed) return;
        const double now = nowLocked();
        if (slot->state != Slot::State::Loaded || current) {
            // An interstitial that is not ready shows nothing and says nothing.
            if (slot->format == AdFormat::Rewarded)
                schedule(now, Step::FailShow, slot, current ? "Another ad is showing." : "The ad is not ready.");
            return;
        }
        if (settings.watch == SimulatedAdSettings::Watch::FailShow) {
            schedule(now, Step::FailShow, slot, "The ad could not be shown.");
            return;
        }
        slot->state = Slot::State::Showing;
        // Set here and not by the worker, so a second show is refused even before anything has
        // been raised for the first.
        current = Show{slot, now, false, false};
        if (slot->format == AdFormat::Rewarded) schedule(now, Step::Opening, slot);
        // An early close never passes PlayedToEnd, so no reward is earned and the close button
        // never appears: with a length of 5 the ad closes after 2.5 seconds.
        if (settings.watch == SimulatedAdSettings::Watch::Close)
            schedule(now + settings.length * 0.5, Step::Close, slot);
        else
            schedule(now + settings.length, Step::PlayedToEnd, slot);
    }
    bool closeShowing() {
        std::lock_guard lock(mutex);
        // The press only schedules the close, so closed is raised on the worker like the other
        // events. On the stepped clock, advance(0) waits until that has happened.
        if (!current || !current->closeAvailable) return false;
        schedule(nowLocked(), Step::Close, current->slot);
        return true;
    }
    void destroy(const std::shared_ptr<Slot>& slot) {
        {
            // Marking the slot and removing its timers stops new steps before the handlers are
            // cleared. The clearing happens with the mutex released, because a handler still
            // running may need it to finish.
            std::lock_guard lock(mutex);
            slot->destroyed = true;
            std::erase_if(timers, [&](const Timer& t) { return t.slot == slot; });
            if (current && current->slot == slot) current.reset();
        }
        // Waits for a raise of these events that is running now.
        if (slot->interstitial) {
            slot->interstitial->failedToLoad.clear();
            slot->interstitial->closed.clear();
        }
        if (slot->rewarded) {
            auto& e = *slot->rewarded;
            e.loaded.clear();
            e.failedToLoad.clear();
            e.opening.clear();
            e.failedToShow.clear();
            e.userEarnedReward.clear();
            e.closed.clear();
        }
    }

    void advance(double seconds) {
        if (clock != Clock::Stepped) return;
        std::unique_lock lock(mutex);
        if (seconds > 0) steppedNow += seconds;
        if (!busy && !anyDueLocked()) return;
        advancing = true;
        if (!worker.joinable()) {
            while (!stopping && raiseNextDue(lock)) {
            }
            advancing = false;
            return;
        }
        wake.notify_all();
        settled.wait(lock, [&] { return stopping || (!busy && !anyDueLocked()); });
        advancing = false;
    }

    // Under the lock: the timer due first (of those due together, the first scheduled).
    std::vector<Timer>::iterator earliest() {
        return std::min_element(timers.begin(), timers.end(), [](const Timer& a, const Timer& b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
    }

    // Under the lock: raises the first timer that is due
    // (the lock is let go while the event is raised). False when none is.
    bool raiseNextDue(std::unique_lock<std::mutex>& lock) {
        auto next = earliest();
        if (next == timers.end() || next->due > nowLocked()) return false;
        Timer t = std::move(*next);
        timers.erase(next);
        busy = true;
        raisingDue = t.due;
        std::function<void()> raise = apply(t);
        lock.unlock();
        if (raise) raise();
        lock.lock();
        busy = false;
        return true;
    }

    // The network's thread: raises whatever falls due, in order of time and scheduling.
    void run() {
        std::unique_lock lock(mutex);
        for (;;) {
            if (stopping) return;
            // Stepped, events are raised only within an advance().
            const bool mayRaise = clock == Clock::RealTime || advancing;
            if (mayRaise && raiseNextDue(lock)) continue;
            settled.notify_all();
            auto next = earliest();
            if (next == timers.end() || clock == Clock::Stepped)
                wake.wait(lock);
            else
                wake.wait_until(lock, start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                  std::chrono::duration<double>(next->due)));
        }
    }

    // Under the lock: the state change of a step, and the raise that follows it.
    std::function<void()> apply(const Timer& t) {
        // This step has no slot, so it comes before the slot check. Taking the callback out of
        // initDone makes it run once; the reset is explicit because a moved-from std::function is
        // unspecified.
        if (t.step == Step::Initialized) {
            auto done = std::move(initDone);
            initDone = nullptr;
            return done ? std::function<void()>([done] { done(InitializationStatus{}); }) : nullptr;
        }
        const std::shared_ptr<Slot>& slot = t.slot;
        if (!slot || slot->destroyed) return nullptr;
        // The raises capture these shared pointers, so the events stay alive after the lock is
        // released even if the ad object goes.
        auto inter = slot->interstitial;
        auto rew = slot->rewarded;
        switch (t.step) {
            case Step::LoadDone: {
                if (slot->state != Slot::State::Loading) return nullptr;
                // The draw is from 0 up to but not including 1, so a fill of 1 always loads and 0
                // never does; with 0.3 a draw of 0.29 loads and 0.3 fails. Each answer takes one
                // draw from the seeded generator.
                const double draw = std::uniform_real_distribution<double>(0.0, 1.0)(rng);
                if (draw < settings.fill) {
                    slot->state = Slot::State::Loaded;
                    if (rew) return [rew] { rew->loaded.raise(); };
                    // An interstitial raises nothing here; the game learns of it through isLoaded.
                    return nullptr;
                }
                slot->state = Slot::State::Idle;
                const LoadAdError error{"No fill."};
                if (rew) return [rew, error] { rew->failedToLoad.raise(error); };
                return [inter, error] { inter->failedToLoad.raise(error); };
            }
            case Step::Opening:
                return rew ? std::function<void()>([rew] { rew->opening.raise(); }) : nullptr;
            case Step::PlayedToEnd: {
                if (!current || current->slot != slot) return nullptr;
                current->closeAvailable = true;
                // Counted from the step's own due time, so a large advance stays exact: with
                // length 5 and autoClose 2, a show at 0 followed by advance(10) ends playing at 5,
                // closes at 7 and raises both before returning.
                if (settings.autoClose >= 0) schedule(t.due + settings.autoClose, Step::Close, slot);
                if (!rew) return nullptr;
                current->rewardEarned = true;
                return [rew] { rew->userEarnedReward.raise(Reward{}); };
            }
            case Step::Close: {
                if (!current || current->slot != slot) return nullptr;
                current.reset();
                slot->state = Slot::State::Idle;
                if (rew) return [rew] { rew->closed.raise(); };
                return [inter] { inter->closed.raise(); };
            }
            case Step::FailShow: {
                const AdError error{t.message};
                return rew ? std::function<void()>([rew, error] { rew->failedToShow.raise(error); }) : nullptr;
            }
            case Step::Initialized: break;
        }
        return nullptr;
    }

    const SimulatedAdSettings settings;
    const Clock clock;
    const std::chrono::steady_clock::time_point start;

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable settled;
    std::vector<Timer> timers;
    std::uint64_t nextOrder = 0;
    bool stopping = false;
    bool busy = false;
    bool advancing = false;  // stepped: an advance() waits for the events due by its time
    double steppedNow = 0;
    double raisingDue = 0;  // the due time of the event being raised
    std::optional<Show> current;
    std::mt19937_64 rng;
    std::function<void(const InitializationStatus&)> initDone;
    std::thread worker;  // last: it starts once everything above exists
};

// --- the ad objects ------------------------------------------------------------------------

namespace {

using Core = SimulatedAdNetwork::Core;

// Either kind of ad over its slot of the network's core; the slot holds the events of
// its kind.
template <class Ad>
class SimulatedAd final : public Ad {
public:
    template <class Events>
    SimulatedAd(std::shared_ptr<Core> core, std::shared_ptr<Core::Slot> slot, std::shared_ptr<Events> events)
        : Ad(std::move(events)), core_(std::move(core)), slot_(std::move(slot)) {}
    ~SimulatedAd() override { destroy(); }
    void loadAd(const AdRequest&) override { core_->load(slot_); }
    bool isLoaded() const override { return core_->isLoaded(slot_); }
    void show() override { core_->show(slot_); }
    void destroy() override { core_->destroy(slot_); }

private:
    std::shared_ptr<Core> core_;
    std::shared_ptr<Core::Slot> slot_;
};

}  // namespace

// --- the network -----------------------------------------------------------------------------

SimulatedAdNetwork::SimulatedAdNetwork(SimulatedAdSettings settings, Clock clock, std::uint64_t seed)
    : core_(std::make_shared<Core>(settings, clock, seed)) {}

SimulatedAdNetwork::~SimulatedAdNetwork() = default;

void SimulatedAdNetwork::initialize(std::function<void(const InitializationStatus&)> onComplete) {
    // schedule and nowLocked need the mutex held. The callback runs on the worker, not inside this
    // call, and a second call before then replaces it.
    std::lock_guard lock(core_->mutex);
    core_->initDone = std::move(onComplete);
    core_->schedule(core_->nowLocked(), Core::Step::Initialized, nullptr);
}

std::unique_ptr<InterstitialAd> SimulatedAdNetwork::createInterstitial(const std::string&) {
    auto slot = std::make_shared<Core::Slot>();
    slot->format = AdFormat::Interstitial;
    slot->interstitial = std::make_shared<InterstitialAdEvents>();
    // Copied before slot is moved away below. Ad and slot must share one events object, as the
    // worker raises through the slot.
    auto events = slot->interstitial;
    return std::make_unique<SimulatedAd<InterstitialAd>>(core_, std::move(slot), std::move(events));
}

std::unique_ptr<RewardedAd> SimulatedAdNetwork::createRewarded(const std::string&) {
    auto slot = std::make_shared<Core::Slot>();
    slot->format = AdFormat::Rewarded;
    slot->rewarded = std::make_shared<RewardedAdEvents>();
    auto events = slot->rewarded;
    return std::make_unique<SimulatedAd<RewardedAd>>(core_, std::move(slot), std::move(events));
}

void SimulatedAdNetwork::advance(double seconds) { core_->advance(seconds); }

double SimulatedAdNetwork::now() const {
    std::lock_guard lock(core_->mutex);
    return core_->nowLocked();
}

double SimulatedAdNetwork::eventTime() const {
    std::lock_guard lock(core_->mutex);
    return core_->raisingDue;
}

std::optional<SimulatedAdNetwork::Showing> SimulatedAdNetwork::showing() const {
    std::lock_guard lock(core_->mutex);
    if (!core_->current) return std::nullopt;
    // Everything is copied under one lock, so the fields fit together. elapsed keeps growing past
    // length while the ad waits to be closed.
    const Core::Show& s = *core_->current;
    Showing out;
    out.format = s.slot->format;
    out.elapsed = core_->nowLocked() - s.startedAt;
    out.length = core_->settings.length;
    out.closeAvailable = s.closeAvailable;
    out.rewardEarned = s.rewardEarned;
    return out;
}

bool SimulatedAdNetwork::closeShowing() { return core_->closeShowing(); }

const SimulatedAdSettings& SimulatedAdNetwork::settings() const { return core_->settings; }

std::thread::id SimulatedAdNetwork::eventThread() const { return core_->worker.get_id(); }

}  // namespace engine
