#pragma once
// The app's name and organisation, registered by the game at start: the window's
// default title and the folder of its persistent data (SDL's preference path for
// organisation / name).
#include <string>

namespace engine {

struct AppInfo {
    std::string organisation;
    std::string name;
};

// Empty fields keep the default ("app" for the name, no organisation). A change
// moves the default persistent data folder (one already created stays where it is).
void setAppInfo(AppInfo info);
AppInfo appInfo();

}  // namespace engine
