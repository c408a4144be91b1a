// The interface animations that close a level and open the tap screen: the coin flight
// and the next level it starts, the level-end buttons, the tap screen's images, the
// button wobble, and the level reset's return to the main menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "support/MenuFixture.h"
#include "core/NumberFormat.h"
#include "platform/render/TextLabel.h"

namespace {

using engine::Vec3;

class AnimationsTest : public MenuFixture {
protected:
    int coinsUnder(const engine::Ref<engine::Transform>& parent) { return parent->childCount(); }
};

TEST_F(AnimationsTest, TheCoinFlightBurstsFliesAndStartsTheNextLevel) {
    struct Case {
        bool reward;
        int coins;
    };
    // Both kinds of flight run through the same steps, each from a launch of its own: 25 coins
    // under rewardParent, then 15 under collectParent.
    for (const Case c : {Case{true, 25}, Case{false, 15}}) {
        SCOPED_TRACE(c.reward ? "multiplied reward" : "plain reward");
        launch();
        seconds(0.5f);
        const engine::Ref<engine::Transform> parent = c.reward ? anim().rewardParent : anim().collectParent;
        // Switched off by hand here, so that finding both buttons interactable at the end shows
        // that the flight itself switched them on again.
        ui().rewardButton->setInteractable(false);
        ui().collectButton->setInteractable(false);
        const double begin = scene->time().time;
        run(anim().CoinAnimation(c.reward));

        // The burst: one coin a frame at most, each to its own place around the parent.
        while (static_cast<int>(anim().coinList.size()) < c.coins && scene->time().time - begin < 2) frames(1);
        EXPECT_EQ(static_cast<int>(anim().coinList.size()), c.coins);
        EXPECT_EQ(coinsUnder(parent), c.coins);
        for (const auto& coin : anim().coinList) {
            const Vec3 p = coin->localPosition();
            // The range is half open: -250 may occur, 250 may not.
            EXPECT_TRUE(p.x >= -250 && p.x < 250 && p.y >= -250 && p.y < 250) << p.x << ", " << p.y;
        }

        // One coin sound per coin, 0.05 s apart, the first after the burst and a 0.2 s pause.
        seconds(0.07f * static_cast<float>(c.coins) + 0.6f);
        // The wait above allows 0.07 s a coin because gaps last whole frames: 0.05 s is three
        // frames of 1/60 s, and a fourth makes 0.067 s. For 25 coins that is 2.35 s in all.
        const std::vector<double> plays = playsOf(sounds().coinSound);
        ASSERT_EQ(static_cast<int>(plays.size()), c.coins);
        // The burst counts for at least 0.01 s a coin, so the first sound comes no earlier than
        // 0.45 s after begin with 25 coins and 0.35 s with 15; 1e-6 takes up rounding.
        EXPECT_GE(plays.front() - begin, 0.01 * c.coins + 0.2 - 1e-6);
        for (std::size_t i = 1; i < plays.size(); ++i) EXPECT_GE(plays[i] - plays[i - 1], 0.05 - 1e-6);
        const Vec3 target = anim().coinGoTransform->position();
        const Vec3 landed = anim().coinList.front()->position();
        EXPECT_NEAR(landed.x, target.x, 1e-3);
        EXPECT_NEAR(landed.y, target.y, 1e-3);

        // The next level has started; the coins go and the buttons come back 3 s later.
        EXPECT_EQ(prefs().levelInfo, 1);
        // levelInfo counts from zero, so the value 1 is shown to the player as level 2.
        EXPECT_EQ(ui().levelTMP->text, "Level 2");
        EXPECT_EQ(storedRecord().lastEpisodePref, -1);
        EXPECT_FALSE(ui().rewardButton->isInteractable());
        seconds(3.0f);
        EXPECT_EQ(coinsUnder(parent), 0);
        EXPECT_TRUE(ui().rewardButton->isInteractable());
        EXPECT_TRUE(ui().collectButton->isInteractable());
        // Leaves nothing for the second case to trip over: its count of 15 sounds must not include
        // these 25, and its launch must not find the progress file this case wrote.
        audioLog->plays.clear();
        scene.reset();
        std::filesystem::remove(dataDir + "/player.fun");
    }
}

TEST_F(AnimationsTest, TheLevelEndButtonsPulseAndTheCollectButtonComesLater) {
    launch();
    ui().gameEndCanvas->setShown(true);
    run(anim().GameEndAnimation());
    // No frame has been stepped yet: the routine runs up to its first wait inside run(), so the
    // starting position and the hidden collect button are in place at once.
    EXPECT_EQ(anim().rewardButton->localPosition(), Vec3(0, 195, 0));
    EXPECT_FALSE(anim().collectButton->activeSelf());
    seconds(0.4f);
    // The tolerances are there because a tween is sampled at whole frames and need not land
    // exactly on its peak.
    EXPECT_NEAR(anim().rewardButton->localPosition().y, 200, 0.3);
    EXPECT_NEAR(anim().rewardButton->localScale().x, 1.05f, 0.01f);
    seconds(2.2f);
    // By now 2.6 s have passed since the routine began (0.4 + 2.2).
    EXPECT_TRUE(anim().collectButton->activeSelf());

    anim().GameEndAnimationReset();
    // Frames must pass before the check: a tween that survived the reset would have moved the
    // button off 195 again by then.
    seconds(0.2f);
    EXPECT_EQ(anim().rewardButton->localPosition(), Vec3(0, 195, 0)) << "the bobbing stopped";
    EXPECT_EQ(anim().rewardButton->localScale(), Vec3(1, 1, 1));
    EXPECT_FALSE(anim().collectButton->activeSelf());
}

TEST_F(AnimationsTest, TheTapScreenImagesComeAndGo) {
    launch();
    anim().FingerAnimation();
    // Checked before any frame, so FingerAnimation has to place the images itself and not leave
    // that to a tween.
    EXPECT_EQ(anim().tapToFastImage->localPosition(), Vec3(0, -605, 0));
    EXPECT_EQ(anim().clockImage->localPosition(), Vec3(0, 392, 0));
    EXPECT_EQ(anim().clickObj->localPosition(), Vec3(98, -79, 0));
    seconds(0.3f);
    EXPECT_TRUE(engine::Tween::isTweening(*anim().finger)) << "the finger hint swings";

    anim().TapClickAnimationTransition();
    EXPECT_FALSE(engine::Tween::isTweening(*anim().finger));
    seconds(0.5f);
    EXPECT_NEAR(anim().tapToFastImage->localPosition().y, -1400, 1e-2);
    EXPECT_NEAR(anim().clockImage->localPosition().y, 1500, 1e-2);
    EXPECT_NEAR(anim().clickObj->localPosition().x, 1000, 1e-2);

    anim().FingerAnimation();  // the next tap screen starts from the same places
    // The transition left the clock at y 1500, so 392 shows that the start places are absolute and
    // do not build on where the last screen ended.
    EXPECT_EQ(anim().clockImage->localPosition(), Vec3(0, 392, 0));
}

TEST_F(AnimationsTest, AWobbleReturnsTheButtonToItsSize) {
    launch();
    engine::Ref<engine::GameObject> restart;
    // Searches depth first, starting with the canvas object itself. It is a std::function because
    // a lambda cannot call itself by name; without a match restart stays empty and the assertion
    // below ends the test.
    std::function<void(engine::GameObject&)> find = [&](engine::GameObject& o) {
        if (o.name == "restartButton") restart = o;
        for (int i = 0; i < o.childCount(); ++i) find(o.child(i));
    };
    find(ui().failedCanvas->gameObject());
    ASSERT_TRUE(restart);
    anim().GeneralButtonClick(restart);
    EXPECT_EQ(playsOf(sounds().buttonClick).size(), 1u);
    seconds(0.1f);
    // The low point of the wobble, about 0.1 s in; the size is back by 0.45 s.
    EXPECT_NEAR(restart->localScale().x, 0.8f, 0.02f);
    seconds(0.35f);
    // The wobble ends with a z scale of 0, not 1.
    EXPECT_EQ(restart->localScale(), Vec3(1, 1, 0));
    anim().GeneralButtonClick(nullptr);  // a missing target: only the sound
}

// The level-end state is set by hand instead of playing a level. The checks then follow the reset
// in stages: what it does before its first wait, the canvas after 0.15 s, and the menu ready for a
// tap after 0.6 s.
TEST_F(AnimationsTest, TheLevelResetBringsTheMainMenuBack) {
    launchToMenu();
    ASSERT_TRUE(tap("largePlayButton"));
    seconds(0.5f);
    // As at the end of a level: the level-end screen is up, the tap count is in.
    ui().mainMenuCanvas->setShown(true);
    ui().gameEndCanvas->setShown(true);
    ui().gameEndCanvas->gameObject().getComponent<engine::CanvasGroup>()->alpha = 1;
    for (const auto& effect : ui().gameEndParticles) effect->gameObject().setActive(true);
    // This and the values below differ from what the reset must leave (0, 0.05 and 1), so the
    // checks cannot pass on state that nobody touched.
    ui().clickCount = 7;
    ui().clickTMP->text = "7";
    ui().boxParticle->setLocalScale({0.3f, 0.3f, 0.3f});
    game().punchValue = 42;

    run(game().GameReset());
    EXPECT_FALSE(shown(ui().gameEndCanvas));
    EXPECT_EQ(alphaOf(ui().gameEndCanvas), 0.0f);
    for (const auto& effect : ui().gameEndParticles) EXPECT_FALSE(effect->gameObject().activeSelf());
    EXPECT_EQ(ui().clickCount, 0.0f);
    EXPECT_EQ(ui().clickTMP->text, "0");
    EXPECT_EQ(ui().boxParticle->localScale(), Vec3(0.05f, 0.05f, 0.05f));
    EXPECT_TRUE(ui().largePlayButton->activeInHierarchy());
    EXPECT_EQ(game().punchValue, 1.0f);
    EXPECT_EQ(game().punchText->text, "1");
    seconds(0.15f);
    EXPECT_EQ(alphaOf(ui().holdMoveCanvas), 1.0f);
    // The menu is visible before it is ready: comingButton turns true only in the 0.45 s that
    // follow, so a test that taps play should wait for it.
    EXPECT_FALSE(anim().comingButton);
    seconds(0.45f);
    EXPECT_TRUE(anim().comingButton);
    EXPECT_TRUE(engine::Tween::isTweening(*anim().hand)) << "the hand hint swings again";
    EXPECT_TRUE(tap("largePlayButton"));
    EXPECT_FALSE(game().gameOver);
}

TEST_F(AnimationsTest, WholeNumbersForThePunchLabel) {
    struct Case {
        float value;
        const char* text;
    };
    // Fractions are cut off toward zero: 3.9 gives 3, so nothing is rounded up, and -2.5 gives -2,
    // not -3. Negative zero loses its sign, 3e9 goes beyond a 32-bit int, and 1e30 switches to
    // exponent form.
    const Case cases[] = {{4.0f, "4"},  {3.9f, "3"},       {-2.5f, "-2"},          {0.4f, "0"},
                          {-0.0f, "0"}, {1e6f, "1000000"}, {3e9f, "3000000000"}, {1e30f, "1E+30"}};
    for (const Case& c : cases) EXPECT_EQ(NumberFormat::whole(c.value), c.text) << c.value;
}

}  // namespace
