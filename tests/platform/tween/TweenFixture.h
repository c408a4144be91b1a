#pragma once
#include <gtest/gtest.h>

#include "platform/engine/Scene.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenEngine.h"
#include "support/SteppedScene.h"

// A scene stepped with fixed frames (0.1 s unless told), its log captured.
class TweenTest : public testsupport::SteppedScene {
protected:
    TweenTest() : SteppedScene(0.1f) {}

    engine::GameObject& make(const char* name = "obj", engine::GameObject* parent = nullptr) {
        return scene.createObject(name, parent);
    }
    engine::TweenEngine& tweens = scene.system<engine::TweenEngine>();
};
