/*
 * Drives toggles and buttons in a small scene through their setters, through taps at a position
 * and through clicks by widget name, then compares what was recorded. The toggle() and button()
 * helpers come from the UITest base, and the changes and clicks lists they feed are shared by the
 * tests, so the number and order of entries show which notifications fired. Captured log lines are
 * counted too: a throwing handler or a failed click must leave exactly one.
 */
#include <gtest/gtest.h>

#include "UITestScene.h"

using namespace engine;

namespace {

class ToggleTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        // The base SetUp has to run first, because layer() and toggle() are its helpers. The
        // toggle starts on, and the tests below reckon their changes from that state.
        root = &layer("settings").gameObject();
        sound = &toggle("sound", *root, {0, 0}, true);
    }
    GameObject* root = nullptr;
    Toggle* sound = nullptr;
};

TEST_F(ToggleTest, SetIsOnNotifiesOnlyAChange) {
    sound->setIsOn(true);  // the value it has
    EXPECT_TRUE(changes.empty());
    // The first call turns the toggle off and records it; the second repeats the value and must
    // add nothing, so two calls leave one entry.
    sound->setIsOn(false);
    sound->setIsOn(false);
    EXPECT_EQ(changes, std::vector<std::string>{"sound off"});
    EXPECT_FALSE(sound->isOn());
    sound->setIsOn(true);
    EXPECT_EQ(changes, (std::vector<std::string>{"sound off", "sound on"}));
}

TEST_F(ToggleTest, SetIsOnFromCodeWorksWhileHiddenOrLocked) {
    // Neither a hidden canvas, a lock nor an inactive parent holds back setIsOn(), whereas flip()
    // refuses on a locked toggle.
    root->getComponent<Canvas>()->setShown(false);
    sound->setInteractable(false);
    sound->setIsOn(false);
    EXPECT_EQ(changes, std::vector<std::string>{"sound off"});
    root->setActive(false);
    sound->setIsOn(true);
    EXPECT_EQ(changes.size(), 2u);
}

TEST_F(ToggleTest, ATapFlipsAndNotifiesLikeSetIsOn) {
    tapAt({0, 0});
    EXPECT_FALSE(sound->isOn());
    tapAt({0, 0});
    EXPECT_TRUE(sound->isOn());
    EXPECT_EQ(changes, (std::vector<std::string>{"sound off", "sound on"}));
    sound->setInteractable(false);
    tapAt({0, 0});
    // flip() obeys the lock and says so by returning false. The two entries are from the first two
    // taps, so the third tap and this call added none.
    EXPECT_FALSE(sound->flip());
    EXPECT_TRUE(sound->isOn());
    EXPECT_EQ(changes.size(), 2u);
}

TEST_F(ToggleTest, WithoutNotifyChangesSilently) {
    sound->setIsOnWithoutNotify(false);
    EXPECT_FALSE(sound->isOn());
    EXPECT_TRUE(changes.empty());
}

TEST_F(ToggleTest, GraphicsFollowTheValue) {
    GameObject& onIcon = scene.createObject("on", &sound->gameObject());
    GameObject& offIcon = scene.createObject("off", &sound->gameObject());
    Toggle& t = scene.createObject("music", root).addComponent<Toggle>(false);
    (void)t;
    sound->onGraphic = onIcon;
    sound->offGraphic = offIcon;
    // The silent setter skips the handlers but must still swap the two graphics.
    sound->setIsOnWithoutNotify(false);
    EXPECT_FALSE(onIcon.activeSelf());
    EXPECT_TRUE(offIcon.activeSelf());
    sound->setIsOn(true);
    EXPECT_TRUE(onIcon.activeSelf());
    EXPECT_FALSE(offIcon.activeSelf());
    // Set up on a template, the graphics are right as soon as the clone wakes.
    GameObject& tpl = scene.createTemplate("row");
    Toggle& tt = tpl.addComponent<Toggle>(false);
    GameObject& mark = scene.createObject("mark", &tpl);
    tt.onGraphic = mark;
    // The clone's value is off, so its own copy of the mark is hidden. Had the copied onGraphic
    // still pointed at the template's mark, that one would have been switched instead.
    GameObject& clone = scene.instantiate(tpl, root);
    EXPECT_FALSE(clone.child(0).activeSelf());
    EXPECT_TRUE(mark.activeSelf());  // the template's own mark is untouched
}

TEST_F(ToggleTest, ThrowingHandlerIsLoggedAndTheOthersRun) {
    // Placed in front of the recording handler, so "sound off" can only appear if the calls go on
    // after the exception.
    sound->onValueChanged.insert(sound->onValueChanged.begin(), [](bool) { throw std::runtime_error("no device"); });
    sound->setIsOn(false);
    EXPECT_EQ(changes, std::vector<std::string>{"sound off"});
    EXPECT_EQ(Log::captured().size(), 1u);
}

// --- click by name, for scripts -----------------------------------------------------

class ClickByNameTest : public UITest {};

TEST_F(ClickByNameTest, ClicksTheReachableWidgetOfThatName) {
    GameObject& menu = layer("menu").gameObject();
    // Shares its name with the active button below and is created before it, so the click by name
    // has to pass over an inactive match.
    Button& hidden = button("PlayButton", menu, {0, 300});
    hidden.gameObject().setActive(false);
    button("PlayButton", menu, {0, 0});
    Toggle& vibrate = toggle("VibrateToggle", menu, {0, -300});
    EXPECT_TRUE(ui().click("PlayButton"));
    EXPECT_EQ(clicks, std::vector<std::string>{"PlayButton"});
    EXPECT_TRUE(ui().click("VibrateToggle"));
    EXPECT_FALSE(vibrate.isOn());
    EXPECT_EQ(changes, std::vector<std::string>{"VibrateToggle off"});
    EXPECT_TRUE(Log::captured().empty());
}

TEST_F(ClickByNameTest, FailsWithOneLineWhenNothingCanBeClicked) {
    GameObject& menu = layer("menu").gameObject();
    Button& locked = button("Locked", menu, {0, 0});
    locked.setInteractable(false);
    Canvas& failed = layer("failed");
    button("Restart", failed.gameObject(), {0, 0});
    failed.setShown(false);
    scene.createObject("Loose").addComponent<Button>();  // on no layer at all
    // Four ways to fail: no such name, a locked button, a layer that is not shown, and a button
    // without a canvas.
    for (const char* name : {"Nowhere", "Locked", "Restart", "Loose"}) {
        SCOPED_TRACE(name);
        // Cleared for each name, so the count of one covers this click alone.
        Log::clearCapture();
        EXPECT_FALSE(ui().click(name));
        ASSERT_EQ(Log::captured().size(), 1u);
        EXPECT_NE(Log::captured()[0].text.find(std::string("'") + name + "'"), std::string::npos);
    }
    EXPECT_TRUE(clicks.empty());
}

TEST_F(ClickByNameTest, WidgetsListsWhatAScriptCanSee) {
    GameObject& menu = layer("menu", 2).gameObject();
    Button& play = button("Play", menu, {100, 0});
    play.setInteractable(false);
    toggle("Sound", menu, {0, -300}, false);
    GameObject& gone = widget("Gone", menu, {0, 0});
    gone.addComponent<Button>();
    gone.setActive(false);
    auto list = ui().widgets();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "Play");
    EXPECT_EQ(list[0].kind, "Button");
    EXPECT_FALSE(list[0].reachable);
    EXPECT_FALSE(list[0].isOn.has_value());
    EXPECT_EQ(list[0].sortingOrder, 2);
    EXPECT_FLOAT_EQ(list[0].rect.centre().x, 100);
    EXPECT_EQ(list[1].kind, "Toggle");
    EXPECT_TRUE(list[1].reachable);
    // isOn is an optional: an empty one does not equal false, so this also proves that a toggle
    // reports a value, where the button above has none.
    EXPECT_EQ(list[1].isOn, false);
    EXPECT_EQ(ui().widgetsByName("Sound").size(), 1u);
    EXPECT_TRUE(ui().widgetsByName("Gone").empty());
}

TEST_F(ClickByNameTest, LayersComeAndGoWithTheirObjects) {
    GameObject& tpl = scene.createTemplate("popup");
    tpl.addComponent<Canvas>();
    GameObject& okTpl = widget("ok", tpl, {0, 0});
    okTpl.addComponent<Button>().addListener([this] { clicks.push_back("ok"); });
    EXPECT_FALSE(ui().click("ok"));  // templates are not on screen
    GameObject& popup = scene.instantiate(tpl);
    EXPECT_TRUE(ui().click("ok"));
    tapAt({0, 0});
    EXPECT_EQ(clicks, (std::vector<std::string>{"ok", "ok"}));
    // The destroyed popup is given a frame to go before the canvas list is read.
    scene.destroy(popup);
    scene.frame(0.01f);
    EXPECT_TRUE(ui().canvasesInDrawOrder().empty());
    EXPECT_FALSE(ui().click("ok"));
}

}  // namespace
