/*
 * Decides which directory holds the player's data and lets one process claim it through a lock
 * file. A path set by the caller wins over SDL's preference path, which is looked up on first need
 * and cached until the app's name or organisation changes. Both lock functions resolve the
 * directory first and then compare it with the one recorded when the lock was taken, so changing
 * the path means the lock has to be taken again.
 */
#include "platform/device/PersistentData.h"

#include "platform/device/AppInfo.h"

#include <SDL.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/engine/Log.h"

namespace engine {

namespace {

// Guards all the globals below. It is not recursive, so the lock functions call persistentDataPath
// before taking it themselves.
std::mutex gMutex;
std::string gOverride;
std::string gDefault;  // cached preference path, once found
AppInfo gApp{"", "app"};
std::string gLockedDirectory;
int gLockFd = -1;

void dropTrailingSeparators(std::string& path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
}

bool isDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// mkdir -p. Returns the OS error of the step that failed, 0 on success.
int makeDirectories(const std::string& path) {
    if (path.empty() || isDirectory(path)) return 0;
    // Tries each prefix that ends before a slash, then the full path: "/a/b" makes "/a", then
    // "/a/b". Starting at 1 skips the empty prefix before a leading slash.
    for (std::size_t i = 1; i <= path.size(); ++i) {
        if (i != path.size() && path[i] != '/') continue;
        const std::string prefix = path.substr(0, i);
        if (::mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) return errno;
    }
    // EEXIST was accepted above even if the name belongs to a plain file, so the final result is
    // checked here.
    return isDirectory(path) ? 0 : ENOTDIR;
}

void report(std::string* error, const std::string& line) {
    if (error) *error = line;
    else Log::error(line);
}

}  // namespace

std::string persistentDataPath(std::string* error) {
    std::lock_guard lock(gMutex);
    std::string path = gOverride;
    if (path.empty()) {
        if (gDefault.empty()) {
            // SDL creates the directory itself; the path ends with a separator.
            if (char* pref = SDL_GetPrefPath(gApp.organisation.c_str(), gApp.name.c_str())) {
                gDefault = pref;
                SDL_free(pref);
                dropTrailingSeparators(gDefault);
            } else {
                report(error, std::string("persistent data directory unavailable (") + SDL_GetError() +
                                  "), using the current directory");
                // The fallback is not cached, so the next call asks SDL again.
                return ".";
            }
        }
        path = gDefault;
    }
    if (const int err = makeDirectories(path))
        report(error, "cannot create the persistent data directory '" + path + "': " + std::strerror(err));
    return path;
}

void setAppInfo(AppInfo info) {
    std::lock_guard lock(gMutex);
    if (info.name.empty()) info.name = "app";
    if (info.organisation == gApp.organisation && info.name == gApp.name) return;
    gApp = std::move(info);
    // Forces the next path query to ask SDL with the new names.
    gDefault.clear();
}

AppInfo appInfo() {
    std::lock_guard lock(gMutex);
    return gApp;
}

void setPersistentDataPath(std::string path) {
    // A relative path is fixed to the current working directory now, so a later change of that
    // directory does not move the data. If this fails, the path is kept as given.
    if (!path.empty() && path.front() != '/') {
        std::error_code ec;
        const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
        if (!ec) path = absolute.lexically_normal().string();
    }
    dropTrailingSeparators(path);
    std::lock_guard lock(gMutex);
    gOverride = std::move(path);
}

DataLock lockPersistentData(std::string* error) {
    std::string why;
    const std::string dir = persistentDataPath(&why);
    std::lock_guard lock(gMutex);
    // A flock belongs to the open file, not the process, so opening the file again here would
    // collide with our own lock and report Busy.
    if (gLockFd >= 0 && gLockedDirectory == dir) return DataLock::Taken;
    const std::string file = dir + "/instance.lock";
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (error) *error = why.empty() ? "cannot open '" + file + "': " + std::strerror(errno) : why;
        return DataLock::Unavailable;
    }
    // LOCK_NB returns at once instead of waiting for the other holder. The lock lasts as long as
    // the descriptor stays open, so it also ends with the process.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) return DataLock::Busy;
        if (error) *error = "cannot lock '" + file + "': " + std::strerror(err);
        return DataLock::Unavailable;
    }
    // The old lock is dropped only after the new one is held, so a failed attempt keeps the
    // earlier lock.
    if (gLockFd >= 0) ::close(gLockFd);  // a lock on another directory taken before
    gLockFd = fd;
    gLockedDirectory = dir;
    return DataLock::Taken;
}

bool holdsPersistentDataLock() {
    // Receives any path error so that this query does not write to the log.
    std::string ignored;
    const std::string dir = persistentDataPath(&ignored);
    std::lock_guard lock(gMutex);
    return gLockFd >= 0 && gLockedDirectory == dir;
}

}  // namespace engine
