#include "services/ADManager.h"
