#pragma once
// The real scene with a run under way: vibrations recorded, the runner held in place at
// the start of the first track (speed 0) with the run on, and the usual reach into the
// managers. Tests that need the runner moving give it a speed themselves.
#include <memory>
#include <string>

#include "SceneFixture.h"
#include "platform/device/Vibrator.h"
#include "platform/device/VibratorBackend.h"
#include "platform/path/PathFollower.h"
#include "platform/physics/Collider.h"
#include "platform/ui/UISystem.h"
#include "services/SoundManager.h"

class RunFixture : public SceneFixture {
protected:
    // Builds the scene, presses play as a player does (so that the menu leaves and later
    // presses steer), and holds the runner at the start with the run on.
    void startRun(float power = 10) {
        build();
        frames(2);
        for (int tries = 0; game().gameOver && tries < 20; ++tries) {
            scene->system<engine::UISystem>().click("largePlayButton");
            seconds(0.25f);
        }
        ASSERT_FALSE(game().gameOver) << "the play button starts the run";
        runner().restart(0);
        for (auto* c : game().characterObj->getComponents<engine::Collider>()) c->resetSweep();
        runner().followSpeed = 0;
        game().cameraParent->followSpeed = 0;
        game().punchValue = power;
        engine::Log::clearCapture();
        vibrations->clear();
    }

    engine::PathFollower& runner() { return *game().characterSpline; }
    SoundManager& sounds() { return *SoundManager::Instance(); }
    const std::vector<int>& vibrated() const { return vibrations->requests(); }
    // Log lines (any level) that contain the text.
    static int loggedContaining(const std::string& text) {
        int n = 0;
        for (const auto& line : engine::Log::captured()) n += line.text.find(text) != std::string::npos;
        return n;
    }

};
