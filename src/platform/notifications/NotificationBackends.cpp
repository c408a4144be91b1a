#include "platform/notifications/NotificationBackends.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include "platform/device/FileSystem.h"
#include "platform/engine/Log.h"
#include "platform/notifications/FileNotificationService.h"
#include "platform/notifications/SystemdNotificationService.h"

namespace engine {

std::unique_ptr<NotificationService> openNotificationService(const std::string& dataFolder, bool desktopSession,
                                                             std::shared_ptr<CommandRunner> runner) {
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
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4) {
        Log::error("notification icon '" + name + "': the picture has the wrong size");
        return false;
    }
    std::vector<std::uint8_t> png;
    auto sink = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<std::uint8_t>*>(context);
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        out->insert(out->end(), bytes, bytes + size);
    };
    if (!stbi_write_png_to_func(sink, &png, width, height, 4, rgba.data(), width * 4)) {
        Log::error("notification icon '" + name + "': PNG encoding failed");
        return false;
    }
    const std::string path = dataFolder + "/" + name + ".png";
    if (fileExists(path))
        if (auto old = readFile(path); old && *old == png) return true;
    return writeFileAtomically(path, png);
}

}  // namespace engine
