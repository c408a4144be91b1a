#include "platform/device/PersistentData.h"

#include "platform/device/AppInfo.h"

#include <SDL.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <sys/stat.h>

#include "platform/engine/Log.h"

namespace engine {

namespace {

std::mutex gMutex;
std::string gOverride;
std::string gDefault;  // cached preference path, once found
AppInfo gApp{"", "app"};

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
    for (std::size_t i = 1; i <= path.size(); ++i) {
        if (i != path.size() && path[i] != '/') continue;
        const std::string prefix = path.substr(0, i);
        if (::mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) return errno;
    }
    return isDirectory(path) ? 0 : ENOTDIR;
}

}  // namespace

std::string persistentDataPath() {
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
                Log::error(std::string("persistent data directory unavailable (") + SDL_GetError() +
                           "), using the current directory");
                return ".";
            }
        }
        path = gDefault;
    }
    if (const int err = makeDirectories(path))
        Log::error("cannot create the persistent data directory '" + path + "': " + std::strerror(err));
    return path;
}

void setAppInfo(AppInfo info) {
    std::lock_guard lock(gMutex);
    if (info.name.empty()) info.name = "app";
    if (info.organisation == gApp.organisation && info.name == gApp.name) return;
    gApp = std::move(info);
    gDefault.clear();
}

AppInfo appInfo() {
    std::lock_guard lock(gMutex);
    return gApp;
}

void setPersistentDataPath(std::string path) {
    dropTrailingSeparators(path);
    std::lock_guard lock(gMutex);
    gOverride = std::move(path);
}

}  // namespace engine
