#pragma once
// The directory where the player's data lives between launches.
#include <string>

namespace engine {

// The app's persistent data directory, without a trailing separator, so that callers
// append "/file" themselves. By default it is SDL's preference path for the app's
// organisation and name (AppInfo.h; on Linux $XDG_DATA_HOME/<organisation>/<name>, else
// ~/.local/share/<organisation>/<name>).
// The directory is created when missing. When that fails, or no preference path can be
// found, one line says so: into `error` when the caller takes it (else into the log as an
// error); "." is used when there is no path at all.
std::string persistentDataPath(std::string* error = nullptr);

// Replaces the directory (the --data-dir option, tests). A relative path is made absolute
// from the current directory at once; trailing separators are dropped. An empty path
// goes back to the default directory.
void setPersistentDataPath(std::string path);

// One game per data directory: takes an exclusive lock on the file "instance.lock" in it
// for the rest of the process. Busy: another running game holds it. Unavailable: no lock
// could be taken (a read-only or missing folder, say); `error` says why.
enum class DataLock { Taken, Busy, Unavailable };
DataLock lockPersistentData(std::string* error = nullptr);
// True while this process holds that lock on the directory persistentDataPath() names now.
bool holdsPersistentDataLock();

}  // namespace engine
