// The desktop's ad on screen: the simulated network's ad covers the game, which is
// paused under it as a phone app is, and everything resumes as it was.
#include "support/AdsFixture.h"
#include "platform/ads/SimulatedAdNetwork.h"
#include "platform/engine/Input.h"
#include "platform/ui/UILayout.h"
#include "scene/AdOverlay.h"

namespace {

class AdOverlayTest : public AdsFixture {
protected:
    void SetUp() override {
        AdsFixture::SetUp();
        engine::SimulatedAdSettings s;
        s.fill = 1;
        s.latency = 0.2;
        s.length = 2;
        network = std::make_shared<engine::SimulatedAdNetwork>(s, engine::SimulatedAdNetwork::Clock::Stepped);
        engine::Ads::set(network);
    }
    // A frame as the headless driver runs it: the network's time first.
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            network->advance(kFrame);
            scene->frame(kFrame);
        }
    }
    AdOverlay& overlay() { return *scene->findFirst<AdOverlay>(); }
    std::shared_ptr<engine::SimulatedAdNetwork> network;
};

}  // namespace

TEST_F(AdOverlayTest, TheGameIsPausedUnderTheAdAndResumesAsItWas) {
    PlayerData saved;
    saved.goldInfo = 100;
    storeRecord(saved);
    build();
    step(40);  // the menu has arrived, both ads have loaded
    ASSERT_TRUE(anim().comingButton);
    ASSERT_TRUE(ads().rewardedAd->isLoaded());
    engine::Ref<engine::AudioSource> music = sounds().gameInMusic;
    const float volume = music->volume;
    scene->time().timeScale = 0.5f;  // whatever it was before the ad

    ASSERT_TRUE(tap("buyingBoxButton"));  // bought with the last gold: the ad offer follows
    ASSERT_TRUE(anim().adsBoxActive);
    ASSERT_TRUE(tap("buyingBoxButton"));
    step();
    ASSERT_TRUE(overlay().paused());
    EXPECT_TRUE(shown(overlay().canvas));
    EXPECT_EQ(overlay().titleText->text, "Rewarded ad");
    EXPECT_EQ(overlay().countdownText->text, "2");
    EXPECT_EQ(state()["adOnScreen"], true);

    // Paused: no scaled time, the music ducked, the pointer kept from the game and from
    // the interface under the ad.
    const double gameTime = scene->time().time;
    scene->input().press({540, 900});
    step(30);
    EXPECT_EQ(scene->time().time, gameTime);
    EXPECT_EQ(scene->time().timeScale, 0.0f);
    EXPECT_EQ(music->volume, 0.0f);
    EXPECT_FALSE(scene->input().getMouseButton(0));
    EXPECT_EQ(scene->system<engine::UISystem>().hitTest({0, 250}), nullptr) << "the play button is covered";
    EXPECT_EQ(overlay().countdownText->text, "2");
    EXPECT_FALSE(overlay().closeButton->activeSelf());
    scene->input().release();

    // Played to its end: the reward is earned at once, the close button appears.
    step(91);
    EXPECT_EQ(prefs().boxLevelInfo, 3);
    EXPECT_TRUE(overlay().closeButton->activeSelf());
    EXPECT_TRUE(overlay().rewardEarned->activeSelf());
    EXPECT_TRUE(overlay().paused()) << "the ad stays until it is closed";

    ASSERT_TRUE(tap("adCloseButton"));
    step(2);
    EXPECT_FALSE(overlay().paused());
    EXPECT_FALSE(shown(overlay().canvas));
    EXPECT_EQ(scene->time().timeScale, 0.5f);
    EXPECT_EQ(music->volume, volume);
    EXPECT_GT(scene->time().time, gameTime);
    EXPECT_TRUE(ads().rewardShowBool);
    EXPECT_FALSE(shown(ui().noAdCanvas));

    // A press made after the ad reaches the game again.
    scene->input().press({540, 900});
    step();
    EXPECT_TRUE(scene->input().getMouseButton(0));
}

// However long an ad is (the command line bounds it, a network made in code need not),
// the countdown shows whole seconds and never a wrapped-round number.
TEST_F(AdOverlayTest, TheCountdownOfAnyLengthShowsWholeSeconds) {
    const struct {
        double length;
        const char* shows;
    } cases[] = {{4.2, "5"}, {3600, "3600"}, {2.5e9, "1000000000"}, {1e300, "1000000000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        engine::SimulatedAdSettings s;
        s.fill = 1;
        s.latency = 0.2;
        s.length = c.length;
        network = std::make_shared<engine::SimulatedAdNetwork>(s, engine::SimulatedAdNetwork::Clock::Stepped);
        engine::Ads::set(network);
        PlayerData saved;
        saved.goldInfo = 100;
        storeRecord(saved);
        build();
        step(40);
        ASSERT_TRUE(tap("buyingBoxButton"));
        ASSERT_TRUE(tap("buyingBoxButton"));
        step();
        ASSERT_TRUE(overlay().paused());
        EXPECT_EQ(overlay().countdownText->text, c.shows);
    }
}

TEST_F(AdOverlayTest, TheSecondLevelEndShowsTheInterstitialOverTheFailScreen) {
    build();
    step(40);
    ui().GameFailed();
    step();
    EXPECT_FALSE(overlay().paused()) << "the first level end shows nothing";
    ui().RestartButton();
    step(60);
    ui().GameFailed();
    step();
    ASSERT_TRUE(overlay().paused());
    EXPECT_EQ(overlay().titleText->text, "Ad");
    EXPECT_TRUE(shown(ui().failedCanvas));
    step(125);
    ASSERT_TRUE(tap("adCloseButton"));
    step(2);
    EXPECT_FALSE(overlay().paused());
    EXPECT_EQ(scene->time().timeScale, 1.0f);
    EXPECT_TRUE(tap("restartButton")) << "the fail screen answers again";
}

// The ad fills the window at every shape: nothing of the paused game shows beside it,
// and its bars stay in view at the window's edges.
TEST_F(AdOverlayTest, TheAdCoversTheWholeWindowAtEveryShape) {
    build();
    step(40);
    ui().GameFailed();
    ui().RestartButton();
    step(60);
    ui().GameFailed();
    step();
    ASSERT_TRUE(overlay().paused());
    const struct {
        int width, height;
    } windows[] = {{1080, 1920}, {1080, 1440}, {1920, 1080}, {900, 2100}, {2560, 600}};
    for (const auto& w : windows) {
        SCOPED_TRACE(testing::Message() << w.width << " x " << w.height);
        scene->input().setScreenSize(w.width, w.height);
        step();
        const engine::Vec2 half = engine::visibleCanvasHalf(w.width, w.height);
        engine::GameObject& root = overlay().canvas->gameObject();
        engine::GameObject* backdrop = nullptr;
        for (int i = 0; i < root.childCount(); ++i)
            if (root.child(i).name == "AdBackdrop") backdrop = &root.child(i);
        ASSERT_TRUE(backdrop);
        const engine::CanvasRect cover = engine::canvasRect(*backdrop);
        EXPECT_LE(cover.min.x, -half.x + 0.5f);
        EXPECT_GE(cover.max.x, half.x - 0.5f);
        EXPECT_LE(cover.min.y, -half.y + 0.5f);
        EXPECT_GE(cover.max.y, half.y - 0.5f);
        for (engine::GameObject* bar : {&*overlay().countdown, &overlay().titleText->gameObject()}) {
            const engine::CanvasRect r = engine::canvasRect(*bar);
            EXPECT_GE(r.min.x, -half.x);
            EXPECT_LE(r.max.x, half.x);
            EXPECT_LE(r.max.y, half.y);
            EXPECT_GT(r.max.y, half.y - 200) << "at the window's top";
        }
    }
}
