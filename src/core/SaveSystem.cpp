#include "core/SaveSystem.h"

#include <array>
#include <cmath>
#include <variant>

#include "core/PlayerData.h"
#include "platform/device/FileSystem.h"
#include "platform/device/PersistentData.h"
#include "platform/engine/Log.h"
#include "platform/serialize/Nrbf.h"
#include "ui/UIManager.h"

namespace {

using engine::nrbf::PrimitiveType;

constexpr const char* kLibraryName = "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
constexpr const char* kClassName = "PlayerData";

// One member of the file: its name and where it lives in the record.
struct Field {
    const char* name;
    std::variant<bool PlayerData::*, float PlayerData::*, int PlayerData::*> member;
};

const std::array<Field, 15> kFields{{
    {"soundValue", &PlayerData::soundValue},
    {"musicValue", &PlayerData::musicValue},
    {"punchValuePref", &PlayerData::punchValuePref},
    {"goldValuePref", &PlayerData::goldValuePref},
    {"goldInfo", &PlayerData::goldInfo},
    {"levelInfo", &PlayerData::levelInfo},
    {"boxLevelInfo", &PlayerData::boxLevelInfo},
    {"goldLevelInfo", &PlayerData::goldLevelInfo},
    {"goldLevelUpInfo", &PlayerData::goldLevelUpInfo},
    {"boxLevelUpInfo", &PlayerData::boxLevelUpInfo},
    {"lastEpisode", &PlayerData::lastEpisode},
    {"lastEpisodePref", &PlayerData::lastEpisodePref},
    {"skyboxInfo", &PlayerData::skyboxInfo},
    {"vibrate", &PlayerData::vibrate},
    {"animationIndex", &PlayerData::animationIndex},
}};

PrimitiveType typeOf(const Field& f) {
    switch (f.member.index()) {
        case 0: return PrimitiveType::Boolean;
        case 1: return PrimitiveType::Single;
        default: return PrimitiveType::Int32;
    }
}

const char* typeName(PrimitiveType t) {
    switch (t) {
        case PrimitiveType::Boolean: return "Boolean";
        case PrimitiveType::Byte: return "Byte";
        case PrimitiveType::Char: return "Char";
        case PrimitiveType::Decimal: return "Decimal";
        case PrimitiveType::Double: return "Double";
        case PrimitiveType::Int16: return "Int16";
        case PrimitiveType::Int32: return "Int32";
        case PrimitiveType::Int64: return "Int64";
        case PrimitiveType::SByte: return "SByte";
        case PrimitiveType::Single: return "Single";
        case PrimitiveType::TimeSpan: return "TimeSpan";
        case PrimitiveType::DateTime: return "DateTime";
        case PrimitiveType::UInt16: return "UInt16";
        case PrimitiveType::UInt32: return "UInt32";
        case PrimitiveType::UInt64: return "UInt64";
    }
    return "unknown";
}

// Moves a damaged file out of the way before any save can write over it.
void setAside(const std::string& path, const std::string& why) {
    const std::string aside = path + ".bad";
    engine::Log::warning("Progress file " + path + " is damaged (" + why +
                         "); keeping the default progress, the file is moved to " + aside);
    engine::moveFileReplacing(path, aside);
}

}  // namespace

std::string SaveSystem::filePath() { return engine::persistentDataPath() + "/player.fun"; }

std::vector<std::uint8_t> SaveSystem::encode(const PlayerData& record) {
    engine::nrbf::ClassObject object;
    object.libraryName = kLibraryName;
    object.className = kClassName;
    object.members.reserve(kFields.size());
    for (const Field& f : kFields) {
        engine::nrbf::Value value =
            std::visit([&](auto member) -> engine::nrbf::Value { return record.*member; }, f.member);
        object.members.push_back({std::string("<") + f.name + ">k__BackingField", typeOf(f), value});
    }
    return engine::nrbf::write(object);
}

bool SaveSystem::decode(std::span<const std::uint8_t> bytes, PlayerData& record, std::string& error) {
    engine::nrbf::ReadResult result = engine::nrbf::read(bytes);
    if (!result.object) {
        error = result.error;
        return false;
    }
    const engine::nrbf::ClassObject& object = *result.object;
    if (object.className != kClassName) {
        error = "it holds a '" + object.className + "' instead of a " + kClassName;
        return false;
    }
    PlayerData loaded;  // members missing from the file keep these defaults
    for (const Field& f : kFields) {
        const engine::nrbf::Member* m = object.find(f.name);
        if (!m) continue;
        if (m->type != typeOf(f)) {
            error = std::string("member '") + f.name + "' is " + typeName(m->type) + " instead of " +
                    typeName(typeOf(f));
            return false;
        }
        const bool stored = std::visit(
            [&](auto member) {
                using V = std::remove_reference_t<decltype(loaded.*member)>;
                const V* v = std::get_if<V>(&m->value);
                if (!v) return false;
                loaded.*member = *v;
                return true;
            },
            f.member);
        if (!stored) {
            error = std::string("member '") + f.name + "' holds no " + typeName(typeOf(f)) + " value";
            return false;
        }
    }
    if (!std::isfinite(loaded.punchValuePref)) {
        error = "member 'punchValuePref' is not a finite number";
        return false;
    }
    record = loaded;
    return true;
}

void SaveSystem::SaveData() {
    engine::Ref<UIManager> ui = UIManager::Instance();
    if (!ui) {
        engine::Log::error("Cannot save the progress: no UIManager holds the record");
        return;
    }
    // On failure the file system has already logged what went wrong, in one line.
    engine::writeFileAtomically(filePath(), encode(ui->playerPreferences));
}

void SaveSystem::LoadPlayer() {
    engine::Ref<UIManager> ui = UIManager::Instance();
    if (!ui) {
        engine::Log::error("Cannot load the progress: no UIManager to hold the record");
        return;
    }
    const std::string path = filePath();
    if (!engine::fileExists(path)) {
        SaveData();
        engine::Log::warning("Save file not found in" + path);
        return;
    }
    const auto bytes = engine::readFile(path);
    if (!bytes) {
        setAside(path, "it cannot be read");
        return;
    }
    std::string why;
    PlayerData loaded;
    if (!decode(*bytes, loaded, why)) {
        setAside(path, why);
        return;
    }
    ui->playerPreferences = loaded;
}

void SaveSystem::DeleteData() {
    const std::string path = filePath();
    if (engine::fileExists(path)) engine::deleteFile(path);
}
