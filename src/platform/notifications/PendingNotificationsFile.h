#pragma once
// The file of the app's scheduled notifications in the data folder ("reminders.json").
// It is replaced whole and crash-safely at every change, like the progress file, so a
// kill at any moment leaves the old list or the new one. A missing file is an empty list.
//
// A damaged file is read as the progress file is: what reads correctly is kept, one
// warning says what was lost, the file is kept aside as reminders.json.bad (then .bad.1
// and so on, kKeptCopies in all) and the salvaged list is written at once. Damage is a
// file that does not parse or holds no list (nothing is kept), a file over kMostBytes
// (read no further; nothing is kept), an entry with a missing or mistyped field or a
// value out of its range (that entry is dropped: an id from 1 to the largest int, a fire
// time the clock can hold), and a next id out of its range (it moves past the kept ids).
// A file that exists but cannot be read counts as empty.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/notifications/NotificationService.h"

namespace engine {

class PendingNotificationsFile {
public:
    struct Contents {
        int nextId = 1;  // ids keep growing across launches (1 to the largest int)
        std::vector<PendingNotification> entries;
    };
    // A sound file holds a few reminders: a few kilobytes.
    static constexpr std::size_t kMostBytes = 1 << 20;
    static constexpr int kKeptCopies = 10;

    explicit PendingNotificationsFile(std::string path) : path_(std::move(path)) {}
    const std::string& path() const { return path_; }

    Contents read() const;
    bool write(const Contents& contents) const;

    static std::string encode(const Contents& contents);
    // What the text holds that reads correctly; `damage` says what did not (one line,
    // empty for a sound file).
    static Contents decode(const std::string& text, std::string& damage);

    // The id for a new entry, and nextId moved on. Ids never wrap round: once nextId is
    // the largest int, the smallest id that no entry holds is given instead.
    static int takeId(Contents& contents);
    // The id after `id` for nextId, held at the largest int.
    static int following(int id);

private:
    std::string path_;
};

}  // namespace engine
