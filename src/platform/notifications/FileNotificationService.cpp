/*
 * Keeps scheduled notifications as entries of one JSON file and displays none of them. Sending and
 * cancelling read the contents, change them in memory and write them back, while listing only
 * reads. An empty unit marks the entries this backend handles.
 */
#include "platform/notifications/FileNotificationService.h"

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/notifications/LocalNotifications.h"

namespace engine {

FileNotificationService::FileNotificationService(const std::string& dataFolder, std::string why)
    : file_(dataFolder + "/reminders.json"), why_(std::move(why)) {}

std::string FileNotificationService::describe() const {
    return "pending-reminders file " + file_.path() + " (" + why_ + "; nothing is shown)";
}

void FileNotificationService::cancelAllNotifications() {
    PendingNotificationsFile::Contents c = file_.read();
    const auto before = c.entries.size();
    std::erase_if(c.entries, [](const PendingNotification& p) { return p.unit.empty(); });
    // Equal sizes mean nothing was erased, so the file is not rewritten.
    if (c.entries.size() != before) file_.write(c);
}

int FileNotificationService::sendNotification(const Notification& notification, const std::string& channelId) {
    const NotificationChannel* channel = findChannel(channelId);
    if (!channel) {
        Log::warning("notification '" + notification.title + "' not scheduled: no channel '" + channelId + "'");
        return -1;
    }
    PendingNotificationsFile::Contents c = file_.read();
    PendingNotification p;
    p.id = PendingNotificationsFile::takeId(c);
    p.channelId = channel->id;
    // The name is stored with the entry, so listing needs no registered channel.
    p.channelName = channel->name;
    p.notification = notification;
    c.entries.push_back(p);
    // A failed write gives -1, as an unknown channel does.
    return file_.write(c) ? p.id : -1;
}

std::vector<PendingNotification> FileNotificationService::pendingNotifications() {
    std::vector<PendingNotification> out;
    const WallTime now = LocalNotifications::now();
    // An entry due exactly now is already left out, but stays in the file.
    for (PendingNotification& p : file_.read().entries)
        if (p.unit.empty() && p.notification.fireTime > now) out.push_back(std::move(p));
    // Entries with equal fire times keep their file order.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        return a.notification.fireTime < b.notification.fireTime;
    });
    return out;
}

}  // namespace engine
