#pragma once
// The directory where the player's data lives between launches.
#include <string>

namespace engine {

// The app's persistent data directory, without a trailing separator, so that callers
// append "/file" themselves. By default it is SDL's preference path for the app's
// organisation and name (AppInfo.h; on Linux $XDG_DATA_HOME/<organisation>/<name>, else
// ~/.local/share/<organisation>/<name>).
// The directory is created when missing; when that fails, or no preference path can be
// found, one error line is logged (and "." is used when there is no path at all).
std::string persistentDataPath();

// Replaces the directory (the --data-dir option, tests). Trailing separators are dropped.
// An empty path goes back to the default directory.
void setPersistentDataPath(std::string path);

}  // namespace engine
