#pragma once
// The game's sounds, synthesized at start: twelve effects and the in-game music loop,
// each clip named after the SoundManager source that plays it.
#include <string_view>
#include <utility>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace glasspunch {

struct GameSounds {
    engine::AudioClipPtr buttonClick;   // soft interface click
    engine::AudioClipPtr gameEndSound;  // level-end fanfare
    engine::AudioClipPtr blueSound;     // good gate: bright rising chime
    engine::AudioClipPtr redSound;      // bad gate: low falling bonk
    engine::AudioClipPtr levelUpSound;  // upgrade bought: sparkly power-up
    engine::AudioClipPtr inRingSound;   // jump into the ring: boing
    engine::AudioClipPtr punchSound;    // punch thump
    engine::AudioClipPtr glassCrash;    // glass pane shatters
    engine::AudioClipPtr clickSound;    // tap of the tap frenzy
    engine::AudioClipPtr floorSound;    // giant hits the floor
    engine::AudioClipPtr UUUSound;      // whoosh
    engine::AudioClipPtr coinSound;     // coin ding
    engine::AudioClipPtr gameInMusic;   // in-game music, 15 s; loops seamlessly on a looping source

    // Builds every clip (mono; 22050 Hz takes about 9 ms, 44100 Hz twice that; any rate
    // from 8000 Hz works). Throws std::invalid_argument for a rate below 1000 Hz.
    static GameSounds build(int sampleRate = 22050);

    // Every clip with its name: the twelve effects in SoundManager order, then the music.
    std::vector<std::pair<std::string_view, engine::AudioClipPtr>> all() const;
    // The clip of that name, nullptr when there is none.
    engine::AudioClipPtr byName(std::string_view name) const;
};

}  // namespace glasspunch
