#include "scene/EpisodeInfo.h"
