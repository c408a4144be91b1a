#pragma once
// Sways its object sideways for as long as it lives: local x from its start value to
// 2.5 more over 1 s and back over 1 s, linear, without end.
#include "platform/engine/Component.h"

class ObjectSpawnerActive : public engine::Behaviour<ObjectSpawnerActive> {
protected:
    void start() override;
};
