/*
 * Checks which widget a canvas point hits and what a press and release there lead to. The first
 * tests build layers and widgets and mostly ask the UI system directly for the topmost reachable
 * one. The tests on taps send pointer events in screen pixels through the input and step the
 * scene, because presses and releases take effect while a frame runs. Clicks gather as names in
 * the order they fire, so the list shows both who was clicked and how often.
 */
#include <gtest/gtest.h>

#include <functional>

#include "UITestScene.h"

using namespace engine;

namespace {

class HitTest : public UITest {};

TEST_F(HitTest, HigherSortingOrderWinsThenLaterInHierarchy) {
    // Created first but sorted above: the order, not creation, decides.
    Canvas& top = layer("top", 5);
    Canvas& low = layer("low", 0);
    Canvas& lowLater = layer("lowLater", 0);
    button("onTop", top.gameObject(), {0, 0});
    button("onLow", low.gameObject(), {0, 0});
    button("onLowLater", lowLater.gameObject(), {0, 0});
    EXPECT_EQ(hitName({0, 0}), "onTop");
    top.sortingOrder = -1;  // now the lowest: equal orders go by hierarchy order
    EXPECT_EQ(hitName({0, 0}), "onLowLater");
    lowLater.setShown(false);
    EXPECT_EQ(hitName({0, 0}), "onLow");
    // The list runs from the bottom layer to the top one and keeps hidden layers: top comes first
    // with its order of -1, and lowLater is still last although it is not shown.
    std::vector<Canvas*> order = ui().canvasesInDrawOrder();
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], &top);
    EXPECT_EQ(order[2], &lowLater);
}

TEST_F(HitTest, WithinALayerChildrenAndLaterSiblingsAreOnTop) {
    GameObject& root = layer("menu").gameObject();
    Button& parent = button("parent", root, {0, 0}, {600, 600});
    button("child", parent.gameObject(), {100, 0});
    button("sibling", root, {-100, 0});  // later sibling of "parent": over it and its child
    EXPECT_EQ(hitName({150, 0}), "child");
    EXPECT_EQ(hitName({-150, 0}), "sibling");
    // The child spans x 0 to 200 and the sibling -200 to 0, so this point is on the edge they
    // share, and the later sibling gets it.
    EXPECT_EQ(hitName({0, 0}), "sibling");
    // The parent reaches up to y 300, so 250 is on it, above both smaller buttons, and 400 is past
    // it.
    EXPECT_EQ(hitName({0, 250}), "parent");
    EXPECT_EQ(hitName({0, 400}), "");
}

TEST_F(HitTest, UnreachableTopWidgetLetsThePressThrough) {
    struct Case {
        const char* name;
        // Takes both the button and its layer, so a case can break the reach at the level it
        // wants: the layer, the panel between them, a group or the button itself.
        std::function<void(Button& top, Canvas& topLayer)> spoil;
    } cases[] = {
        {"layer hidden", [](Button&, Canvas& l) { l.setShown(false); }},
        {"layer object inactive", [](Button&, Canvas& l) { l.gameObject().setActive(false); }},
        {"widget inactive", [](Button& b, Canvas&) { b.gameObject().setActive(false); }},
        {"button disabled", [](Button& b, Canvas&) { b.setEnabled(false); }},
        {"not interactable", [](Button& b, Canvas&) { b.setInteractable(false); }},
        {"group at alpha 0", [](Button& b, Canvas&) { b.gameObject().addComponent<CanvasGroup>().alpha = 0; }},
        {"layer group at alpha 0", [](Button&, Canvas& l) { l.gameObject().addComponent<CanvasGroup>().alpha = 0; }},
        {"group not interactable",
         [](Button& b, Canvas&) { b.gameObject().addComponent<CanvasGroup>().interactable = false; }},
        {"parent group at alpha 0", [](Button& b, Canvas&) { b.gameObject().parent()->addComponent<CanvasGroup>().alpha = 0; }},
        {"destroyed", [](Button& b, Canvas&) { b.scene().destroy(b.gameObject()); }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene& s = scene;
        Canvas& lowLayer = layer("low", 0);
        Canvas& topLayer = layer("top", 1);
        GameObject& panel = widget("panel", topLayer.gameObject(), {0, 0}, {800, 800});
        Button& lower = button("lower", lowLayer.gameObject(), {0, 0});
        Button& top = button("top", panel, {0, 0});
        // Shows that the top button is in the way before the case changes it; otherwise the check
        // on the lower one could pass for the wrong reason.
        ASSERT_EQ(hitName({0, 0}), "top");
        c.spoil(top, topLayer);
        s.frame(0.01f);  // lets a destruction happen
        EXPECT_EQ(hitName({0, 0}), "lower");
        // With the lower button off as well, the answer must be null: a widget that takes no input
        // is passed over, not returned.
        lower.setInteractable(false);
        EXPECT_EQ(ui().hitTest({0, 0}), nullptr);
        // Each case builds its layers anew, so the old ones have to go first, or their buttons
        // would lie under the next case's points.
        s.destroy(lowLayer.gameObject());
        s.destroy(topLayer.gameObject());
        s.frame(0.01f);
    }
}

TEST_F(HitTest, AGroupStaysInTheWayOnlyWhileItsAlphaIsPositive) {
    GameObject& root = layer("menu").gameObject();
    CanvasGroup& group = root.addComponent<CanvasGroup>();
    button("play", root, {0, 0});
    // Reach does not fade with the alpha: 0.01 blocks as fully as 1.
    for (float a : {1.0f, 0.01f}) {
        group.alpha = a;
        EXPECT_EQ(hitName({0, 0}), "play") << a;
    }
    // NaN compares false with everything, so a condition of alpha > 0 shuts it out, while skipping
    // only alpha <= 0 would leave the group reachable.
    for (float a : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        group.alpha = a;
        EXPECT_EQ(hitName({0, 0}), "") << a;
    }
}

TEST_F(HitTest, BlockingImagesStopPressesOrPassThemToTheirButton) {
    GameObject& menu = layer("menu", 0).gameObject();
    button("play", menu, {0, 0});
    Canvas& popup = layer("popup", 1);
    GameObject& shade = widget("shade", popup.gameObject(), {0, 0}, {1080, 1920});
    Image& shadeImage = shade.addComponent<Image>(Sprite::make("panel"));
    EXPECT_EQ(hitName({0, 0}), "play");  // images let presses through by default
    shadeImage.raycastTarget = true;
    EXPECT_EQ(hitName({0, 0}), "");      // a modal shade blocks the menu below
    Button& ok = button("ok", popup.gameObject(), {0, -500});
    GameObject& icon = widget("icon", ok.gameObject(), {0, 0}, {80, 80});
    icon.addComponent<Image>(Sprite::make("coin")).raycastTarget = true;
    EXPECT_EQ(hitName({0, -500}), "ok");  // the icon passes the press to its button
    // With its button off, the icon has no one to pass the press to, and the point hits no widget
    // at all.
    ok.setInteractable(false);
    EXPECT_EQ(hitName({0, -500}), "");
    popup.setShown(false);
    EXPECT_EQ(hitName({0, 0}), "play");
}

// A window of another shape shows more of the canvas beside the reference area: presses
// there reach the widgets there; presses outside the window reach nothing.
TEST_F(HitTest, PressesBesideTheReferenceAreaReachWidgetsThereButNothingOutsideTheWindow) {
    // The scale here is 1080 / 1920 = 0.5625, so the reference area is 607.5 pixels wide, from x
    // 656.25 to 1263.75, with open window on both sides.
    scene.input().setScreenSize(1920, 1080);
    GameObject& root = layer("menu").gameObject();
    button("wide", root, {0, 0}, {4000, 200});  // reaches past the window's edges
    Button* wide = &*root.child(0).getComponent<Button>();
    EXPECT_EQ(ui().hitTestScreen({960, 540}), wide);
    EXPECT_EQ(ui().hitTestScreen({100, 540}), wide) << "beside the reference area, inside the window";
    // Pixel -40 is canvas x (-40 - 960) / 0.5625, about -1778, which the button's span of -2000 to
    // 2000 still covers. The null therefore has to come from the window's bounds, not from the
    // widget's rectangle.
    EXPECT_EQ(ui().hitTestScreen({-40, 540}), nullptr);
    EXPECT_EQ(ui().hitTestScreen({1960, 540}), nullptr);
    scene.input().press({100, 540});
    scene.frame(0.01f);
    scene.input().release({100, 540});
    scene.frame(0.01f);
    EXPECT_EQ(clicks.size(), 1u);
}

// --- taps through the pointer -----------------------------------------------------

class TapTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        root = &layer("menu").gameObject();
        // At the default 200 x 100, a covers y -50 to 50 and b covers 350 to 450, with empty
        // canvas between them and below a.
        a = &button("a", *root, {0, 0});
        b = &button("b", *root, {0, 400});
    }
    void press(Vec2 p) { scene.input().press(px(p)); }
    void move(Vec2 p) { scene.input().move(px(p)); }
    void release(Vec2 p) { scene.input().release(px(p)); }
    void frame() { scene.frame(1 / 60.0f); }
    GameObject* root = nullptr;
    // The scene owns the buttons; once a test destroys one, its pointer here must not be used
    // again.
    Button* a = nullptr;
    Button* b = nullptr;
};

TEST_F(TapTest, ClickFiresOnReleaseOverThePressedWidget) {
    press({0, 0});
    frame();
    EXPECT_TRUE(clicks.empty());  // nothing on the press itself
    EXPECT_TRUE(a->pressed());
    EXPECT_EQ(ui().pressedWidget(), a);
    EXPECT_TRUE(scene.input().getMouseButtonDown(0));  // the press is still the game's too
    release({10, 10});
    frame();
    EXPECT_EQ(clicks, std::vector<std::string>{"a"});
    EXPECT_FALSE(a->pressed());
    EXPECT_EQ(ui().pressedWidget(), nullptr);
}

TEST_F(TapTest, PressAndReleaseInOneFrameIsAClick) {
    press({0, 0});
    // Both events arrive before a single frame, so a click must not depend on the button being
    // seen held from one frame to the next.
    release({0, 0});
    frame();
    EXPECT_EQ(clicks, std::vector<std::string>{"a"});
}

TEST_F(TapTest, ReleaseElsewhereClicksNothing) {
    struct Case {
        const char* name;
        Vec2 pressAt, releaseAt;
    } cases[] = {
        {"onto another button", {0, 0}, {0, 400}},
        {"from another button", {0, 400}, {0, 0}},
        {"onto empty space", {0, 0}, {0, -500}},
        {"from empty space", {0, -500}, {0, 0}},
        {"off the canvas", {0, 0}, {2000, 0}},
    };
    // A click needs the press and the release on the same widget, so each pair differs at one end,
    // in both directions.
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        clicks.clear();
        press(c.pressAt);
        frame();
        release(c.releaseAt);
        // This frame takes in the release, so the next case starts with the pointer up.
        frame();
        EXPECT_TRUE(clicks.empty());
    }
}

TEST_F(TapTest, DraggingOutAndBackStillClicksAndThePressedLookFollows) {
    press({0, 0});
    frame();
    // This point lies in the gap between a and b. The press still belongs to a, so only its look
    // changes, and coming back before the release is enough for a click.
    move({0, 300});
    frame();
    EXPECT_FALSE(a->pressed());
    EXPECT_EQ(a->lookTint(), Vec4(1));
    move({50, 0});
    frame();
    EXPECT_TRUE(a->pressed());
    EXPECT_EQ(a->lookTint(), a->pressedTint);
    release({50, 0});
    frame();
    EXPECT_EQ(clicks, std::vector<std::string>{"a"});
}

TEST_F(TapTest, WidgetThatChangesBetweenPressAndReleaseIsNotClicked) {
    press({0, 0});
    frame();
    a->setInteractable(false);
    // The look changes with the state at once, no frame needed, and the disabled tint wins over
    // the pressed one.
    EXPECT_EQ(a->lookTint(), a->disabledTint);
    release({0, 0});
    frame();
    EXPECT_TRUE(clicks.empty());

    a->setInteractable(true);
    press({0, 0});
    frame();
    // The press is on a when its object goes. After the next frame the pointer a dangles, so only
    // the click list is looked at from there on.
    scene.destroy(a->gameObject());
    frame();
    release({0, 0});
    frame();  // the pressed widget is gone: nothing happens
    EXPECT_TRUE(clicks.empty());
}

TEST_F(TapTest, HandlersRunInOrderAndAThrowingOneIsLogged) {
    std::vector<int> order;
    // Drops the listener that button() added, leaving just the three below.
    a->onClick.clear();
    a->addListener([&] { order.push_back(1); });
    a->addListener([] { throw std::runtime_error("boom"); });
    a->addListener([&] { order.push_back(3); });
    press({0, 0});
    release({0, 0});
    frame();
    // The exception is caught around each handler, not around the whole row, so the third still
    // runs after the second throws.
    EXPECT_EQ(order, (std::vector<int>{1, 3}));
    ASSERT_EQ(Log::captured().size(), 1u);
    // The one log entry names both the exception's message and the button's object in quotes,
    // which is how a failing handler can be found.
    EXPECT_NE(Log::captured()[0].text.find("boom"), std::string::npos);
    EXPECT_NE(Log::captured()[0].text.find("'a'"), std::string::npos);
}

TEST_F(TapTest, AClickMayHideItsOwnLayer) {
    a->addListener([this] { root->getComponent<Canvas>()->setShown(false); });
    // Destroys the tree that holds the very button whose handlers are running.
    b->addListener([this] { scene.destroy(*root); });
    tapAt({0, 0});
    EXPECT_EQ(clicks, std::vector<std::string>{"a"});
    tapAt({0, 0});
    EXPECT_EQ(clicks.size(), 1u);
    // Brings b back within reach. Its first tap records the click and destroys the layer; the
    // second finds nothing there.
    root->getComponent<Canvas>()->setShown(true);
    tapAt({0, 400});
    tapAt({0, 400});
    EXPECT_EQ(clicks, (std::vector<std::string>{"a", "b"}));
}

TEST_F(TapTest, ButtonClickRespectsItsOwnState) {
    // click() works without pointer or frame and returns whether the click went through. The two
    // refused calls run no listener, so a is recorded once.
    EXPECT_TRUE(a->click());
    a->setInteractable(false);
    EXPECT_FALSE(a->click());
    a->setInteractable(true);
    a->gameObject().setActive(false);
    EXPECT_FALSE(a->click());
    EXPECT_EQ(clicks, std::vector<std::string>{"a"});
}

TEST_F(TapTest, WorksAtOtherScreenSizes) {
    for (auto [w, h] : {std::pair{540, 960}, std::pair{1920, 1080}, std::pair{720, 1600}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        // px() reads the screen size at each call, so the same canvas points move to other pixels:
        // at 540 x 960, (90, 40) becomes pixel (315, 500).
        scene.input().setScreenSize(w, h);
        clicks.clear();
        tapAt({90, 40});    // inside a (200 x 100 at the centre)
        tapAt({-95, 445});  // inside b, near its corner
        tapAt({110, 0});    // just right of a
        EXPECT_EQ(clicks, (std::vector<std::string>{"a", "b"}));
    }
}

}  // namespace
