/*
 * Advances a 32-bit state and derives repeatable floats and indexes from it.
 */
#include "scene/art/Scatter.h"

#include <algorithm>

namespace art {

float Scatter::next01() {
    // xorshift32
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // The upper 24 bits fit a float exactly, so the result never rounds up to 1.
    return static_cast<float>(state_ >> 8) / 16777216.0f;
}

int Scatter::pick(int count) {
    if (count <= 0) return 0;
    return std::min(static_cast<int>(next01() * static_cast<float>(count)), count - 1);
}

}  // namespace art
