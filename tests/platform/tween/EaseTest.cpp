/*
 * Checks the easing curves as plain functions of progress, without a scene or a running tween. One
 * table drives the tests shared by curves that run from 0 to 1, comparing their ends and midpoint.
 * Curves that leave that range are sampled densely instead, to find their peaks, swings and
 * largest step. Punch stands apart because it ends at 0, where it began.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/tween/Tween.h"

using engine::Ease;
using engine::evaluateEase;

namespace {
struct EaseCase {
    Ease ease;
    const char* name;
    float atHalf;  // value at t = 0.5
};
// Punch is left out because its end value is 0, which the shared check for 1 would reject.
// OutQuint's midpoint is 1 - 0.5^5 = 0.96875.
const EaseCase kCurves[] = {
    {Ease::Linear, "Linear", 0.5f},
    {Ease::InQuad, "InQuad", 0.25f},
    {Ease::OutQuad, "OutQuad", 0.75f},
    {Ease::OutQuint, "OutQuint", 1.0f - 1.0f / 32.0f},
    // 1 + 2.70158 * (-0.125) + 1.70158 * 0.25
    {Ease::OutBack, "OutBack", 1.0876975f},
    // 2^-5 * sin((5 - 0.75) * 2pi/3) + 1
    {Ease::OutElastic, "OutElastic", 1.0f + std::pow(2.0f, -5.0f) * std::sin(4.25f * 2.0f * 3.14159265f / 3.0f)},
};
}  // namespace

TEST(Ease, CurvesRunExactlyFromZeroToOneWithTheirStandardShape) {
    for (const auto& c : kCurves) {
        SCOPED_TRACE(c.name);
        // The ends are compared exactly, not nearly, so a finished tween can land on its target
        // without a rounding residue.
        EXPECT_EQ(evaluateEase(c.ease, 0.0f), 0.0f);
        EXPECT_EQ(evaluateEase(c.ease, 1.0f), 1.0f);
        EXPECT_NEAR(evaluateEase(c.ease, 0.5f), c.atHalf, 1e-5f);
        // Out of range and NaN progress clamp to the ends.
        EXPECT_EQ(evaluateEase(c.ease, -3.0f), 0.0f);
        EXPECT_EQ(evaluateEase(c.ease, 7.0f), 1.0f);
        // NaN fails every ordered comparison, so a clamp has to be written with it in mind to give
        // the start value here.
        EXPECT_EQ(evaluateEase(c.ease, std::numeric_limits<float>::quiet_NaN()), 0.0f);
    }
}

TEST(Ease, BackAndElasticOvershootThenSettle) {
    float backMax = 0, elasticMax = 0;
    for (int i = 0; i <= 1000; ++i) {
        const float t = i / 1000.0f;
        backMax = std::max(backMax, evaluateEase(Ease::OutBack, t));
        elasticMax = std::max(elasticMax, evaluateEase(Ease::OutElastic, t));
    }
    EXPECT_NEAR(backMax, 1.1f, 1e-3f);    // the 10 % overshoot of the 1.70158 constant
    EXPECT_NEAR(elasticMax, 1.37f, 0.01f);  // first swing of the standard elastic
    // At 0.1 the elastic term is 2^-1 * sin(30 degrees) = 0.25 above the target.
    EXPECT_NEAR(evaluateEase(Ease::OutElastic, 0.1f), 1.25f, 1e-5f);
    EXPECT_NEAR(evaluateEase(Ease::OutElastic, 0.9f), 1.0f, 2e-3f);
}

TEST(Ease, PunchLeapsToTheTargetSwingsBackAndEndsExactlyAtTheStart) {
    EXPECT_EQ(evaluateEase(Ease::Punch, 0.0f), 0.0f);
    EXPECT_EQ(evaluateEase(Ease::Punch, 1.0f), 0.0f);
    // Just before the end the curve must already be close to 0, or the exact 0 at t = 1 would show
    // as a jump.
    EXPECT_LT(std::abs(evaluateEase(Ease::Punch, 0.9999f)), 1e-6f);

    float peak = -1, peakT = 0, low = 1, lowT = 0, prev = 0, maxJump = 0;
    int signChanges = 0;
    bool risingUntilPeak = true;
    for (int i = 1; i <= 10000; ++i) {
        const float t = i / 10000.0f;
        const float v = evaluateEase(Ease::Punch, t);
        if (t < 0.1f && v < prev) risingUntilPeak = false;
        if (v > peak) peak = v, peakT = t;
        if (v < low) low = v, lowT = t;
        // Zero counts as positive here, and the first sample is skipped because prev then holds
        // only its initial value.
        if ((v < 0) != (prev < 0) && i > 1) ++signChanges;
        maxJump = std::max(maxJump, std::abs(v - prev));
        if (t >= 0.85f) {
            EXPECT_LT(std::abs(v), 0.01f) << "t = " << t;
        }
        prev = v;
    }
    EXPECT_TRUE(risingUntilPeak);
    EXPECT_NEAR(peakT, 0.11f, 0.02f);
    EXPECT_NEAR(peak, 1.0f, 1e-3f);  // reaches the target
    EXPECT_LT(low, -0.1f);           // swings back past the start
    EXPECT_GT(lowT, peakT);
    EXPECT_GE(signChanges, 4);       // and keeps swinging, ever smaller
    // Samples lie 0.0001 apart, so this limits the slope to about 20 per unit of progress.
    EXPECT_LT(maxJump, 0.002f);      // smooth: no step between neighbouring samples
}

TEST(Ease, UnknownCurveRunsLinear) {
    EXPECT_EQ(evaluateEase(static_cast<Ease>(99), 0.3f), 0.3f);
}
