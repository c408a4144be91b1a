#pragma once
// The real scene with the scripted ad network of the menu tests, a device clock the
// test sets by hand, and the ad manager's log lines at hand.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "MenuFixture.h"
#include "platform/device/LocalClock.h"
#include "platform/path/Path.h"
#include "platform/path/PathFollower.h"
#include "platform/physics/Collider.h"
#include "services/ADManager.h"

class AdsFixture : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        clock = std::chrono::system_clock::time_point{} + std::chrono::hours(24 * 365 * 50);
        engine::LocalClock::set([this] { return clock; });
    }
    void TearDown() override {
        MenuFixture::TearDown();
        engine::LocalClock::set(nullptr);
    }

    // A first launch (no progress file yet), its start steps and the events they raised.
    void freshLaunch() {
        std::filesystem::remove(dataDir + "/player.fun");
        launch();
        frames(1);
    }

    // A first launch played to the level-end screen: the run starts just before the end
    // of its path with this power; returns when the reward is on offer and its button can
    // be pressed.
    void reachLevelEnd(float power = 50) {
        std::filesystem::remove(dataDir + "/player.fun");
        build();
        frames(1);
        seconds(2.1f);
        game().PlayGame();
        const float length = game().characterSpline->path->length();
        game().characterSpline->restart(length - 0.5f);
        game().cameraParent->restart(length - 0.5f);
        for (auto* c : game().characterObj->getComponents<engine::Collider>()) c->resetSweep();
        game().punchValue = power;
        game().PunchRange();
        for (int i = 0; i < 60 * 40 && !ui().RewardOffered(); ++i) frames(1);
        ASSERT_TRUE(ui().RewardOffered()) << "the level-end screen opens";
        seconds(0.5f);
    }

    ADManager& ads() { return *ADManager::Instance(); }
    void later(double seconds) {
        clock += std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(seconds));
    }

    // The ad manager's lines ("Reklamm ...") since the last call.
    std::vector<std::string> adLines() {
        std::vector<std::string> out;
        const auto lines = engine::Log::captured();
        for (std::size_t i = seen_; i < lines.size(); ++i)
            if (lines[i].text.rfind("Reklamm ", 0) == 0) out.push_back(lines[i].text);
        seen_ = lines.size();
        return out;
    }

    int rewardedShows() const { return adNetwork->shows(engine::AdFormat::Rewarded); }
    int interstitialShows() const { return adNetwork->shows(engine::AdFormat::Interstitial); }

    std::chrono::system_clock::time_point clock;

private:
    std::size_t seen_ = 0;
};
