/*
 * Each request goes through ensureSubsystem, then connectedController, then the rumble call, and a
 * failure at any of these stages ends without vibration. The outcome of starting the subsystem is
 * kept in state_, so it is tried only once, while the controller is searched for again whenever
 * the kept handle is missing or detached.
 */
#include "platform/device/SdlRumbleVibrator.h"

#include <SDL.h>

#include <string>

#include "platform/engine/Log.h"

namespace engine {

SdlRumbleVibrator::~SdlRumbleVibrator() {
    // Only Ready means this object holds a subsystem reference to give back.
    if (state_ != State::Ready) return;
    // After SDL_Quit the controller is already gone; only release what is still ours.
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0) {
        if (controller_) SDL_GameControllerClose(controller_);
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
}

bool SdlRumbleVibrator::ensureSubsystem() {
    if (state_ == State::Untried) {
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
            state_ = State::Ready;
        } else {
            state_ = State::Unavailable;
            Log::info(std::string("vibration: no game controller support (") + SDL_GetError() + ")");
        }
    }
    return state_ == State::Ready;
}

SDL_GameController* SdlRumbleVibrator::connectedController() {
    if (controller_ && SDL_GameControllerGetAttached(controller_)) return controller_;
    if (controller_) {
        SDL_GameControllerClose(controller_);
        controller_ = nullptr;
    }
    // Lets SDL notice newly plugged controllers before they are counted.
    SDL_GameControllerUpdate();
    const int count = SDL_NumJoysticks();
    // A controller that fails to open leaves the handle null, so the search moves on to the next
    // one.
    for (int i = 0; i < count && !controller_; ++i)
        if (SDL_IsGameController(i)) controller_ = SDL_GameControllerOpen(i);
    return controller_;
}

void SdlRumbleVibrator::vibrate(int milliseconds) {
    if (milliseconds <= 0) return;
    SDL_GameController* controller = ensureSubsystem() ? connectedController() : nullptr;
    if (!controller) {
        Log::info("vibrate " + std::to_string(milliseconds) + " ms (no game controller)");
        return;
    }
    // Both motors run at full strength; a new rumble replaces one still running.
    if (SDL_GameControllerRumble(controller, 0xFFFF, 0xFFFF, static_cast<Uint32>(milliseconds)) != 0)
        Log::info("vibrate " + std::to_string(milliseconds) + " ms (controller cannot rumble: " +
                  SDL_GetError() + ")");
}

}  // namespace engine
