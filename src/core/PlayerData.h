#pragma once
// The player's progress: everything the game remembers between launches. One record
// lives in UIManager::playerPreferences; every part reads and changes it there.
//
// Assigning a field directly changes only the record in memory. The change operations
// assign their argument (they never add to it) and then save the whole record with
// SaveSystem::SaveData(); callers work out increments themselves: SetLevel(levelInfo + 1).
class PlayerData {
public:
    // In this order in the progress file.
    bool soundValue = true;       // sound effects on
    bool musicValue = true;       // music on
    float punchValuePref = 1.0f;  // punch power every run starts with
    int goldValuePref = 3;        // gold for each runner enemy hit
    int goldInfo = 0;             // gold balance
    int levelInfo = 0;            // current level, from 0 (shown as levelInfo + 1)
    int boxLevelInfo = 1;         // level of the punch upgrade
    int goldLevelInfo = 1;        // level of the gold upgrade
    int goldLevelUpInfo = 100;    // price of the next gold upgrade
    int boxLevelUpInfo = 100;     // price of the next punch upgrade
    int lastEpisode = -1;         // episode last drawn for a random level; -1 = none yet
    int lastEpisodePref = -1;     // episode of the random level in progress; -1 = draw anew
    int skyboxInfo = 5;           // index of the current sky
    bool vibrate = true;          // vibration on
    int animationIndex = -1;      // dance clip used last; -1 = none yet

    void musicControlsToggle(bool _musicValue);
    void soundControlsToggle(bool _soundValue);
    void PunchValueData(float _punchValuePref);
    void GoldValueData(int _goldValuePref);
    void SetGold(int _goldInfo);
    void SetLevel(int _levelInfo);
    void SetBoxLevelUpInfo(int _boxLevelUpInfo);
    void SetGoldLevelUpInfo(int _goldLevelUpInfo);
    void SetBoxLevelInfo(int _boxLevelInfo);
    void SetGoldLevelInfo(int _goldLevelInfo);
    void SetLastEpisode(int _lastEpisode);
    void SetLastEpisodePref(int _lastEpisodePref);
    void SetSkyBox(int _skyboxInfo);
    void SetVibrate(bool _vibrate);
    void SetAnimationIndex(int _animationIndex);

    bool operator==(const PlayerData&) const = default;
};
