#pragma once
// The autoplay bot: plays through the same pointer input a player uses. It presses play,
// reads the gate labels ahead as a player reads the screen, drags toward the better
// panel of each gate (or the worse one, to show that a track can be lost), taps during
// the tap frenzy (its taps spread over the countdown), takes a reward on the level-end
// screen, and lets the game's own level end bring the next level. After a lost level it
// presses the restart button. It prints one line per level played.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/Scene.h"

namespace glasspunch {

// Points of the path and their distances along it.
struct SampledWindow {
    std::vector<float> distances;
    std::vector<engine::Vec3> points;
};

class Autoplay {
public:
    struct Settings {
        bool worse = false;  // always take the worse panel
        int levels = 1;      // levels to play in a row
        std::FILE* out = stdout;
        int taps = 12;        // taps of the tap frenzy, spread over its countdown
        bool reward = false;  // take the tripled reward (an ad) instead of collecting
    };
    struct LevelResult {
        int level = 0;    // levelInfo of the level played
        int episode = 0;  // episode template index
        float power = 0;  // punch power at the end
        int gold = 0;     // gold after the level (after its reward, for a won level)
        bool won = false;
        int taps = 0;           // taps the game counted (every one, also beyond the 20 that count for panes)
        int panes = 0;          // panes the giant broke
        float multiplier = 0;   // the reward multiplier
        bool tripled = false;   // the tripled reward was credited
        int reward = 0;         // gold the level end credited
    };

    Autoplay(engine::Scene& scene, Settings settings);
    // Before each frame: queues this frame's pointer input (and interface clicks).
    void beforeFrame(float dt);
    // After each frame: notices the end of a level.
    void afterFrame();
    // All levels played; a won level's coin flight has started the next level.
    bool finished() const { return played_ >= settings_.levels && phase_ != Phase::Closing; }
    const std::vector<LevelResult>& results() const { return results_; }

private:
    enum class Phase { Menu, Running, Finale, Rewards, Closing, Failed };

    // The score a player reads off a panel's label for the current power.
    static float evaluate(const std::string& label, float power, bool* known);
    float targetOffset(float power) const;
    void steer(float target, float dt);
    void startLevelResult();
    void finishLevel(bool won);
    bool click(const std::string& name);
    // Queues pointer input at a pixel of the 1080 x 1920 reference screen, placed on the
    // screen the game has (see ReferenceScreen.h).
    void pointer(engine::Input::EventKind kind, engine::Vec2 reference);
    void frenzy(double now);
    void chooseReward(double now);
    int brokenPanes() const;

    engine::Scene& scene_;
    Settings settings_;
    Phase phase_ = Phase::Menu;
    int played_ = 0;
    double nextTry_ = 0;
    bool held_ = false;
    engine::Vec2 pointer_{540, 500};
    std::vector<LevelResult> results_;
    LevelResult current_;
    int tapsDone_ = 0;
    double frenzyStart_ = -1;  // when the tap screen opened
    bool tapHeld_ = false;
    bool rewardAsked_ = false;
    bool collectPressed_ = false;
    int goldBefore_ = 0;
    engine::Ref<engine::GameObject> closingLevel_;  // the level instance the coin flight replaces
    // The gate panels and enemies of the current level, in scene order, gathered once a
    // level: walking the whole level every frame cost more than the game's own frame.
    struct Tagged {
        engine::Ref<engine::GameObject> level;
        std::vector<engine::Ref<engine::GameObject>> panels, enemies;
    };
    mutable Tagged tagged_;
    mutable SampledWindow window_;  // this frame's samples of the track ahead
};

}  // namespace glasspunch
