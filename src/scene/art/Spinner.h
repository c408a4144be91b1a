#pragma once
// Keeps a prop alive on screen: turns its object about a local axis and, if asked,
// bobs it up and down around the place it had when it started (coins, clouds, flags).
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace art {

class Spinner : public engine::Behaviour<Spinner> {
public:
    engine::Vec3 axis{0, 1, 0};   // local axis of the turn
    float degreesPerSecond = 90;  // may be negative
    float bobHeight = 0;          // world-space amplitude of the bob, in the parent's units
    float bobSeconds = 2;         // one full bob

protected:
    void start() override;
    void update() override;

private:
    engine::Vec3 restPosition_{0};
    float time_ = 0;
};

}  // namespace art
