// The desktop backend seen through the commands it runs: a recording runner stands in
// for systemctl, systemd-run and gdbus, so no real timer is ever made.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/notifications/CommandRunner.h"
#include "platform/notifications/LocalNotifications.h"
#include "platform/notifications/NotificationBackends.h"
#include "platform/notifications/PendingNotificationsFile.h"
#include "platform/notifications/SystemdNotificationService.h"
#include "support/TempDir.h"
#include "support/CapturedLog.h"

namespace fs = std::filesystem;
using Argv = std::vector<std::string>;

namespace {

// 2026-12-24 04:06:27 UTC
const engine::WallTime kFire{std::chrono::seconds(1798085187)};

// Each test gets a fresh temporary folder, a runner that only records commands, and a clock frozen
// eight hours before kFire. The fixture and the service share the runner, so a test can script the
// answers and still read the commands after the service is gone.
class SystemdBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        data = tempDir.str();
        runner = std::make_shared<engine::RecordingCommandRunner>();
        // Now is 2026-12-23 20:06:27 UTC for the tests, so the reminder lies in the future
        // whatever day they really run.
        engine::LocalNotifications::setClock([] { return kFire - std::chrono::hours(8); });
    }
    void TearDown() override {
        // The clock is set through a static function, so without this it would carry over into
        // later tests of the same process.
        engine::LocalNotifications::setClock(nullptr);
    }
    testsupport::TempDir tempDir{"gp-timers"};
    testsupport::CapturedLog capturedLog;
    // With background false the commands are already recorded when a call returns; with true a
    // worker runs them. Only channel "0" is registered, so a send to another id is refused.
    std::unique_ptr<engine::SystemdNotificationService> service(bool background = false) {
        engine::SystemdNotificationService::Settings s;
        s.dataFolder = data;
        s.appName = "Glasspunch";  // the units' names come from it: "glasspunch-reminder-..."
        s.background = background;
        auto svc = std::make_unique<engine::SystemdNotificationService>(runner, s);
        svc->registerNotificationChannel({"0", "8 Hours", "When 8 hours are not entered", engine::Importance::Default});
        return svc;
    }
    // The icons are bare names; the backend turns "icon_0" into the path data + "/icon_0.png".
    static engine::Notification reminder(std::string title, std::string text) {
        return {std::move(title), std::move(text), "icon_0", "icon_1", kFire};
    }
    // Reads the index from disk, so the tests check what was really stored and not what the
    // service holds in memory.
    engine::PendingNotificationsFile index() const { return engine::PendingNotificationsFile(data + "/reminders.json"); }

    std::string data;
    std::shared_ptr<engine::RecordingCommandRunner> runner;
};

}  // namespace

TEST_F(SystemdBackendTest, ScheduleIsOneTransientTimerWhoseServiceShowsTheTextsVerbatim) {
    auto svc = service();
    // Game data may hold emoji, quotes, a leading dash and dollars; no shell is involved,
    // and the service manager's own "$" expansion is undone by doubling.
    const int id = svc->sendNotification(reminder("We miss you 🙂", "-n \"$HOME\" has 100$ of gold; 'go'"), "0");
    // Ids start at 1 in an empty index, and the id ends the unit name: channel 0 and id 1 give
    // "glasspunch-reminder-0-1".
    EXPECT_EQ(id, 1);
    // The order matters as well as the content. The first "--" ends the options of systemd-run and
    // the second those of notify-send, so a text that starts with "-n" is not taken as an option.
    // --print-id together with StandardOutput=append collects the desktop's ids in
    // reminders-shown, which cancelAllNotifications reads later. RemainAfterElapse=no unloads a
    // timer once it has fired, so fired reminders drop out of the unit list.
    const Argv expected{
        "systemd-run",
        "--user",
        "--quiet",
        "--collect",
        "--unit=glasspunch-reminder-0-1",
        "--description=Glasspunch: We miss you 🙂",
        "--on-calendar=2026-12-24 04:06:27 UTC",
        "--timer-property=AccuracySec=1s",
        "--timer-property=RemainAfterElapse=no",
        "--property=StandardOutput=append:" + data + "/reminders-shown",
        "--",
        "notify-send",
        "--app-name=Glasspunch",
        "--print-id",
        "--icon=" + data + "/icon_0.png",
        "--hint=string:image-path:file://" + data + "/icon_1.png",
        "--",
        "We miss you 🙂",
        "-n \"$$HOME\" has 100$$ of gold; 'go'",
    };
    ASSERT_EQ(runner->commands().size(), 1u);
    EXPECT_EQ(runner->commands()[0], expected);

    // The index keeps what --reminders shows, with the unit that fires it.
    const auto stored = index().read();
    ASSERT_EQ(stored.entries.size(), 1u);
    // The command names the unit without a suffix, but the index stores the timer unit, since that
    // is what gets listed and stopped.
    EXPECT_EQ(stored.entries[0].unit, "glasspunch-reminder-0-1.timer");
    EXPECT_EQ(stored.entries[0].channelName, "8 Hours");
    // Dollars are doubled only on the command line; the index keeps the text as the caller gave
    // it.
    EXPECT_EQ(stored.entries[0].notification.text, "-n \"$HOME\" has 100$ of gold; 'go'");
    EXPECT_EQ(stored.nextId, 2);
}

TEST_F(SystemdBackendTest, CancelAllStopsEveryTimerOfTheGameAndClosesTheShownOnes) {
    auto svc = service();
    svc->sendNotification(reminder("a", "b"), "0");
    // Two reminders fired earlier; notify-send wrote the ids the desktop gave them.
    std::ofstream(data + "/reminders-shown") << "7\n12\n\n7\n";
    // Drops the recorded systemd-run call, so that only the commands of the cancel are compared.
    runner->clear();

    svc->cancelAllNotifications();
    const std::string close = "org.freedesktop.Notifications.CloseNotification";
    // The file holds 7, 12, a blank line and 7 again: the blank is skipped and the repeated id is
    // closed once, in order of first appearance. systemctl matches the "*" itself, as no shell
    // expands it. The "uint32" prefix gives gdbus the argument type that CloseNotification takes.
    const std::vector<Argv> expected{
        {"systemctl", "--user", "stop", "glasspunch-reminder-*.timer"},
        {"gdbus", "call", "--session", "--dest", "org.freedesktop.Notifications", "--object-path",
         "/org/freedesktop/Notifications", "--method", close, "uint32 7"},
        {"gdbus", "call", "--session", "--dest", "org.freedesktop.Notifications", "--object-path",
         "/org/freedesktop/Notifications", "--method", close, "uint32 12"},
    };
    EXPECT_EQ(runner->commands(), expected);
    EXPECT_FALSE(fs::exists(data + "/reminders-shown"));
    EXPECT_FALSE(fs::exists(data + "/reminders-shown.closing"));
    EXPECT_TRUE(index().read().entries.empty());

    // Nothing shown since: only the timers are stopped.
    runner->clear();
    svc->cancelAllNotifications();
    EXPECT_EQ(runner->commands().size(), 1u);
}

TEST_F(SystemdBackendTest, PendingAreTheIndexedRemindersWhoseTimersStillWait) {
    auto svc = service();
    svc->sendNotification(reminder("first", "x"), "0");
    svc->sendNotification(reminder("second", "y"), "0");
    svc->sendNotification(reminder("third", "z"), "0");
    // Set after the three sends, so those were answered by the runner's default. In the list-units
    // command the verb is argv[2], after "systemctl" and "--user"; other commands succeed with no
    // output.
    runner->answer = [](const Argv& argv) -> engine::CommandResult {
        if (argv.size() > 2 && argv[2] == "list-units")
            return {0,
                    "glasspunch-reminder-0-1.timer loaded active   waiting Glasspunch: first\n"
                    "glasspunch-reminder-0-3.timer loaded inactive dead    Glasspunch: third\n"};
        return {0, ""};
    };
    const auto pending = svc->pendingNotifications();
    // Being listed is not enough, because --all also shows inactive units. Of the three indexed
    // entries, 0-1 is waiting and stays, 0-2 is not in the list, and 0-3 is listed but dead.
    ASSERT_EQ(pending.size(), 1u) << "the second has fired and is gone, the third was stopped";
    EXPECT_EQ(pending[0].notification.title, "first");
    // The three schedules were recorded first, so the query is the last command. The plain,
    // no-legend and no-pager options leave bare rows that can be split into columns.
    EXPECT_EQ(runner->commands().back(),
              (Argv{"systemctl", "--user", "list-units", "--all", "--plain", "--no-legend", "--no-pager", "--type=timer",
                    "glasspunch-reminder-*"}));
}

TEST_F(SystemdBackendTest, RefusedOrUnknownSchedulesLeaveNoEntryAndSayWhy) {
    auto svc = service();
    EXPECT_EQ(svc->sendNotification(reminder("lost", "x"), "9"), -1);
    EXPECT_TRUE(runner->commands().empty()) << "no channel 9: nothing is asked of the desktop";

    // From here each command fails with exit code 1, as when systemd-run refuses the timer.
    runner->answer = [](const Argv&) { return engine::CommandResult{1, ""}; };
    svc->sendNotification(reminder("refused", "x"), "0");
    EXPECT_TRUE(index().read().entries.empty());
    bool said = false;
    for (const auto& line : engine::Log::captured())
        said = said || line.text.find("could not schedule 'refused'") != std::string::npos;
    EXPECT_TRUE(said);
}

// The cancel has to run before the two schedules: its wildcard stop would otherwise take the new
// timers down too.
TEST_F(SystemdBackendTest, TheWorkerRunsCommandsInOrderAndFinishesThemBeforeItGoes) {
    {
        auto svc = service(true);
        svc->cancelAllNotifications();
        svc->sendNotification(reminder("a", "x"), "0");
        svc->sendNotification(reminder("b", "y"), "0");
    }  // gone at once: what was asked for still runs
    // Read only after the service is destroyed, whose destructor has to wait for the queued work;
    // otherwise some of the three commands could still be missing.
    const auto commands = runner->commands();
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0][2], "stop");
    EXPECT_EQ(commands[1][4], "--unit=glasspunch-reminder-0-1");
    EXPECT_EQ(commands[2][4], "--unit=glasspunch-reminder-0-2");
    EXPECT_EQ(index().read().entries.size(), 2u);
}

// The probes run in order and stop at the first failure, so the probe count shows how far the
// choice got: with the manager failing, the notification service is not asked at all.
TEST_F(SystemdBackendTest, TheDesktopBackendIsChosenOnlyWhenBothServicesAnswer) {
    struct Case {
        bool desktop;
        int managerExit;
        int notificationsExit;
        bool timers;
        std::size_t probes;
    } cases[] = {
        {true, 0, 0, true, 2},
        {true, 1, 0, false, 1},   // no user service manager (a container)
        {true, 0, 1, false, 2},   // no notification service on the session bus
        {false, 0, 0, false, 0},  // a headless run never touches the desktop
    };
    for (const Case& c : cases) {
        runner->clear();
        // The lambda holds a reference to the current case, so it is replaced in each round. A
        // program other than systemctl gets the exit code of the notification probe.
        runner->answer = [&](const Argv& argv) {
            return engine::CommandResult{argv[0] == "systemctl" ? c.managerExit : c.notificationsExit, ""};
        };
        auto svc = engine::openNotificationService(data, c.desktop, runner);
        EXPECT_EQ(dynamic_cast<engine::SystemdNotificationService*>(svc.get()) != nullptr, c.timers);
        EXPECT_EQ(runner->commands().size(), c.probes);
        if (c.probes > 0) {
            EXPECT_EQ(runner->commands()[0], (Argv{"systemctl", "--user", "show-environment"}));
        }
        EXPECT_TRUE(engine::Log::capturedContains("Notifications: " + svc->describe()));
    }
}

// Starts real processes, so printf and false must exist on the machine. printf reuses "%s|" for
// each remaining argument, so the bars show where one argument ends: "two words" stays whole and
// "$HOME" is not expanded.
TEST(ProcessRunnerTest, PassesArgumentsUnchangedAndReportsExitCodes) {
    engine::ProcessRunner runner;
    const engine::CommandResult echo = runner.run({"printf", "%s|", "two words", "$HOME", "🙂"});
    EXPECT_EQ(echo.exitCode, 0);
    EXPECT_EQ(echo.output, "two words|$HOME|🙂|");
    EXPECT_EQ(runner.run({"false"}).exitCode, 1);
    // A program that cannot be started must come back as a nonzero code, so callers can treat it
    // like any failed command.
    EXPECT_NE(runner.run({"glasspunch-no-such-program"}).exitCode, 0);
}
