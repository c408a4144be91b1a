// The return reminders across launches, with the file backend of runs without desktop
// services and a wall clock the test moves.
#include <chrono>
#include <memory>
#include <set>

#include "support/SceneFixture.h"
#include "platform/notifications/FileNotificationService.h"
#include "platform/notifications/LocalNotifications.h"
#include "services/MobileNotificationAndroid.h"

namespace {

using std::chrono::hours;

// Runs the reminder code in a built scene against two clocks. Game time advances through seconds()
// and frames(), while wall time is the clock member, which moves only when a test adds to it. The
// data folder carries pending reminders from one launch to the next, so a test can launch, move
// the clock, launch again and compare what is left.
class RemindersTest : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        // The lambda reads a member of this fixture, so TearDown has to remove it before the
        // fixture is destroyed.
        engine::LocalNotifications::setClock([this] { return clock; });
    }
    void TearDown() override {
        SceneFixture::TearDown();
        engine::LocalNotifications::set(nullptr);
        engine::LocalNotifications::setClock(nullptr);
    }
    // A launch of the game process: a fresh backend on the same data folder, the scene.
    void launch() {
        // The old scene goes before its backend is replaced, so nothing in it runs against the new
        // one.
        scene.reset();
        engine::LocalNotifications::set(std::make_unique<engine::FileNotificationService>(dataDir));
        build();
    }
    static std::vector<engine::PendingNotification> pending() {
        return engine::LocalNotifications::service().pendingNotifications();
    }
    MobileNotificationAndroid& reminders() { return *MobileNotificationAndroid::Instance(); }

    engine::WallTime clock{std::chrono::seconds(1798000000)};
};

}  // namespace

TEST_F(RemindersTest, TwoLaunchesAnHourApartLeaveOnlyTheSecondLaunchsThree) {
    launch();
    seconds(1.1f);
    ASSERT_EQ(pending().size(), 3u);

    // One hour is less than the shortest delay of 8, so the first three are still in the future
    // and only cancelling can remove them.
    clock += hours(1);
    const engine::WallTime second = clock;
    launch();
    frames(1);
    EXPECT_TRUE(pending().empty()) << "the launch cancels everything before its first frame";
    // With the frame above this is still short of one second; the 0.2 s that follows crosses it.
    seconds(0.9f);
    EXPECT_TRUE(pending().empty()) << "each reminder waits a second of game time";
    seconds(0.2f);

    const auto p = pending();
    // Leftovers from the first launch would make this more than three. It also guards the indexing
    // below.
    ASSERT_EQ(p.size(), 3u);
    struct Expected {
        const char* channel;
        const char* name;
        const char* title;
        int hours;
    } expected[] = {{"0", "8 Hours", "We miss you 🙂", 8},
                    {"1", "24 Hours", "Where have you been? 😔", 24},
                    {"2", "48 Hours", "Are you ready? 😎", 48}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(p[i].channelId, expected[i].channel);
        EXPECT_EQ(p[i].channelName, expected[i].name);
        EXPECT_EQ(p[i].notification.title, expected[i].title);
        // Exact equality works because wall time stands still during seconds(). An 8 hour reminder
        // left from the first launch would be at second + 7 h.
        EXPECT_EQ(p[i].notification.fireTime, second + hours(expected[i].hours));
        EXPECT_EQ(p[i].notification.smallIcon, "icon_0");
        EXPECT_EQ(p[i].notification.largeIcon, "icon_1");
        EXPECT_FALSE(p[i].notification.text.empty());
    }
    EXPECT_EQ(p[0].notification.text, reminders().eightHoursNoti.front());

    // The channels as the device sees them.
    const auto& channels = engine::LocalNotifications::service().channels();
    ASSERT_EQ(channels.size(), 3u);
    EXPECT_EQ(channels.at("0").description, "When 8 hours are not entered");
    EXPECT_EQ(channels.at("1").description, "When 24 hours are not entered");
    EXPECT_EQ(channels.at("2").description, "When 48 hours are not entered");
    for (const auto& [id, c] : channels) EXPECT_EQ(static_cast<int>(c.importance), 3) << id;
}

TEST_F(RemindersTest, ALaunchClosedWithinItsFirstSecondCancelsAndSchedulesNothing) {
    launch();
    seconds(1.1f);
    ASSERT_EQ(pending().size(), 3u);
    // Two hours leaves all three reminders not yet due, so an empty list cannot come from expiry.
    clock += hours(2);
    launch();
    seconds(0.9f);
    scene.reset();  // the player closed the game
    // No frame runs after this launch, so the check does not depend on a later step of the new
    // scene.
    launch();       // and the next launch looks before its first frame
    EXPECT_TRUE(pending().empty());
}

TEST_F(RemindersTest, TextListsDecideEachReminderOnItsOwn) {
    launch();
    // The lists are changed after the launch but inside the one second wait, and the changes still
    // count: texts are read when a reminder is scheduled.
    reminders().twentyEightHoursNoti.clear();
    reminders().fourtyEightHoursNoti = {"first", "second", "third"};
    seconds(1.1f);
    const auto p = pending();
    ASSERT_EQ(p.size(), 2u) << "an empty list skips its own reminder only";
    EXPECT_EQ(p[0].channelId, "0");
    // The skipped reminder leaves no gap, so channel 2 moves up to index 1.
    EXPECT_EQ(p[1].channelId, "2");
    EXPECT_EQ(p[1].notification.text, "first");
    EXPECT_EQ(engine::LocalNotifications::service().channels().count("1"), 1u)
        << "the channel is registered all the same";
}
