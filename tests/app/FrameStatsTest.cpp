// The frame-time figures printed by --stats.
#include <gtest/gtest.h>

#include "app/FrameStats.h"

using glasspunch::FrameStats;

TEST(FrameStatsTest, PercentilesAndTheShareOverTheTargetByNearestRank) {
    FrameStats none;
    // With no frames the figures are 0, with no division by the empty count.
    EXPECT_EQ(none.percentile(0.5), 0);
    EXPECT_EQ(none.shareOverTarget(), 0);
    EXPECT_EQ(none.summary().rfind("0 frames", 0), 0u);

    // 100 frames of 1..100 ms, added out of order.
    FrameStats stats;
    for (int i = 100; i >= 1; --i) stats.add(i / 1000.0);
    const struct {
        double q, ms;
    } cases[] = {{0.0, 1}, {0.5, 50}, {0.95, 95}, {0.99, 99}, {1.0, 100}};
    // Nearest rank returns a time that was really added: 0.95 of 100 frames is the 95th smallest,
    // and 0 gives the smallest.
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(stats.percentile(c.q), c.ms / 1000.0) << c.q;
    // Frames of 1 to 7 ms meet the target, which leaves 93.
    EXPECT_DOUBLE_EQ(stats.shareOverTarget(), 93 / 100.0) << "8 ms and slower miss 1/140 s (7.14 ms)";
    EXPECT_EQ(stats.summary(), "100 frames; frame time median 50.00 ms, 95th 95.00 ms, 99th 99.00 ms; 93.0 % over 1/140 s");
}
