#pragma once
// A curve of values over time through keys, smooth between them (cubic Hermite with
// tangents from the neighbouring keys; the end keys take the slope to their only
// neighbour). Before the first key and after the last the end values hold. A curve
// without keys reads 0.
#include <vector>

namespace engine {

class AnimationCurve {
public:
    struct Key {
        float time;
        float value;
    };

    AnimationCurve() = default;
    // Keys in any order; they are sorted by time.
    explicit AnimationCurve(std::vector<Key> keys);

    float evaluate(float time) const;
    const std::vector<Key>& keys() const { return keys_; }

private:
    float slopeAt(std::size_t i) const;
    std::vector<Key> keys_;
};

}  // namespace engine
