/*
 * Fades a CanvasGroup through Tween::alpha and watches its alpha along with what the pointer can
 * reach. The fixture starts with a layer whose group is at alpha 0 and holds one button, and time
 * advances in steps of 0.05 s.
 */
#include <gtest/gtest.h>

#include "UITestScene.h"
#include "platform/ui/UITween.h"

using namespace engine;

namespace {

class AlphaTweenTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        failed = &layer("failed").gameObject();
        group = &failed->addComponent<CanvasGroup>();
        group->alpha = 0;
        button("restart", *failed, {0, 0});
    }
    void run(float seconds) {
        // The margin keeps summed float error from adding a step: 0.3 s is six frames, not seven.
        for (float t = 0; t < seconds - 1e-4f; t += 0.05f) scene.frame(0.05f);
    }
    GameObject* failed = nullptr;
    CanvasGroup* group = nullptr;
};

TEST_F(AlphaTweenTest, FadesTheGroupAndWithItTheWidgetsReach) {
    EXPECT_EQ(hitName({0, 0}), "");
    bool done = false;
    Tween::alpha(*group, 1.0f, 0.5f).setOnComplete([&] { done = true; });
    EXPECT_TRUE(Tween::isTweening(*failed));  // keyed by the group's object
    run(0.3f);
    EXPECT_GT(group->alpha, 0.0f);
    EXPECT_LT(group->alpha, 1.0f);
    EXPECT_EQ(hitName({0, 0}), "restart");  // reachable as soon as it shows at all
    run(0.4f);
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
    EXPECT_TRUE(done);
}

TEST_F(AlphaTweenTest, CancellingTheObjectStopsTheFadeWhereItIs) {
    Tween::alpha(*group, 1.0f, 1.0f);
    run(0.3f);
    Tween::cancel(*failed);
    const float stopped = group->alpha;
    run(1.0f);
    EXPECT_FLOAT_EQ(group->alpha, stopped);
    EXPECT_GT(stopped, 0.0f);
}

TEST_F(AlphaTweenTest, AGroupDestroyedMidFadeIsLeftAlone) {
    GameObject& holder = widget("holder", *failed, {0, 0});
    CanvasGroup& inner = holder.addComponent<CanvasGroup>();
    Tween::alpha(inner, 0.0f, 1.0f);
    run(0.2f);
    // The tween is only 0.2 s into its 1 s here, so the frames that follow would still write to
    // the group if its destruction went unnoticed.
    scene.destroy(inner);  // the component only; its object keeps living
    run(1.0f);
    SUCCEED();
}

}  // namespace
