/*
 * Produces repeatable random numbers from a 64-bit state and maps them to integer and float
 * ranges. The functions in Random draw from the current scene's source, so they need a running
 * scene.
 */
#include "platform/engine/Random.h"

#include "platform/engine/Scene.h"

namespace engine {

void SeededRandom::reseed(std::uint64_t seed) {
    state_ = 0;
    // The increment must be odd for the state to run through its full period.
    inc_ = (seed << 1u) | 1u;
    next();
    state_ += seed + 0x853c49e6748fea9bULL;
    next();
}

std::uint32_t SeededRandom::next() {
    const std::uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + inc_;
    const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<std::uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((-rot) & 31u));
}

int SeededRandom::range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Widened to 64 bits because the difference of two ints can overflow an int.
    const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    // Rejection sampling keeps every value equally likely.
    const std::uint32_t limit = static_cast<std::uint32_t>(-span) % span;
    // Draws below 2^32 mod span are rejected: for span 6 that is 0 to 3, leaving a multiple of 6.
    std::uint32_t r;
    do {
        r = next();
    } while (r < limit);
    return static_cast<int>(static_cast<std::int64_t>(minInclusive) + r % span);
}

float SeededRandom::range(float minInclusive, float maxInclusive) {
    const float unit = static_cast<float>(next() >> 8) / static_cast<float>(1u << 24);
    return minInclusive + (maxInclusive - minInclusive) * unit;
}

namespace Random {
int range(int minInclusive, int maxExclusive) { return Scene::current().random().range(minInclusive, maxExclusive); }
float range(float minInclusive, float maxInclusive) {
    return Scene::current().random().range(minInclusive, maxInclusive);
}
}  // namespace Random

}  // namespace engine
