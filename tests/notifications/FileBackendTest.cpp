// The pending-reminders file of runs without desktop services.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/device/FileSystem.h"
#include "platform/engine/Log.h"
#include "platform/notifications/FileNotificationService.h"
#include "platform/notifications/LocalNotifications.h"

namespace fs = std::filesystem;

namespace {

// Every time in these tests is an offset from this fixed instant, so what counts as due does not
// depend on the machine's clock.
const engine::WallTime kNow{std::chrono::seconds(1798000000)};

class FileBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::path(::testing::TempDir()) / "gp-pending-XXXXXX").string();
        // mkdtemp writes the unique suffix into the string it is given, so the folder's name is
        // copied to data only after the call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        data = pattern;
        engine::Log::setStderr(false);
        engine::Log::setCapture(true);
        engine::Log::clearCapture();
        // The clock is set through a static call and would outlast this fixture, so TearDown takes
        // it back.
        engine::LocalNotifications::setClock([] { return kNow; });
    }
    void TearDown() override {
        engine::LocalNotifications::setClock(nullptr);
        engine::Log::setCapture(false);
        engine::Log::setStderr(true);
        fs::remove_all(data);
    }
    // Stands for a new launch: a new service over the same folder, with the channel registered
    // again. Two services made here share nothing but what is on disk.
    engine::FileNotificationService open() {
        engine::FileNotificationService s(data);
        s.registerNotificationChannel({"0", "8 Hours", "When 8 hours are not entered", engine::Importance::Default});
        return s;
    }
    static engine::Notification at(engine::WallTime t, std::string title = "We miss you 🙂") {
        return {std::move(title), "text", "icon_0", "icon_1", t};
    }
    std::string data;
};

}  // namespace

TEST_F(FileBackendTest, TheNextLaunchSeesAndCancelsWhatTheLastOneScheduled) {
    {
        auto first = open();
        EXPECT_EQ(first.sendNotification(at(kNow + std::chrono::hours(48)), "0"), 1);
        EXPECT_EQ(first.sendNotification(at(kNow + std::chrono::hours(8)), "0"), 2);
        EXPECT_EQ(first.sendNotification(at(kNow - std::chrono::hours(1)), "0"), 3);  // already due
        EXPECT_EQ(first.sendNotification(at(kNow), "1"), -1);  // no such channel
    }
    auto next = open();
    const auto pending = next.pendingNotifications();
    ASSERT_EQ(pending.size(), 2u) << "only what is still to come, soonest first";
    // Id 2 is due in 8 hours and id 1 in 48, so the order follows the time and not the id. Id 3
    // was due an hour ago and is left out.
    EXPECT_EQ(pending[0].id, 2);
    EXPECT_EQ(pending[1].id, 1);
    EXPECT_EQ(pending[0].channelName, "8 Hours");
    EXPECT_EQ(pending[0].notification.title, "We miss you 🙂");

    next.cancelAllNotifications();
    EXPECT_TRUE(open().pendingNotifications().empty());
    // Ids 1 to 3 were given out and the refused schedule used none, so the next is 4 even though
    // the list was emptied.
    EXPECT_EQ(open().sendNotification(at(kNow + std::chrono::hours(8)), "0"), 4) << "ids keep growing";
}

TEST_F(FileBackendTest, AMalformedFileCountsAsEmptyAndIsReplacedByTheNextChange) {
    std::ofstream(data + "/reminders.json") << "{\"nextId\": 3, \"notifications\": [{\"id\": ";
    auto s = open();
    EXPECT_TRUE(s.pendingNotifications().empty());
    bool warned = false;
    for (const auto& line : engine::Log::captured()) warned = warned || line.level == engine::LogLevel::Warning;
    EXPECT_TRUE(warned);
    // The broken text names 3 as the next id, but nothing is taken from it and counting starts
    // again at 1.
    EXPECT_EQ(s.sendNotification(at(kNow + std::chrono::hours(8)), "0"), 1);
    EXPECT_EQ(open().pendingNotifications().size(), 1u);
}

// A launch killed at any moment of writing leaves a file that reads whole: the list
// before that write, or the list after it.
TEST_F(FileBackendTest, SurvivesAKillMidWrite) {
    // Each round works on the folder the last one left, so the count of reminders may only stay or
    // grow.
    std::size_t last = 0;
    for (int round = 0; round < 12; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            engine::Log::setCapture(false);
            auto s = open();
            // The child writes without pause until the signal ends it, so it never returns into
            // the test framework.
            for (;;) s.sendNotification(at(kNow + std::chrono::hours(8), std::string(200, 'x')), "0");
        }
        // The waits run from 15 to 92 ms in steps of 7, so the kills land at different moments of
        // the writing.
        std::this_thread::sleep_for(std::chrono::milliseconds(15 + 7 * round));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);

        // Emptied after the child has been reaped and before the file is opened, so a line
        // captured below can only come from this reading.
        engine::Log::clearCapture();
        auto s = open();
        const auto pending = s.pendingNotifications();
        EXPECT_TRUE(engine::Log::captured().empty()) << "round " << round << ": the file did not read whole";
        EXPECT_GE(pending.size(), last) << "round " << round << ": a kill lost reminders already written";
        // Ids without a gap show that each launch went on from the counter the killed one had
        // stored.
        for (std::size_t i = 0; i < pending.size(); ++i) ASSERT_EQ(pending[i].id, static_cast<int>(i) + 1);
        last = pending.size();
    }
    // Without this the test would also pass if every child died before its first write.
    EXPECT_GT(last, 0u);
    // The next launch's cancel-all still removes them all, a stale temporary file or not.
    auto s = open();
    s.cancelAllNotifications();
    EXPECT_TRUE(open().pendingNotifications().empty());
}
