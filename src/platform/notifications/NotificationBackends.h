#pragma once
// Picks the notification backend of a launch and writes the icon pictures it shows.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/notifications/CommandRunner.h"
#include "platform/notifications/NotificationService.h"

namespace engine {

// In a player's desktop session (a visible window) with a user service manager and a
// notification service: the systemd timers; otherwise the pending-notifications file.
// Logs one line naming the backend in use. The runner defaults to real processes.
std::unique_ptr<NotificationService> openNotificationService(const std::string& dataFolder, bool desktopSession,
                                                             std::shared_ptr<CommandRunner> runner = nullptr);

// Writes an RGBA picture (rows from the top) as the PNG file <dataFolder>/<name>.png,
// crash-safely, unless the file already holds exactly that picture. False (logged) on
// failure.
bool writeNotificationIcon(const std::string& dataFolder, const std::string& name, int width, int height,
                           const std::vector<std::uint8_t>& rgba);

}  // namespace engine
