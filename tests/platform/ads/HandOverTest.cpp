// Ad events raised on the network's thread reach their handlers on the frame thread,
// inside a frame, in the order they were raised.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/ads/AdNetwork.h"
#include "platform/ads/HandOver.h"
#include "platform/ads/SimulatedAdNetwork.h"
#include "platform/engine/Scene.h"

TEST(HandOverTest, NetworkEventsRunOnTheFrameThreadAtTheNextFrame) {
    engine::SimulatedAdSettings s;
    // The load answers after 0.1 s. Shown a little after 0.5 s, the ad earns its reward about 1 s
    // later and closes 0.2 s after that, near 1.7 s, well before the loop below ends at 2.5 s.
    s.latency = 0.1;
    s.length = 1;
    s.autoClose = 0.2;
    engine::SimulatedAdNetwork network(s, engine::SimulatedAdNetwork::Clock::Stepped);
    engine::Scene scene;
    const auto frameThread = std::this_thread::get_id();

    // Touched only by the handlers, on the frame thread.
    std::vector<std::string> seen;
    // A plain bool without a lock, since the handlers that write it are expected to run inside
    // scene.frame() on this thread; the check on the thread id proves it.
    bool onFrameThread = true;
    long long lastFrame = -1;
    auto note = [&](std::string what) {
        onFrameThread = onFrameThread && std::this_thread::get_id() == frameThread;
        lastFrame = scene.time().frameCount;
        seen.push_back(std::move(what));
    };
    auto ad = network.createRewarded("r");
    ad->onAdLoaded += engine::handOver<>(scene.frameQueue(), [&] { note("loaded"); });
    ad->onAdOpening += engine::handOver<>(scene.frameQueue(), [&] { note("opening"); });
    ad->onUserEarnedReward += engine::handOver<const engine::Reward&>(
        scene.frameQueue(), [&](engine::Reward r) { note("earned " + r.type); });
    ad->onAdClosed += engine::handOver<>(scene.frameQueue(), [&] { note("closed"); });

    auto frame = [&] {
        // The network steps before the scene, so what it raises in this step is already queued
        // when the frame runs.
        network.advance(1.0 / 60);  // raised on the network's thread, posted to the queue
        scene.frame(1.0f / 60);     // run here
    };
    ad->loadAd({});
    while (scene.time().time < 0.5) frame();
    ASSERT_EQ(seen, std::vector<std::string>{"loaded"});
    ad->show();
    // Moves no time but lets the network raise the opening that is now due. It stays in the queue,
    // because no scene frame has run.
    network.advance(0);
    EXPECT_EQ(seen.size(), 1u) << "nothing runs between frames";
    while (scene.time().time < 2.5) frame();
    EXPECT_EQ(seen, (std::vector<std::string>{"loaded", "opening", "earned reward", "closed"}));
    EXPECT_TRUE(onFrameThread);
    EXPECT_GT(lastFrame, 0);
}

// Raised from many threads at once, every event arrives once.
TEST(HandOverTest, EventsFromManyThreadsAllArrive) {
    engine::Scene scene;
    engine::AdEvent<const engine::AdError&> event;
    std::vector<std::string> seen;
    // Subscribed before the threads start, so the list of handlers does not change while the event
    // is being raised.
    event += engine::handOver<const engine::AdError&>(scene.frameQueue(),
                                                      [&](engine::AdError e) { seen.push_back(e.message); });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&event, t] {
            for (int i = 0; i < 50; ++i) event.raise(engine::AdError{std::to_string(t)});
        });
    // Once joined, the threads have posted everything, so one frame must deliver all 4 x 50 = 200
    // events.
    for (auto& t : threads) t.join();
    EXPECT_TRUE(seen.empty());
    scene.frame(1.0f / 60);
    EXPECT_EQ(seen.size(), 200u);
}

TEST(HandOverTest, WithoutANetworkNothingEverLoads) {
    engine::Ads::set(nullptr);
    engine::AdNetwork& network = engine::Ads::network();
    bool initialized = false;
    // The flag is checked below without running a frame or waiting, so the answer has to come by
    // itself, even with no network set.
    network.initialize([&](const engine::InitializationStatus&) { initialized = true; });
    auto ad = network.createRewarded("r");
    int events = 0;
    // Both outcomes of a load are counted: with no network, a request neither succeeds nor fails.
    ad->onAdLoaded += [&] { ++events; };
    ad->onAdFailedToLoad += [&](const engine::LoadAdError&) { ++events; };
    ad->loadAd({});
    ad->show();
    EXPECT_TRUE(initialized);
    EXPECT_FALSE(ad->isLoaded());
    EXPECT_EQ(events, 0);
}
