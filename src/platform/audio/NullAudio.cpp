/*
 * Imitates a sound device by arithmetic on a clock, with no thread and no update step. play()
 * stores the clock reading, and isPlaying() and position() work out the state from it whenever
 * they are asked. Channel records live in one vector, where freed slots are reused before it
 * grows.
 */
#include "platform/audio/NullAudio.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Scene.h"

namespace engine {

NullAudio::NullAudio(std::function<double()> clock) : clock_(std::move(clock)) {}

double NullAudio::now() const {
    if (clock_) return clock_();
    // Read afresh on each call, so the default clock follows whichever scene is current.
    return Scene::hasCurrent() ? Scene::current().time().time : 0.0;
}

NullAudio::Channel* NullAudio::find(int channel) {
    if (channel < 0 || channel >= static_cast<int>(channels_.size())) return nullptr;
    Channel& c = channels_[static_cast<std::size_t>(channel)];
    return c.allocated ? &c : nullptr;
}

const NullAudio::Channel* NullAudio::find(int channel) const {
    return const_cast<NullAudio*>(this)->find(channel);
}

int NullAudio::allocateChannel() {
    for (std::size_t i = 0; i < channels_.size(); ++i)
        if (!channels_[i].allocated) {
            // A reused slot starts from a blank record, so its play count begins at 0 again.
            channels_[i] = Channel{};
            channels_[i].allocated = true;
            return static_cast<int>(i);
        }
    channels_.push_back(Channel{});
    channels_.back().allocated = true;
    return static_cast<int>(channels_.size() - 1);
}

void NullAudio::freeChannel(int channel) {
    if (Channel* c = find(channel)) *c = Channel{};
}

void NullAudio::play(int channel, const AudioClipPtr& clip, bool loop) {
    Channel* c = find(channel);
    if (!c) return;
    c->clip = clip;
    c->loop = loop;
    // A null clip still counts as a play but leaves the channel stopped.
    c->stopped = !clip;
    c->startedAt = now();
    ++c->plays;
}

void NullAudio::stop(int channel) {
    if (Channel* c = find(channel)) c->stopped = true;
}

void NullAudio::setVolume(int channel, float volume) {
    if (Channel* c = find(channel)) c->volume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
}

bool NullAudio::isPlaying(int channel) const {
    const Channel* c = find(channel);
    if (!c || c->stopped || !c->clip) return false;
    const double length = c->clip->length();
    // An empty clip never plays, even looped, which also keeps position() from dividing by zero.
    if (length <= 0) return false;
    if (c->loop) return true;
    return now() - c->startedAt < length;
}

double NullAudio::position(int channel) const {
    if (!isPlaying(channel)) return 0;
    const Channel* c = find(channel);
    // Guards against a clock that now reads earlier than it did at play().
    const double elapsed = std::max(0.0, now() - c->startedAt);
    return c->loop ? std::fmod(elapsed, static_cast<double>(c->clip->length())) : elapsed;
}

const NullAudio::Channel* NullAudio::channel(int id) const {
    // Unlike find(), this also returns records of freed channels.
    if (id < 0 || id >= static_cast<int>(channels_.size())) return nullptr;
    return &channels_[static_cast<std::size_t>(id)];
}

int NullAudio::allocatedChannels() const {
    return static_cast<int>(std::count_if(channels_.begin(), channels_.end(), [](const Channel& c) { return c.allocated; }));
}

}  // namespace engine
