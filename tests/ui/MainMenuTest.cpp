// The main menu as a player meets it: the first launch, the saved settings, the play
// button's gate, the level-failed screen and its restart, the vibration setting, the
// settings panel, and what the state dump shows of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>

#include "support/MenuFixture.h"
#include "core/DeviceVibration.h"
#include "platform/device/Display.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/TextLabel.h"

namespace {

using engine::Vec3;

// The tests share the fixture's launched scene and reach the game through its helpers. A record
// meant to be loaded has to be stored before launch(), and the assertions compare three views of
// the result: the live objects, prefs() in memory and storedRecord() on disk.
class MainMenuTest : public MenuFixture {};

TEST_F(MainMenuTest, FirstLaunchSavesTheDefaultsAndShowsThem) {
    launch();
    EXPECT_TRUE(std::filesystem::exists(dataDir + "/player.fun"));
    PlayerData expected;
    expected.skyboxInfo = prefs().skyboxInfo;  // the first level draws its sky
    expected.animationIndex = prefs().animationIndex;  // each dancer's start steps the dance
    // The index in the expected record is copied from the running game, so the comparison below
    // can't catch a bad one. This is the one check on its value.
    EXPECT_GE(expected.animationIndex, 0);
    EXPECT_EQ(storedRecord(), expected);

    EXPECT_EQ(ui().goldTMP->text, "0");
    EXPECT_EQ(ui().levelTMP->text, "Level 1");
    EXPECT_EQ(ui().boxLevelTMP->text, "Level 1");
    EXPECT_EQ(ui().goldLevelTMP->text, "Level 1");
    EXPECT_EQ(ui().boxLevelUpTMP->text, "100");
    EXPECT_EQ(ui().goldLevelUpTMP->text, "100");
    EXPECT_EQ(game().punchText->text, "1");
    EXPECT_TRUE(ui().soundToggle->isOn());
    EXPECT_TRUE(ui().musicToggle->isOn());
    EXPECT_TRUE(ui().vibrateToggle->isOn());
    EXPECT_EQ(game().extraGoldValue, 3);

    // The screens of the main menu.
    EXPECT_TRUE(shown(ui().mainMenuCanvas));
    EXPECT_TRUE(shown(ui().holdMoveCanvas));
    EXPECT_EQ(alphaOf(ui().holdMoveCanvas), 1.0f);
    EXPECT_TRUE(ui().largePlayButton->activeInHierarchy());
    EXPECT_FALSE(shown(ui().failedCanvas));
    EXPECT_FALSE(shown(ui().clickCanvas));
    EXPECT_FALSE(shown(ui().gameEndCanvas));
    EXPECT_EQ(alphaOf(ui().failedCanvas), 0.0f);
    EXPECT_EQ(alphaOf(ui().gameEndCanvas), 0.0f);

    EXPECT_EQ(engine::Display::vSyncCount(), 0);
    EXPECT_EQ(engine::Display::targetFrameRate(), 140);
}

TEST_F(MainMenuTest, TheSavedSkyIsAppliedAtStart) {
    PlayerData saved;
    saved.levelInfo = 4;  // not a level that draws a new sky
    saved.skyboxInfo = 2;
    // The record has to be on disk before the launch, because the sky is taken from it while the
    // game starts.
    storeRecord(saved);
    launch();
    EXPECT_EQ(engine::RenderSettings::of(*scene).skybox, game().skyboxList[2]);
}

TEST_F(MainMenuTest, ASavedSkyOutsideTheListGoesBackToTheDefaultSky) {
    PlayerData saved;
    saved.levelInfo = 4;
    // 99 lies past the end of skyboxList. The start must log it, put 5 in its place and still
    // finish, which the level label shows: levelInfo counts from 0, so 4 reads "Level 5".
    saved.skyboxInfo = 99;
    storeRecord(saved);
    launch();
    EXPECT_TRUE(loggedContaining("skyboxInfo 99 is not a sky"));
    EXPECT_EQ(prefs().skyboxInfo, 5);
    EXPECT_EQ(engine::RenderSettings::of(*scene).skybox, game().skyboxList[5]);
    EXPECT_EQ(ui().levelTMP->text, "Level 5") << "the rest of the start goes on";
    EXPECT_TRUE(game().splineLevel);
}

// A saved "off" turns the scene's toggle off at start, and the toggle's handler applies
// it and saves the record again.
TEST_F(MainMenuTest, ASavedOffSettingReachesItsHandlerAtStart) {
    // Pointers to members let one loop body run the same steps for three settings: the field is
    // written in the saved record, and the matching toggle is then looked up on the launched UI.
    struct Case {
        const char* name;
        bool PlayerData::*field;
        engine::Ref<engine::Toggle> UIManager::*toggle;
    };
    const Case cases[] = {{"sound", &PlayerData::soundValue, &UIManager::soundToggle},
                          {"music", &PlayerData::musicValue, &UIManager::musicToggle},
                          {"vibrate", &PlayerData::vibrate, &UIManager::vibrateToggle}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerData saved;
        saved.*c.field = false;
        storeRecord(saved);
        const auto path = dataDir + "/player.fun";
        // The file is back-dated by a day, so a save during the launch gives a clearly later write
        // time. Without this, a save soon after storeRecord could carry the same time on a coarse
        // file clock.
        const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
        std::filesystem::last_write_time(path, old);

        launch();
        EXPECT_FALSE((ui().*c.toggle)->isOn());
        EXPECT_FALSE(prefs().*c.field);
        EXPECT_GT(std::filesystem::last_write_time(path), old) << "saved again by the handler";
        EXPECT_FALSE(storedRecord().*c.field);
        // Only the sound and music settings have audio sources to check. The vibrate case passes
        // both branches by and rests on the toggle, the record and the write time.
        if (c.field == &PlayerData::soundValue) {
            for (const auto& source : sounds().allSounds) EXPECT_TRUE(source->mute());
        }
        if (c.field == &PlayerData::musicValue) {
            for (const auto& source : sounds().allMusic) EXPECT_TRUE(source->mute());
        }
    }
}

TEST_F(MainMenuTest, ASettingAlreadyAsSavedReportsNothing) {
    const auto path = dataDir + "/player.fun";
    PlayerData saved;
    saved.levelInfo = 4;  // a level that keeps its sky (drawing one saves)
    storeRecord(saved);
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
    std::filesystem::last_write_time(path, old);
    launch();
    // The level's dancers step the saved dance as they start; nothing else changes.
    saved.animationIndex = prefs().animationIndex;
    // The dance index is the one field taken over from the game; the rest must equal what was
    // stored, so a toggle handler that altered the record at start would show here.
    EXPECT_EQ(storedRecord(), saved) << "no toggle reported a change";
}

TEST_F(MainMenuTest, PlayBeforeTheButtonsHaveArrivedIsIgnored) {
    launch();
    // Right away, during the 0.2 s wait and during the slide-in.
    for (float at : {0.0f, 0.25f, 0.45f}) {
        // The times in the list are points on the scene's clock, not waits. The time already gone
        // is subtracted, so the frames run by earlier passes don't add up, and the extra frame
        // puts the clock just past the point.
        seconds(at - static_cast<float>(scene->time().time) + kFrame);
        EXPECT_FALSE(anim().comingButton) << at;
        EXPECT_TRUE(tap("largePlayButton")) << "the button is on screen";
        frames(1);
        // gameOver stays true while no run is on, so in the menu it shows that the press started
        // nothing. The tap itself still returns true, because the button is there to be hit.
        EXPECT_TRUE(game().gameOver) << at;
        EXPECT_TRUE(ui().largePlayButton->activeInHierarchy()) << at;
    }
    // This takes the clock from about 0.45 s to beyond 0.55 s, when the slide-in has ended and
    // comingButton opens the gate.
    seconds(0.1f);
    ASSERT_TRUE(anim().comingButton);
    EXPECT_EQ(anim().buyingBoxButton->localPosition().x, -246);
    EXPECT_EQ(anim().buyingGoldButton->localPosition().x, 246);
    EXPECT_EQ(anim().settingsButton->localPosition().x, -500);

    ASSERT_TRUE(tap("largePlayButton"));
    frames(1);
    EXPECT_FALSE(game().gameOver) << "the run is on";
    EXPECT_FALSE(ui().largePlayButton->activeInHierarchy());
    // Four taps have landed on the play button by now, but only the accepted one clicks: the three
    // early ones make no sound.
    EXPECT_EQ(playsOf(sounds().buttonClick).size(), 1u);

    seconds(0.5f);  // the hint fades (0.1 s), then the buttons slide out (0.3 s)
    EXPECT_EQ(alphaOf(ui().holdMoveCanvas), 0.0f);
    EXPECT_TRUE(shown(ui().holdMoveCanvas)) << "faded, never hidden";
    EXPECT_FALSE(anim().comingButton);
    EXPECT_EQ(anim().buyingBoxButton->localPosition().x, -800);
    EXPECT_EQ(anim().buyingGoldButton->localPosition().x, 800);
    EXPECT_EQ(anim().settingsButton->localPosition().x, -1000);
    EXPECT_EQ(anim().hand->localPosition(), Vec3(-300, -838, 0)) << "the hand hint rests";
    EXPECT_FALSE(engine::Tween::isTweening(*anim().hand));

    // A direct call after the slide-out does nothing either.
    game().gameOver = true;
    // gameOver was set back to true by hand, so a PlayButton that ignored the closed gate would
    // clear it and be noticed.
    ui().PlayButton();
    EXPECT_TRUE(game().gameOver);
}

TEST_F(MainMenuTest, RestartAfterAFailureShowsTheSameLevelWithTheSavedGold) {
    PlayerData saved;
    saved.levelInfo = 2;
    saved.goldInfo = 1000;
    saved.punchValuePref = 4;
    storeRecord(saved);
    launchToMenu();
    // The state is dumped before play is pressed, so that the episode after the restart can be
    // compared with the one the player failed.
    const nlohmann::json before = state();
    ASSERT_TRUE(tap("largePlayButton"));
    seconds(0.5f);

    // An enemy pays its gold, then a red gate loses the run.
    game().PunchGrowth("", true);
    // The saved 1,000 plus the default 3 gold for an enemy gives 1,003, shown with a thousands
    // separator.
    EXPECT_EQ(ui().goldTMP->text, "1,003");
    game().PunchGrowth("-50", false);
    EXPECT_TRUE(shown(ui().failedCanvas));
    EXPECT_FALSE(ui().largePlayButton->activeInHierarchy());
    seconds(0.55f);
    EXPECT_EQ(alphaOf(ui().failedCanvas), 1.0f);

    ASSERT_TRUE(tap("restartButton"));
    frames(1);
    EXPECT_FALSE(shown(ui().failedCanvas));
    // The reset brings the menu buttons back through their wait and slide, so the checks on
    // comingButton and the button positions need this time to pass first.
    seconds(0.7f);
    EXPECT_EQ(alphaOf(ui().failedCanvas), 0.0f) << "the next failure fades in from 0";
    EXPECT_EQ(ui().levelTMP->text, "Level 3");
    EXPECT_EQ(state()["episode"], before["episode"]);
    EXPECT_EQ(prefs().goldInfo, 1003) << "the enemy's gold stays earned";
    EXPECT_EQ(storedRecord().goldInfo, 1003);
    EXPECT_EQ(ui().goldTMP->text, "1,003");
    // The punch returns to the saved 4, whatever the enemy and the gate took from it in the run,
    // while the gold earned in that run is kept.
    EXPECT_EQ(game().punchValue, 4.0f);
    EXPECT_EQ(game().punchText->text, "4");
    EXPECT_TRUE(game().gameOver);
    EXPECT_TRUE(ui().largePlayButton->activeInHierarchy());
    EXPECT_TRUE(shown(ui().mainMenuCanvas));
    EXPECT_EQ(alphaOf(ui().holdMoveCanvas), 1.0f);
    EXPECT_TRUE(anim().comingButton) << "the buttons slid in again";
    EXPECT_EQ(anim().buyingBoxButton->localPosition().x, -246);

    // And the next run starts from the play button as the first one did.
    ASSERT_TRUE(tap("largePlayButton"));
    frames(1);
    EXPECT_FALSE(game().gameOver);
}

TEST_F(MainMenuTest, ARestartDuringTheFadeInLeavesTheScreenFadedOut) {
    launchToMenu();
    ASSERT_TRUE(tap("largePlayButton"));
    seconds(0.2f);
    // A first launch has a punch of 1, so -5 is enough to lose the run.
    game().PunchGrowth("-5", false);
    seconds(0.1f);  // the fail screen is still fading in
    ASSERT_TRUE(tap("restartButton"));
    // The wait is longer than the whole fade-in. If the fade were still running after the restart,
    // it would have brought the alpha back up to 1 by now.
    seconds(1.0f);
    EXPECT_EQ(alphaOf(ui().failedCanvas), 0.0f);
    EXPECT_FALSE(shown(ui().failedCanvas));
}

TEST_F(MainMenuTest, WithVibrationOffNothingVibrates) {
    launchToMenu();
    ASSERT_TRUE(tap("settingsButton"));
    seconds(0.6f);
    ASSERT_TRUE(tap("vibrateToggle"));
    EXPECT_FALSE(prefs().vibrate);
    EXPECT_FALSE(storedRecord().vibrate);
    // With the setting on, this press asks for a vibration of 10, as the next test shows, so the
    // empty list below covers the game's own request as well as the direct one.
    ASSERT_TRUE(tap("largePlayButton"));
    DeviceVibration::Vibrate(35);
    EXPECT_TRUE(vibrations->requests().empty());

    prefs().vibrate = true;  // the setting is read at each request
    DeviceVibration::Vibrate(25);
    EXPECT_EQ(vibrations->requests(), std::vector<int>{25});
}

TEST_F(MainMenuTest, PlayVibratesWhileTheSettingIsOn) {
    launchToMenu();
    ASSERT_TRUE(tap("largePlayButton"));
    EXPECT_EQ(vibrations->requests(), std::vector<int>{10});
}

TEST_F(MainMenuTest, TheSettingsButtonPressedTwiceReturnsPanelAndIcon) {
    launchToMenu();
    const Vec3 panelAt = anim().buttons->localPosition();
    EXPECT_EQ(panelAt.y, 500) << "closed";
    // The icon's rotation is kept from before the first press, because the test is about coming
    // back to this angle and not to a fixed one.
    const auto iconTurn = anim().settingsIcon->localRotation();

    ASSERT_TRUE(tap("settingsButton"));
    seconds(0.6f);
    EXPECT_TRUE(anim().openSettings);
    EXPECT_NEAR(anim().buttons->localPosition().y, 0, 1e-3);
    EXPECT_TRUE(tap("soundToggle")) << "the open panel's toggles can be reached";
    EXPECT_FALSE(prefs().soundValue);

    ASSERT_TRUE(tap("settingsButton"));
    seconds(0.6f);
    EXPECT_FALSE(anim().openSettings);
    EXPECT_NEAR(anim().buttons->localPosition().y, 500, 1e-3);
    // A quaternion and its negative stand for the same rotation, so the dot product may come out
    // as 1 or -1 and its absolute value is compared. It equals the cosine of half the angle
    // between the two, so a tolerance of 1e-4 allows about 1.6 degrees.
    EXPECT_NEAR(std::abs(glm::dot(anim().settingsIcon->localRotation(), iconTurn)), 1.0f, 1e-4f);
    // Three taps were made but two clicks are counted: the toggle tap between the settings presses
    // adds none, and turning the sound off does not keep the last press from being counted.
    EXPECT_EQ(playsOf(sounds().buttonClick).size(), 2u);
}

// Two presses in quick succession: the second turn starts before the first has ended,
// and the gear still comes to rest at its starting angle.
TEST_F(MainMenuTest, TwoQuickSettingsPressesReturnTheIconToItsStartingAngle) {
    for (const int gap : {1, 6, 30}) {
        SCOPED_TRACE(gap);
        // Launching again for each gap gives a closed panel and a resting icon, so an error left
        // by one gap can't carry over into the next.
        launchToMenu();
        const auto iconTurn = anim().settingsIcon->localRotation();
        ASSERT_TRUE(tap("settingsButton"));
        frames(gap);
        ASSERT_TRUE(tap("settingsButton"));
        seconds(1.0f);
        EXPECT_FALSE(anim().openSettings);
        EXPECT_NEAR(anim().buttons->localPosition().y, 500, 1e-3);
        // This is tighter than in the test above: 1e-5 allows about half a degree, so even a small
        // leftover turn from the overlapping presses fails.
        EXPECT_NEAR(std::abs(glm::dot(anim().settingsIcon->localRotation(), iconTurn)), 1.0f, 1e-5f);
        EXPECT_FALSE(engine::Tween::isTweening(*anim().settingsIcon));
    }
}

TEST_F(MainMenuTest, TheStateDumpShowsScreensGateAndLabels) {
    launch();
    nlohmann::json s = state();
    EXPECT_EQ(s["screens"]["mainMenuCanvas"], true);
    EXPECT_EQ(s["screens"]["holdMoveCanvas"], true);
    EXPECT_EQ(s["screens"]["failedCanvas"], false);
    EXPECT_EQ(s["screens"]["clickCanvas"], false);
    EXPECT_EQ(s["screens"]["gameEndCanvas"], false);
    EXPECT_EQ(s["comingButton"], false);
    EXPECT_EQ(s["clickCount"], 0.0);
    EXPECT_EQ(s["largePlayButton"], true);
    EXPECT_EQ(s["labels"]["goldTMP"], "0");
    EXPECT_EQ(s["labels"]["levelTMP"], "Level 1");
    EXPECT_EQ(s["labels"]["boxLevelUpTMP"], "100");
    seconds(0.6f);
    // The dump is a snapshot, so state() is called again once the slide-in is over; the copy in s
    // would still say false.
    EXPECT_EQ(state()["comingButton"], true);
}

TEST_F(MainMenuTest, EveryButtonAndToggleCanBeFoundByItsName) {
    launch();
    std::vector<std::string> names;
    for (const auto& w : scene->system<engine::UISystem>().widgets()) names.push_back(w.name);
    for (const char* name : {"largePlayButton", "soundToggle", "musicToggle", "vibrateToggle", "buyingBoxButton",
                             "buyingGoldButton", "settingsButton"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    // The hidden screens' widgets exist under their names too.
    for (const auto& [canvas, name] :
         {std::pair{ui().failedCanvas, "restartButton"}, {ui().clickCanvas, "tapButton"},
          {ui().gameEndCanvas, "rewardButton"}, {ui().gameEndCanvas, "collectButton"}}) {
        bool found = false;
        // The lambda calls itself for the children, which is why it is held in a std::function. It
        // goes through the object tree from the canvas down, and a match needs both the name and a
        // Button component on the same object.
        std::function<void(engine::GameObject&)> walk = [&](engine::GameObject& o) {
            found = found || (o.name == name && o.getComponent<engine::Button>());
            for (int i = 0; i < o.childCount(); ++i) walk(o.child(i));
        };
        walk(canvas->gameObject());
        EXPECT_TRUE(found) << name;
    }
}

}  // namespace
