#pragma once
// The autoplay bot: plays through the same pointer input a player uses. It presses play,
// reads the gate labels ahead as a player reads the screen, drags toward the better
// panel of each gate (or the worse one, to show that a track can be lost), and moves
// on to the next level when a level is over. It prints one line per level played.
#include <cstdio>
#include <string>

#include "platform/engine/Math.h"
#include "platform/engine/Scene.h"

namespace glasspunch {

class Autoplay {
public:
    struct Settings {
        bool worse = false;  // always take the worse panel
        int levels = 1;      // levels to play in a row
        std::FILE* out = stdout;
    };
    struct LevelResult {
        int level = 0;    // levelInfo of the level played
        int episode = 0;  // episode template index
        float power = 0;  // punch power at the end
        int gold = 0;
        bool won = false;
    };

    Autoplay(engine::Scene& scene, Settings settings);
    // Before each frame: queues this frame's pointer input (and interface clicks).
    void beforeFrame(float dt);
    // After each frame: notices the end of a level.
    void afterFrame();
    bool finished() const { return played_ >= settings_.levels; }
    const std::vector<LevelResult>& results() const { return results_; }

private:
    enum class Phase { Menu, Running, Finishing, Failed };

    // The score a player reads off a panel's label for the current power.
    static float evaluate(const std::string& label, float power, bool* known);
    float targetOffset(float power) const;
    void steer(float target, float dt);
    void finishLevel(bool won);
    bool click(const std::string& name);

    engine::Scene& scene_;
    Settings settings_;
    Phase phase_ = Phase::Menu;
    int played_ = 0;
    double nextTry_ = 0;
    bool held_ = false;
    engine::Vec2 pointer_{540, 500};
    std::vector<LevelResult> results_;
};

}  // namespace glasspunch
