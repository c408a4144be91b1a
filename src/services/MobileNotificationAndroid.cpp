/*
 * Schedules local notifications that fall due some hours after launch. start() clears what is left
 * over and then launches three routines, which differ in channel, delay and texts but share
 * remind(). The routines run side by side and pass nothing to one another, so a reminder without
 * texts does not hold up the other two.
 */
#include "services/MobileNotificationAndroid.h"

#include <chrono>

#include "platform/notifications/LocalNotifications.h"

void MobileNotificationAndroid::start() {
    engine::LocalNotifications::service().cancelAllNotifications();
    startRoutine(AndoridNotificationIE8());
    startRoutine(AndoridNotificationIE24());
    startRoutine(AndoridNotificationIE48());
}

engine::Routine MobileNotificationAndroid::AndoridNotificationIE8() {
    return remind({"0", "8 Hours", "When 8 hours are not entered", 8}, eightHoursTitle, eightHoursNoti);
}

engine::Routine MobileNotificationAndroid::AndoridNotificationIE24() {
    return remind({"1", "24 Hours", "When 24 hours are not entered", 24}, twentyEightHoursTitle, twentyEightHoursNoti);
}

engine::Routine MobileNotificationAndroid::AndoridNotificationIE48() {
    return remind({"2", "48 Hours", "When 48 hours are not entered", 48}, fourtyEightHoursTitle, fourtyEightHoursNoti);
}

// The title and the texts are this manager's fields; the routine runs on this manager and
// ends with it, so they outlive every step.
engine::Routine MobileNotificationAndroid::remind(Reminder reminder, const std::string& title,
                                                  const std::vector<std::string>& texts) {
    co_await engine::WaitForSeconds(1.0f);
    engine::NotificationService& service = engine::LocalNotifications::service();
    // The channel is registered before the notification that names it is sent; with no texts the
    // channel still exists, but nothing is scheduled on it.
    service.registerNotificationChannel(
        {reminder.channelId, reminder.channelName, reminder.channelDescription, engine::Importance::Default});
    if (texts.empty()) co_return;  // nothing to say: this reminder only is skipped

    engine::Notification notification;
    notification.title = title;
    notification.text = texts.front();
    notification.smallIcon = "icon_0";
    notification.largeIcon = "icon_1";
    // Counted from after the one-second wait: started at 12:00:00, the 8-hour reminder falls due
    // at about 20:00:01.
    notification.fireTime = engine::LocalNotifications::now() + std::chrono::hours(reminder.hours);
    service.sendNotification(notification, reminder.channelId);
}
