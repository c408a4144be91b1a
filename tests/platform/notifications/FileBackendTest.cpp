// The pending-reminders file of runs without desktop services.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>
#include <unistd.h>

#include "platform/device/FileSystem.h"
#include "platform/engine/Log.h"
#include "platform/notifications/FileNotificationService.h"
#include "platform/notifications/LocalNotifications.h"
#include "support/TempDir.h"
#include "support/CapturedLog.h"

namespace fs = std::filesystem;

namespace {

// A fixed present, so which reminders are due does not depend on when the tests run.
const engine::WallTime kNow{std::chrono::seconds(1798000000)};

// Gives each test its own data directory and a frozen clock. A launch is played by opening another
// service on the same directory.
class FileBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        data = tempDir.str();
        engine::LocalNotifications::setClock([] { return kNow; });
    }
    void TearDown() override {
        // The clock is set through a static call and would otherwise carry over into later tests.
        engine::LocalNotifications::setClock(nullptr);
    }
    testsupport::TempDir tempDir{"gp-pending"};
    testsupport::CapturedLog capturedLog;
    // Each call makes a fresh service, so reminders and ids reach it only through the file in
    // data. The channel is registered every time because sending to an unknown one returns -1.
    engine::FileNotificationService open() {
        engine::FileNotificationService s(data);
        s.registerNotificationChannel({"0", "8 Hours", "When 8 hours are not entered", engine::Importance::Default});
        return s;
    }
    // The default title holds an emoji, so comparing it after a reopen also checks that text
    // beyond ASCII survives the file.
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
        // A reminder already due still takes an id, though it is not listed as pending afterwards.
        EXPECT_EQ(first.sendNotification(at(kNow - std::chrono::hours(1)), "0"), 3);  // already due
        EXPECT_EQ(first.sendNotification(at(kNow), "1"), -1);  // no such channel
    }
    auto next = open();
    const auto pending = next.pendingNotifications();
    ASSERT_EQ(pending.size(), 2u) << "only what is still to come, soonest first";
    // The order is by fire time, not id: number 2 fires after 8 hours, number 1 after 48.
    EXPECT_EQ(pending[0].id, 2);
    EXPECT_EQ(pending[1].id, 1);
    EXPECT_EQ(pending[0].channelName, "8 Hours");
    EXPECT_EQ(pending[0].notification.title, "We miss you 🙂");

    next.cancelAllNotifications();
    EXPECT_TRUE(open().pendingNotifications().empty());
    // Ids 1 to 3 were given out and the refused send used none, so the next is 4 even though the
    // list was emptied.
    EXPECT_EQ(open().sendNotification(at(kNow + std::chrono::hours(8)), "0"), 4) << "ids keep growing";
}

TEST_F(FileBackendTest, AMalformedFileCountsAsEmptyAndIsReplacedByTheNextChange) {
    // The text breaks off in the middle of an entry, so it cannot be parsed at all.
    std::ofstream(data + "/reminders.json") << "{\"nextId\": 3, \"notifications\": [{\"id\": ";
    auto s = open();
    EXPECT_TRUE(s.pendingNotifications().empty());
    bool warned = false;
    for (const auto& line : engine::Log::captured()) warned = warned || line.level == engine::LogLevel::Warning;
    EXPECT_TRUE(warned);
    // Nothing is salvaged from the broken text, not even its nextId of 3, so numbering starts
    // again at 1.
    EXPECT_EQ(s.sendNotification(at(kNow + std::chrono::hours(8)), "0"), 1);
    EXPECT_EQ(open().pendingNotifications().size(), 1u);
}

// Values out of their range are damage, as in the progress file: the entries that read
// correctly are kept, one warning, the file kept aside, the rest written back at once;
// ids never wrap round.
TEST_F(FileBackendTest, OutOfRangeValuesAreDamageAndIdsNeverWrap) {
    // The values go into the JSON as given. A title therefore brings its own quotes, and passing 7
    // yields a number where text belongs.
    const auto entry = [](const std::string& id, const std::string& fireTime, const std::string& title = "\"Hi\"") {
        return "{\"id\": " + id + ", \"channel\": \"0\", \"channelName\": \"8 Hours\", \"title\": " + title +
               ", \"text\": \"t\", \"smallIcon\": \"icon_0\", \"largeIcon\": \"icon_1\", \"fireTime\": " + fireTime +
               ", \"unit\": \"\"}";
    };
    const std::string soon = "1798028800";  // 8 hours after kNow
    const struct {
        const char* what;
        std::string file;
        // Decides two expectations below: whether there is one warning, and whether a .bad copy
        // exists.
        bool damaged;
        std::vector<int> kept;  // ids still pending
        // A usable nextId is kept, such as 9. One that is too large or too low gives way to the
        // highest kept id plus one: nextId 2 with id 6 in use gives 7. At 2147483647 numbering
        // goes on from 1 instead of overflowing.
        int nextSent;           // the id the next reminder gets
    } cases[] = {
        {"the largest next id", "{\"nextId\": 2147483647, \"notifications\": []}", false, {}, 1},
        {"the largest id in use", "{\"nextId\": 2147483647, \"notifications\": [" + entry("2147483647", soon) + "]}",
         false, {2147483647}, 1},
        {"a next id beyond an int", "{\"nextId\": 2147483648, \"notifications\": [" + entry("4", soon) + "]}", true, {4}, 5},
        {"a negative next id", "{\"nextId\": -5, \"notifications\": []}", true, {}, 1},
        {"a next id below an id in use", "{\"nextId\": 2, \"notifications\": [" + entry("6", soon) + "]}", true, {6}, 7},
        {"a fraction", "{\"nextId\": 3.5, \"notifications\": []}", true, {}, 1},
        {"fire times beyond the clock", "{\"nextId\": 9, \"notifications\": [" + entry("1", "9300000000") + ", " +
             entry("2", soon) + ", " + entry("3", "-9300000000") + ", " + entry("4", "1e300") + "]}", true, {2}, 9},
        {"ids out of range", "{\"nextId\": 9, \"notifications\": [" + entry("0", soon) + ", " + entry("2147483648", soon) +
             ", " + entry("-1", soon) + ", " + entry("5", soon) + "]}", true, {5}, 9},
        {"a title that is no text", "{\"nextId\": 9, \"notifications\": [" + entry("1", soon, "7") + ", " + entry("2", soon) + "]}",
         true, {2}, 9},
        {"no list", "{\"nextId\": 9}", true, {}, 1},
        {"over a megabyte", std::string(1 << 20, ' ') + "{\"nextId\": 9, \"notifications\": []}", true, {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the previous case's reminders and its .bad copy, which would upset the checks
        // below.
        fs::remove_all(data);
        fs::create_directories(data);
        std::ofstream(data + "/reminders.json") << c.file;
        engine::Log::clearCapture();
        auto s = open();
        std::vector<int> ids;
        for (const auto& p : s.pendingNotifications()) ids.push_back(p.id);
        EXPECT_EQ(ids, c.kept);
        // One warning covers the whole file, even where three of its entries are dropped.
        EXPECT_EQ(engine::Log::captured().size(), c.damaged ? 1u : 0u);
        EXPECT_EQ(fs::exists(data + "/reminders.json.bad"), c.damaged);
        // From here on any captured line comes from the sends or the reopening, and none is
        // expected.
        engine::Log::clearCapture();
        EXPECT_EQ(s.sendNotification(at(kNow + std::chrono::hours(24)), "0"), c.nextSent);
        const int after = s.sendNotification(at(kNow + std::chrono::hours(48)), "0");
        EXPECT_GT(after, 0);
        // The exact second id is left open; it must be positive and must not repeat the first.
        EXPECT_NE(after, c.nextSent);
        // The kept entries and both new ones must all be there after a reopen, so neither send may
        // replace a salvaged reminder.
        EXPECT_EQ(open().pendingNotifications().size(), c.kept.size() + 2);
        EXPECT_TRUE(engine::Log::captured().empty()) << "the salvaged file reads whole";
    }
}

// A launch killed at any moment of writing leaves a file that reads whole: the list
// before that write, or the list after it.
TEST_F(FileBackendTest, SurvivesAKillMidWrite) {
    // Pending count after the previous round. The directory is not cleared between rounds, so the
    // list may only grow.
    std::size_t last = 0;
    for (int round = 0; round < 12; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            engine::Log::setCapture(false);
            auto s = open();
            // The loop has no exit, so the child never returns into the test runner or cleans up
            // the directory it shares with the parent. The long titles make the file grow, leaving
            // more writing for a kill to land in.
            for (;;) s.sendNotification(at(kNow + std::chrono::hours(8), std::string(200, 'x')), "0");
        }
        // The delay grows from 15 ms to 92 ms over the twelve rounds, so the kills land at
        // different moments.
        std::this_thread::sleep_for(std::chrono::milliseconds(15 + 7 * round));
        ::kill(child, SIGKILL);
        // Waiting for the child makes sure it is gone before the parent opens the same file.
        int status = 0;
        ::waitpid(child, &status, 0);

        engine::Log::clearCapture();
        auto s = open();
        const auto pending = s.pendingNotifications();
        EXPECT_TRUE(engine::Log::captured().empty()) << "round " << round << ": the file did not read whole";
        // Equal is allowed, since a child may be killed before it finishes its first write.
        EXPECT_GE(pending.size(), last) << "round " << round << ": a kill lost reminders already written";
        // All reminders fire at the same time and none falls due under the frozen clock, so they
        // must read 1, 2, 3 and so on without a gap, across launches too.
        for (std::size_t i = 0; i < pending.size(); ++i) ASSERT_EQ(pending[i].id, static_cast<int>(i) + 1);
        last = pending.size();
    }
    // Without this the test would pass even if no child had ever written a reminder.
    EXPECT_GT(last, 0u);
    // The next launch's cancel-all still removes them all, a stale temporary file or not.
    auto s = open();
    s.cancelAllNotifications();
    // Reopening shows that the removal reached the file and not just the service in memory.
    EXPECT_TRUE(open().pendingNotifications().empty());
}
