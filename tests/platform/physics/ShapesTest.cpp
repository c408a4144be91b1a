#include <gtest/gtest.h>

#include <limits>

#include "platform/physics/Shapes.h"

using namespace engine;

namespace {

OrientedBox box(Vec3 c, Vec3 size, Vec3 euler = {0, 0, 0}) {
    return {c, quatFromEuler(euler), size * 0.5f};
}

struct BoxCase {
    const char* name;
    OrientedBox a, b;
    bool overlap;
};

class BoxBoxTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(BoxBoxTest, Overlap) {
    const auto& c = GetParam();
    EXPECT_EQ(overlaps(c.a, c.b), c.overlap);
    EXPECT_EQ(overlaps(c.b, c.a), c.overlap);
}

// Unit cube at the origin against a second box; the rotated cases are the ones where
// the boxes' bounds overlap but the boxes do not (or the other way round).
INSTANTIATE_TEST_SUITE_P(
    Cases, BoxBoxTest,
    ::testing::Values(
        BoxCase{"apart", box({0, 0, 0}, {1, 1, 1}), box({3, 0, 0}, {1, 1, 1}), false},
        BoxCase{"touching_faces", box({0, 0, 0}, {1, 1, 1}), box({1, 0, 0}, {1, 1, 1}), true},
        BoxCase{"inside", box({0, 0, 0}, {4, 4, 4}), box({0.5f, 0, 0}, {1, 1, 1}), true},
        // A cube turned 45 degrees reaches 0.707 from its centre along x.
        BoxCase{"turned_corner_reaches", box({0, 0, 0}, {1, 1, 1}), box({1.15f, 0, 0}, {1, 1, 1}, {0, 45, 0}), true},
        BoxCase{"turned_corner_short", box({0, 0, 0}, {1, 1, 1}), box({1.25f, 0, 0}, {1, 1, 1}, {0, 45, 0}), false},
        // Two cubes standing on edges that cross each other: only the axis across both
        // edges (world y) separates them; no face axis does.
        BoxCase{"crossed_edges_apart", box({0, 0, 0}, {1, 1, 1}, {45, 0, 0}), box({0, 1.464f, 0}, {1, 1, 1}, {0, 0, 45}),
                false},
        BoxCase{"crossed_edges_meeting", box({0, 0, 0}, {1, 1, 1}, {45, 0, 0}),
                box({0, 1.364f, 0}, {1, 1, 1}, {0, 0, 45}), true},
        // A long thin panel turned across a box's face.
        BoxCase{"thin_panel_turned_across", box({0, 0, 0}, {4, 0.02f, 0.02f}, {0, 90, 0}), box({0, 0, 1.5f}, {1, 1, 1}),
                true},
        BoxCase{"zero_thickness_panel", box({0, 0, 0}, {2, 2, 0}), box({0, 0, 0.4f}, {1, 1, 1}), true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShapesTest, BoxAndSphere) {
    const OrientedBox b = box({0, 0, 0}, {2, 2, 2}, {0, 45, 0});
    EXPECT_TRUE(overlaps(b, Sphere{{1.9f, 0, 0}, 0.5f}));   // reaches the turned corner at 1.414
    EXPECT_FALSE(overlaps(b, Sphere{{2.0f, 0, 0}, 0.5f}));
    EXPECT_TRUE(overlaps(b, Sphere{{0, 0, 0}, 0.1f}));      // inside
    // Near a corner the rounded distance counts, not the bounds.
    const OrientedBox c = box({0, 0, 0}, {2, 2, 2});
    EXPECT_FALSE(overlaps(c, Sphere{{1.4f, 1.4f, 0}, 0.5f}));
    EXPECT_TRUE(overlaps(c, Sphere{{1.3f, 1.3f, 0}, 0.5f}));
}

TEST(ShapesTest, SphereAndSphereTouchingCounts) {
    EXPECT_TRUE(overlaps(Sphere{{0, 0, 0}, 1}, Sphere{{2, 0, 0}, 1}));
    EXPECT_FALSE(overlaps(Sphere{{0, 0, 0}, 1}, Sphere{{2.01f, 0, 0}, 1}));
}

TEST(ShapesTest, NonFiniteShapesOverlapNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const OrientedBox unit = box({0, 0, 0}, {1, 1, 1});
    EXPECT_FALSE(overlaps(unit, box({nan, 0, 0}, {1, 1, 1})));
    EXPECT_FALSE(overlaps(unit, box({0, 0, 0}, {inf, 1, 1})));
    EXPECT_FALSE(overlaps(unit, Sphere{{0, 0, 0}, nan}));
    EXPECT_FALSE(overlaps(Sphere{{inf, 0, 0}, 1}, Sphere{{0, 0, 0}, 1}));
}

TEST(ShapesTest, BoundsOfATurnedBox) {
    WorldShape s;
    s.kind = WorldShape::Kind::Box;
    s.box = box({1, 0, 0}, {2, 2, 2}, {0, 45, 0});
    const Bounds b = s.bounds();
    EXPECT_NEAR(b.min.x, 1 - 1.41421f, 1e-4f);
    EXPECT_NEAR(b.max.z, 1.41421f, 1e-4f);
    EXPECT_NEAR(b.max.y, 1, 1e-4f);
    EXPECT_NEAR(s.thickness(), 2, 1e-6f);
}

}  // namespace
