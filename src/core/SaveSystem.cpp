/*
 * Moves the progress record held by UIManager to and from one file in the data folder. Loading
 * reads the bytes, salvages what it can, fits the values to the limits of the scene and only then
 * replaces the record in memory; saving encodes that record and writes it atomically. Both share
 * one launch state, which loading resets and which blocks saving once an existing file could be
 * neither read nor kept aside. Without a UIManager, both log an error and leave the file alone.
 */
#include "core/SaveSystem.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <optional>
#include <type_traits>
#include <variant>

#include "core/GameManager.h"
#include "core/NumberFormat.h"
#include "core/PlayerData.h"
#include "core/StoredValues.h"
#include "platform/device/FileSystem.h"
#include "platform/device/PersistentData.h"
#include "platform/engine/Log.h"
#include "platform/serialize/Nrbf.h"
#include "ui/UIManager.h"

namespace {

// What this launch knows about saving to one progress file.
struct LaunchState {
    std::string path;
    // Also set when a damaged file could not be kept aside. It holds until the path changes or
    // LoadPlayer runs again.
    bool untouchable = false;  // it exists but could not be read: never write over it
    bool failing = false;      // the last save to it failed
};
LaunchState gLaunch;

LaunchState& launchFor(const std::string& path) {
    // A different path starts with both flags clear, so a block on one file never carries over to
    // another.
    if (gLaunch.path != path) gLaunch = LaunchState{path};
    return gLaunch;
}

// The names as a warning lists them: "a, b, c".
std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

// The temporary files of saves that a crash cut short. Only removed while this process
// holds the data folder, so no other game can be writing one.
void removeStaleTemporaries(const std::string& path) {
    if (!engine::holdsPersistentDataLock()) return;
    namespace fs = std::filesystem;
    const fs::path file(path);
    const std::string prefix = fs::path(engine::temporaryPrefix(path)).filename().string();
    std::error_code ec;
    // An error in opening or advancing the directory ends the loop. A failed removal does not,
    // because increment sets ec afresh before the condition tests it.
    for (fs::directory_iterator it(file.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.starts_with(prefix) && it->is_regular_file(ec)) fs::remove(it->path(), ec);
    }
}

}  // namespace

std::string SaveSystem::filePath() { return engine::persistentDataPath() + "/player.fun"; }

SaveSystem::Limits SaveSystem::sceneLimits() {
    Limits limits;
    if (engine::Ref<GameManager> game = GameManager::Instance()) {
        // An empty template list keeps the default episode limit, while the sky count is taken
        // even when it is 0.
        if (!game->splineObject.empty()) limits.episodes = static_cast<int>(game->splineObject.size());
        limits.skies = static_cast<int>(game->skyboxList.size());
    }
    if (engine::Ref<UIManager> ui = UIManager::Instance()) limits.prices = ui->LevelUpPriceList;
    return limits;
}

void SaveSystem::SaveData() {
    engine::Ref<UIManager> ui = UIManager::Instance();
    if (!ui) {
        engine::Log::error("Cannot save the progress: no UIManager holds the record");
        return;
    }
    std::string folderError;
    const std::string path = engine::persistentDataPath(&folderError) + "/player.fun";
    LaunchState& launch = launchFor(path);
    if (launch.untouchable) return;  // said so once, at load
    std::string writeError;
    const bool ok = engine::writeFileAtomically(path, encode(ui->playerPreferences), &writeError);
    // Only a change of outcome is logged: three failed saves and then a good one give one error
    // and one info line.
    if (!ok && !launch.failing) {
        engine::Log::error("Cannot save the progress to " + path + " (" +
                           (folderError.empty() ? writeError : folderError) +
                           "); the progress stays in memory and each change tries again");
    } else if (ok && launch.failing) {
        engine::Log::info("Saving the progress to " + path + " works again");
    }
    launch.failing = !ok;
}

void SaveSystem::LoadPlayer() {
    engine::Ref<UIManager> ui = UIManager::Instance();
    if (!ui) {
        engine::Log::error("Cannot load the progress: no UIManager to hold the record");
        return;
    }
    const std::string path = filePath();
    gLaunch = LaunchState{path};  // a new launch
    removeStaleTemporaries(path);
    std::string why;
    const engine::PathState state = engine::pathState(path, &why);
    if (state == engine::PathState::Missing) {
        // Creates the file from the record as it stands in memory, which is left unchanged.
        SaveData();
        engine::Log::warning("Save file not found in" + path);
        return;
    }
    std::optional<std::vector<std::uint8_t>> bytes;
    // A path that is neither missing nor a file leaves bytes empty and so ends in the unreadable
    // case below.
    if (state == engine::PathState::File) bytes = engine::readFile(path, &why);
    if (!bytes) {
        gLaunch.untouchable = true;
        engine::Log::warning("Progress file " + path + " cannot be read (" + why +
                             "); playing with the default progress, and this launch leaves the file as it is");
        return;
    }
    Salvage read = salvage(*bytes);
    const bool damaged = !read.damage.empty();
    if (damaged) {
        std::string moveError;
        // Must come before the SaveData at the end, which writes to this same path.
        const std::string aside = engine::keepAside(path, SaveSystem::kKeptCopies, &moveError);
        const std::string kept = std::to_string(SaveSystem::kMembers - read.missing.size()) + " of " +
                                 std::to_string(SaveSystem::kMembers) + " values";
        if (aside.empty()) {
            // The salvaged values are still played, but the SaveData below now returns without
            // writing.
            gLaunch.untouchable = true;
            engine::Log::warning("Progress file " + path + " is damaged (" + read.damage + "); kept " + kept +
                                 ", defaults for: " + joined(read.missing) + "; it cannot be kept aside (" +
                                 moveError + "), so this launch leaves the file as it is");
        } else {
            engine::Log::warning("Progress file " + path + " is damaged (" + read.damage + "); kept " + kept +
                                 ", defaults for: " + joined(read.missing) + "; the file is kept as " + aside);
        }
    }
    for (const std::string& change : clampToRange(read.record, sceneLimits()))
        engine::Log::warning("Progress file " + path + ": " + change);
    ui->playerPreferences = read.record;
    // Values changed by clamping alone are not written here; they reach the file with the next
    // save.
    if (damaged) SaveData();  // the salvaged record replaces the damaged file at once
}

// Removes only the file. The record in memory and the launch flags stay, so a later SaveData can
// create the file again.
void SaveSystem::DeleteData() {
    const std::string path = filePath();
    if (engine::fileExists(path)) engine::deleteFile(path);
}
