// The instanced path's instance records, without GL: the colours as half floats, and
// which slot each record lives in from frame to frame and when it is sent again.
#include <gtest/gtest.h>

#include <glm/gtc/packing.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/render/gl/GlResources.h"
#include "platform/render/gl/InstanceSlots.h"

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

MeshInstance at(float x, std::uint32_t key) {
    MeshInstance inst;
    inst.model = glm::translate(Mat4(1), Vec3(x, 0, 0));
    inst.color = inst.top = Vec4(1);
    inst.emission = Vec4(0);
    inst.key = key;
    return inst;
}

TEST(InstanceSlots, OnlyChangedRecordsAreSentAgain) {
    // Frames in a row through one store: the slot of each instance, and the slots sent.
    struct Frame {
        const char* what;
        std::vector<MeshInstance> instances;
        std::vector<std::uint32_t> slots, sent;
    };
    const std::uint32_t none = kNoInstanceKey;
    const Frame frames[] = {
        {"first frame: every record goes", {at(0, 4), at(1, 2), at(2, 0)}, {4, 2, 0}, {0, 2, 4}},
        {"the same again: nothing", {at(0, 4), at(1, 2), at(2, 0)}, {4, 2, 0}, {}},
        {"other order, one culled: nothing", {at(2, 0), at(0, 4)}, {0, 4}, {}},
        {"one moved", {at(0, 4), at(1.5f, 2), at(2, 0)}, {4, 2, 0}, {2}},
        {"a key taken by another drawable", {at(0, 4), at(9, 2)}, {4, 2}, {2}},
        // Without a key, or a key twice in a frame: slots past the keyed ones (here 5 on).
        {"keyless and a repeated key", {at(0, 4), at(7, none), at(8, 4)}, {4, 5, 6}, {5, 6}},
        {"the same again: the spare slots hold them", {at(0, 4), at(7, none), at(8, 4)}, {4, 5, 6}, {}},
        {"a key past the store's limit is none", {at(3, gl::InstanceSlots::kMaxKey), at(0, 4)}, {5, 4}, {5}},
    };
    gl::InstanceSlots store;
    for (const Frame& f : frames) {
        const std::size_t needed = store.slotsNeeded(f.instances);
        EXPECT_GT(needed, *std::max_element(f.slots.begin(), f.slots.end())) << f.what;
        store.assign(f.instances);
        EXPECT_EQ(store.slots(), f.slots) << f.what;
        EXPECT_EQ(store.dirty(), f.sent) << f.what;
        for (std::size_t k = 0; k < f.instances.size(); ++k)
            EXPECT_EQ(store.held(store.slots()[k]).model, f.instances[k].model) << f.what;
    }
    // The GL side lost its records: each is sent once more.
    store.forget();
    store.slotsNeeded(frames[1].instances);
    store.assign(frames[1].instances);
    EXPECT_EQ(store.dirty(), (std::vector<std::uint32_t>{0, 2, 4}));
}

}  // namespace
