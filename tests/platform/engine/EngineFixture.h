/*
 * Steps a scene in frames of 1/60 s for the engine tests and supplies a behaviour that writes
 * "id.event" to a list the test owns.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Scene.h"
#include "support/SteppedScene.h"

// A scene stepped with fixed frames, and a component that records its lifecycle.
class EngineTest : public testsupport::SteppedScene {
protected:
    EngineTest() : SteppedScene(1.0f / 60, 42) {}
};

struct Recorder : engine::Behaviour<Recorder> {
    std::vector<std::string>* events = nullptr;
    std::string id;
    void note(const std::string& what) {
        // The list is null until a test sets it, so the awake and enable that run inside
        // addComponent on an active object go unrecorded.
        if (events) events->push_back(id + "." + what);
    }
    void awake() override { note("awake"); }
    void onEnable() override { note("enable"); }
    void start() override { note("start"); }
    void update() override { note("update"); }
    void lateUpdate() override { note("late"); }
    void onDisable() override { note("disable"); }
    void onDestroy() override { note("destroy"); }
};
#include <thread>
