// The review request, against a scripted store and the desktop's simulated one.
#include <memory>

#include "support/SceneFixture.h"
#include "platform/store/ScriptedStore.h"
#include "platform/store/SimulatedStore.h"
#include "platform/ui/UISystem.h"
#include "services/RateUsManager.h"
#include "ui/AnimationManager.h"

namespace {

using engine::ReviewError;

// A test puts its store in place, launches, starts the request and lets time pass before it looks
// at what the store recorded and what was logged.
class ReviewTest : public SceneFixture {
protected:
    // The store is replaced only after the base teardown, so anything that teardown still runs
    // finds the test's own store.
    void TearDown() override {
        SceneFixture::TearDown();
        engine::Store::set(nullptr);
    }
    // The reference is taken before the move, which leaves owned empty. It is good only while this
    // store stays installed: each call puts in a new one with fresh counters, so a loop must fetch
    // it again for every row.
    engine::ScriptedStore& scripted() {
        auto owned = std::make_unique<engine::ScriptedStore>();
        engine::ScriptedStore& ref = *owned;
        engine::Store::set(std::move(owned));
        return ref;
    }
    void launch() {
        build();
        frames(2);
    }
    RateUsManager& rate() { return *RateUsManager::Instance(); }
    AnimationManager& anim() { return *AnimationManager::Instance(); }
    // The coin flight runs the request as its own routine.
    void request() { anim().startRoutine(rate().RequestReviews()); }
    engine::ReviewDialog* dialog() const { return scene->findFirst<engine::ReviewDialog>(); }
    bool tap(const std::string& name) { return scene->system<engine::UISystem>().click(name); }
};

}  // namespace

// Each row scripts the store's two answers. A failed request must stop before the launch, while a
// failed launch has been tried but must not log.
TEST_F(ReviewTest, OnlyALaunchWithoutErrorSaysRateUs) {
    struct Case {
        ReviewError request;
        ReviewError launch;
        bool launched;
        bool logged;
    } cases[] = {
        {ReviewError::None, ReviewError::None, true, true},
        {ReviewError::RequestFailed, ReviewError::None, false, false},
        {ReviewError::StoreNotFound, ReviewError::None, false, false},
        {ReviewError::None, ReviewError::LaunchFailed, true, false},
    };
    for (const Case& c : cases) {
        // Both errors go into one number, the request's in the tens and the launch's in the units,
        // so a failure tells which row it came from.
        SCOPED_TRACE(static_cast<int>(c.request) * 10 + static_cast<int>(c.launch));
        engine::ScriptedStore& store = scripted();
        store.requestAnswer = c.request;
        store.launchAnswer = c.launch;
        launch();
        // The first row logs the text that the later rows must not find, so the capture starts
        // empty for each row.
        engine::Log::clearCapture();
        request();
        seconds(0.9f);
        EXPECT_EQ(store.requests, 0) << "the request waits a second first";
        // 0.9 + 0.3 = 1.2 seconds, just past the one-second wait.
        seconds(0.3f);
        EXPECT_EQ(store.managersCreated, 1);
        EXPECT_EQ(store.requests, 1);
        EXPECT_EQ(store.launchedWith.size(), c.launched ? 1u : 0u);
        if (c.launched) {
            EXPECT_TRUE(store.launchedWith[0]) << "launched with the request's review info";
        }
        EXPECT_NE(rate()._reviewManager, nullptr);
        // The review info is dropped after every outcome, failures included, while the manager is
        // kept.
        EXPECT_EQ(rate()._playReviewInfo, nullptr);
        EXPECT_EQ(engine::Log::capturedContains("Rate Us!"), c.logged);
        // The scene goes before the next row replaces the store it was launched with.
        scene.reset();
    }
}

// With holdLaunches set the launch stays open until the test finishes it by hand, which makes the
// time in between observable.
TEST_F(ReviewTest, TheReviewInfoIsHeldOnlyWhileTheFlowIsLaunched) {
    engine::ScriptedStore& store = scripted();
    store.holdLaunches = true;
    launch();
    request();
    seconds(1.2f);
    // An ASSERT, because the lines below index the first held launch.
    ASSERT_EQ(store.held.size(), 1u);
    EXPECT_EQ(rate()._playReviewInfo, store.launchedWith[0]);
    seconds(2.0f);
    EXPECT_NE(rate()._playReviewInfo, nullptr) << "the game goes on while the store has the player";
    store.held[0]->finish(ReviewError::None);
    // The waiting routine needs a frame to notice that the launch has finished.
    frames(1);
    EXPECT_EQ(rate()._playReviewInfo, nullptr);
    EXPECT_TRUE(engine::Log::capturedContains("Rate Us!"));

    // Every request makes its own review manager.
    const auto first = rate()._reviewManager;
    request();
    seconds(1.2f);
    EXPECT_EQ(store.managersCreated, 2);
    EXPECT_NE(rate()._reviewManager, first);
}

TEST_F(ReviewTest, TheRequestEndsWithTheObjectOfTheManagerRunningIt) {
    engine::ScriptedStore& store = scripted();
    store.holdLaunches = true;
    launch();
    request();
    seconds(1.2f);
    ASSERT_EQ(store.held.size(), 1u);
    // The routine was started on this manager, so switching its object off ends it. The launch
    // finishes afterwards, and nobody is left to log the success.
    anim().gameObject().setActive(false);
    store.held[0]->finish(ReviewError::None);
    seconds(0.5f);
    EXPECT_FALSE(engine::Log::capturedContains("Rate Us!"));
}

// levelInfo counts from 0, so a record of 2 is the level shown as Level 3. Only that one asks, but
// all three move on by one: 1 to 2, 2 to 3, 3 to 4.
TEST_F(ReviewTest, TheCoinFlightAsksOnlyWhenTheLevelShownAsLevel3IsWon) {
    for (int level : {1, 2, 3}) {
        SCOPED_TRACE(level);
        engine::ScriptedStore& store = scripted();
        PlayerData record;
        record.levelInfo = level;
        // Stored before launch(), so that the new scene starts from this record.
        storeRecord(record);
        launch();
        run(anim().CoinAnimation(false));
        seconds(3.0f);
        EXPECT_EQ(store.requests, level == 2 ? 1 : 0);
        EXPECT_EQ(prefs().levelInfo, level + 1);
        scene.reset();
    }
}

// Declining still ends the launch without an error, so "Not now" logs just as four stars do; only
// the two failing modes stay silent.
TEST_F(ReviewTest, TheSimulatedStoreShowsItsRatingDialogOverTheGame) {
    struct Case {
        engine::SimulatedStore::Mode mode;
        const char* tap;  // nullptr: no dialog expected
        int stars;
        bool logged;
    } cases[] = {
        {engine::SimulatedStore::Mode::Ok, "reviewStar4", 4, true},
        {engine::SimulatedStore::Mode::Ok, "reviewNotNow", 0, true},
        {engine::SimulatedStore::Mode::FailRequest, nullptr, 0, false},
        {engine::SimulatedStore::Mode::FailLaunch, nullptr, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tap ? c.tap : "fails");
        engine::Store::set(std::make_unique<engine::SimulatedStore>(c.mode));
        launch();
        engine::Log::clearCapture();
        request();
        seconds(1.5f);
        if (!c.tap) {
            EXPECT_EQ(dialog(), nullptr);
        } else {
            ASSERT_NE(dialog(), nullptr);
            // Modal: a press on the play button lands on the dialog's dim instead.
            const engine::Selectable* hit = scene->system<engine::UISystem>().hitTest({0, 250});
            EXPECT_TRUE(hit == nullptr || hit->gameObject().name != "largePlayButton");
            EXPECT_FALSE(engine::Log::capturedContains("Rate Us!")) << "the launch lasts until the player answers";
            ASSERT_TRUE(tap(c.tap));
            // The stars are read straight after the tap, because the dialog is gone once the next
            // 0.8 seconds have passed.
            EXPECT_EQ(dialog()->stars(), c.stars);
            seconds(0.8f);
            EXPECT_EQ(dialog(), nullptr);
        }
        EXPECT_EQ(rate()._playReviewInfo, nullptr);
        EXPECT_EQ(engine::Log::capturedContains("Rate Us!"), c.logged);
        scene.reset();
    }
}
