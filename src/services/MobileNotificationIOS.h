#pragma once
// The return reminders on iOS.
#include "core/Singleton.h"

class MobileNotificationIOS : public Singleton<MobileNotificationIOS> {};
