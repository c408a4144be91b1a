#include "platform/audio/Audio.h"

#include "platform/audio/MixerAudio.h"
#include "platform/audio/NullAudio.h"
#include "platform/engine/Log.h"

namespace engine {

namespace {
struct State {
    std::unique_ptr<AudioBackend> backend = std::make_unique<NullAudio>();
    unsigned generation = 1;
};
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
        std::string why = backend->lastError();
        Log::warning("audio: " + backend->name() + " could not open the sound device" +
                     (why.empty() ? std::string() : " (" + why + ")") + "; sounds will be silent");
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

void Audio::shutdown() { setBackend(nullptr); }

unsigned Audio::generation() { return state().generation; }

}  // namespace engine
