#pragma once
// Where no desktop can show a notification (a container, CI, a headless run): the
// scheduled notifications are kept in the pending-notifications file of the data
// folder, so that the next launch's cancel-all still removes them and --reminders can
// list them. Nothing is ever shown.
#include <string>

#include "platform/notifications/NotificationService.h"
#include "platform/notifications/PendingNotificationsFile.h"

namespace engine {

class FileNotificationService final : public NotificationService {
public:
    // The file is <dataFolder>/reminders.json.
    explicit FileNotificationService(const std::string& dataFolder, std::string why = "no desktop services");

    std::string describe() const override;
    // Removes the file's own entries; entries of user timers belong to the desktop
    // backend and are left to it.
    void cancelAllNotifications() override;
    int sendNotification(const Notification& notification, const std::string& channelId) override;
    std::vector<PendingNotification> pendingNotifications() override;

    const PendingNotificationsFile& file() const { return file_; }

private:
    PendingNotificationsFile file_;
    std::string why_;
};

}  // namespace engine
