#pragma once
// The sound manager: the game's sound effects and music, and their on/off settings.
#include "core/Singleton.h"

class SoundManager : public Singleton<SoundManager> {};
