#pragma once
// Steering of the runner: dragging the pointer shifts the sideways offset of the path
// follower on the runner's object, between xMinLimit and xMaxLimit.
#include "core/Singleton.h"
#include "platform/engine/Math.h"

class CharacterController : public Singleton<CharacterController> {
public:
    engine::Vec3 prevmousePos{0, 0, 0};
    engine::Vec3 currentmousePos{0, 0, 0};
    engine::Vec3 deltamousePos{0, 0, 0};
    float xMinLimit = 0;  // smallest sideways offset (scene data)
    float xMaxLimit = 0;  // largest sideways offset (scene data)
};
