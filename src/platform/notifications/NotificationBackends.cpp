/*
 * Chooses where a launch's notifications go and stores the PNG pictures that go with them. Systemd
 * timers are used only in a desktop session that passes the availability check; both other cases
 * fall back to the file backend, with the reason passed along for its description.
 */
#include "platform/notifications/NotificationBackends.h"

#include "platform/device/FileSystem.h"
#include "platform/device/Png.h"
#include "platform/engine/Log.h"
#include "platform/notifications/FileNotificationService.h"
#include "platform/notifications/SystemdNotificationService.h"

namespace engine {

std::unique_ptr<NotificationService> openNotificationService(const std::string& dataFolder, bool desktopSession,
                                                             std::shared_ptr<CommandRunner> runner) {
    // The availability check dereferences the runner and the systemd backend shares it, so a null
    // one has to be replaced first.
    if (!runner) runner = std::make_shared<ProcessRunner>();
    std::unique_ptr<NotificationService> service;
    if (!desktopSession) {
        service = std::make_unique<FileNotificationService>(dataFolder, "no desktop session");
    } else if (SystemdNotificationService::available(*runner)) {
        SystemdNotificationService::Settings s;
        s.dataFolder = dataFolder;
        service = std::make_unique<SystemdNotificationService>(runner, s);
    } else {
        service = std::make_unique<FileNotificationService>(dataFolder, "no user service manager or notification service");
    }
    Log::info("Notifications: " + service->describe());
    return service;
}

bool writeNotificationIcon(const std::string& dataFolder, const std::string& name, int width, int height,
                           const std::vector<std::uint8_t>& rgba) {
    // Four bytes per pixel: a 2 by 3 picture needs exactly 24. The sign tests come first because a
    // negative width would turn into a huge size_t.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4) {
        Log::error("notification icon '" + name + "': the picture has the wrong size");
        return false;
    }
    const std::vector<std::uint8_t> png = encodePng(width, height, rgba);
    if (png.empty()) {
        Log::error("notification icon '" + name + "': PNG encoding failed");
        return false;
    }
    const std::string path = dataFolder + "/" + name + ".png";
    // Comparing the encoded bytes avoids rewriting an unchanged icon; an old file that differs or
    // cannot be read is written anew.
    if (fileExists(path))
        if (auto old = readFile(path); old && *old == png) return true;
    return writeFileAtomically(path, png);
}

}  // namespace engine
