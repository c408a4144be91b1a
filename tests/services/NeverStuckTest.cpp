// A rewarded ad the player asked for that will grant nothing never leaves the asking
// buttons dead: they answer again within a frame of the ad manager knowing it, and the
// player sees "No ad available". A watched ad grants exactly once.
#include "support/AdsFixture.h"

namespace {

using engine::AdFormat;

class NeverStuckTest : public AdsFixture {
protected:
    bool levelEndButtonsAnswer() {
        return ui().rewardButton->isInteractable() && ui().collectButton->isInteractable();
    }
};

}  // namespace

// The tripled reward at the level end: the player presses the reward button (both
// buttons go dead) and no ad will grant it.
TEST_F(NeverStuckTest, AnAdThatGrantsNothingGivesTheButtonsBack) {
    enum class What { NothingLoaded, AnotherOnScreen, FailsToShow, ClosedEarly };
    struct Case {
        const char* name;
        What what;
        int framesToKnow;  // frames after the event before the manager knows
    } cases[] = {
        {"no ad loaded", What::NothingLoaded, 0},
        {"another ad on screen", What::AnotherOnScreen, 0},
        {"it fails to show", What::FailsToShow, 0},
        {"closed before its end", What::ClosedEarly, static_cast<int>(ADManager::kLateRewardSeconds * 60) + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        adNetwork->fillAtOnce = c.what != What::NothingLoaded;
        reachLevelEnd();
        if (c.what == What::AnotherOnScreen) ads().rewardShow(0);
        const int gold = prefs().goldInfo;
        ASSERT_TRUE(tap("rewardButton"));
        EXPECT_FALSE(levelEndButtonsAnswer());
        if (c.what == What::FailsToShow) adNetwork->raiseFailedToShow("Internal error.");
        if (c.what == What::ClosedEarly) {
            adNetwork->raiseOpening();
            adNetwork->raiseClosed(AdFormat::Rewarded);
        }
        frames(1 + c.framesToKnow);
        EXPECT_TRUE(levelEndButtonsAnswer());
        EXPECT_TRUE(shown(ui().noAdCanvas));
        EXPECT_EQ(ui().noAdCanvas->gameObject().child(0).child(1).getComponent<engine::ScreenText>()->text,
                  "No ad available");
        EXPECT_EQ(prefs().goldInfo, gold) << "nothing granted";
        EXPECT_TRUE(ui().RewardOffered());
        // The note goes by itself, and the player collects.
        seconds(2.0f);
        EXPECT_FALSE(shown(ui().noAdCanvas));
        ASSERT_TRUE(tap("collectButton"));
        EXPECT_EQ(prefs().goldInfo, gold + ui().collectCount);
    }
}

// Closed first, reward after (as some networks report it), or the reward reported twice:
// one grant, no note.
TEST_F(NeverStuckTest, AWatchedAdGrantsExactlyOnce) {
    struct Case {
        const char* name;
        std::vector<const char*> events;
    } cases[] = {
        {"reward, then closed", {"earned", "closed"}},
        {"closed, then reward", {"closed", "earned"}},
        {"closed, a frame, then reward", {"closed", "frame", "earned"}},
        {"reward twice", {"earned", "earned", "closed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshLaunch();
        ads().rewardShow(0);
        for (const char* e : c.events) {
            if (std::string(e) == "earned") adNetwork->raiseUserEarnedReward();
            if (std::string(e) == "closed") adNetwork->raiseClosed(AdFormat::Rewarded);
            if (std::string(e) == "frame") frames(1);
        }
        seconds(1.0f);
        EXPECT_EQ(prefs().boxLevelInfo, 2);
        EXPECT_FALSE(shown(ui().noAdCanvas));
        EXPECT_FALSE(ads().rewardedShowOpen());
        EXPECT_TRUE(ads().rewardShowBool);
    }
}

// A reward that comes after the ad was given up grants nothing: the player already has
// the buttons back.
TEST_F(NeverStuckTest, ARewardAfterTheAdWasGivenUpGrantsNothing) {
    freshLaunch();
    ads().rewardShow(0);
    adNetwork->raiseClosed(AdFormat::Rewarded);
    seconds(1.0f);
    ASSERT_TRUE(shown(ui().noAdCanvas));
    adNetwork->raiseUserEarnedReward();
    frames(1);
    EXPECT_EQ(prefs().boxLevelInfo, 1);
}
