/*
 * Forwards vibration requests to one process-wide backend, created on first use and never null, so
 * callers need no check.
 */
#include "platform/device/Vibrator.h"

namespace engine {

namespace {
std::unique_ptr<VibratorBackend>& slot() {
    static std::unique_ptr<VibratorBackend> backend = std::make_unique<NullVibrator>();
    return backend;
}
}  // namespace

// Destroys the previous backend, so references from backend() must not outlive this call.
void Vibrator::set(std::unique_ptr<VibratorBackend> backend) {
    slot() = backend ? std::move(backend) : std::make_unique<NullVibrator>();
}

VibratorBackend& Vibrator::backend() { return *slot(); }

void Vibrator::vibrate(int milliseconds) {
    if (milliseconds <= 0) return;
    slot()->vibrate(milliseconds);
}

}  // namespace engine
