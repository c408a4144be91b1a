/*
 * Checks the geometry and the inherited state that hit testing rests on: pixels to canvas units
 * and back, the area a widget covers under its parents, and how groups and layers above it decide
 * its alpha, interaction and visibility. The conversion is tested as plain functions on a table,
 * the rest on small trees of widgets. These tests step no frame of their own, so a changed pose or
 * setting has to count at the very next query.
 */
#include <gtest/gtest.h>

#include "UITestScene.h"
#include "platform/ui/UILayout.h"

using namespace engine;

namespace {

void expectNear(Vec2 a, Vec2 b) {
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
}

TEST(CanvasFitTest, ScreenPixelsToCanvasUnits) {
    struct Case {
        int w, h;
        // In screen pixels, with the origin at the bottom left.
        Vec2 pixel;
        // The same point in canvas units, with the origin at the centre of the 1080 x 1920
        // reference area and y pointing up.
        Vec2 canvas;
    } cases[] = {
        {1080, 1920, {540, 960}, {0, 0}},
        {1080, 1920, {0, 0}, {-540, -960}},
        {540, 960, {270, 480}, {0, 0}},  // half size: every pixel is two units
        {540, 960, {0, 0}, {-540, -960}},
        {540, 960, {540, 960}, {540, 960}},
        {540, 960, {420, 180}, {300, -600}},
        // A landscape window: the canvas is as tall as the window, scale 1080/1920,
        // and centred with bars left and right.
        {1920, 1080, {960, 540}, {0, 0}},
        {1920, 1080, {656.25f, 0}, {-540, -960}},
        {1920, 1080, {1263.75f, 1080}, {540, 960}},
        {1920, 1080, {100, 540}, {(100 - 960) / 0.5625f, 0}},  // in the left bar
        // Taller than the canvas: bars above and below.
        {1080, 2400, {540, 240}, {0, -960}},
        // A degenerate screen counts as the reference size.
        {0, 0, {540, 960}, {0, 0}},
        {-5, 100, {0, 0}, {-540, -960}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " pixel " << c.pixel.x << "," << c.pixel.y);
        // The scale is the smaller of w / 1080 and h / 1920. At 540 x 960 it is 0.5, so pixel
        // (420, 180), which is (150, -300) from the centre, becomes (300, -600).
        expectNear(screenToCanvas(c.pixel, c.w, c.h), c.canvas);
        // Each row is also run backwards, so the two functions must stay exact inverses, in the
        // bars and on degenerate screens too.
        expectNear(canvasToScreen(c.canvas, c.w, c.h), c.pixel);
    }
    // The edge itself counts as inside. The bar point on the next line has x near -1529, far past
    // the edge at -540.
    EXPECT_TRUE(insideCanvas({540, -960}));
    EXPECT_FALSE(insideCanvas(screenToCanvas({100, 540}, 1920, 1080)));
}

class RectTest : public UITest {};

TEST_F(RectTest, RectanglesFollowParentsPositionsScalesAndPivots) {
    GameObject& root = layer("hud").gameObject();
    root.setLocalPosition({999, 999, 0});  // the layer object's own pose is not used
    GameObject& panel = widget("panel", root, {100, 200}, {400, 400});
    panel.setLocalScale({2, 0.5f, 0});  // a zero z scale, as the menu's tweens leave it
    GameObject& icon = widget("icon", panel, {50, 40}, {100, 60});
    icon.getComponent<UIRect>()->pivot = {0, 1};  // top-left corner at its position

    // Half the panel's size is 200 x 200, which its scale turns into 400 x 100 on either side of
    // (100, 200).
    CanvasRect r = canvasRect(panel);
    expectNear(r.min, {100 - 400, 200 - 100});
    expectNear(r.max, {100 + 400, 200 + 100});
    r = canvasRect(icon);
    // Position: 100 + 2*50, 200 + 0.5*40; size 200 x 30 hanging down-right from there.
    expectNear(r.min, {200, 220 - 30});
    expectNear(r.max, {400, 220});
    EXPECT_TRUE(containsCanvasPoint(icon, {300, 200}));
    // This point is 10 units above the icon's top edge at 220, and the next one 10 units left of
    // its left edge at 200.
    EXPECT_FALSE(containsCanvasPoint(icon, {300, 230}));
    EXPECT_FALSE(containsCanvasPoint(icon, {190, 200}));
}

TEST_F(RectTest, RotationTurnsTheHitArea) {
    GameObject& root = layer("hud").gameObject();
    GameObject& bar = widget("bar", root, {0, 0}, {400, 40});
    EXPECT_TRUE(containsCanvasPoint(bar, {150, 0}));
    EXPECT_FALSE(containsCanvasPoint(bar, {0, 150}));
    bar.setLocalEulerAngles({0, 0, 90});
    EXPECT_FALSE(containsCanvasPoint(bar, {150, 0}));
    EXPECT_TRUE(containsCanvasPoint(bar, {0, 150}));
    // The rectangle is the upright box around the turned corners, so a quarter turn swaps width
    // and height.
    CanvasRect r = canvasRect(bar);
    expectNear(r.size(), {40, 400});
}

TEST_F(RectTest, CollapsedWidgetsContainNothing) {
    GameObject& root = layer("hud").gameObject();
    GameObject& w = widget("w", root, {0, 0});
    // A zero scale cannot be undone to bring the point into the widget's own space, so the answer
    // must be no, even for the widget's own centre. The NaN scale below has to end the same way.
    w.setLocalScale({0, 1, 1});
    EXPECT_FALSE(containsCanvasPoint(w, {0, 0}));
    w.setLocalScale({std::numeric_limits<float>::quiet_NaN(), 1, 1});
    EXPECT_FALSE(containsCanvasPoint(w, {0, 0}));
}

TEST_F(RectTest, AWidgetWithoutRectIsTheDefaultSquare) {
    GameObject& root = layer("hud").gameObject();
    // Without a UIRect the widget counts as 100 x 100, centred on its position.
    GameObject& w = scene.createObject("plain", &root);
    CanvasRect r = canvasRect(w);
    expectNear(r.min, {-50, -50});
    expectNear(r.max, {50, 50});
}

TEST_F(RectTest, GroupsMultiplyAlphaAndGateInteraction) {
    GameObject& root = layer("hud").gameObject();
    root.addComponent<CanvasGroup>().alpha = 0.5f;
    GameObject& panel = widget("panel", root, {0, 0});
    CanvasGroup& inner = panel.addComponent<CanvasGroup>();
    inner.alpha = 0.5f;
    GameObject& leaf = widget("leaf", panel, {0, 0});
    // The alphas along the parents multiply: 0.5 * 0.5.
    EXPECT_FLOAT_EQ(effectiveAlpha(leaf), 0.25f);
    EXPECT_TRUE(groupsAllowInteraction(leaf));
    inner.setEnabled(false);  // a disabled group has no effect
    EXPECT_FLOAT_EQ(effectiveAlpha(leaf), 0.5f);
    inner.setEnabled(true);
    // An alpha of 7 counts as 1, which leaves the outer group's 0.5.
    inner.alpha = 7;  // clamped
    EXPECT_FLOAT_EQ(effectiveAlpha(leaf), 0.5f);
    inner.interactable = false;
    EXPECT_FALSE(groupsAllowInteraction(leaf));
    // A group acts on what is below it, not above: the root is still open to interaction while the
    // panel's group is closed.
    EXPECT_TRUE(groupsAllowInteraction(panel.parent() ? *panel.parent() : panel));
}

TEST_F(RectTest, NestedLayerShowsOnlyWhileBothAreEnabled) {
    Canvas& outer = layer("outer", 1);
    Canvas& inner = layer("inner", 9, &outer.gameObject());
    GameObject& w = widget("w", inner.gameObject(), {0, 0});
    // The outermost canvas is the one reported, not the nearest, although the inner one has its
    // own, higher order.
    EXPECT_EQ(canvasOf(w), &outer);
    EXPECT_TRUE(isOnShownCanvas(w));
    inner.setShown(false);
    EXPECT_FALSE(isOnShownCanvas(w));
    inner.setShown(true);
    outer.setShown(false);
    EXPECT_FALSE(isOnShownCanvas(w));
    // An object under no canvas has no layer to be shown on, so it counts as not shown.
    GameObject& loose = scene.createObject("loose");
    EXPECT_EQ(canvasOf(loose), nullptr);
    EXPECT_FALSE(isOnShownCanvas(loose));
}

}  // namespace
