/*
 * Turns pending reminders and the next id into JSON text and back, and keeps that text on disk.
 * read passes the file's bytes through decode, which drops bad entries one by one and describes
 * the loss in its damage string. Damage that is not empty makes read move the file aside and write
 * back what was salvaged. takeId changes only the Contents it is given, so the new nextId lasts
 * only if the caller stores it.
 */
#include "platform/notifications/PendingNotificationsFile.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/device/FileSystem.h"
#include "platform/engine/Log.h"

namespace engine {

namespace {

constexpr int kMostId = std::numeric_limits<int>::max();

// Fire times the clock can hold, in whole seconds either side of its epoch.
constexpr std::int64_t kMostSeconds =
    std::chrono::duration_cast<std::chrono::seconds>(WallTime::duration::max()).count() - 1;

// An integer of the JSON within [least, most], or false.
bool integerIn(const nlohmann::json& v, std::int64_t least, std::int64_t most, std::int64_t& out) {
    // Unsigned comes first because is_number_integer is also true for unsigned values. Read
    // directly as signed, 2^64-1 would turn into -1 and could pass a range that allows negatives.
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return false;
        out = static_cast<std::int64_t>(u);
    } else if (v.is_number_integer()) {
        out = v.get<std::int64_t>();
    } else {
        return false;
    }
    return out >= least && out <= most;
}

// A missing key makes at() throw and a wrong type throws here. Both exceptions derive from
// std::exception, so decode's handler drops just that entry.
std::string text(const nlohmann::json& e, const char* key) {
    const nlohmann::json& v = e.at(key);
    if (!v.is_string()) throw std::invalid_argument(std::string("'") + key + "' is not a text");
    return v.get<std::string>();
}

}  // namespace

std::string PendingNotificationsFile::encode(const Contents& contents) {
    // Made an array explicitly: a default json value is null, and decode would refuse the file of
    // an empty list.
    nlohmann::json list = nlohmann::json::array();
    for (const PendingNotification& p : contents.entries) {
        // Fractions of a second are cut off, so a time of 10.9 s comes back as 10 s.
        const auto seconds =
            std::chrono::duration_cast<std::chrono::seconds>(p.notification.fireTime.time_since_epoch()).count();
        list.push_back({{"id", p.id},
                        {"channel", p.channelId},
                        {"channelName", p.channelName},
                        {"title", p.notification.title},
                        {"text", p.notification.text},
                        {"smallIcon", p.notification.smallIcon},
                        {"largeIcon", p.notification.largeIcon},
                        {"fireTime", seconds},
                        {"unit", p.unit}});
    }
    const nlohmann::json doc = {{"nextId", contents.nextId}, {"notifications", list}};
    return doc.dump(2) + "\n";
}

PendingNotificationsFile::Contents PendingNotificationsFile::decode(const std::string& input, std::string& damage) {
    damage.clear();
    // With exceptions turned off, a syntax error gives a discarded value, which is tested below.
    const nlohmann::json doc = nlohmann::json::parse(input, nullptr, false);
    const auto list = doc.is_object() ? doc.find("notifications") : doc.end();
    if (doc.is_discarded() || !doc.is_object() || list == doc.end() || !list->is_array()) {
        damage = "not a list of notifications";
        return {};
    }
    Contents c;
    int dropped = 0;
    std::string firstProblem;
    for (const nlohmann::json& e : *list) {
        try {
            if (!e.is_object()) throw std::invalid_argument("not an object");
            PendingNotification p;
            std::int64_t id = 0, seconds = 0;
            if (!integerIn(e.at("id"), 1, kMostId, id)) throw std::invalid_argument("id out of range");
            // The bound must be checked before the cast to the clock's finer ticks, which would
            // overflow. With 64-bit nanosecond ticks the limit is 9223372035 seconds.
            if (!integerIn(e.at("fireTime"), -kMostSeconds, kMostSeconds, seconds))
                throw std::invalid_argument("fire time out of range");
            p.id = static_cast<int>(id);
            p.channelId = text(e, "channel");
            p.channelName = text(e, "channelName");
            p.notification.title = text(e, "title");
            p.notification.text = text(e, "text");
            p.notification.smallIcon = text(e, "smallIcon");
            p.notification.largeIcon = text(e, "largeIcon");
            p.notification.fireTime = WallTime(std::chrono::duration_cast<WallTime::duration>(std::chrono::seconds(seconds)));
            p.unit = text(e, "unit");
            // Reached only when every field was read, so a half-filled entry is never kept.
            c.entries.push_back(std::move(p));
        } catch (const std::exception& ex) {
            if (firstProblem.empty()) firstProblem = ex.what();
            ++dropped;
        }
    }
    // Stays 0 when no entry was kept, which makes the fallback next id 1.
    int largest = 0;
    for (const PendingNotification& p : c.entries) largest = std::max(largest, p.id);
    std::int64_t next = 0;
    const auto nextId = doc.find("nextId");
    // A stored next id must lie past every kept id, or a new entry could take an id in use. With
    // ids 3 and 7, a nextId of 5 is refused and becomes 8. The largest int passes even if an entry
    // holds it, since takeId then searches for a free id.
    const bool nextSound = nextId != doc.end() && integerIn(*nextId, 1, kMostId, next) && (next > largest || next == kMostId);
    c.nextId = nextSound ? static_cast<int>(next) : following(largest);
    if (dropped > 0)
        damage = std::to_string(dropped) + " of " + std::to_string(list->size()) + " reminders unreadable (" +
                 printable(firstProblem, 120) + ")";
    if (!nextSound) damage += std::string(damage.empty() ? "" : "; ") + "the next id out of range";
    return c;
}

// Adding 1 to the largest int would overflow, so that value maps to itself.
int PendingNotificationsFile::following(int id) { return id < kMostId ? id + 1 : kMostId; }

int PendingNotificationsFile::takeId(Contents& c) {
    // With nextId 5 this returns 5 and leaves 6. The largest int is not given out here; it marks
    // that counting has ended.
    if (c.nextId >= 1 && c.nextId < kMostId) return c.nextId++;
    c.nextId = kMostId;
    std::set<int> used;
    // The entries must be filled in by the caller for this search: ids 1, 2 and 4 in use give 3.
    for (const PendingNotification& p : c.entries) used.insert(p.id);
    int id = 1;
    while (used.count(id)) ++id;
    return id;
}

PendingNotificationsFile::Contents PendingNotificationsFile::read() const {
    if (!fileExists(path_)) return {};
    bool tooLarge = false;
    std::string error;
    const auto bytes = readFile(path_, kMostBytes, &tooLarge, &error);
    // Unlike damage, a failed read neither moves nor rewrites the file.
    if (!bytes && !tooLarge) {
        Log::warning("the notifications file '" + path_ + "' cannot be read (" + error + "); it counts as empty");
        return {};
    }
    // Holds only for a file over the limit: decode clears it before parsing, so otherwise it
    // carries decode's own verdict.
    std::string damage = "larger than " + std::to_string(kMostBytes) + " bytes";
    Contents c;
    if (bytes) c = decode(std::string(bytes->begin(), bytes->end()), damage);
    if (damage.empty()) return c;

    std::string moveError;
    const std::string aside = keepAside(path_, kKeptCopies, &moveError);
    const std::string kept = std::to_string(c.entries.size()) + " reminder" + (c.entries.size() == 1 ? "" : "s");
    // Returns without writing, so this call does not replace the damaged original when no copy of
    // it could be kept.
    if (aside.empty()) {
        Log::warning("the notifications file '" + path_ + "' is damaged (" + damage + "); kept " + kept +
                     "; it cannot be kept aside (" + moveError + ")");
        return c;
    }
    Log::warning("the notifications file '" + path_ + "' is damaged (" + damage + "); kept " + kept +
                 "; the file is kept as " + aside);
    write(c);  // the salvaged list replaces it at once
    return c;
}

bool PendingNotificationsFile::write(const Contents& contents) const {
    const std::string text = encode(contents);
    return writeFileAtomically(path_, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace engine
