/*
 * Plays scene audio sources on request and mutes or unmutes them as a group. awake() copies the
 * source fields into two lists, and the settings handlers walk those lists, so the fields must be
 * set before awake() runs. Effects and music go through separate lists and separate stored
 * settings.
 */
#include "services/SoundManager.h"

#include "ui/UIManager.h"

namespace {

// A source the scene left empty plays nothing.
void play(const engine::Ref<engine::AudioSource>& source) {
    if (source) source->play();
}

}  // namespace

void SoundManager::awake() {
    Singleton<SoundManager>::awake();
    startInitiliza();
}

void SoundManager::startInitiliza() {
    // Appends without clearing: a second call would list the sources twice and double the saves in
    // MuteAllSounds.
    for (const auto& source : {buttonClick, gameEndSound, blueSound, redSound, levelUpSound, inRingSound, punchSound,
                               glassCrash, clickSound, floorSound, UUUSound, coinSound})
        allSounds.push_back(source);
    allMusic.push_back(gameInMusic);
}

void SoundManager::ButtonClickSoundFunc() { play(buttonClick); }
void SoundManager::GameEndSoundFunc() { play(gameEndSound); }
void SoundManager::BlueSoundFunc() { play(blueSound); }
void SoundManager::RedSoundFunc() { play(redSound); }
void SoundManager::InRingSoundFunc() { play(inRingSound); }
void SoundManager::LevelUpSoundFunc() { play(levelUpSound); }
void SoundManager::PunchSoundFunc() { play(punchSound); }
void SoundManager::GlassCrushSoundFunc() { play(glassCrash); }
void SoundManager::ClickSoundFunc() { play(clickSound); }
void SoundManager::FloorSoundFunc() { play(floorSound); }
void SoundManager::UUUSoundFunc() { play(UUUSound); }
void SoundManager::CoinSoundFunc() { play(coinSound); }

void SoundManager::MuteAllSounds(bool check) {
    for (const auto& source : allSounds) {
        // check means on, so it is inverted for setMute. An empty source is passed over here, yet
        // its turn still stores the setting.
        if (source) source->setMute(!check);
        UIManager::Instance()->playerPreferences.soundControlsToggle(check);
    }
}

void SoundManager::StopAllMusic(bool check) {
    for (const auto& source : allMusic) {
        if (source) source->setMute(!check);
        UIManager::Instance()->playerPreferences.musicControlsToggle(check);
    }
}

void SoundManager::GameInMusicFunc(bool open) {
    if (!gameInMusic) return;
    if (open)
        gameInMusic->play();
    else
        gameInMusic->stop();
}
