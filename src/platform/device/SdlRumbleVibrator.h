#pragma once
// Vibration on the desktop: rumbles the first connected game controller. Without a
// controller (or without SDL's game controller support) each request only writes a debug
// line. The game controller subsystem is started on the first request.
#include "platform/device/VibratorBackend.h"

struct _SDL_GameController;

namespace engine {

class SdlRumbleVibrator final : public VibratorBackend {
public:
    SdlRumbleVibrator() = default;
    ~SdlRumbleVibrator() override;
    SdlRumbleVibrator(const SdlRumbleVibrator&) = delete;
    SdlRumbleVibrator& operator=(const SdlRumbleVibrator&) = delete;

    void vibrate(int milliseconds) override;

private:
    bool ensureSubsystem();
    _SDL_GameController* connectedController();

    enum class State { Untried, Ready, Unavailable };
    State state_ = State::Untried;
    _SDL_GameController* controller_ = nullptr;
};

}  // namespace engine
