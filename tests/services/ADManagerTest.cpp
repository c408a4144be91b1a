// The ad manager over the scripted ad network: its start, the level-end pacing, the
// rewarded requests, the reload rule, the grants and the hand-over of events raised on
// another thread.
#include <thread>

#include "support/AdsFixture.h"

namespace {

using engine::AdFormat;
using Lines = std::vector<std::string>;

class ADManagerTest : public AdsFixture {};

}  // namespace

TEST_F(ADManagerTest, BeforeTheFirstFrameBothAdsAreMadeFromTrimmedIdentifiersAndLoaded) {
    adNetwork->fillAtOnce = false;
    build();
    ads().InterstitialId = "  inter-unit \t";
    ads().adUnitId = "\nreward-unit  ";
    frames(1);
    EXPECT_EQ(adNetwork->calls(), (Lines{"initialize",
                                         "createInterstitial inter-unit",
                                         "subscribe interstitial failedToLoad",
                                         "subscribe interstitial closed",
                                         "load interstitial",
                                         "createRewarded reward-unit",
                                         "subscribe rewarded loaded",
                                         "subscribe rewarded failedToLoad",
                                         "subscribe rewarded opening",
                                         "subscribe rewarded failedToShow",
                                         "subscribe rewarded userEarnedReward",
                                         "subscribe rewarded closed",
                                         "load rewarded"}));
    EXPECT_EQ(adLines(), Lines{"Reklamm isteiği tamam"});
    EXPECT_FALSE(ads().ShowInterstitialAds);
    EXPECT_TRUE(ads().rewardShowBool);

    const nlohmann::json s = state();
    EXPECT_EQ(s["ShowInterstitialAds"], false);
    EXPECT_EQ(s["rewardShowBool"], true);
    EXPECT_EQ(s["interstitialLoaded"], false);
    EXPECT_EQ(s["rewardedLoaded"], false);

    // Both ad objects go with the manager, the interstitial first.
    adNetwork->clearCalls();
    scene.reset();
    EXPECT_EQ(adNetwork->calls(), (Lines{"destroy interstitial", "destroy rewarded"}));
}

// Level ends counted from the launch, won and lost alike: every second one tries an
// interstitial.
TEST_F(ADManagerTest, EverySecondLevelEndTriesAnInterstitial) {
    struct Case {
        const char* name;
        bool loaded;
        bool firstFails;  // the first level end is a failed level
        int ends;
        Lines lastLines;
        int shows;
    } cases[] = {
        {"first level end", true, false, 1, {"Reklamm i0"}, 0},
        {"second, an ad loaded", true, false, 2, {"Reklamm i0", "Reklamm i1", "Reklamm i2", "Reklamm i3"}, 1},
        {"second, none loaded", false, false, 2, {"Reklamm i0", "Reklamm i1", "Reklamm i2", "Reklamm i4"}, 0},
        {"a failed level, then a won one", true, true, 2, {"Reklamm i0", "Reklamm i1", "Reklamm i2", "Reklamm i3"}, 1},
        {"third", true, false, 3, {"Reklamm i0"}, 1},
        {"fourth", true, false, 4, {"Reklamm i0", "Reklamm i1", "Reklamm i2", "Reklamm i3"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        adNetwork->fillAtOnce = c.loaded;
        freshLaunch();
        for (int i = 0; i < c.ends; ++i) {
            adLines();
            if (i == 0 && c.firstFails) {
                ui().GameFailed();
            } else {
                ads().InterstitialAdShowEndGame();
            }
            if (i + 1 < c.ends) {
                // The shown interstitial is watched and closed; the next one loads.
                if (interstitialShows() > 0) adNetwork->raiseClosed(AdFormat::Interstitial);
                frames(1);
            }
        }
        EXPECT_EQ(adLines(), c.lastLines);
        EXPECT_EQ(interstitialShows(), c.shows);
        EXPECT_EQ(ads().ShowInterstitialAds, c.ends % 2 == 1);
        if (c.firstFails) {
            EXPECT_TRUE(shown(ui().failedCanvas));
        }
    }
}

TEST_F(ADManagerTest, ARewardedRequestWhileOneIsOnScreenIsDropped) {
    freshLaunch();
    adLines();
    ads().rewardShow(0);
    EXPECT_EQ(adLines(), (Lines{"Reklamm 0", "Reklamm 1", "Reklamm 1.2;"}));
    EXPECT_FALSE(ads().rewardShowBool);
    ads().rewardShow(2);
    EXPECT_EQ(adLines(), Lines{"Reklamm 0"});
    EXPECT_EQ(ads().type, 0);
    EXPECT_EQ(rewardedShows(), 1);
    EXPECT_EQ(state()["type"], 0);
}

// No ad ready: nothing is shown, and a load is asked for only when the last one of that
// kind is more than 10 s old on the device's clock. An ad that loads later is not shown
// by itself.
TEST_F(ADManagerTest, WithoutAnAdLoadsAreAskedForAgainAfterTenSeconds) {
    adNetwork->fillAtOnce = false;
    freshLaunch();
    adLines();
    ASSERT_EQ(adNetwork->loadRequests(AdFormat::Rewarded), 1);

    later(5);
    ads().rewardShow(0);
    EXPECT_EQ(adLines(), (Lines{"Reklamm 0", "Reklamm 1", "Reklamm 1.33"}));
    EXPECT_EQ(ads().type, 0);
    EXPECT_EQ(adNetwork->loadRequests(AdFormat::Rewarded), 1);

    later(5);  // exactly 10 s: not yet
    ads().rewardShow(1);
    EXPECT_EQ(adNetwork->loadRequests(AdFormat::Rewarded), 1);
    EXPECT_EQ(ads().type, 1);
    later(0.5);
    ads().rewardShow(1);
    EXPECT_EQ(adLines(), (Lines{"Reklamm 0", "Reklamm 1", "Reklamm 1.33", "Reklamm 0", "Reklamm 1", "Reklamm 1.33",
                                "Reklamm isteiği tamam"}));
    EXPECT_EQ(adNetwork->loadRequests(AdFormat::Rewarded), 2);
    ads().rewardShow(1);
    EXPECT_EQ(adNetwork->loadRequests(AdFormat::Rewarded), 2) << "the request just made is new";

    adNetwork->finishLoad(AdFormat::Rewarded, true);
    frames(2);
    EXPECT_EQ(rewardedShows(), 0);

    // The interstitial follows the same rule at its even level ends.
    ASSERT_EQ(adNetwork->loadRequests(AdFormat::Interstitial), 1);
    ads().InterstitialAdShowEndGame();
    ads().InterstitialAdShowEndGame();
    EXPECT_EQ(adNetwork->loadRequests(AdFormat::Interstitial), 2) << "launch was 11.5 s ago";
    later(3);
    ads().InterstitialAdShowEndGame();
    ads().InterstitialAdShowEndGame();
    EXPECT_EQ(adNetwork->loadRequests(AdFormat::Interstitial), 2);
}

// The earned reward grants by the reward type of the request; the gate is armed again
// whatever the type.
TEST_F(ADManagerTest, TheEarnedRewardGrantsByTypeAndArmsTheGate) {
    struct Case {
        int type;
        int boxLevel, goldLevel;
    } cases[] = {{0, 2, 1}, {1, 1, 2}, {7, 1, 1}, {-1, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        freshLaunch();
        ads().rewardShow(c.type);
        ASSERT_FALSE(ads().rewardShowBool);
        adLines();
        adNetwork->raiseOpening();
        adNetwork->raiseUserEarnedReward();
        adNetwork->raiseClosed(AdFormat::Rewarded);
        frames(1);
        EXPECT_EQ(prefs().boxLevelInfo, c.boxLevel);
        EXPECT_EQ(prefs().goldLevelInfo, c.goldLevel);
        EXPECT_TRUE(ads().rewardShowBool);
        EXPECT_EQ(adLines(), (Lines{"Reklamm HandleRewardedAdOpening event received", "Reklamm YeahThisIs",
                                    "Reklamm isteiği tamam", "Reklamm Reklam kapatıldı"}));
        EXPECT_FALSE(shown(ui().noAdCanvas));
    }
}

TEST_F(ADManagerTest, FailuresAreLoggedWithTheirTextAndLoadsAreAskedForAgainAtOnce) {
    adNetwork->fillAtOnce = false;
    freshLaunch();
    adLines();
    adNetwork->finishLoad(AdFormat::Interstitial, false, "Network error.");
    adNetwork->finishLoad(AdFormat::Rewarded, false, "No fill.");
    frames(1);
    EXPECT_EQ(adLines(), (Lines{"Reklamm failedToload Network error.", "Reklamm isteiği tamam",
                                "Reklamm failedToload No fill."}));
    EXPECT_EQ(adNetwork->loadRequests(AdFormat::Interstitial), 2);
    EXPECT_EQ(adNetwork->loadRequests(AdFormat::Rewarded), 2);

    adNetwork->finishLoad(AdFormat::Rewarded, true);
    ads().rewardShow(0);
    adNetwork->raiseFailedToShow("Internal error.");
    frames(1);
    EXPECT_EQ(adLines(), (Lines{"Reklamm 0", "Reklamm 1", "Reklamm 1.2;", "Reklamm HandleRewardedAdLoaded event received",
                                "Reklamm HandleRewardedAdFailedToShow event received with message: Internal error."}));
    EXPECT_TRUE(ads().rewardShowBool);
    EXPECT_EQ(adNetwork->loadRequests(AdFormat::Rewarded), 2) << "a failed show loads nothing";
}

// Events raised on the network's own thread change nothing until the frame thread runs
// them at its next frame.
TEST_F(ADManagerTest, EventsFromAnotherThreadRunOnTheFrameThread) {
    adNetwork->fillAtOnce = false;
    freshLaunch();
    adLines();
    std::thread([this] { adNetwork->finishLoad(AdFormat::Rewarded, true); }).join();
    EXPECT_TRUE(adLines().empty());
    frames(1);
    EXPECT_EQ(adLines(), Lines{"Reklamm HandleRewardedAdLoaded event received"});

    ads().rewardShow(0);
    adLines();
    std::thread([this] {
        adNetwork->raiseOpening();
        adNetwork->raiseUserEarnedReward();
        adNetwork->raiseClosed(AdFormat::Rewarded);
    }).join();
    EXPECT_FALSE(ads().rewardShowBool) << "nothing of the manager is touched off the frame thread";
    EXPECT_EQ(prefs().boxLevelInfo, 1);
    EXPECT_TRUE(adLines().empty());
    frames(1);
    EXPECT_TRUE(ads().rewardShowBool);
    EXPECT_EQ(prefs().boxLevelInfo, 2);
    EXPECT_EQ(adLines(), (Lines{"Reklamm HandleRewardedAdOpening event received", "Reklamm YeahThisIs",
                                "Reklamm isteiği tamam", "Reklamm Reklam kapatıldı"}));
}
