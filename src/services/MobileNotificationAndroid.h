#pragma once
// The return reminders on Android.
#include "core/Singleton.h"

class MobileNotificationAndroid : public Singleton<MobileNotificationAndroid> {};
