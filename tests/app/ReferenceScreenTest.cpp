// Reference pixels (the bot's and the script's) on screens of other sizes: they land on
// the interface where the reference screen has them, and a drag across a 9:16 or taller
// screen steers as far as on the reference screen (the runner reads the pointer as
// 1080 units across the screen's width).
#include <gtest/gtest.h>

#include "app/ReferenceScreen.h"
#include "platform/ui/UILayout.h"

using namespace glasspunch;

TEST(ReferenceScreen, PointsLandOnTheInterfaceWhereTheReferenceScreenHasThem) {
    struct Case {
        int width, height;
        bool steersAsFar;  // a drag moves the runner as on the reference screen
    } cases[] = {{1080, 1920, true}, {540, 960, true}, {720, 1600, true}, {1000, 1000, false}, {3, 2000, true}};
    const engine::Vec2 points[] = {{0, 0}, {100, 1806}, {540, 960}, {1079.5f, 1.25f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        for (const engine::Vec2 p : points) {
            const engine::Vec2 canvas = engine::screenToCanvas(referenceToScreen(p, c.width, c.height), c.width, c.height);
            EXPECT_NEAR(canvas.x, p.x - 540, 2e-2f);
            EXPECT_NEAR(canvas.y, p.y - 960, 2e-2f);
        }
        const float moved = referenceToScreen({700, 500}, c.width, c.height).x - referenceToScreen({400, 500}, c.width, c.height).x;
        EXPECT_EQ(std::abs(moved * 1080.0f / c.width - 300) < 1e-2f, c.steersAsFar) << moved;
    }
    // The reference screen itself passes every point through untouched.
    EXPECT_EQ(referenceToScreen({540.3f, 0.1f}, 1080, 1920), engine::Vec2(540.3f, 0.1f));
}
