#pragma once
// The device's notification service and wall clock, reached from the frame thread.
#include <functional>
#include <memory>

#include "platform/notifications/NotificationService.h"

namespace engine {

class LocalNotifications {
public:
    // Installs the backend; nullptr goes back to the NullNotificationService.
    static void set(std::unique_ptr<NotificationService> service);
    static NotificationService& service();

    // The current moment of the wall clock (local time is this moment seen in the
    // device's time zone). Tests replace the clock; nullptr goes back to the system's.
    static WallTime now();
    static void setClock(std::function<WallTime()> clock);
};

// "2026-12-24 04:06:27 CET": the moment in the device's local time.
std::string formatLocalTime(WallTime time);

}  // namespace engine
