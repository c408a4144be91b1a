#pragma once
// The sound manager: plays the game's sound effects and its in-game music, and mutes or
// unmutes them for the settings screen (storing the player's choice in the progress
// record). The sources are audio sources of the scene, set on the manager before it is
// created; each one-shot operation plays one of them. A source plays one voice, so a
// second call while its sound plays restarts the sound.
#include <vector>

#include "core/Singleton.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Object.h"

class SoundManager : public Singleton<SoundManager> {
public:
    engine::Ref<engine::AudioSource> buttonClick;   // an interface button press
    engine::Ref<engine::AudioSource> gameEndSound;  // the level-end screen opens
    engine::Ref<engine::AudioSource> blueSound;     // a gate that adds or multiplies
    engine::Ref<engine::AudioSource> redSound;      // a gate that subtracts or divides
    engine::Ref<engine::AudioSource> levelUpSound;  // an upgrade is bought
    engine::Ref<engine::AudioSource> inRingSound;   // the runner jumps into the end ring
    engine::Ref<engine::AudioSource> punchSound;    // a punch
    engine::Ref<engine::AudioSource> glassCrash;    // the giant breaks a glass pane
    engine::Ref<engine::AudioSource> clickSound;    // one tap of the tap frenzy
    engine::Ref<engine::AudioSource> floorSound;    // the giant hits the floor
    engine::Ref<engine::AudioSource> UUUSound;      // a further one-shot, bound by the scene only
    engine::Ref<engine::AudioSource> coinSound;     // one coin flies to the gold counter
    std::vector<engine::Ref<engine::AudioSource>> allSounds;  // every one-shot source, filled at creation
    engine::Ref<engine::AudioSource> gameInMusic;             // the in-game music
    std::vector<engine::Ref<engine::AudioSource>> allMusic;   // every music source, filled at creation

    void ButtonClickSoundFunc();
    void GameEndSoundFunc();
    void BlueSoundFunc();
    void RedSoundFunc();
    void InRingSoundFunc();
    void LevelUpSoundFunc();
    void PunchSoundFunc();
    void GlassCrushSoundFunc();
    void ClickSoundFunc();
    void FloorSoundFunc();
    void UUUSoundFunc();
    void CoinSoundFunc();

    // The sound setting changed (check: sound on): mutes or unmutes every one-shot
    // source and stores the setting, saving the progress file once per source.
    void MuteAllSounds(bool check);
    // The music setting changed (check: music on): mutes or unmutes the music, which
    // keeps playing silently, and stores the setting once per music source.
    void StopAllMusic(bool check);
    // Plays the music from its beginning (open) or stops it.
    void GameInMusicFunc(bool open);
    // Fills allSounds and allMusic from the source fields.
    void startInitiliza();

protected:
    void awake() override;
};
