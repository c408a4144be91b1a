#include "services/RateUsManager.h"
