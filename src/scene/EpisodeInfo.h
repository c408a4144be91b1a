#pragma once
// Which authored track a level instance was cloned from (on the root of each episode
// template, so every instance carries it).
#include <string>

#include "platform/engine/Component.h"

class EpisodeInfo : public engine::Behaviour<EpisodeInfo> {
public:
    int index = -1;    // position in GameManager::splineObject
    std::string name;  // the track's name
    std::string file;  // the file it was read from
};
