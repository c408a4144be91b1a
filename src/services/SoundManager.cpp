#include "services/SoundManager.h"
