// The desktop's simulated ad network: loads, fills and shows on its own thread, timed by
// its clock; stepped, a run of it repeats exactly.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/ads/SimulatedAdNetwork.h"

namespace {

using engine::AdFormat;
using engine::SimulatedAdNetwork;
using engine::SimulatedAdSettings;
using Watch = SimulatedAdSettings::Watch;

// Every event of the ad objects, with the time the network raised it for and whether it
// came on the network's own thread.
struct Recorder {
    // Guards the two lists and the flag: the network's thread writes them in add() while the
    // test's thread reads them.
    std::mutex mutex;
    std::vector<std::string> events;
    std::vector<double> times;
    bool allOnNetworkThread = true;
    // Must be set before the first event is raised, since add() reads the event's time and thread
    // through it.
    SimulatedAdNetwork* network = nullptr;

    void add(const std::string& e) {
        std::lock_guard lock(mutex);
        events.push_back(e);
        // Pushed together with the name under the same lock, so times[i] belongs to events[i].
        times.push_back(network->eventTime());
        // Once false it stays false, so a single event on a wrong thread is remembered to the end
        // of the test.
        allOnNetworkThread = allOnNetworkThread && std::this_thread::get_id() == network->eventThread();
    }
    // Read under the lock: a close can still be being raised when the test looks.
    bool onlyOnNetworkThread() {
        std::lock_guard lock(mutex);
        return allOnNetworkThread;
    }
    // Hands out the events since the previous call and clears both lists, so each check sees only
    // what its own steps raised. The thread flag is not reset.
    std::vector<std::string> take() {
        std::lock_guard lock(mutex);
        auto out = events;
        events.clear();
        times.clear();
        return out;
    }
    void watch(engine::RewardedAd& ad) {
        ad.onAdLoaded += [this] { add("loaded"); };
        ad.onAdFailedToLoad += [this](const engine::LoadAdError& e) { add("failedToLoad " + e.getMessage()); };
        ad.onAdOpening += [this] { add("opening"); };
        ad.onAdFailedToShow += [this](const engine::AdError& e) { add("failedToShow " + e.getMessage()); };
        ad.onUserEarnedReward += [this](const engine::Reward&) { add("earned"); };
        ad.onAdClosed += [this] { add("closed"); };
    }
    // Records only failed loads and closes. A successful load or an opening of an interstitial
    // leaves no entry, which the expected lists below rely on.
    void watch(engine::InterstitialAd& ad) {
        ad.onAdFailedToLoad += [this](const engine::LoadAdError& e) { add("failedToLoad " + e.getMessage()); };
        ad.onAdClosed += [this] { add("closed"); };
    }
};

// With the default autoClose of -1, an ad watched in full stays up after its end until
// closeShowing() is called.
SimulatedAdSettings settings(double fill, double latency, double length, Watch watch, double autoClose = -1) {
    SimulatedAdSettings s;
    s.fill = fill;
    s.latency = latency;
    s.length = length;
    s.watch = watch;
    s.autoClose = autoClose;
    return s;
}

// Steps the network's clock in 1/60 s frames for this long.
void play(SimulatedAdNetwork& network, double seconds) {
    // The 1e-9 absorbs rounding in the summed sixtieths, which could otherwise add a step. Other
    // lengths round up to whole steps: 0.05 s takes 3, and 0.02 s takes 2, about 0.033 s.
    for (double t = 0; t < seconds - 1e-9; t += 1.0 / 60) network.advance(1.0 / 60);
}

}  // namespace

TEST(SimulatedNetworkTest, ALoadAnswersAfterItsLatencyOnTheNetworksThread) {
    // A fill of 1 makes the load succeed, so only its timing is under test.
    SimulatedAdNetwork network(settings(1, 0.5, 3, Watch::Full), SimulatedAdNetwork::Clock::Stepped);
    Recorder r;
    r.network = &network;
    auto ad = network.createRewarded("unit");
    r.watch(*ad);
    ad->loadAd({});
    ad->loadAd({});  // one ad at a time: the second request changes nothing
    // 27 steps reach 0.45 s, short of the 0.5 s latency; the 6 steps further down reach 0.55 s and
    // pass it.
    play(network, 0.45);
    EXPECT_TRUE(r.take().empty());
    EXPECT_FALSE(ad->isLoaded());
    play(network, 0.1);
    // One entry for two requests: the second neither queued another load nor raised an event of
    // its own.
    EXPECT_EQ(r.take(), std::vector<std::string>{"loaded"});
    EXPECT_TRUE(ad->isLoaded());
    EXPECT_TRUE(r.onlyOnNetworkThread());
    EXPECT_NE(network.eventThread(), std::this_thread::get_id());
}

// What a shown rewarded ad raises, and when, for each way of watching it.
TEST(SimulatedNetworkTest, AShownRewardedAdPlaysForItsLengthAsTheViewerWatches) {
    // Marks a time known only while the test runs. Real entries are counted from the show and so
    // are not negative.
    constexpr double kClick = -1;
    struct Case {
        Watch watch;
        double autoClose;
        std::vector<std::string> events;  // after the load
        bool closeButton;                 // a player's close at the end
        std::vector<double> at;           // network times of the events, from the show
                                          // (kClick: when the player closed it)
    } cases[] = {
        {Watch::Full, 0.5, {"opening", "earned", "closed"}, false, {0, 2, 2.5}},
        {Watch::Full, -1, {"opening", "earned", "closed"}, true, {0, 2, kClick}},
        {Watch::Close, -1, {"opening", "closed"}, false, {0, 1}},
        {Watch::FailShow, -1, {"failedToShow The ad could not be shown."}, false, {0}},
    };
    for (const Case& c : cases) {
        // A new network for each case, so no ad, clock or event carries over from the case before.
        // The ad's length is 2 s, which puts the reward at 2 and, with an autoClose of 0.5, the
        // close at 2.5.
        SimulatedAdNetwork network(settings(1, 0.1, 2, c.watch, c.autoClose), SimulatedAdNetwork::Clock::Stepped);
        Recorder r;
        r.network = &network;
        auto ad = network.createRewarded("unit");
        r.watch(*ad);
        ad->loadAd({});
        play(network, 0.2);
        ASSERT_EQ(r.take(), std::vector<std::string>{"loaded"});
        // The network's clock has already run through the load, so event times are taken relative
        // to this moment.
        const double shownAt = network.now();
        ad->show();
        // A show raises nothing by itself; this one step brings the opening or the failure.
        play(network, 1.0 / 60);
        if (c.watch != Watch::FailShow) {
            ASSERT_TRUE(network.showing());
            EXPECT_EQ(network.showing()->format, AdFormat::Rewarded);
            EXPECT_FALSE(network.showing()->closeAvailable);
        }
        EXPECT_FALSE(network.closeShowing()) << "no close button before the end";
        // Together with the step above this reaches about 2.97 s after the show, past the last
        // timed event at 2.5 s. What is still up then is waiting for a player.
        play(network, 2.95);
        // Read before the click. The close is raised in the following step but carries the time of
        // the click, which is why it can be matched to within 1e-9.
        const double clickAt = network.now() - shownAt;
        if (c.closeButton) {
            ASSERT_TRUE(network.showing());
            EXPECT_TRUE(network.showing()->closeAvailable);
            EXPECT_TRUE(network.showing()->rewardEarned);
            EXPECT_TRUE(network.closeShowing());
            // closeShowing() only asks for the close; the next step raises the event and empties
            // showing().
            play(network, 1.0 / 60);
        }
        EXPECT_FALSE(network.showing());
        std::vector<double> times;
        {
            // The times have to be copied before take() clears them. The braces matter too: take()
            // locks the same mutex, which is not recursive, so this lock must be released first.
            std::lock_guard lock(r.mutex);
            for (double t : r.times) times.push_back(t - shownAt);
        }
        EXPECT_EQ(r.take(), c.events);
        // Stops the test on a mismatch, because the loop below indexes c.at by the positions in
        // times.
        ASSERT_EQ(times.size(), c.at.size());
        for (std::size_t i = 0; i < times.size(); ++i)
            EXPECT_NEAR(times[i], c.at[i] == kClick ? clickAt : c.at[i], 1e-9) << i;
        EXPECT_EQ(ad->isLoaded(), c.watch == Watch::FailShow) << "a shown ad is used up; a failed show keeps it";
    }
}

// Stepped, nothing is raised between two advances, even what is due at once: a frame
// sees the events of the step before it, never some of them by luck of thread timing.
TEST(SimulatedNetworkTest, SteppedEventsWaitForTheNextAdvance) {
    // With a latency of 0 the load is due as soon as it is requested, so only the stepping can
    // hold it back.
    SimulatedAdNetwork network(settings(1, 0, 2, Watch::FailShow), SimulatedAdNetwork::Clock::Stepped);
    Recorder r;
    r.network = &network;
    auto ad = network.createRewarded("unit");
    r.watch(*ad);
    ad->loadAd({});
    // Gives the network's thread real time in which it could raise the event too early.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(r.take().empty());
    // A step of zero length is enough to release what is already due.
    network.advance(0);
    EXPECT_EQ(r.take(), std::vector<std::string>{"loaded"});
    ad->show();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(r.take().empty());
    network.advance(1.0 / 60);
    EXPECT_EQ(r.take(), std::vector<std::string>{"failedToShow The ad could not be shown."});
}

TEST(SimulatedNetworkTest, UnfilledLoadsAndShowsOfNothingFail) {
    // A fill of 0 makes the loads fail, each after its 0.2 s latency.
    SimulatedAdNetwork network(settings(0, 0.2, 2, Watch::Full), SimulatedAdNetwork::Clock::Stepped);
    Recorder r;
    r.network = &network;
    auto rewarded = network.createRewarded("r");
    auto interstitial = network.createInterstitial("i");
    r.watch(*rewarded);
    r.watch(*interstitial);
    rewarded->show();
    interstitial->show();  // an interstitial that is not ready shows nothing and says nothing
    play(network, 0.05);
    // The one entry is from the rewarded ad, which reports a show without a loaded ad.
    EXPECT_EQ(r.take(), std::vector<std::string>{"failedToShow The ad is not ready."});
    rewarded->loadAd({});
    interstitial->loadAd({});
    play(network, 0.3);
    // One answer from each ad. The texts are the same, so the order between the two does not
    // matter.
    EXPECT_EQ(r.take(), (std::vector<std::string>{"failedToLoad No fill.", "failedToLoad No fill."}));
    EXPECT_FALSE(network.showing());
}

TEST(SimulatedNetworkTest, AnInterstitialWaitsForItsCloseButton) {
    SimulatedAdNetwork network(settings(1, 0, 1, Watch::Full), SimulatedAdNetwork::Clock::Stepped);
    Recorder r;
    r.network = &network;
    auto ad = network.createInterstitial("i");
    r.watch(*ad);
    ad->loadAd({});
    play(network, 0.05);
    ASSERT_TRUE(ad->isLoaded());
    ad->show();
    // Five times the ad's length. Without an autoClose it must still be up, now with its close
    // button available.
    play(network, 5);
    ASSERT_TRUE(network.showing());
    EXPECT_TRUE(network.showing()->closeAvailable);
    EXPECT_FALSE(network.showing()->rewardEarned);
    // An empty list means that it has not closed: loads and openings of an interstitial are not
    // recorded.
    EXPECT_TRUE(r.take().empty());
    network.closeShowing();
    play(network, 0.02);
    EXPECT_EQ(r.take(), std::vector<std::string>{"closed"});
}

// The same seed and the same steps give the same fills.
TEST(SimulatedNetworkTest, SteppedRunsRepeatFromTheirSeed) {
    // Builds a new network for each call, so the result depends only on the seed and the fixed
    // steps. The string gets one digit per round, 1 when the ad is ready after the wait.
    auto fills = [](std::uint64_t seed) {
        SimulatedAdNetwork network(settings(0.5, 0.1, 1, Watch::Full), SimulatedAdNetwork::Clock::Stepped, seed);
        Recorder r;
        r.network = &network;
        auto ad = network.createRewarded("r");
        r.watch(*ad);
        std::string out;
        for (int i = 0; i < 40; ++i) {
            ad->loadAd({});
            // Rounds up to 8 steps, about 0.133 s, so the 0.1 s latency has passed when the result
            // is read.
            play(network, 0.12);
            out += ad->isLoaded() ? '1' : '0';
            if (ad->isLoaded()) {
                ad->show();
                play(network, 0.55);
                network.closeShowing();
                play(network, 0.6);
            }
        }
        return out;
    };
    const std::string a = fills(7);
    EXPECT_EQ(a, fills(7));
    // Both outcomes must occur: a string of only ones or only zeros would compare equal without
    // showing that the random draws repeat.
    EXPECT_NE(a.find('0'), std::string::npos);
    EXPECT_NE(a.find('1'), std::string::npos);
}

TEST(SimulatedNetworkTest, OnTheRealTimeClockEventsComeByThemselves) {
    // Latency, length and close add up to about 0.08 s of real time, so the test stays short.
    SimulatedAdNetwork network(settings(1, 0.02, 0.05, Watch::Full, 0.01), SimulatedAdNetwork::Clock::RealTime);
    Recorder r;
    r.network = &network;
    // Atomic because the network may set it from its own thread while this one goes on.
    std::atomic<bool> initialized{false};
    network.initialize([&](const engine::InitializationStatus&) { initialized = true; });
    auto ad = network.createRewarded("r");
    r.watch(*ad);
    ad->loadAd({});
    // A limit for the polling loops, so that a network that never answers fails the test instead
    // of hanging it. The steady clock is not moved by changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!ad->isLoaded() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(ad->isLoaded());
    ad->show();
    while (r.take().size() < 3 && network.showing() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    while (network.showing() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_FALSE(network.showing());
    EXPECT_TRUE(initialized);
    EXPECT_TRUE(r.onlyOnNetworkThread());
}

// Destroying an ad object while its events are being raised: destroy returns after the
// handler in progress, and nothing is raised afterwards.
TEST(SimulatedNetworkTest, DestroyWaitsForTheEventInProgressAndSilencesTheRest) {
    // With all waits at 0 the network raises an event as soon as it is due, leaving no pause in
    // which destroy() could slip past unnoticed.
    SimulatedAdNetwork network(settings(1, 0, 0, Watch::Full, 0), SimulatedAdNetwork::Clock::RealTime);
    auto ad = network.createRewarded("r");
    std::atomic<bool> inHandler{false}, handlerDone{false};
    std::atomic<int> after{0};
    ad->onAdLoaded += [&] {
        inHandler = true;
        // Holds the handler open long enough for destroy() to be called in the middle of it. The
        // flag after the sleep is what shows whether destroy() waited.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        handlerDone = true;
    };
    ad->onAdOpening += [&] { ++after; };
    ad->loadAd({});
    while (!inHandler) std::this_thread::yield();
    // inHandler is already set, so the loaded event is in progress on the network's thread at this
    // point.
    ad->destroy();
    EXPECT_TRUE(handlerDone);
    ad->show();  // a destroyed object shows nothing
    // Leaves time for a late opening to arrive before the count is read.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(after, 0);
    EXPECT_FALSE(network.showing());
}

TEST(SimulatedNetworkTest, SettingsAreReadFromTheCommandLineForm) {
    // For accepted texts the numbers are the expected settings. For rejected ones they are not
    // compared, and error holds a piece that the message must contain.
    struct Case {
        std::string text;
        bool ok;
        double fill, latency, length;
        Watch watch;
        std::string error;
    } cases[] = {
        {"", true, 0.9, 1, 5, Watch::Full, ""},
        {"fill=0.25", true, 0.25, 1, 5, Watch::Full, ""},
        {"watch=close,length=2.5,latency=0", true, 0.9, 0, 2.5, Watch::Close, ""},
        {"watch=fail-show", true, 0.9, 1, 5, Watch::FailShow, ""},
        {"fill=1.5", false, 0, 0, 0, Watch::Full, "fill=1.5"},
        {"latency=-1", false, 0, 0, 0, Watch::Full, "latency=-1"},
        {"length=abc", false, 0, 0, 0, Watch::Full, "length=abc"},
        // Waits are bounded at an hour, exactly.
        {"latency=3600,length=3600", true, 0.9, 3600, 3600, Watch::Full, ""},
        {"length=3600.5", false, 0, 0, 0, Watch::Full, "length=3600.5: expected seconds from 0 to 3600"},
        {"latency=1e9", false, 0, 0, 0, Watch::Full, "latency=1e9"},
        {"watch=half", false, 0, 0, 0, Watch::Full, "watch=half"},
        {"colour=red", false, 0, 0, 0, Watch::Full, "colour"},
        {"fill", false, 0, 0, 0, Watch::Full, "key=value"},
        {"fill=1,", false, 0, 0, 0, Watch::Full, "key=value"},
    };
    SimulatedAdSettings defaults;
    // Keys missing from the text keep their values from here. Only fill is set, so the latency of
    // 1 and the length of 5 in the table are the initial values of the settings type itself.
    defaults.fill = 0.9;
    for (const Case& c : cases) {
        std::string error;
        const auto s = engine::parseSimulatedAdSettings(c.text, defaults, error);
        // Ends the test on a mismatch, since the comparisons below dereference s.
        ASSERT_EQ(s.has_value(), c.ok) << c.text << ": " << error;
        if (!c.ok) {
            // Searches for the piece rather than comparing the whole message, so the wording
            // around it is free to change.
            EXPECT_NE(error.find(c.error), std::string::npos) << c.text << ": " << error;
            continue;
        }
        // Compared without a tolerance: the text must parse to the same double as the literal in
        // the table.
        EXPECT_EQ(s->fill, c.fill) << c.text;
        EXPECT_EQ(s->latency, c.latency) << c.text;
        EXPECT_EQ(s->length, c.length) << c.text;
        EXPECT_EQ(s->watch, c.watch) << c.text;
    }
}
