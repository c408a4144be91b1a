#pragma once
// The process-wide sound device. The default backend is a NullAudio (silent, keeps
// time with the game's clock), so tests and headless runs need no setup.
#include <memory>

#include "platform/audio/AudioBackend.h"

namespace engine {

class Audio {
public:
    // Installs a backend, opening it when it is not open yet. When it cannot be
    // opened, logs one line and installs a NullAudio instead. nullptr also installs a
    // NullAudio. Sounds playing on the previous backend stop.
    static void setBackend(std::unique_ptr<AudioBackend> backend);
    static AudioBackend& backend();
    // Tries the sound card through SDL's audio device (see setBackend for the fallback).
    // True when a real device is in use.
    static bool openDevice();
    // openDevice() in two halves, so that a start-up does its other work while the
    // sound card opens: startOpeningDevice() opens it on a thread of its own and returns
    // at once; finishOpeningDevice() waits for the answer and installs the device, or
    // the silent fallback as openDevice() does. SDL's audio system stays up until
    // shutdown(), so that a device that cannot be opened holds up neither (letting go of
    // the system waits for SDL's watch of the sound cards).
    static void startOpeningDevice();
    static bool finishOpeningDevice();
    // Closes the device and goes back to a NullAudio (call before SDL_Quit).
    static void shutdown();
    // Changes every time the backend is replaced (channels of an older one are void).
    static unsigned generation();
};

}  // namespace engine
