#pragma once
// Device vibration, reached from anywhere on the frame thread.
#include <memory>

#include "platform/device/VibratorBackend.h"

namespace engine {

class Vibrator {
public:
    // Installs the backend; nullptr goes back to the NullVibrator.
    static void set(std::unique_ptr<VibratorBackend> backend);
    static VibratorBackend& backend();
    // Vibrates for the given time; requests of 0 ms or less do nothing.
    static void vibrate(int milliseconds);
};

}  // namespace engine
