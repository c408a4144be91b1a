#pragma once
// The progress file: UIManager::playerPreferences written whole after every change and
// read back once at start. The file is persistentDataPath() + "/player.fun", one
// PlayerData object in the MS-NRBF format: library
// "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null", class
// "PlayerData", the 15 members "<name>k__BackingField" in the record's order as
// Boolean, Single or Int32. These names never change, so old files stay readable.
//
// Reading is forgiving about what does not matter and strict about what does: members
// are matched by name (plain or backing-field form) from any library, unknown members
// are ignored and missing ones keep their defaults, but a member of the wrong type, a
// non-finite punch, another class or bytes that do not parse make the file damaged.
// A damaged file is moved aside to player.fun.bad (replacing an older one) and the
// record in memory stays as it was; the next change writes a fresh file.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class PlayerData;

class SaveSystem {
public:
    // Writes UIManager::Instance()->playerPreferences to the progress file, replacing it
    // in one step so that a crash leaves the old file or the new one. A failed write
    // logs one line; the record in memory is already current and nothing is retried.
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
    // Reads a record from the file's bytes. On failure returns false with one line in
    // `error` and leaves `record` untouched.
    static bool decode(std::span<const std::uint8_t> bytes, PlayerData& record, std::string& error);
};
