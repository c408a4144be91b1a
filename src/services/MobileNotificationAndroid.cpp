#include "services/MobileNotificationAndroid.h"
