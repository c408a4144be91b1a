#pragma once
// The progress file: UIManager::playerPreferences written whole after every change and
// read back once at start. The file is persistentDataPath() + "/player.fun", one
// PlayerData object in the MS-NRBF format: library
// "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null", class
// "PlayerData", the 15 members "<name>k__BackingField" in the record's order as
// Boolean, Single or Int32. These names never change, so old files stay readable.
//
// Reading is forgiving about what does not matter and careful with what does. Members
// are matched by name (plain or backing-field form) from any library, and unknown
// members are ignored. A file that lacks one of the 15 members, holds one with the wrong
// type or a punch that is not a number, holds another class or does not parse is
// damaged: every member that did read correctly is kept, the rest take their defaults,
// one warning names the members that were lost, the file is kept aside as
// player.fun.bad (then .bad.1 and so on, kKeptCopies in all; when every name is taken the
// last one is replaced) and the salvaged record is written at once. Values out of their
// range (StoredValues.h, the episode and sky lists, the upgrade price list) are brought
// back into it with one warning each. A file that exists but cannot be read (no
// permission, an I/O error, a folder in its place) is left as it is: the game plays this
// launch with the defaults and never writes over it.
//
// Saving that fails logs one line when it starts to fail and one when it works again.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/PlayerData.h"

class SaveSystem {
public:
    // Writes UIManager::Instance()->playerPreferences to the progress file, replacing it
    // in one step so that a crash leaves the old file or the new one. The record in memory
    // is already current and nothing is retried.
    static void SaveData();
    // Replaces UIManager::Instance()->playerPreferences with the record of the file. With
    // no file, saves the record held now (the defaults on a first launch) and warns
    // "Save file not found in" followed by the full path.
    static void LoadPlayer();
    // Deletes the progress file if there is one.
    static void DeleteData();

    // persistentDataPath() + "/player.fun".
    static std::string filePath();
    // The file's bytes for a record.
    static std::vector<std::uint8_t> encode(const PlayerData& record);
    // Reads a complete, sound record from the file's bytes. On anything less returns false
    // with one line in `error` and leaves `record` untouched.
    static bool decode(std::span<const std::uint8_t> bytes, PlayerData& record, std::string& error);

    // A record read as far as the bytes allow.
    struct Salvage {
        PlayerData record;                 // what read correctly; defaults for the rest
        std::vector<std::string> missing;  // members that did not read correctly
        std::string damage;                // empty for a sound file, else one line
    };
    static Salvage salvage(std::span<const std::uint8_t> bytes);

    // What the scene allows for the values that index its lists.
    struct Limits {
        int episodes = 15;             // lastEpisode, lastEpisodePref: -1 or below this
        int skies = 0;                 // skyboxInfo below this; 0: not checked
        std::vector<int> prices;       // the upgrade price list; empty: not checked
    };
    // The limits of the scene running now (the game and interface managers' lists).
    static Limits sceneLimits();
    // Brings every value back into its range; one line per value changed.
    static std::vector<std::string> clampToRange(PlayerData& record, const Limits& limits);

    // The members of the record in the file.
    static constexpr int kMembers = 15;
    // Damaged files kept aside: player.fun.bad, player.fun.bad.1, ...
    static constexpr int kKeptCopies = 10;
};
