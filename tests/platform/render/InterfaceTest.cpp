// The interface layers drawn over the scene: images, sprites, text, fades and looks.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/RenderFixture.h"
#include "platform/engine/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/SpriteArt.h"
#include "platform/render/SpritePaint.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScreenText.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UIBuilder.h"
#include "platform/ui/UIRect.h"

using namespace engine;
using rendertest::Gpu;
using rendertest::Picture;

namespace {

// Puts known widgets on a canvas layer, renders the scene off screen and judges the result by the
// colours in regions of the picture. SetUp gives each test a camera and one layer, widget() hangs
// items on that layer, and draw() steps the scene and returns the picture. Positions are written
// in canvas units and go through fraction() before the picture is sampled.
class InterfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp also keeps the test body from running, so layer and canvas are not
        // used while still null.
        if (!Gpu::get().renderer) GTEST_SKIP() << "no OpenGL context available";
        GameObject& cam = scene.createObject("Camera");
        // The text check counts pixels that differ from this grey, so the two values must change
        // together.
        cam.addComponent<Camera>().backgroundColor = {0.1f, 0.1f, 0.1f, 1};
        layer = &scene.createObject("Layer");
        canvas = &layer->addComponent<Canvas>();
    }
    // A widget centred at a canvas point (origin at the centre, y up).
    GameObject& widget(Vec2 at, Vec2 size, GameObject* parent = nullptr) {
        return ui::widget(scene, "widget", parent ? *parent : *layer, at, size);
    }
    Picture draw() {
        scene.frame(1.0f / 60);
        Picture p = rendertest::render(scene, 270, 480);
        // With the variable set to a directory, a larger picture named after the test is saved
        // there; the checks still use the small one.
        if (const char* dir = std::getenv("GP_RENDER_PREVIEW"))
            Gpu::get().renderer->saveScreenshot(scene, std::string(dir) + "/" +
                                                    ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png",
                                                540, 960);
        return p;
    }

    Scene scene;
    GameObject* layer = nullptr;
    Canvas* canvas = nullptr;
};

// Fractions of the picture (from the top-left) of a canvas point on a 270 x 480 picture.
Vec2 fraction(Vec2 canvasPoint) { return {0.5f + canvasPoint.x / 1080.0f, 0.5f - canvasPoint.y / 1920.0f}; }

TEST_F(InterfaceTest, ImagesAndTextDrawOverTheScene) {
    // A registered picture: a gold disc, untinted.
    registerSprite("test-gold", [] {
        SpriteArt art;
        SpriteCanvas c;
        c.paint([](Vec2 p) { return sdf::circle(p, {0, 0}, 0.9f); }, Vec4(1.0f, 0.75f, 0.1f, 1));
        art.layers.push_back(c.layer(false));
        return art;
    });
    widget({0, 400}, {600, 300}).addComponent<Image>(Sprite::make("panel"), Vec4(0.1f, 0.8f, 0.2f, 1));
    widget({-300, -400}, {200, 200}).addComponent<Image>(Sprite::make("test-gold"));
    widget({200, -400}, {500, 200}).addComponent<ScreenText>("123", 160.0f, Vec4(1, 1, 1, 1));
    Picture p = draw();
    Vec2 c = fraction({0, 400});
    // The centre maps to (0.5, 0.292). The margins are 108 by 58 canvas units, well inside the
    // half size of 300 by 150, so edges and corners don't affect the mean.
    Vec3 panel = p.mean(c.x - 0.1f, c.y - 0.03f, c.x + 0.1f, c.y + 0.03f);
    EXPECT_GT(panel.g, 0.6f);
    EXPECT_LT(panel.r, 0.3f);
    Vec2 coin = fraction({-300, -400});
    Vec3 gold = p.mean(coin.x - 0.03f, coin.y - 0.015f, coin.x + 0.03f, coin.y + 0.015f);
    EXPECT_GT(gold.r, 0.7f);
    EXPECT_GT(gold.g, 0.4f);
    EXPECT_LT(gold.b, 0.4f);
    Vec2 t = fraction({200, -400});
    // The region is about 108 by 38 pixels; over 100 of them must stand out from the background,
    // whatever the exact glyph shapes.
    EXPECT_GT(p.countDifferent(t.x - 0.2f, t.y - 0.04f, t.x + 0.2f, t.y + 0.04f, {0.1f, 0.1f, 0.1f}, 0.3f), 100);
}

}  // namespace
