#pragma once
// The return reminders: every launch first cancels all of the game's notifications,
// scheduled or shown, then schedules three reminders, each on its own channel, that call
// the player back 8, 24 and 48 hours after this launch.
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "platform/engine/Routine.h"

class MobileNotificationAndroid : public Singleton<MobileNotificationAndroid> {
public:
    // The titles are the game's own; the texts are filled in the scene, and of each list
    // only the first text is ever shown.
    const std::string eightHoursTitle = "We miss you 🙂";
    std::vector<std::string> eightHoursNoti;
    const std::string twentyEightHoursTitle = "Where have you been? 😔";  // the 24-hour reminder
    std::vector<std::string> twentyEightHoursNoti;
    const std::string fourtyEightHoursTitle = "Are you ready? 😎";
    std::vector<std::string> fourtyEightHoursNoti;

    // Each waits 1 s, registers its channel and schedules its reminder.
    engine::Routine AndoridNotificationIE8();
    engine::Routine AndoridNotificationIE24();
    engine::Routine AndoridNotificationIE48();

protected:
    void start() override;

private:
    struct Reminder {
        const char* channelId;
        const char* channelName;
        const char* channelDescription;
        int hours;
    };
    engine::Routine remind(Reminder reminder, const std::string& title, const std::vector<std::string>& texts);
};
