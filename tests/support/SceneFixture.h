#pragma once
// Builds the real game scene for a test: a fresh data directory, a captured log, the
// episodes of the source tree, and helpers to step whole frames and reach the managers.
//
//   class MyTest : public SceneFixture {};
//   TEST_F(MyTest, Something) {
//       build();            // or write a progress file first, then build()
//       frames(2);          // the start steps: the record is loaded, the level built
//       game().PlayGame();
//       seconds(3);
//   }
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/GameManager.h"
#include "core/PlayerData.h"
#include "core/SaveSystem.h"
#include "platform/device/PersistentData.h"
#include "platform/device/Vibrator.h"
#include "platform/device/VibratorBackend.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Scene.h"
#include "scene/GameScene.h"
#include "ui/UIManager.h"
#include "TempDir.h"
#include "CapturedLog.h"

// Answers chosen draws of the integer random range from a script, keyed by the range
// asked for (so that the game's other draws do not eat the script); every other draw
// comes from a seeded generator. Records every integer draw.
class ScriptedRandom : public engine::RandomSource {
public:
    explicit ScriptedRandom(std::uint64_t seed = 1) : fallback_(seed) {}

    // The next draws of range(min, maxExclusive) answer these values, in order.
    void script(int min, int maxExclusive, std::vector<int> values) {
        for (int v : values) answers_.push_back({min, maxExclusive, v});
    }
    std::size_t pending() const { return answers_.size(); }

    struct Draw {
        int min, max, value;
    };
    const std::vector<Draw>& draws() const { return draws_; }
    // How many draws asked for this range.
    int count(int min, int maxExclusive) const {
        int n = 0;
        for (const Draw& d : draws_) n += d.min == min && d.max == maxExclusive;
        return n;
    }
    // The value of the latest draw of this range (-1 when there was none).
    int last(int min, int maxExclusive) const {
        for (auto it = draws_.rbegin(); it != draws_.rend(); ++it)
            if (it->min == min && it->max == maxExclusive) return it->value;
        return -1;
    }

    int range(int min, int maxExclusive) override {
        int value;
        auto it = std::find_if(answers_.begin(), answers_.end(),
                               [&](const Draw& d) { return d.min == min && d.max == maxExclusive; });
        if (it != answers_.end()) {
            value = it->value;
            answers_.erase(it);
        } else {
            value = fallback_.range(min, maxExclusive);
        }
        draws_.push_back({min, maxExclusive, value});
        return value;
    }
    float range(float min, float maxInclusive) override { return fallback_.range(min, maxInclusive); }

private:
    engine::SeededRandom fallback_;
    std::deque<Draw> answers_;
    std::vector<Draw> draws_;
};

class SceneFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override {
        dataDir = tempDir.str();
        engine::setPersistentDataPath(dataDir);
        auto recording = std::make_unique<engine::RecordingVibrator>();
        vibrations = recording.get();
        engine::Vibrator::set(std::move(recording));
    }
    void TearDown() override {
        scene.reset();
        engine::Vibrator::set(nullptr);
        vibrations = nullptr;
        engine::setPersistentDataPath("");
    }

    // The assets of the source tree.
    static std::string assetsFolder() {
        if (const char* source = std::getenv("GP_SOURCE_DIR"); source && *source)
            return std::string(source) + "/assets";
        return (std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "assets").lexically_normal().string();
    }
    static GameConfig config() {
        GameConfig c;
        c.assetsFolder = assetsFolder();
        c.headless = true;
        return c;
    }

    // A new scene (a launch): the previous one is gone first. With a random source the
    // scene draws from it instead of its seed.
    void build(std::unique_ptr<engine::RandomSource> random = nullptr, std::uint64_t seed = 42) {
        scene.reset();
        scene = std::make_unique<engine::Scene>(seed);
        if (random) scene->setRandom(std::move(random));
        buildGameScene(*scene, config());
    }
    // Same, keeping a handle on a scripted random source.
    ScriptedRandom& buildScripted(std::uint64_t seed = 42) {
        auto owned = std::make_unique<ScriptedRandom>(seed);
        ScriptedRandom& ref = *owned;
        build(std::move(owned), seed);
        return ref;
    }

    void frames(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) scene->frame(dt);
    }
    // Whole frames until at least this much game time has passed.
    void seconds(float s, float dt = kFrame) {
        const double end = scene->time().time + s;
        while (scene->time().time + 1e-6 < end) scene->frame(dt);
    }

    GameManager& game() { return *GameManager::Instance(); }
    UIManager& ui() { return *UIManager::Instance(); }
    PlayerData& prefs() { return ui().playerPreferences; }
    nlohmann::json state() { return gameStateJson(*scene); }

    // Starts a staged routine owned by the interface manager, as its buttons do.
    void run(engine::Routine routine) { ui().startRoutine(std::move(routine)); }

    // Writes a progress file before the next build.
    void storeRecord(const PlayerData& record) {
        const auto bytes = SaveSystem::encode(record);
        std::ofstream(dataDir + "/player.fun", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // The record in the progress file now.
    PlayerData storedRecord() const {
        std::ifstream in(dataDir + "/player.fun", std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        PlayerData record;
        std::string error;
        EXPECT_TRUE(SaveSystem::decode(bytes, record, error)) << error;
        return record;
    }

    std::unique_ptr<engine::Scene> scene;
    std::string dataDir;
    testsupport::TempDir tempDir{"gp-scene"};
    testsupport::CapturedLog capturedLog;
    engine::RecordingVibrator* vibrations = nullptr;  // every vibration the game asked for
};
