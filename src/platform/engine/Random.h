#pragma once
// The scene's random numbers: one seedable generator, so a run repeats from its seed.
// Tests can install a scripted source to decide each draw.
#include <cstdint>
#include <functional>
#include <memory>

namespace engine {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    // Integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
    virtual int range(int minInclusive, int maxExclusive) = 0;
    // Float in [minInclusive, maxInclusive].
    virtual float range(float minInclusive, float maxInclusive) = 0;
};

// PCG32 generator; the same seed gives the same sequence on every machine.
class SeededRandom : public RandomSource {
public:
    explicit SeededRandom(std::uint64_t seed = 1) { reseed(seed); }
    void reseed(std::uint64_t seed);
    int range(int minInclusive, int maxExclusive) override;
    float range(float minInclusive, float maxInclusive) override;
    std::uint32_t next();

private:
    std::uint64_t state_ = 0;
    std::uint64_t inc_ = 0;
};

namespace Random {
int range(int minInclusive, int maxExclusive);
float range(float minInclusive, float maxInclusive);
}  // namespace Random

}  // namespace engine
