/*
 * Stores one changed value of the player's record and at once asks for a save, so a caller needs
 * no save call of its own. Each method assigns before it saves; in the reverse order the save
 * would start with the old value still in the field. Changing three values through these methods
 * requests three saves. Arguments are stored as given, without a range check.
 */
#include "core/PlayerData.h"

#include "core/SaveSystem.h"

void PlayerData::musicControlsToggle(bool _musicValue) {
    musicValue = _musicValue;
    SaveSystem::SaveData();
}

void PlayerData::soundControlsToggle(bool _soundValue) {
    soundValue = _soundValue;
    SaveSystem::SaveData();
}

void PlayerData::PunchValueData(float _punchValuePref) {
    punchValuePref = _punchValuePref;
    SaveSystem::SaveData();
}

void PlayerData::GoldValueData(int _goldValuePref) {
    goldValuePref = _goldValuePref;
    SaveSystem::SaveData();
}

void PlayerData::SetGold(int _goldInfo) {
    goldInfo = _goldInfo;
    SaveSystem::SaveData();
}

void PlayerData::SetLevel(int _levelInfo) {
    levelInfo = _levelInfo;
    SaveSystem::SaveData();
}

// Takes a price, while SetBoxLevelInfo takes an upgrade level; setting one leaves the other as it
// was.
void PlayerData::SetBoxLevelUpInfo(int _boxLevelUpInfo) {
    boxLevelUpInfo = _boxLevelUpInfo;
    SaveSystem::SaveData();
}

void PlayerData::SetGoldLevelUpInfo(int _goldLevelUpInfo) {
    goldLevelUpInfo = _goldLevelUpInfo;
    SaveSystem::SaveData();
}

void PlayerData::SetBoxLevelInfo(int _boxLevelInfo) {
    boxLevelInfo = _boxLevelInfo;
    SaveSystem::SaveData();
}

void PlayerData::SetGoldLevelInfo(int _goldLevelInfo) {
    goldLevelInfo = _goldLevelInfo;
    SaveSystem::SaveData();
}

void PlayerData::SetLastEpisode(int _lastEpisode) {
    lastEpisode = _lastEpisode;
    SaveSystem::SaveData();
}

void PlayerData::SetLastEpisodePref(int _lastEpisodePref) {
    lastEpisodePref = _lastEpisodePref;
    SaveSystem::SaveData();
}

void PlayerData::SetSkyBox(int _skyboxInfo) {
    skyboxInfo = _skyboxInfo;
    SaveSystem::SaveData();
}

void PlayerData::SetVibrate(bool _vibrate) {
    vibrate = _vibrate;
    SaveSystem::SaveData();
}

void PlayerData::SetAnimationIndex(int _animationIndex) {
    animationIndex = _animationIndex;
    SaveSystem::SaveData();
}
