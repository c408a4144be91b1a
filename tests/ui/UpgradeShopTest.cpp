// The two upgrade buttons of the main menu: what each shows and allows for a balance,
// the purchases and what they save, the ad offer and its grant, and the price list.
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <vector>

#include "support/MenuFixture.h"
#include "core/NumberFormat.h"
#include "platform/render/TextLabel.h"

namespace {

class UpgradeShopTest : public MenuFixture {
protected:
    engine::Button& boxButton() { return buttonOf(anim().buyingBoxButton); }
    engine::Button& goldButton() { return buttonOf(anim().buyingGoldButton); }
    bool pulsing(const engine::Ref<engine::GameObject>& o) { return engine::Tween::isTweening(*o); }

    // A launch with this balance and these prices, the menu buttons arrived.
    void launchWith(int gold, int boxPrice = 100, int goldPrice = 100) {
        PlayerData saved;
        saved.goldInfo = gold;
        saved.boxLevelUpInfo = boxPrice;
        saved.goldLevelUpInfo = goldPrice;
        storeRecord(saved);
        launchToMenu();
    }
};

// One refresh of both buttons for each balance and last-pressed button.
TEST_F(UpgradeShopTest, TheButtonsFollowTheBalanceAndTheLastPress) {
    enum Last { Neither, Box, Gold };
    struct Case {
        const char* name;
        int gold, boxPrice, goldPrice;
        Last last;
        bool boxOn, goldOn;        // interactable
        bool boxPulse, goldPulse;  // pulsing at once
        const char *boxText, *goldText;
        bool boxAd, goldAd;        // ad offer flags
    };
    const Case cases[] = {
        {"both affordable", 100, 100, 100, Neither, true, true, true, false, "100", "100", false, false},
        {"both affordable after a press", 500, 100, 250, Box, true, true, true, false, "100", "250", false, false},
        {"only the punch", 150, 100, 200, Gold, true, false, true, false, "100", "200", false, false},
        {"only the gold", 150, 200, 100, Box, false, true, false, true, "200", "100", false, false},
        {"neither, no press", 0, 100, 100, Neither, false, false, false, false, "100", "100", false, false},
        {"neither, gold pressed", 0, 150, 150, Gold, false, true, false, false, "150", "Free", false, true},
        {"neither, punch pressed", 99, 100, 400, Box, true, false, false, false, "Free", "400", true, false},
    };
    launchWith(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prefs().goldInfo = c.gold;
        prefs().boxLevelUpInfo = c.boxPrice;
        prefs().goldLevelUpInfo = c.goldPrice;
        ui().boxButton = c.last == Box;
        ui().goldButton = c.last == Gold;
        anim().adsBoxActive = anim().adsGoldActive = false;
        anim().BuyingButtonAnimation();

        EXPECT_EQ(boxButton().isInteractable(), c.boxOn);
        EXPECT_EQ(goldButton().isInteractable(), c.goldOn);
        EXPECT_EQ(pulsing(anim().buyingBoxButton), c.boxPulse);
        EXPECT_EQ(pulsing(anim().buyingGoldButton), c.goldPulse);
        EXPECT_EQ(ui().boxLevelUpTMP->text, c.boxText);
        EXPECT_EQ(ui().goldLevelUpTMP->text, c.goldText);
        EXPECT_EQ(anim().adsBoxActive, c.boxAd);
        EXPECT_EQ(anim().adsGoldActive, c.goldAd);
        EXPECT_EQ(ui().boxUI->sprite, c.boxAd ? ui().adsSpriteOrange : ui().goldSprite);
        EXPECT_EQ(ui().goldUI->sprite, c.goldAd ? ui().adsSpriteTour : ui().goldSprite);
        EXPECT_EQ(anim().buyingBoxButton->localScale(), engine::Vec3(1, 1, 0)) << "plain size before a pulse";
    }
}

TEST_F(UpgradeShopTest, BothAffordableButtonsPulseInTurnAndFollowTheBalance) {
    launchWith(300);
    // The main menu setup started the loop; start it again from here: punch first, then
    // gold, then again.
    anim().BuyingButtonAnimation();
    EXPECT_TRUE(pulsing(anim().buyingBoxButton));
    EXPECT_FALSE(pulsing(anim().buyingGoldButton));
    seconds(0.08f);
    EXPECT_GT(anim().buyingBoxButton->localScale().x, 1.1f) << "the pulse swells the button";
    seconds(0.82f);
    EXPECT_FALSE(pulsing(anim().buyingBoxButton));
    EXPECT_TRUE(pulsing(anim().buyingGoldButton));
    EXPECT_NEAR(anim().buyingBoxButton->localScale().x, 1.0f, 1e-3f) << "and settles back";
    seconds(0.85f);
    EXPECT_TRUE(pulsing(anim().buyingBoxButton));

    // The balance drops below both prices: the next refresh disables both.
    prefs().goldInfo = 10;
    seconds(1.8f);
    EXPECT_FALSE(boxButton().isInteractable());
    EXPECT_FALSE(goldButton().isInteractable());
    EXPECT_FALSE(pulsing(anim().buyingBoxButton));
    EXPECT_FALSE(pulsing(anim().buyingGoldButton));
}

TEST_F(UpgradeShopTest, BuyingThePunchWithTheLastGoldLeadsToTheAdOfferAndItsGrant) {
    launchWith(100);
    ASSERT_TRUE(tap("buyingBoxButton"));
    EXPECT_EQ(prefs().goldInfo, 0);
    EXPECT_EQ(ui().gold, 0);
    EXPECT_EQ(ui().goldTMP->text, "0");
    EXPECT_EQ(prefs().boxLevelInfo, 2);
    EXPECT_EQ(ui().boxLevelTMP->text, "Level 2");
    EXPECT_EQ(prefs().boxLevelUpInfo, 150);
    EXPECT_EQ(prefs().punchValuePref, 4.0f);
    EXPECT_EQ(game().punchValue, 4.0f);
    EXPECT_EQ(game().punchText->text, "4");
    EXPECT_TRUE(ui().punchLevelUpParticle->isPlaying());
    EXPECT_EQ(playsOf(sounds().levelUpSound).size(), 1u);
    // Saved at once: gold, power, level and price.
    const PlayerData stored = storedRecord();
    EXPECT_EQ(stored.goldInfo, 0);
    EXPECT_EQ(stored.punchValuePref, 4.0f);
    EXPECT_EQ(stored.boxLevelInfo, 2);
    EXPECT_EQ(stored.boxLevelUpInfo, 150);

    // Nothing affordable after the press: the pressed button offers an ad.
    EXPECT_TRUE(anim().adsBoxActive);
    EXPECT_EQ(ui().boxLevelUpTMP->text, "Free");
    EXPECT_EQ(ui().boxUI->sprite, ui().adsSpriteOrange);
    EXPECT_TRUE(boxButton().isInteractable());
    EXPECT_FALSE(goldButton().isInteractable());
    EXPECT_TRUE(adRequests.empty());

    // The offer asks for an ad of the punch upgrade; nothing changes until it is earned.
    ASSERT_TRUE(tap("buyingBoxButton"));
    EXPECT_EQ(adRequests, std::vector<int>{0});
    EXPECT_EQ(prefs().boxLevelInfo, 2);
    EXPECT_TRUE(anim().adsBoxActive) << "the offer stays while no ad was watched";
    EXPECT_EQ(ui().boxLevelUpTMP->text, "Free");

    earnLastAd();
    EXPECT_EQ(prefs().boxLevelInfo, 3);
    EXPECT_EQ(prefs().boxLevelUpInfo, 250);
    EXPECT_EQ(ui().boxLevelUpTMP->text, "250");
    EXPECT_EQ(prefs().goldInfo, 0) << "no gold taken";
    EXPECT_EQ(prefs().punchValuePref, 7.0f);
    EXPECT_EQ(game().punchText->text, "7");
    EXPECT_FALSE(anim().adsBoxActive);
    EXPECT_FALSE(boxButton().isInteractable()) << "the next offer needs another purchase";
    EXPECT_FALSE(goldButton().isInteractable());
    EXPECT_EQ(storedRecord().boxLevelInfo, 3);
}

TEST_F(UpgradeShopTest, TheGoldUpgradePaysMoreForEachEnemy) {
    launchWith(120);
    ASSERT_TRUE(tap("buyingGoldButton"));
    EXPECT_EQ(prefs().goldInfo, 20);
    EXPECT_EQ(ui().goldTMP->text, "20");
    EXPECT_EQ(game().extraGoldValue, 8);
    EXPECT_EQ(prefs().goldValuePref, 8);
    EXPECT_EQ(prefs().goldLevelInfo, 2);
    EXPECT_EQ(ui().goldLevelTMP->text, "Level 2");
    EXPECT_EQ(ui().goldLevelUpTMP->text, "Free") << "nothing affordable: the gold button offers an ad";
    EXPECT_TRUE(engine::Log::capturedContains("Extra Gold Info: 8"));
    EXPECT_TRUE(ui().goldLevelUpParticle->isPlaying());
    const PlayerData stored = storedRecord();
    EXPECT_EQ(stored.goldValuePref, 8);
    EXPECT_EQ(stored.goldLevelInfo, 2);
    EXPECT_EQ(stored.goldLevelUpInfo, 150);
    EXPECT_EQ(stored.goldInfo, 20);

    ASSERT_TRUE(tap("buyingGoldButton"));
    EXPECT_EQ(adRequests, std::vector<int>{1});
    earnLastAd();
    EXPECT_EQ(game().extraGoldValue, 13);
    EXPECT_EQ(prefs().goldLevelUpInfo, 250);
    EXPECT_EQ(prefs().goldInfo, 20);

    // In the run, an enemy now pays 13.
    ASSERT_TRUE(tap("largePlayButton"));
    game().PunchGrowth("", true);
    EXPECT_EQ(prefs().goldInfo, 33);
}

TEST_F(UpgradeShopTest, PlayEndsTheAdOffer) {
    launchWith(100);
    ASSERT_TRUE(tap("buyingBoxButton"));
    ASSERT_TRUE(anim().adsBoxActive);
    ASSERT_TRUE(tap("largePlayButton"));
    EXPECT_FALSE(anim().adsBoxActive);
    EXPECT_FALSE(anim().adsGoldActive);
    seconds(0.2f);
    EXPECT_FALSE(ui().boxButton);
    EXPECT_EQ(ui().boxLevelUpTMP->text, "150") << "the price is back";
    EXPECT_EQ(ui().boxUI->sprite, ui().goldSprite);

    // The next main menu: a plain unaffordable button, no offer.
    game().GameOver();
    game().gameOver = true;
    run(game().GameReset());
    seconds(0.6f);
    EXPECT_FALSE(anim().adsBoxActive);
    EXPECT_EQ(ui().boxLevelUpTMP->text, "150");
    EXPECT_FALSE(boxButton().isInteractable());
}

TEST_F(UpgradeShopTest, WithoutAnAdToShowTheOfferPressChangesNothing) {
    adNetwork->fillAtOnce = false;  // no ad ever loads
    launchWith(100);
    ASSERT_TRUE(tap("buyingBoxButton"));
    const PlayerData before = prefs();
    ASSERT_TRUE(tap("buyingBoxButton"));
    frames(1);
    EXPECT_EQ(prefs(), before);
    EXPECT_TRUE(anim().adsBoxActive);
    EXPECT_EQ(ui().boxLevelUpTMP->text, "Free");
    EXPECT_TRUE(adRequests.empty());
    EXPECT_TRUE(shown(ui().noAdCanvas)) << "the player is told that no ad came";
    EXPECT_TRUE(boxButton().isInteractable()) << "the offer can be tried again";
}

// The price climbs along the list; past its end it goes round from the tenth entry.
TEST_F(UpgradeShopTest, ThePriceClimbsAlongTheListAndGoesRoundFromTheTenthEntry) {
    struct Case {
        const char* name;
        std::vector<int> list;
        std::vector<int> expected;  // the punch price after each of 14 purchases
    };
    const Case cases[] = {
        {"10 entries: the tenth for good",
         {100, 200, 300, 400, 500, 600, 700, 800, 900, 1000},
         {200, 300, 400, 500, 600, 700, 800, 900, 1000, 1000, 1000, 1000, 1000, 1000}},
        {"12 entries: round through the tenth to the last",
         {100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100, 1200},
         {200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100, 1200, 1000, 1100, 1200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        launchWith(1000000);
        ui().LevelUpPriceList = c.list;
        std::vector<int> prices;
        for (int i = 0; i < 14; ++i) {
            ui().BoxLevelUpButton();
            prices.push_back(prefs().boxLevelUpInfo);
        }
        EXPECT_EQ(prices, c.expected);
        EXPECT_EQ(prefs().boxLevelInfo, 15);
        EXPECT_EQ(ui().boxLevelUpTMP->text, NumberFormat::grouped(c.expected.back()));
    }
}

TEST_F(UpgradeShopTest, NextPriceEdges) {
    launch();
    struct Case {
        std::vector<int> list;
        int price;
        std::optional<int> next;
    };
    const std::vector<int> ten{100, 150, 250, 400, 600, 850, 1150, 1500, 2000, 2600};
    const Case cases[] = {
        {ten, 100, 150},
        {ten, 2000, 2600},
        {ten, 2600, 2600},
        {ten, 120, std::nullopt},
        {{100, 100, 300, 400, 500, 600, 700, 800, 900, 1000}, 100, 100},  // the first equal entry
        {{100, 200, 300}, 300, 300},  // a short list stays at its last entry
        {{}, 100, std::nullopt},
    };
    for (const Case& c : cases) {
        ui().LevelUpPriceList = c.list;
        EXPECT_EQ(ui().NextLevelUpPrice(c.price), c.next) << c.price << " in a list of " << c.list.size();
    }
}

TEST_F(UpgradeShopTest, APriceMissingFromTheListBuysNothingAndTakesNoGold) {
    // (A stored price outside the list is repaired at load; here it changes in memory.)
    launchWith(500);
    prefs().boxLevelUpInfo = 120;
    prefs().goldLevelUpInfo = 130;
    prefs().SetGold(500);
    const PlayerData before = storedRecord();
    ui().BoxLevelUpButton();
    ui().GoldLevelUpButton();
    EXPECT_EQ(prefs().goldInfo, 500);
    EXPECT_EQ(prefs().boxLevelInfo, 1);
    EXPECT_EQ(prefs().goldLevelInfo, 1);
    EXPECT_EQ(storedRecord(), before);
    EXPECT_TRUE(loggedContaining("the punch upgrade price 120 is not in LevelUpPriceList"));
    EXPECT_TRUE(loggedContaining("the gold upgrade price 130 is not in LevelUpPriceList"));
    EXPECT_TRUE(boxButton().isInteractable()) << "refreshed as after any press";
}

TEST_F(UpgradeShopTest, APressThatCannotBePaidBuysNothing) {
    // A press that reaches the handler without the balance for it (the button is
    // disabled then, so only a direct call gets here).
    launchWith(50);
    ui().BoxLevelUpButton();
    EXPECT_EQ(prefs().goldInfo, 50);
    EXPECT_EQ(prefs().boxLevelInfo, 1);
}

TEST_F(UpgradeShopTest, TheSceneListIsLongEnoughDistinctAndStartsAt100) {
    launch();
    const std::vector<int>& list = ui().LevelUpPriceList;
    ASSERT_GE(list.size(), 10u);
    EXPECT_EQ(list.front(), 100);
    for (std::size_t i = 1; i < list.size(); ++i) EXPECT_LT(list[i - 1], list[i]);
}

}  // namespace

// A tap on an upgrade button at each moment around the menu. In the menu (the buttons
// still sliding in) it buys and leaves the slide alone; from the press of play on,
// through the hint's fade, the slide-out and the run, it reaches nothing. Either way
// the buttons arrive where they slide to, and the next menu starts with no offer.
TEST_F(UpgradeShopTest, ATapAtAnyMomentAroundTheMenuLeavesTheSlidesAndTheRunAlone) {
    enum Moment { SlideIn, HintFade, SlideOut, MidRun };
    struct Case {
        const char* name;
        int gold;
        bool offerFirst;  // buy the punch with the last gold first, so it offers an ad
        const char* button;
        Moment moment;
        float after;  // seconds after the menu set-up (SlideIn) or after play
    };
    const Case cases[] = {
        {"slide-in, 1,000 gold", 1000, false, "buyingBoxButton", SlideIn, 0.3f},
        {"slide-in, gold button", 1000, false, "buyingGoldButton", SlideIn, 0.45f},
        {"hint fade, the ad offer", 100, true, "buyingBoxButton", HintFade, 0.05f},
        {"hint fade, 1,000 gold", 1000, false, "buyingGoldButton", HintFade, 0.05f},
        {"early slide-out, 1,000 gold", 1000, false, "buyingBoxButton", SlideOut, 0.15f},
        {"early slide-out, 50 gold", 50, false, "buyingBoxButton", SlideOut, 0.15f},
        {"mid-run, 1,000 gold", 1000, false, "buyingBoxButton", MidRun, 3.0f},
    };
    const auto x = [](const engine::Ref<engine::GameObject>& o) { return o->localPosition().x; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerData saved;
        saved.goldInfo = c.gold;
        storeRecord(saved);
        launch();
        if (c.moment == SlideIn) {
            seconds(c.after);
            EXPECT_TRUE(tap(c.button)) << "the menu's buttons take presses while they slide in";
            EXPECT_LT(prefs().goldInfo, c.gold) << "bought";
        }
        seconds(0.6f);
        ASSERT_TRUE(anim().comingButton);
        EXPECT_NEAR(x(anim().buyingBoxButton), -246, 1e-3);
        EXPECT_NEAR(x(anim().buyingGoldButton), 246, 1e-3);
        EXPECT_NEAR(x(anim().settingsButton), -500, 1e-3);
        if (c.offerFirst) {
            ASSERT_TRUE(tap("buyingBoxButton"));
            ASSERT_TRUE(anim().adsBoxActive);
        }

        ASSERT_TRUE(tap("largePlayButton"));
        game().characterSpline->followSpeed = 0;  // the runner waits at the start: no gate, no enemy
        game().cameraParent->followSpeed = 0;
        const PlayerData atPlay = prefs();
        const float power = game().punchValue;
        if (c.moment != SlideIn) {
            seconds(c.after);
            EXPECT_FALSE(tap(c.button)) << "no upgrade button takes presses once play is pressed";
        }
        seconds(3.5f);
        EXPECT_EQ(prefs(), atPlay) << "nothing bought or offered during the run";
        EXPECT_EQ(game().punchValue, power);
        EXPECT_TRUE(adRequests.empty());
        EXPECT_NEAR(x(anim().buyingBoxButton), -800, 1e-3);
        EXPECT_NEAR(x(anim().buyingGoldButton), 800, 1e-3);
        EXPECT_NEAR(x(anim().settingsButton), -1000, 1e-3);
        EXPECT_FALSE(anim().adsBoxActive);
        EXPECT_FALSE(anim().adsGoldActive);

        // The next main menu: no last press, no offer, prices in gold.
        game().GameOver();
        game().gameOver = true;
        run(game().GameReset());
        seconds(0.6f);
        EXPECT_FALSE(ui().boxButton);
        EXPECT_FALSE(ui().goldButton);
        EXPECT_FALSE(anim().adsBoxActive);
        EXPECT_FALSE(anim().adsGoldActive);
        EXPECT_NE(ui().boxLevelUpTMP->text, "Free");
        EXPECT_NE(ui().goldLevelUpTMP->text, "Free");
        EXPECT_EQ(ui().boxUI->sprite, ui().goldSprite);
        EXPECT_EQ(ui().goldUI->sprite, ui().goldSprite);
        EXPECT_NEAR(x(anim().buyingBoxButton), -246, 1e-3);
        EXPECT_NEAR(x(anim().buyingGoldButton), 246, 1e-3);
        adRequests.clear();
    }
}

// Stored values at the top of their range stay there: no level, upgrade or gold per
// enemy wraps round to a negative number.
TEST_F(UpgradeShopTest, UpgradesAtTheTopOfTheRangeStayThere) {
    PlayerData saved;
    saved.goldInfo = 1000;
    saved.levelInfo = INT_MAX;
    saved.boxLevelInfo = INT_MAX;
    saved.goldLevelInfo = INT_MAX;
    saved.goldValuePref = INT_MAX - 2;
    saved.punchValuePref = 16777215.0f;
    storeRecord(saved);
    launchToMenu();
    EXPECT_EQ(ui().levelTMP->text, "Level 2147483647");
    ui().BoxLevelUpButton();
    ui().GoldLevelUpButton();
    EXPECT_EQ(prefs().boxLevelInfo, INT_MAX);
    EXPECT_EQ(prefs().goldLevelInfo, INT_MAX);
    EXPECT_EQ(ui().boxLevelTMP->text, "Level 2147483647");
    EXPECT_EQ(prefs().goldValuePref, INT_MAX);
    EXPECT_EQ(game().extraGoldValue, INT_MAX);
    EXPECT_EQ(prefs().punchValuePref, 16777216.0f);
    EXPECT_EQ(prefs().goldInfo, 800);
    EXPECT_EQ(storedRecord(), prefs());
}
