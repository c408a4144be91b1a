#pragma once
// A small deterministic random sequence for scenery placement, so the look of a track
// does not depend on (or disturb) the game's own random numbers.
#include <cstdint>

namespace art {

class Scatter {
public:
    explicit Scatter(std::uint32_t seed) : state_(seed ? seed : 0x9e3779b9u) {}
    float next01();  // [0, 1)
    float range(float lo, float hi) { return lo + (hi - lo) * next01(); }
    int pick(int count);  // 0 .. count-1 (0 for count <= 0)

private:
    std::uint32_t state_;
};

}  // namespace art
