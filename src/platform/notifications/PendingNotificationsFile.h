#pragma once
// The file of the app's scheduled notifications in the data folder ("reminders.json").
// It is replaced whole and crash-safely at every change, like the progress file, so a
// kill at any moment leaves the old list or the new one. A missing file is an empty list;
// an unreadable or malformed one is logged and counts as empty (the next change rewrites
// it).
#include <string>
#include <vector>

#include "platform/notifications/NotificationService.h"

namespace engine {

class PendingNotificationsFile {
public:
    struct Contents {
        int nextId = 1;  // ids keep growing across launches
        std::vector<PendingNotification> entries;
    };

    explicit PendingNotificationsFile(std::string path) : path_(std::move(path)) {}
    const std::string& path() const { return path_; }

    Contents read() const;
    bool write(const Contents& contents) const;

    static std::string encode(const Contents& contents);
    // False (and the reason) when the text is not a list of notifications.
    static bool decode(const std::string& text, Contents& out, std::string& error);

private:
    std::string path_;
};

}  // namespace engine
