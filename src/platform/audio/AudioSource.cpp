/*
 * Plays a clip through one backend channel, which the source takes when it first needs one and
 * keeps across stops. A channel id means something only together with the backend generation it
 * came from, so calls check both before using it, and play() takes a new channel once the backend
 * has been replaced. Changes to the volume reach a playing sound through applyVolume().
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioSystem.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"

namespace engine {

// The channel is not copied, so two sources never drive or free the same one.
AudioSource::AudioSource(const AudioSource& source)
    : Behaviour<AudioSource>(source),
      clip(source.clip),
      volume(source.volume),
      loop(source.loop),
      playOnAwake(source.playOnAwake),
      mute_(source.mute_) {}

AudioSource::~AudioSource() { releaseChannel(); }

// --- lifecycle -----------------------------------------------------------------------

void AudioSource::awake() { scene().system<AudioSystem>().add(*this); }

void AudioSource::start() {
    hasStarted_ = true;
    if (playOnAwake) play();
}

void AudioSource::onEnable() {
    // Before start() has run this does nothing and leaves the first play to start(); otherwise the
    // clip would be started twice.
    if (hasStarted_ && playOnAwake) play();
}

void AudioSource::onDisable() { stop(); }

// --- operations ----------------------------------------------------------------------

void AudioSource::play() {
    // Counts requests, including those that return below without a sound.
    ++playCount_;
    if (!clip) {
        if (!warnedNoClip_) {
            warnedNoClip_ = true;
            Log::warning("audio: the source on '" + gameObject().name + "' has no clip to play");
        }
        return;
    }
    if (!isActiveAndEnabled()) {
        if (!warnedInactive_) {
            warnedInactive_ = true;
            Log::warning("audio: the source on '" + gameObject().name + "' is disabled and cannot play");
        }
        return;
    }
    if (!ensureChannel()) return;
    AudioBackend& device = Audio::backend();
    appliedVolume_ = targetVolume();
    // Set before playing, so the clip does not begin at the channel's earlier volume.
    device.setVolume(channel_, appliedVolume_);
    device.play(channel_, clip, loop);
}

void AudioSource::stop() {
    if (channelValid()) Audio::backend().stop(channel_);
}

void AudioSource::setMute(bool on) {
    mute_ = on;
    applyVolume();
}

bool AudioSource::isPlaying() const { return channelValid() && Audio::backend().isPlaying(channel_); }

float AudioSource::time() const {
    return channelValid() ? static_cast<float>(Audio::backend().position(channel_)) : 0.0f;
}

bool AudioSource::isAudible() const { return isPlaying() && targetVolume() > 0; }

int AudioSource::channel() const { return channelValid() ? channel_ : -1; }

void AudioSource::applyVolume() {
    if (!channelValid()) return;
    const float v = targetVolume();
    if (v == appliedVolume_) return;
    appliedVolume_ = v;
    Audio::backend().setVolume(channel_, v);
}

// --- channel -------------------------------------------------------------------------

float AudioSource::targetVolume() const {
    // NaN would pass through std::clamp and never equal appliedVolume_, so it is turned into
    // silence here.
    if (mute_ || std::isnan(volume)) return 0;
    return std::clamp(volume, 0.0f, 1.0f);
}

bool AudioSource::channelValid() const { return channel_ >= 0 && generation_ == Audio::generation(); }

bool AudioSource::ensureChannel() {
    if (channelValid()) return true;
    channel_ = Audio::backend().allocateChannel();
    generation_ = Audio::generation();
    // targetVolume() never yields -1, so the next comparison is sure to see a change on the new
    // channel.
    appliedVolume_ = -1;
    if (channel_ < 0) {
        if (!warnedNoChannel_) {
            warnedNoChannel_ = true;
            Log::warning("audio: no channel free for the source on '" + gameObject().name + "'");
        }
        return false;
    }
    return true;
}

void AudioSource::releaseChannel() {
    // After a backend change the same number may belong to another source, so an outdated id is
    // only forgotten, not freed.
    if (channelValid()) Audio::backend().freeChannel(channel_);
    channel_ = -1;
}

}  // namespace engine
