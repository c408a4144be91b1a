// The instanced path's instance records, without GL: the colours as half floats.
#include <gtest/gtest.h>

#include <glm/gtc/packing.hpp>

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/render/gl/GlResources.h"

using namespace engine;

namespace {

TEST(InstanceRecords, ColoursGoToTheNearestHalfFloat) {
    // The instance colours travel as half floats: nearest, ties to even, subnormals kept,
    // beyond the range infinity.
    struct Case {
        float value;
        std::uint16_t half;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {{0.0f, 0x0000},
                          {-0.0f, 0x8000},
                          {1.0f, 0x3c00},
                          {-2.0f, 0xc000},
                          {0.5f, 0x3800},
                          {65504.0f, 0x7bff},                  // the largest half
                          {65519.0f, 0x7bff},                  // still rounds down to it
                          {65520.0f, 0x7c00},                  // rounds up past it
                          {1e9f, 0x7c00},
                          {inf, 0x7c00},
                          {-inf, 0xfc00},
                          {std::ldexp(1.0f, -14), 0x0400},     // the smallest normal
                          {std::ldexp(1.0f, -24), 0x0001},     // the smallest subnormal
                          {std::ldexp(1.0f, -25), 0x0000},     // half of it: a tie, to even
                          {std::ldexp(3.0f, -25), 0x0002},     // 1.5 of it: a tie, to even
                          {std::ldexp(1023.0f, -24), 0x03ff},  // the largest subnormal
                          {1.0f + std::ldexp(1.0f, -11), 0x3c00},   // a tie, to even
                          {1.0f + std::ldexp(3.0f, -11), 0x3c02},   // a tie, to even
                          {1.0f + std::ldexp(1.0f, -10), 0x3c01}};  // exact
    for (const Case& c : cases) EXPECT_EQ(gl::toHalf(c.value), c.half) << c.value;
    EXPECT_EQ(gl::toHalf(std::numeric_limits<float>::quiet_NaN()) & 0x7c00, 0x7c00);
    EXPECT_NE(gl::toHalf(std::numeric_limits<float>::quiet_NaN()) & 0x03ff, 0);
    // Within half a step of the value over the colours' range.
    for (float v = -3.0f; v <= 3.0f; v += 0.000731f) {
        const float back = glm::unpackHalf1x16(gl::toHalf(v));
        const float step = std::ldexp(1.0f, std::ilogb(std::max(std::abs(v), std::ldexp(1.0f, -14))) - 10);
        ASSERT_LE(std::abs(back - v), step * 0.5f) << v;
    }
}

}  // namespace
