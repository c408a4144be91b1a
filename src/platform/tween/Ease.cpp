#include <cmath>

#include "platform/tween/Tween.h"

namespace engine {

namespace {
constexpr float kPi = 3.14159265358979f;

// The punch: a quick ease-out leap to the target (1) in the first 11 % of the time,
// then the target lets go like a spring released from rest: an underdamped swing
// back past the start, smaller swings after it, tapered to exactly 0 at the end.
// Both pieces are flat where they meet, so the curve has no kink at its peak.
constexpr float kPunchPeak = 0.11f;
constexpr float kPunchOmega = 6.0f * kPi;  // six half swings after the peak
constexpr float kPunchDamping = 7.0f;      // each swing about a third of the one before

float punch(float t) {
    if (t <= 0.0f || t >= 1.0f) return 0.0f;
    if (t < kPunchPeak) return std::sin(0.5f * kPi * t / kPunchPeak);
    const float s = (t - kPunchPeak) / (1.0f - kPunchPeak);
    const float spring = std::exp(-kPunchDamping * s) *
                         (std::cos(kPunchOmega * s) + kPunchDamping / kPunchOmega * std::sin(kPunchOmega * s));
    return spring * (1.0f - s * s * s);
}
}  // namespace

float evaluateEase(Ease ease, float t) {
    if (!(t > 0.0f)) t = 0.0f;  // NaN too
    if (t > 1.0f) t = 1.0f;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1.0f - (1.0f - t) * (1.0f - t);
        case Ease::OutQuint: {
            const float u = 1.0f - t;
            return 1.0f - u * u * u * u * u;
        }
        case Ease::OutBack: {
            constexpr float c1 = 1.70158f;
            constexpr float c3 = c1 + 1.0f;
            const float u = t - 1.0f;
            return 1.0f + c3 * u * u * u + c1 * u * u;
        }
        case Ease::OutElastic: {
            // Amplitude 1, period 0.3 of the duration.
            if (t <= 0.0f) return 0.0f;
            if (t >= 1.0f) return 1.0f;
            return std::pow(2.0f, -10.0f * t) * std::sin((10.0f * t - 0.75f) * (2.0f * kPi / 3.0f)) + 1.0f;
        }
        case Ease::Punch:
            return punch(t);
    }
    return t;  // an unknown curve runs linear
}

}  // namespace engine
