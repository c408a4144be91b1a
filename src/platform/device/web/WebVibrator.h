#pragma once
// Vibration in a page: the browser's navigator.vibrate where it has one (phones with
// Chromium or Firefox); nothing elsewhere.
#include "platform/device/VibratorBackend.h"

namespace engine {

class WebVibrator final : public VibratorBackend {
public:
    void vibrate(int milliseconds) override;
};

}  // namespace engine
