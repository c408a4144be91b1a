// The interface in windows of every shape: the heads-up display at the window's corners,
// closed panels and slid-out buttons out of view, nothing overlapping.
#include <gtest/gtest.h>

#include <limits>

#include "support/MenuFixture.h"
#include "core/NumberFormat.h"
#include "platform/render/FontAtlas.h"
#include "scene/ButtonRow.h"
#include "platform/ui/UILayout.h"
#include "platform/ui/UISystem.h"

namespace {

using engine::CanvasRect;
using engine::GameObject;
using engine::Vec2;

bool overlap(const CanvasRect& a, const CanvasRect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}
bool outside(const CanvasRect& r, Vec2 half) {
    return r.min.x >= half.x || r.max.x <= -half.x || r.min.y >= half.y || r.max.y <= -half.y;
}
bool inside(const CanvasRect& r, Vec2 half) {
    return r.min.x >= -half.x && r.max.x <= half.x && r.min.y >= -half.y && r.max.y <= half.y;
}

class LayoutTest : public MenuFixture {
protected:
    GameObject* child(GameObject& parent, const std::string& name) {
        for (int i = 0; i < parent.childCount(); ++i) {
            if (parent.child(i).name == name) return &parent.child(i);
            if (GameObject* deeper = child(parent.child(i), name)) return deeper;
        }
        return nullptr;
    }
};

TEST_F(LayoutTest, EveryWindowShapeKeepsTheDisplayAtItsCornersAndHiddenThingsOutOfView) {
    const struct {
        int width, height;
    } windows[] = {{1080, 1920}, {1080, 1440}, {900, 2100}, {1920, 1080}, {360, 960}, {900, 600}};
    for (const auto& w : windows) {
        SCOPED_TRACE(testing::Message() << w.width << " x " << w.height);
        launch();
        scene->input().setScreenSize(w.width, w.height);
        seconds(0.6f);
        ASSERT_TRUE(anim().comingButton);
        const Vec2 half = engine::visibleCanvasHalf(w.width, w.height);
        EXPECT_NEAR(half.x / half.y, static_cast<float>(w.width) / static_cast<float>(w.height), 1e-3f)
            << "the canvas is not stretched";

        const CanvasRect settings = engine::canvasRect(*anim().settingsButton);
        const CanvasRect level = engine::canvasRect(ui().levelTMP->gameObject());
        const CanvasRect gold = engine::canvasRect(*anim().coinGoTransform->parent());
        const CanvasRect box = engine::canvasRect(*anim().buyingBoxButton);
        const CanvasRect income = engine::canvasRect(*anim().buyingGoldButton);
        const CanvasRect play = engine::canvasRect(*ui().largePlayButton);
        // At the corners: near the window's top (and its sides), fully in view.
        for (const CanvasRect& r : {settings, level, gold}) {
            EXPECT_TRUE(inside(r, half));
            EXPECT_LT(half.y - r.max.y, 120);
        }
        EXPECT_LT(settings.min.x + half.x, 80);
        EXPECT_LT(half.x - gold.max.x, 80);
        for (const CanvasRect& r : {box, income}) {
            EXPECT_TRUE(inside(r, half));
            EXPECT_LT(r.min.y + half.y, 800);
        }
        EXPECT_LT(box.min.x + half.x, 120);
        EXPECT_LT(half.x - income.max.x, 120);
        const CanvasRect all[] = {settings, level, gold, box, income, play};
        for (std::size_t i = 0; i < std::size(all); ++i)
            for (std::size_t j = i + 1; j < std::size(all); ++j) EXPECT_FALSE(overlap(all[i], all[j])) << i << " and " << j;

        // The closed settings panel is out of view.
        EXPECT_TRUE(outside(engine::canvasRect(*anim().buttons), half));

        // Full-screen layers cover the whole window.
        for (const char* name : {"tapButton", "Dim"}) {
            GameObject* layerRoot = name[0] == 't' ? &ui().clickCanvas->gameObject() : &ui().failedCanvas->gameObject();
            GameObject* cover = child(*layerRoot, name);
            ASSERT_TRUE(cover) << name;
            const CanvasRect r = engine::canvasRect(*cover);
            EXPECT_LE(r.min.x, -half.x + 1) << name;
            EXPECT_GE(r.max.y, half.y - 1) << name;
        }

        // Play: the upgrade buttons and the settings button slide out of view.
        ASSERT_TRUE(tap("largePlayButton"));
        seconds(1.0f);
        EXPECT_TRUE(outside(engine::canvasRect(*anim().buyingBoxButton), half));
        EXPECT_TRUE(outside(engine::canvasRect(*anim().buyingGoldButton), half));
        EXPECT_TRUE(outside(engine::canvasRect(*anim().buttons), half));
    }
}

// The level-end buttons with every length of amount: the icons, "x3", "COLLECT" and the
// amount never cover one another, stay on the button, and the font draws each text
// within the width laid out for it (so it shrinks with the icons, not on its own).
TEST_F(LayoutTest, TheLevelEndButtonsFitEveryAmount) {
    std::string error;
    auto font = engine::FontAtlas::open("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                        "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", error);
    ASSERT_TRUE(font) << error;
    launchToMenu();
    anim().collectButton->setActive(true);  // as the level end shows it
    const int amounts[] = {0, 7, 999, 1000, 19485, 100000074, 157403417, std::numeric_limits<int>::max()};
    for (const int amount : amounts) {
        SCOPED_TRACE(amount);
        ui().rewardTMP->text = NumberFormat::grouped(amount);
        ui().collectTMP->text = NumberFormat::grouped(amount);
        frames(1);
        for (GameObject* button : {&*anim().rewardButton, &*anim().collectButton}) {
            SCOPED_TRACE(button->name);
            const auto* row = button->getComponent<ButtonRow>();
            ASSERT_TRUE(row);
            EXPECT_GE(row->shrink(), 0.55f) << "still readable on a phone";
            const CanvasRect face = engine::canvasRect(*button);
            std::vector<CanvasRect> rects;
            for (const ButtonRow::Piece& piece : row->pieces) {
                const CanvasRect r = engine::canvasRect(*piece.object);
                EXPECT_GE(r.min.x, face.min.x + 10) << piece.object->name;
                EXPECT_LE(r.max.x, face.max.x - 10) << piece.object->name;
                EXPECT_GE(r.min.y, face.min.y) << piece.object->name;
                EXPECT_LE(r.max.y, face.max.y) << piece.object->name;
                if (const auto* text = piece.object->getComponent<engine::ScreenText>()) {
                    const float drawn = font->measure(engine::decodeUtf8(text->text), text->bold) * text->fontSize /
                                        font->lineHeight();
                    EXPECT_LE(drawn, r.size().x) << text->text << " would be squeezed on its own";
                    EXPECT_GT(drawn, r.size().x * 0.75f) << text->text << " has room it does not use";
                }
                for (const CanvasRect& other : rects) EXPECT_FALSE(overlap(r, other)) << piece.object->name;
                rects.push_back(r);
            }
        }
    }
}

// An open settings panel leaves with the settings button for the run (still open: play
// does not close it), stays out of the way of the fail screen, and comes back with the
// menu; it lies over the display it crosses while it slides.
TEST_F(LayoutTest, AnOpenSettingsPanelLeavesAndComesBackWithTheMenu) {
    for (const auto& [width, height] : {std::pair{1080, 1920}, {1920, 1080}, {900, 2100}}) {
        SCOPED_TRACE(testing::Message() << width << " x " << height);
        launch();
        scene->input().setScreenSize(width, height);
        seconds(0.6f);
        EXPECT_EQ(state()["settingsPanelOnScreen"], false) << "closed";
        ASSERT_TRUE(tap("settingsButton"));
        seconds(0.6f);
        EXPECT_EQ(state()["settingsPanelOnScreen"], true);

        ASSERT_TRUE(tap("largePlayButton"));
        seconds(1.0f);
        EXPECT_TRUE(anim().openSettings) << "play does not close the panel";
        EXPECT_EQ(state()["settingsPanelOnScreen"], false) << "out of view for the run";
        ui().GameFailed();
        seconds(0.6f);
        EXPECT_EQ(state()["settingsPanelOnScreen"], false) << "nor over the fail screen";

        ASSERT_TRUE(tap("restartButton"));
        seconds(1.5f);
        ASSERT_TRUE(anim().comingButton);
        EXPECT_EQ(state()["settingsPanelOnScreen"], true) << "back, still open, with the menu";
        EXPECT_TRUE(tap("musicToggle"));
    }
    // Drawn after the level label and the gold counter, in the layer's order.
    GameObject& root = ui().mainMenuCanvas->gameObject();
    GameObject* corner = anim().buttons->parent()->parent();
    EXPECT_EQ(corner->parent(), &root);
    EXPECT_EQ(&root.child(root.childCount() - 1), corner);
}

}  // namespace
