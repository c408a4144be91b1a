#pragma once
// The interface animation manager: the tweens of the menu buttons, the hints and the
// coin flight.
#include "core/Singleton.h"

class AnimationManager : public Singleton<AnimationManager> {};
