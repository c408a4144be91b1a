// The simulated store's rating dialog as the player sees it: a sheet rising over the
// dimmed game with five stars that light up when picked.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "support/RenderFixture.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/render/Camera.h"
#include "platform/store/SimulatedStore.h"
#include "platform/ui/ScreenText.h"
#include "platform/ui/UISystem.h"

using namespace engine;
using rendertest::Gpu;
using rendertest::Picture;

namespace {

// Each test gets its own scene, so the objects and clock of one never leak into another. Pictures
// are judged by the mean colour of small patches, which leaves room for slight rendering
// differences.
class RatingDialogTest : public ::testing::Test {
protected:
    // A skip raised here also keeps the test body from running. The camera's blue background
    // stands in for the game, and its 0.9 blue is what the dimming check measures against.
    void SetUp() override {
        if (!Gpu::get().renderer) GTEST_SKIP() << "no OpenGL context available";
        scene.createObject("Camera").addComponent<Camera>().backgroundColor = {0.2f, 0.5f, 0.9f, 1};
    }
    // Steps whole 60 Hz frames until the scene clock has moved on by s, so 0.5 takes about 30
    // frames. The small tolerance keeps rounding in the summed time from adding one more frame.
    void seconds(float s) {
        const double end = scene.time().time + s;
        while (scene.time().time + 1e-6 < end) scene.frame(1.0f / 60);
    }
    // 270 by 480 has the same 9:16 shape as the 1080 by 1920 canvas used in at(), so its fractions
    // land on the right pixels. The larger screenshot is written only when the variable is set and
    // takes no part in the checks.
    Picture draw(const std::string& name) {
        Picture p = rendertest::render(scene, 270, 480);
        if (const char* dir = std::getenv("GP_RENDER_PREVIEW"))
            Gpu::get().renderer->saveScreenshot(scene, std::string(dir) + "/" + name + ".png", 540, 960);
        return p;
    }
    // Fractions of the picture (from the top-left) of a canvas point.
    static Vec2 at(Vec2 canvasPoint) { return {0.5f + canvasPoint.x / 1080.0f, 0.5f - canvasPoint.y / 1920.0f}; }

    Scene scene;
};

}  // namespace

TEST_F(RatingDialogTest, TheSheetRisesOverTheDimmedGameAndPickedStarsLightUp) {
    SimulatedStore store;
    auto manager = store.createReviewManager();
    auto request = manager->requestReviewFlow();
    ASSERT_EQ(request->error(), ReviewError::None);
    auto launch = manager->launchReviewFlow(request->result());
    seconds(0.5f);

    const Picture open = draw("rating-dialog");
    // The game above the sheet is dimmed; the sheet is near white.
    const Vec3 top = open.mean(0.1f, 0.05f, 0.9f, 0.15f);
    EXPECT_LT(top.b, 0.6f) << "the sky shows through a dim";
    // Canvas y points up from the centre while picture fractions run down from the top: y = -350
    // becomes 0.5 + 350/1920, about 0.68.
    const Vec2 sheet = at({0, -600 + 250});
    EXPECT_GT(open.mean(sheet.x - 0.3f, sheet.y, sheet.x + 0.3f, sheet.y + 0.01f).r, 0.85f);
    // The fourth star is grey before the pick.
    const Vec2 star4 = at({165, -600 - 90});
    const Vec3 grey = open.mean(star4.x - 0.02f, star4.y - 0.01f, star4.x + 0.02f, star4.y + 0.01f);
    // Red minus blue tells the two states apart whatever the brightness: grey has nearly equal
    // channels, gold has much more red than blue.
    EXPECT_LT(grey.r - grey.b, 0.15f);

    ASSERT_TRUE(scene.system<UISystem>().click("reviewStar4"));
    scene.frame(1.0f / 60);
    const Picture picked = draw("rating-dialog-picked");
    const Vec3 gold = picked.mean(star4.x - 0.02f, star4.y - 0.01f, star4.x + 0.02f, star4.y + 0.01f);
    EXPECT_GT(gold.r - gold.b, 0.4f) << "picked stars are gold";
    const Vec2 star5 = at({330, -600 - 90});
    const Vec3 fifth = picked.mean(star5.x - 0.02f, star5.y - 0.01f, star5.x + 0.02f, star5.y + 0.01f);
    EXPECT_LT(fifth.r - fifth.b, 0.15f) << "the fifth stays grey";
    EXPECT_FALSE(launch->isDone()) << "the sheet stays a moment";
    // and thanks the player while it does; "Not now" is gone.
    const std::function<const ScreenText*(const GameObject&, const std::string&)> find =
        [&](const GameObject& o, const std::string& name) -> const ScreenText* {
        // A match ends the search of that branch even when the object has no ScreenText; the
        // caller then goes on with its siblings.
        if (o.name == name) return o.getComponent<ScreenText>();
        for (int i = 0; i < o.childCount(); ++i)
            if (const ScreenText* t = find(o.child(i), name)) return t;
        return nullptr;
    };
    ASSERT_TRUE(scene.findFirst<ReviewDialog>());
    const ScreenText* title = find(scene.findFirst<ReviewDialog>()->gameObject(), "reviewTitle");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text, "Thank you!");
    EXPECT_FALSE(scene.system<UISystem>().click("reviewNotNow"));

    seconds(0.7f);
    EXPECT_TRUE(launch->isDone());
    EXPECT_EQ(launch->error(), ReviewError::None);
    EXPECT_EQ(scene.findFirst<ReviewDialog>(), nullptr);
}
