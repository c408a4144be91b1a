#include "services/MobileNotificationIOS.h"
