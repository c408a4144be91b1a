// The progress file's format: the bytes of a record, reading a record back as far as the
// bytes allow, and the ranges of its values. No file, scene or manager is touched here.
#include "core/SaveSystem.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>
#include <variant>

#include "core/NumberFormat.h"
#include "core/PlayerData.h"
#include "core/StoredValues.h"
#include "platform/engine/Log.h"
#include "platform/serialize/Nrbf.h"

namespace {


using engine::nrbf::PrimitiveType;

// Written into the file by encode but not compared by salvage, unlike the class name.
constexpr const char* kLibraryName = "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
constexpr const char* kClassName = "PlayerData";

// One member of the file: its name and where it lives in the record.
struct Field {
    // The bare name, as salvage looks it up and reports it; encode wraps it in the backing-field
    // form.
    const char* name;
    // typeOf switches on the position of the alternative, so the order bool, float, int must stay
    // in step with it.
    std::variant<bool PlayerData::*, float PlayerData::*, int PlayerData::*> member;
};

// encode writes the members in this order, and salvage reads only what is listed. A new field of
// PlayerData needs an entry here and a larger array size, or it is neither saved nor restored.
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
    // Reached only by a value outside the cases above, so that a damage message still has a word
    // to print.
    return "unknown";
}

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

// The price that goes with an upgrade level on a price list that starts at the price of
// level 1 and climbs entry by entry, going round from the tenth entry after the last.
int priceForLevel(const std::vector<int>& prices, int level) {
    // Widened before subtracting, so that even the smallest int level cannot overflow.
    const long long steps = static_cast<long long>(level) - 1;
    const long long n = static_cast<long long>(prices.size());
    constexpr long long kLoopStart = 9;
    long long index;
    // With 12 prices, level 12 gives 9 + 2 % 3 = index 11 and level 13 gives 9 + 3 % 3 = index 9
    // again. The test on n also keeps the divisor above zero. A list of nine or fewer does not
    // loop: with 4 prices, level 8 stays at index 3, and level 0 takes index 0.
    if (n > kLoopStart && steps >= kLoopStart) index = kLoopStart + (steps - kLoopStart) % (n - kLoopStart);
    else index = std::min(std::max(steps, 0LL), n - 1);
    // The list must not be empty; clampToRange checks that before it calls.
    return prices[static_cast<std::size_t>(index)];
}

}  // namespace

std::vector<std::uint8_t> SaveSystem::encode(const PlayerData& record) {
    engine::nrbf::ClassObject object;
    object.libraryName = kLibraryName;
    object.className = kClassName;
    object.members.reserve(kFields.size());
    for (const Field& f : kFields) {
        // The return type is spelled out because std::visit needs the same result type for bool,
        // float and int members.
        engine::nrbf::Value value =
            std::visit([&](auto member) -> engine::nrbf::Value { return record.*member; }, f.member);
        // This is the name C# gives the hidden field behind an automatic property, for example
        // <goldInfo>k__BackingField.
        object.members.push_back({std::string("<") + f.name + ">k__BackingField", typeOf(f), value});
    }
    return engine::nrbf::write(object);
}

// Reads each member on its own, so one bad member does not cost the others. A member that cannot
// be used keeps its default from PlayerData, is listed in missing, and leaves damage non-empty.
SaveSystem::Salvage SaveSystem::salvage(std::span<const std::uint8_t> bytes) {
    Salvage out;
    engine::nrbf::ReadResult result = engine::nrbf::read(bytes);
    // A complete object is preferred, then the part read before an error. With neither, the
    // pointer is null and every member ends up in missing.
    const engine::nrbf::ClassObject* object = result.object ? &*result.object : result.partial ? &*result.partial : nullptr;
    std::vector<std::string> problems;
    if (!result.object) problems.push_back(result.error);
    // A wrong class name is only noted as damage; members that match by name and type are still
    // taken.
    if (object && object->className != kClassName)
        problems.push_back("it holds a '" + object->className + "' instead of a " + kClassName);
    for (const Field& f : kFields) {
        const engine::nrbf::Member* m = object ? object->find(f.name) : nullptr;
        bool stored = false;
        // The type must match exactly, with no conversion: an Int32 stored for punchValuePref is
        // reported and the default stays.
        if (m && m->type == typeOf(f)) {
            stored = std::visit(
                [&](auto member) {
                    using V = std::remove_reference_t<decltype(out.record.*member)>;
                    // The declared type and the value actually held are separate, so a mismatch
                    // between them gives null here instead of an exception.
                    const V* v = std::get_if<V>(&m->value);
                    if (!v) return false;
                    // NaN has to be stopped here, because it compares false with both punch limits
                    // in clampToRange and would pass through them.
                    if constexpr (std::is_same_v<V, float>)
                        if (!std::isfinite(*v)) return false;
                    out.record.*member = *v;
                    return true;
                },
                f.member);
            if (!stored) problems.push_back(std::string("member '") + f.name + "' is not a finite number");
        } else if (m) {
            problems.push_back(std::string("member '") + f.name + "' is " + typeName(m->type) + " instead of " +
                               typeName(typeOf(f)));
        }
        // Covers members of the wrong type or with an unusable value as well as absent ones.
        if (!stored) out.missing.push_back(f.name);
    }
    // An absent member adds no problem in the loop. Without this entry damage would stay empty and
    // decode would accept an incomplete record.
    if (!out.missing.empty() && problems.empty()) problems.push_back("members are missing");
    // Names and messages come from the file's bytes: one printable line, kept short.
    out.damage = engine::printable(joined(problems), 300);
    return out;
}

// All or nothing: on any damage the caller's record is left untouched and only error is set.
// Ranges are not checked here; that is left to clampToRange.
bool SaveSystem::decode(std::span<const std::uint8_t> bytes, PlayerData& record, std::string& error) {
    Salvage s = salvage(bytes);
    if (!s.damage.empty()) {
        error = s.damage;
        return false;
    }
    record = s.record;
    return true;
}

// Corrects the record in place and returns one sentence for each value changed, so an empty result
// means that nothing was out of range. The upgrade levels must be corrected before the prices,
// which are worked out from them.
std::vector<std::string> SaveSystem::clampToRange(PlayerData& p, const Limits& limits) {
    std::vector<std::string> changes;
    // Gold of -20, for example, is reported as "goldInfo -20 is negative; it is now 0".
    auto fix = [&](const char* name, auto& value, auto wanted, const char* why) {
        if (value == wanted) return;
        std::string from, to;
        // Chosen at compile time: floats use the game's own number format, so 1.5 reads "1.5"
        // rather than the "1.500000" of std::to_string.
        if constexpr (std::is_same_v<std::decay_t<decltype(value)>, float>) {
            from = NumberFormat::general(value);
            to = NumberFormat::general(static_cast<float>(wanted));
        } else {
            from = std::to_string(value);
            to = std::to_string(wanted);
        }
        changes.push_back(std::string(name) + " " + from + " is " + why + "; it is now " + to);
        value = static_cast<std::decay_t<decltype(value)>>(wanted);
    };
    using namespace StoredValues;
    if (p.goldInfo < 0) fix("goldInfo", p.goldInfo, 0, "negative");
    if (p.levelInfo < kMinLevel) fix("levelInfo", p.levelInfo, kMinLevel, "below the first level");
    if (p.levelInfo > kMaxLevel) fix("levelInfo", p.levelInfo, kMaxLevel, "beyond the last level");
    if (p.goldValuePref < kMinGoldPerEnemy) fix("goldValuePref", p.goldValuePref, kMinGoldPerEnemy, "below the gold of a new record");
    if (p.punchValuePref < kMinPunch) fix("punchValuePref", p.punchValuePref, kMinPunch, "below the punch of a new record");
    if (p.punchValuePref > kMaxPunch) fix("punchValuePref", p.punchValuePref, kMaxPunch, "beyond the strongest punch");
    if (p.boxLevelInfo < kMinUpgradeLevel) fix("boxLevelInfo", p.boxLevelInfo, kMinUpgradeLevel, "below the first upgrade level");
    if (p.goldLevelInfo < kMinUpgradeLevel) fix("goldLevelInfo", p.goldLevelInfo, kMinUpgradeLevel, "below the first upgrade level");
    // An empty price list leaves both prices as they are.
    if (!limits.prices.empty()) {
        auto listed = [&](int price) {
            // Only membership is tested. A listed price that belongs to another upgrade level is
            // kept.
            return std::find(limits.prices.begin(), limits.prices.end(), price) != limits.prices.end();
        };
        if (!listed(p.boxLevelUpInfo))
            fix("boxLevelUpInfo", p.boxLevelUpInfo, priceForLevel(limits.prices, p.boxLevelInfo),
                "not an upgrade price");
        if (!listed(p.goldLevelUpInfo))
            fix("goldLevelUpInfo", p.goldLevelUpInfo, priceForLevel(limits.prices, p.goldLevelInfo),
                "not an upgrade price");
    }
    // With no episodes, -1 is the only value accepted, so any stored index goes back to "none
    // yet".
    auto episode = [&](int value) { return value == -1 || (value >= 0 && value < limits.episodes); };
    if (!episode(p.lastEpisode)) fix("lastEpisode", p.lastEpisode, -1, "not an episode");
    if (!episode(p.lastEpisodePref)) fix("lastEpisodePref", p.lastEpisodePref, -1, "not an episode");
    // The default sky, 5, needs at least 6 skies; with 4 skies a bad index becomes 0. A sky count
    // of zero or less leaves the index alone.
    if (limits.skies > 0 && (p.skyboxInfo < 0 || p.skyboxInfo >= limits.skies))
        fix("skyboxInfo", p.skyboxInfo, PlayerData{}.skyboxInfo < limits.skies ? PlayerData{}.skyboxInfo : 0, "not a sky");
    // -1 is a valid value here, meaning no dance yet, so only lower numbers are corrected.
    if (p.animationIndex < -1) fix("animationIndex", p.animationIndex, -1, "not a dance");
    if (p.animationIndex > kMaxAnimationIndex) fix("animationIndex", p.animationIndex, kMaxAnimationIndex, "beyond the last dance");
    return changes;
}

