/*
 * Holds one reference per awake-registered source and each step hands every live one its volume
 * update.
 */
#include "platform/audio/AudioSystem.h"

#include <algorithm>

#include "platform/audio/AudioSource.h"

namespace engine {

void AudioSystem::add(AudioSource& source) {
    for (auto& s : sources_)
        if (s.get() == &source) return;
    sources_.emplace_back(source);
}

std::size_t AudioSystem::sourceCount() const {
    return static_cast<std::size_t>(std::count_if(sources_.begin(), sources_.end(), [](auto& s) { return bool(s); }));
}

void AudioSystem::step(float) {
    // Dead references go first, because the loop below uses each entry unchecked.
    std::erase_if(sources_, [](const Ref<AudioSource>& s) { return !s; });
    for (auto& s : sources_) s->applyVolume();
}

}  // namespace engine
