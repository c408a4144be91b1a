/*
 * Holds the one notification backend and the replaceable clock of the process in function-local
 * statics. They are built on first use, so code running during static initialisation can already
 * reach them, and the backend pointer is never null.
 */
#include "platform/notifications/LocalNotifications.h"

#include <ctime>

namespace engine {

namespace {

std::unique_ptr<NotificationService>& installed() {
    static std::unique_ptr<NotificationService> service = std::make_unique<NullNotificationService>();
    return service;
}

std::function<WallTime()>& clock() {
    static std::function<WallTime()> c;
    return c;
}

}  // namespace

void LocalNotifications::set(std::unique_ptr<NotificationService> service) {
    installed() = service ? std::move(service) : std::make_unique<NullNotificationService>();
}

// The reference is good only until the next set(), which destroys the backend it refers to.
NotificationService& LocalNotifications::service() { return *installed(); }

WallTime LocalNotifications::now() { return clock() ? clock()() : std::chrono::system_clock::now(); }

void LocalNotifications::setClock(std::function<WallTime()> c) { clock() = std::move(c); }

std::string formatLocalTime(WallTime time) {
    const std::time_t t = std::chrono::system_clock::to_time_t(time);
    std::tm local{};
    localtime_r(&t, &local);
    char buf[64];
    // strftime returns 0 when the text does not fit, which gives an empty string.
    const std::size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S %Z", &local);
    return std::string(buf, n);
}

}  // namespace engine
