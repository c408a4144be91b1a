/*
 * Gives tween tests a seeded scene they step by hand and a log they can search for errors,
 * captured between SetUp and TearDown.
 */
#pragma once
#include <gtest/gtest.h>

#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenEngine.h"

// A scene stepped with fixed frames (0.1 s unless told), its log captured.
class TweenTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::setStderr(false);
        engine::Log::setCapture(true);
        engine::Log::clearCapture();
    }
    void TearDown() override { engine::Log::setCapture(false); }
    void frames(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) scene.frame(dt);
    }
    engine::GameObject& make(const char* name = "obj", engine::GameObject* parent = nullptr) {
        return scene.createObject(name, parent);
    }
    bool loggedErrors() const {
        // Covers what was logged since SetUp cleared the capture, so errors from an earlier test
        // do not count.
        for (const auto& line : engine::Log::captured())
            if (line.level == engine::LogLevel::Error) return true;
        return false;
    }

    engine::Scene scene{1};
    // Must stay below scene: members are built in declaration order, and this initializer already
    // calls into the scene.
    engine::TweenEngine& tweens = scene.system<engine::TweenEngine>();
};
