#pragma once
// The local notification service of the device, shaped like a phone's: channels the
// player can recognise, and notifications scheduled on a channel for a moment in local
// time that reach the player whether or not the game is running.
#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace engine {

using WallTime = std::chrono::system_clock::time_point;

// The importance levels of a channel; Default is the usual level, value 3.
enum class Importance { None = 0, Min = 1, Low = 2, Default = 3, High = 4 };

struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    Importance importance = Importance::Default;
};

struct Notification {
    std::string title;
    std::string text;
    std::string smallIcon;  // icon resource names ("icon_0"); the backend finds the picture
    std::string largeIcon;
    WallTime fireTime{};
};

// A scheduled notification that has not fired yet, as --reminders lists it.
struct PendingNotification {
    int id = 0;
    std::string channelId;
    std::string channelName;
    Notification notification;
    std::string unit;  // the user timer that fires it; empty when only the file holds it
};

class NotificationService {
public:
    virtual ~NotificationService() = default;

    // One line for the log: where the notifications go.
    virtual std::string describe() const = 0;
    // Removes every notification of the app: the scheduled ones and those on display.
    virtual void cancelAllNotifications() = 0;
    // Registers (or replaces) a channel; notifications are scheduled on its id.
    void registerNotificationChannel(const NotificationChannel& channel) { channels_[channel.id] = channel; }
    // Schedules the notification on a registered channel. Returns its id, or -1 when it
    // could not be scheduled (unknown channel, the service refused); the reason is logged.
    virtual int sendNotification(const Notification& notification, const std::string& channelId) = 0;
    // The notifications scheduled and not yet due, soonest first.
    virtual std::vector<PendingNotification> pendingNotifications() = 0;

    // The registered channels, by id.
    const std::map<std::string, NotificationChannel>& channels() const { return channels_; }

protected:
    const NotificationChannel* findChannel(const std::string& id) const {
        auto it = channels_.find(id);
        return it == channels_.end() ? nullptr : &it->second;
    }

private:
    std::map<std::string, NotificationChannel> channels_;
};

// Goes nowhere; the default until the app installs a backend.
class NullNotificationService final : public NotificationService {
public:
    std::string describe() const override { return "no notification service"; }
    void cancelAllNotifications() override {}
    int sendNotification(const Notification&, const std::string&) override { return -1; }
    std::vector<PendingNotification> pendingNotifications() override { return {}; }
};

}  // namespace engine
