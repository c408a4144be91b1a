#include "platform/audio/Audio.h"

#include <SDL.h>


#include "platform/audio/MixerAudio.h"
#include "platform/audio/NullAudio.h"
#include "platform/engine/Log.h"

namespace engine {

namespace {
struct State {
    std::unique_ptr<AudioBackend> backend = std::make_unique<NullAudio>();
    unsigned generation = 1;
    // startOpeningDevice(): the thread (an SDL thread, so that SDL frees what it keeps
    // for the thread when it ends) and the device it leaves once it is open (or not:
    // then the device says why). Read once the thread has ended.
    SDL_Thread* opener = nullptr;
    std::unique_ptr<MixerAudio> opened;
};

// Set by the opening thread before it hands its device over, read after.
bool holdsAudioSystem = false;

void warnUnopened(const AudioBackend& backend) {
    const std::string why = backend.lastError();
    Log::warning("audio: " + backend.name() + " could not open the sound device" +
                 (why.empty() ? std::string() : " (" + why + ")") + "; sounds will be silent");
}
// Never destroyed: sources destroyed late in static destruction may still ask for it.
State& state() {
    static State* s = new State;
    return *s;
}
}  // namespace

void Audio::setBackend(std::unique_ptr<AudioBackend> backend) {
    State& s = state();
    // The old device closes first: the new backend may want the same sound card.
    s.backend = std::make_unique<NullAudio>();
    ++s.generation;
    if (backend && !backend->isOpen() && !backend->open()) {
        warnUnopened(*backend);
        backend.reset();
    }
    if (!backend) return;
    s.backend = std::move(backend);
    ++s.generation;
}

AudioBackend& Audio::backend() { return *state().backend; }

bool Audio::openDevice() {
    setBackend(std::make_unique<MixerAudio>());
    return dynamic_cast<MixerAudio*>(&backend()) != nullptr;
}

void Audio::startOpeningDevice() {
    State& s = state();
    if (s.opener) return;
    s.opener = SDL_CreateThread(
        [](void*) {
            // The audio system is held on to while the device opens: a device that fails
            // would otherwise shut the system down at once, which waits up to a tenth of
            // a second for SDL's watch of the sound cards to end. shutdown() lets go of it.
            holdsAudioSystem = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
            auto device = std::make_unique<MixerAudio>();
            device->open();
            state().opened = std::move(device);
            return 0;
        },
        "audio open", nullptr);
}

bool Audio::finishOpeningDevice() {
    State& s = state();
    if (!s.opener) return openDevice();
    SDL_WaitThread(s.opener, nullptr);
    s.opener = nullptr;
    std::unique_ptr<MixerAudio> device = std::move(s.opened);
    if (device && !device->isOpen()) {
        warnUnopened(*device);
        device.reset();
    }
    setBackend(std::move(device));
    return dynamic_cast<MixerAudio*>(&backend()) != nullptr;
}

void Audio::shutdown() {
    if (state().opener) finishOpeningDevice();
    setBackend(nullptr);
    if (holdsAudioSystem && SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    holdsAudioSystem = false;
}

unsigned Audio::generation() { return state().generation; }

}  // namespace engine
