#pragma once
// The desktop's ad network: ads that load after a latency with a fill rate, and a shown
// ad that plays for a length and can then be closed. The game draws the ad on screen
// from showing(); the network only keeps its time and raises its events, on a thread of
// its own as a phone's ad network does.
//
// Two clocks: RealTime (the window: the network's thread wakes when something is due)
// and Stepped (headless runs and tests: time moves only through advance(), which
// returns once every event due by then has been raised, so a run repeats exactly).
// Stepped, the thread is woken only by an advance() that makes something due: an
// event is never raised between two advances, and a frame with nothing due costs no
// trip to the thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/ads/AdNetwork.h"

namespace engine {

struct SimulatedAdSettings {
    // How the simulated viewer watches a shown ad: to the end, closed early, or the ad
    // fails to show.
    enum class Watch { Full, Close, FailShow };

    double fill = 1.0;     // share of loads that bring an ad (0..1)
    double latency = 1.0;  // seconds from a load request to its answer
    double length = 5.0;   // seconds an ad plays before it can be closed
    Watch watch = Watch::Full;
    // Seconds after the close button appears that the viewer closes the ad by itself;
    // below 0 the ad stays until closeShowing() (a player's click).
    double autoClose = -1;
};

// The longest latency and ad length the simulated network takes, in seconds (an hour:
// far beyond any real ad, and short enough that every run's ads come to an end).
inline constexpr double kMostAdSeconds = 3600.0;

// Reads "fill=F,latency=S,length=S,watch=full|close|fail-show" (each part optional, in
// any order) over the given defaults. Empty with a one-line error on a bad part (a
// latency or length beyond kMostAdSeconds is one).
std::optional<SimulatedAdSettings> parseSimulatedAdSettings(const std::string& text, SimulatedAdSettings defaults,
                                                            std::string& error);

class SimulatedAdNetwork final : public AdNetwork {
public:
    enum class Clock { RealTime, Stepped };

    SimulatedAdNetwork(SimulatedAdSettings settings, Clock clock, std::uint64_t seed = 1);
    ~SimulatedAdNetwork() override;

    void initialize(std::function<void(const InitializationStatus&)> onComplete) override;
    std::unique_ptr<InterstitialAd> createInterstitial(const std::string& adUnitId) override;
    std::unique_ptr<RewardedAd> createRewarded(const std::string& adUnitId) override;

    // Stepped clock: moves the network's time on by seconds and returns once everything
    // due by then has been raised. Does nothing on the real-time clock.
    void advance(double seconds);
    // Seconds on the network's clock.
    double now() const;
    // For a handler on the network's thread: the time the event being raised was due,
    // which is when the network promised it, however late its thread got to it.
    double eventTime() const;

    // The ad on screen, if one is.
    struct Showing {
        AdFormat format = AdFormat::Interstitial;
        double elapsed = 0;           // seconds since it started
        double length = 0;            // seconds it plays
        bool closeAvailable = false;  // it has played to its end: the close button shows
        bool rewardEarned = false;    // a rewarded ad watched to its end
    };
    std::optional<Showing> showing() const;
    // The viewer presses the close button; false while it is not available.
    bool closeShowing();

    const SimulatedAdSettings& settings() const;
    // The thread the network raises its events on.
    std::thread::id eventThread() const;

    class Core;

private:
    std::shared_ptr<Core> core_;
};

}  // namespace engine
