/*
 * Converts pending notifications to and from a JSON document and moves that document between
 * memory and disk. Writing replaces the whole file, and reading turns a missing, unreadable or
 * malformed file into empty contents, so callers need no error path. encode() and decode() must
 * agree on the keys: decoding requires each key that encoding writes, so once a new required key
 * is added, a file without it counts as empty if it holds any entries.
 */
#include "platform/notifications/PendingNotificationsFile.h"

#include <nlohmann/json.hpp>

#include "platform/device/FileSystem.h"
#include "platform/engine/Log.h"

namespace engine {

std::string PendingNotificationsFile::encode(const Contents& contents) {
    nlohmann::json list = nlohmann::json::array();
    for (const PendingNotification& p : contents.entries) {
        // Stored as whole seconds since the epoch, so a fire time of 1000.7 s comes back as 1000
        // s.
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

bool PendingNotificationsFile::decode(const std::string& text, Contents& out, std::string& error) {
    // With exceptions switched off, a syntax error yields a discarded value instead of a throw, so
    // it is tested for here.
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = "not a JSON object";
        return false;
    }
    // at() throws on a missing key and get() on a value of the wrong type; both end in the handler
    // below, which passes the library's message on.
    try {
        // Entries collect in a local and reach out only after the last one decoded, so a bad entry
        // halfway leaves the caller's contents untouched.
        Contents c;
        c.nextId = doc.at("nextId").get<int>();
        for (const nlohmann::json& e : doc.at("notifications")) {
            PendingNotification p;
            p.id = e.at("id").get<int>();
            p.channelId = e.at("channel").get<std::string>();
            p.channelName = e.at("channelName").get<std::string>();
            p.notification.title = e.at("title").get<std::string>();
            p.notification.text = e.at("text").get<std::string>();
            p.notification.smallIcon = e.at("smallIcon").get<std::string>();
            p.notification.largeIcon = e.at("largeIcon").get<std::string>();
            p.notification.fireTime = WallTime(std::chrono::seconds(e.at("fireTime").get<std::int64_t>()));
            p.unit = e.at("unit").get<std::string>();
            c.entries.push_back(std::move(p));
        }
        out = std::move(c);
        return true;
    } catch (const nlohmann::json::exception& ex) {
        error = ex.what();
        return false;
    }
}

PendingNotificationsFile::Contents PendingNotificationsFile::read() const {
    // A file that does not exist yet is an ordinary state, so it gives empty contents without the
    // warning that malformed text gets.
    if (!fileExists(path_)) return {};
    const auto bytes = readFile(path_);
    if (!bytes) return {};
    Contents c;
    std::string error;
    if (!decode(std::string(bytes->begin(), bytes->end()), c, error)) {
        Log::warning("the notifications file '" + path_ + "' is unreadable (" + error + "); it counts as empty");
        return {};
    }
    return c;
}

bool PendingNotificationsFile::write(const Contents& contents) const {
    const std::string text = encode(contents);
    // The span only views the bytes of text, so text has to stay alive until the write returns.
    return writeFileAtomically(path_, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace engine
