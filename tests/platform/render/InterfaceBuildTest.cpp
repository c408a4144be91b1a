// What the interface pass draws, read from its vertices (no screen): which layers and
// widgets, in which order, with which alpha and look.
#include <gtest/gtest.h>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/render/DrawLists.h"
#include "platform/render/InterfaceDraw.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScreenText.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UIBuilder.h"
#include "platform/ui/UIRect.h"
#include "support/CapturedLog.h"

using namespace engine;

namespace {

Vec4 unpack(std::uint32_t c) {
    return {(c & 255) / 255.0f, ((c >> 8) & 255) / 255.0f, ((c >> 16) & 255) / 255.0f, (c >> 24) / 255.0f};
}

class InterfaceBuild : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        font = FontAtlas::open("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                               "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", error);
        ASSERT_TRUE(font) << error;
    }
    GameObject& layer(int order) {
        GameObject& o = scene.createObject("layer");
        o.addComponent<Canvas>().sortingOrder = order;
        return o;
    }
    GameObject& widget(GameObject& parent, Vec2 at, Vec2 size) {
        return ui::widget(scene, "widget", parent, at, size);
    }
    // Plain (spriteless) image: one quad of its colour.
    Image& plain(GameObject& parent, Vec4 colour, Vec2 at = {0, 0}, Vec2 size = {100, 100}) {
        Image& img = widget(parent, at, size).addComponent<Image>();
        img.color = colour;
        return img;
    }
    int build() {
        out.clear();
        return buildInterface(scene, *font, sprites, out);
    }

    Scene scene;
    std::unique_ptr<FontAtlas> font;
    SpriteAtlas sprites;
    std::vector<FlatVertex> out;
};

TEST_F(InterfaceBuild, LayersDrawBySortingOrderAndHiddenOnesNotAtAll) {
    GameObject& top = layer(5);
    GameObject& bottom = layer(0);
    plain(top, {1, 0, 0, 1});
    plain(bottom, {0, 0, 1, 1});
    EXPECT_EQ(build(), 2);
    ASSERT_EQ(out.size(), 8u);
    EXPECT_EQ(unpack(out[0].color), Vec4(0, 0, 1, 1));  // lower order first, so under
    EXPECT_EQ(unpack(out[4].color), Vec4(1, 0, 0, 1));

    top.getComponent<Canvas>()->setShown(false);
    EXPECT_EQ(build(), 1);
    bottom.setActive(false);
    EXPECT_EQ(build(), 0);
}

// Each look draws through its own shader, so the build gathers the quads of a look
// into runs, moving a widget only past widgets it does not overlap.
TEST_F(InterfaceBuild, LooksComeInRunsAndOverlappingWidgetsKeepTheirOrder) {
    GameObject& l = layer(0);
    auto labelled = [&](Vec2 at, Vec4 colour) {
        GameObject& w = widget(l, at, {300, 120});
        w.addComponent<Image>().color = colour;
        widget(w, {0, 0}, {300, 120}).addComponent<ScreenText>("7", 80.0f);
    };
    labelled({-300, 0}, {1, 0, 0, 1});
    labelled({300, 0}, {0, 1, 0, 1});
    // A third panel over the second one's label: it must stay above that label.
    plain(l, {0, 0, 1, 1}, {300, 0}, {100, 100});
    build();
    auto modeOf = [&](std::size_t quad) { return out[quad * 4].mode > 0.5f ? 1 : 0; };
    std::vector<int> runs;
    for (std::size_t q = 0; q < out.size() / 4; ++q)
        if (runs.empty() || runs.back() != modeOf(q)) runs.push_back(modeOf(q));
    // Both panels, then both labels (each with its shadow), then the top panel.
    EXPECT_EQ(runs, (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(unpack(out[0].color), Vec4(1, 0, 0, 1));
    EXPECT_EQ(unpack(out[4].color), Vec4(0, 1, 0, 1));
    EXPECT_EQ(unpack(out[out.size() - 4].color), Vec4(0, 0, 1, 1));
}

TEST_F(InterfaceBuild, CanvasGroupAlphasMultiplyDown) {
    GameObject& l = layer(0);
    l.addComponent<CanvasGroup>().alpha = 0.5f;
    GameObject& group = widget(l, {0, 0}, {10, 10});
    CanvasGroup& inner = group.addComponent<CanvasGroup>();
    inner.alpha = 0.5f;
    plain(group, {1, 1, 1, 1});
    build();
    ASSERT_EQ(out.size(), 4u);
    EXPECT_NEAR(unpack(out[0].color).a, 0.25f, 0.01f);

    inner.setEnabled(false);  // a disabled group has no effect
    build();
    EXPECT_NEAR(unpack(out[0].color).a, 0.5f, 0.01f);
    inner.setEnabled(true);
    inner.alpha = 0;
    EXPECT_EQ(build(), 0);
}

TEST_F(InterfaceBuild, InnerCanvasDisabledHidesItsBranch) {
    GameObject& l = layer(0);
    GameObject& panel = widget(l, {0, 0}, {10, 10});
    plain(panel, {1, 1, 1, 1});
    Canvas& inner = panel.addComponent<Canvas>();
    EXPECT_EQ(build(), 1);
    inner.setEnabled(false);
    EXPECT_EQ(build(), 0);
}

TEST_F(InterfaceBuild, ButtonsLookGreyedWhenNotInteractableAndSmallerWhilePressed) {
    GameObject& l = layer(0);
    GameObject& b = widget(l, {0, 0}, {400, 200});
    b.addComponent<Image>().color = {1, 1, 1, 1};
    Button& button = b.addComponent<Button>();
    scene.frame(1.0f / 60);
    build();
    ASSERT_EQ(out.size(), 4u);
    float plainWidth = out[1].position.x - out[0].position.x;
    Vec4 plainColour = unpack(out[0].color);

    button.setInteractable(false);
    build();
    Vec4 greyed = unpack(out[0].color);
    EXPECT_LT(greyed.r, plainColour.r - 0.2f);
    EXPECT_LT(greyed.a, 1.0f);

    button.setInteractable(true);
    scene.input().press({540, 960});  // the canvas centre on a 1080 x 1920 screen
    scene.frame(1.0f / 60);
    ASSERT_TRUE(button.pressed());
    build();
    Vec4 pressed = unpack(out[0].color);
    EXPECT_LT(pressed.r, plainColour.r - 0.1f);
    EXPECT_LT(out[1].position.x - out[0].position.x, plainWidth * 0.97f);
    EXPECT_NEAR(out[0].position.x + out[1].position.x, 0.0f, 0.01f);  // shrinks about its centre
}

TEST_F(InterfaceBuild, ToggleSwitchShowsItsValue) {
    GameObject& l = layer(0);
    GameObject& t = widget(l, {0, 0}, {200, 100});
    Toggle& toggle = t.addComponent<Toggle>(true);
    // Track, knob shadow and knob; the knob is the last quad.
    auto knobX = [&] {
        const FlatVertex* v = &out[out.size() - 4];
        return (v[0].position.x + v[1].position.x) * 0.5f;
    };
    build();
    float onX = knobX();
    Vec4 onTrack = unpack(out[0].color);
    toggle.setIsOnWithoutNotify(false);
    build();
    EXPECT_GT(onX, 20.0f);
    EXPECT_LT(knobX(), -20.0f);
    Vec4 offTrack = unpack(out[0].color);
    EXPECT_GT(onTrack.g - onTrack.r, offTrack.g - offTrack.r + 0.2f);  // green when on

    // With its own on/off graphics the toggle draws no switch.
    toggle.onGraphic = Ref<GameObject>(widget(t, {0, 0}, {10, 10}));
    EXPECT_EQ(build(), 0);
}

TEST_F(InterfaceBuild, SpritesNineSliceAndUnknownNamesWarnOnce) {
    GameObject& l = layer(0);
    widget(l, {0, 0}, {600, 200}).addComponent<Image>(Sprite::make("panel"));
    build();
    EXPECT_EQ(out.size(), 9u * 4);  // corners keep their size

    const testsupport::CapturedLog testLog;
    widget(l, {0, 300}, {100, 100}).addComponent<Image>(Sprite::make("no-such-sprite"));
    build();
    build();
    int warnings = 0;
    for (const LogLine& line : Log::captured())
        if (line.text.find("no-such-sprite") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(out.size(), 9u * 4 + 4);  // drawn as a plain rectangle
}

}  // namespace
