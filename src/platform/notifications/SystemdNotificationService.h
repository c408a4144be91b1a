#pragma once
// Notifications on a Linux desktop, delivered whether or not the game runs: each one is
// a transient timer of the user's systemd instance (systemd-run --user), named
// <prefix><channel>-<id>.timer, whose service shows it with notify-send at its time.
// notify-send prints the id the desktop gave the shown notification into
// <dataFolder>/reminders-shown, so that cancel-all can also close the ones on display
// (through the notification service's CloseNotification). The scheduled ones are
// listed in the pending-notifications file of the data folder, checked against the
// timers still waiting.
//
// Every command goes through a CommandRunner as an argument vector: no shell ever sees
// a title or a text. The service manager expands "$" in a command's arguments, so each
// "$" is doubled. By default the commands run in order on a worker thread of their own,
// so the frame never waits for them; pendingNotifications() waits for the queue first.
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/notifications/CommandRunner.h"
#include "platform/notifications/NotificationService.h"
#include "platform/notifications/PendingNotificationsFile.h"

namespace engine {

class SystemdNotificationService final : public NotificationService {
public:
    struct Settings {
        std::string dataFolder;
        std::string appName;     // empty: the registered app name (AppInfo)
        std::string unitPrefix;  // empty: "<app name, lower case>-reminder-"
        bool background = true;  // false: each command runs at once, on the caller's thread
    };

    SystemdNotificationService(std::shared_ptr<CommandRunner> runner, Settings settings);
    ~SystemdNotificationService() override;

    // True when the user's service manager answers and a desktop notification service is
    // on the session bus (asking it starts it when the bus can).
    static bool available(CommandRunner& runner);

    std::string describe() const override;
    void cancelAllNotifications() override;
    int sendNotification(const Notification& notification, const std::string& channelId) override;
    std::vector<PendingNotification> pendingNotifications() override;

    // Waits until every queued command has run.
    void drain();

    // The unit name (without ".timer") of a notification; channel ids are escaped to the
    // characters unit names allow.
    std::string unitName(const std::string& channelId, int id) const;
    // The picture of an icon resource: <dataFolder>/<name>.png.
    std::string iconPath(const std::string& name) const;
    std::string shownIdsPath() const { return settings_.dataFolder + "/reminders-shown"; }

private:
    void post(std::function<void()> job);
    void workerLoop();
    void cancelNow();
    void scheduleNow(const PendingNotification& entry);

    std::shared_ptr<CommandRunner> runner_;
    Settings settings_;
    PendingNotificationsFile file_;
    int nextId_ = 1;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> jobs_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace engine
