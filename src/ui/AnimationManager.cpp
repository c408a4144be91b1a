#include "ui/AnimationManager.h"
