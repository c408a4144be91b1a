#pragma once
// A scene stepped with whole frames of a fixed time, its log captured (and kept off the
// terminal) while a test runs: the common ground of the engine-level fixtures.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "CapturedLog.h"

namespace testsupport {

class SteppedScene : public ::testing::Test {
protected:
    explicit SteppedScene(float frameSeconds = 1.0f / 60, std::uint64_t seed = 1) : scene(seed), frame_(frameSeconds) {}

    testsupport::CapturedLog capturedLog;

    // n frames of the fixture's frame time, or of dt.
    void frames(int n) { frames(n, frame_); }
    void frames(int n, float dt) {
        for (int i = 0; i < n; ++i) scene.frame(dt);
    }

    static int logged(engine::LogLevel level) {
        int n = 0;
        for (const auto& line : engine::Log::captured()) n += line.level == level;
        return n;
    }
    static int warnings() { return logged(engine::LogLevel::Warning); }
    static bool loggedErrors() { return logged(engine::LogLevel::Error) > 0; }

    engine::Scene scene;

private:
    float frame_;
};

}  // namespace testsupport
