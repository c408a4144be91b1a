#include "world/CharacterController.h"
