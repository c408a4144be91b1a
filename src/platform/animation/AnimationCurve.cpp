/*
 * Holds the keys sorted by time and blends between the two around a given time.
 */
#include "platform/animation/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace engine {

AnimationCurve::AnimationCurve(std::vector<Key> keys) : keys_(std::move(keys)) {
    // Keys that are not finite are dropped first, as a NaN time would break the sort. Keys at
    // equal times keep their given order.
    keys_.erase(std::remove_if(keys_.begin(), keys_.end(),
                               [](const Key& k) { return !std::isfinite(k.time) || !std::isfinite(k.value); }),
                keys_.end());
    std::stable_sort(keys_.begin(), keys_.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
}

float AnimationCurve::slopeAt(std::size_t i) const {
    const std::size_t n = keys_.size();
    const Key& lo = keys_[i == 0 ? 0 : i - 1];
    const Key& hi = keys_[i + 1 >= n ? n - 1 : i + 1];
    const float span = hi.time - lo.time;
    return span > 1e-6f ? (hi.value - lo.value) / span : 0.0f;
}

float AnimationCurve::evaluate(float time) const {
    if (keys_.empty()) return 0;
    // Written with a negation so a NaN time also ends here and gets the first value.
    if (!(time > keys_.front().time)) return keys_.front().value;
    if (!(time < keys_.back().time)) return keys_.back().value;
    const auto next = std::upper_bound(keys_.begin(), keys_.end(), time, [](float t, const Key& k) { return t < k.time; });
    const std::size_t i = static_cast<std::size_t>(next - keys_.begin()) - 1;
    const Key& a = keys_[i];
    const Key& b = keys_[i + 1];
    const float span = b.time - a.time;
    if (!(span > 1e-6f)) return b.value;
    const float s = (time - a.time) / span;
    const float s2 = s * s, s3 = s2 * s;
    // With keys (0, 0) and (1, 10) both slopes are 10; at 0.5 the terms are 0, 1.25, 5 and -1.25,
    // giving 5.
    return (2 * s3 - 3 * s2 + 1) * a.value + (s3 - 2 * s2 + s) * span * slopeAt(i) + (-2 * s3 + 3 * s2) * b.value +
           (s3 - s2) * span * slopeAt(i + 1);
}

}  // namespace engine
