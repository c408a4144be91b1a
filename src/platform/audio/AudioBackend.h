#pragma once
// What the audio sources need from a sound device: one channel per source, each
// playing at most one clip at a time. Channel ids are small non-negative ints; -1
// means "no channel". Calls with an unknown or freed channel id do nothing (queries
// answer "not playing", position 0).
#include <memory>
#include <string>

#include "platform/audio/AudioClip.h"

namespace engine {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // Opens the device. False when it cannot be used (lastError() says why).
    virtual bool open() = 0;
    virtual bool isOpen() const = 0;
    virtual std::string name() const = 0;
    virtual std::string lastError() const { return {}; }
    // False for a backend that never sounds a sample and only keeps time: clips for it
    // may be timing-only (AudioClip::timingOnly).
    virtual bool playsSamples() const { return true; }

    // A channel for one source; -1 when none can be had.
    virtual int allocateChannel() = 0;
    // Stops what plays on the channel and gives it back.
    virtual void freeChannel(int channel) = 0;

    // Readies a clip for playing (a device converts it to its own format now), so that
    // its first play starts without a delay. Optional; play() does it when needed.
    virtual void preload(const AudioClipPtr& clip) {}

    // Starts the clip from its beginning, cutting off whatever played on the channel.
    // A looping clip repeats without a gap until stopped.
    virtual void play(int channel, const AudioClipPtr& clip, bool loop) = 0;
    virtual void stop(int channel) = 0;
    // Volume in [0, 1] (clamped; NaN counts as 0). Applies at once, also while playing.
    virtual void setVolume(int channel, float volume) = 0;
    virtual bool isPlaying(int channel) const = 0;
    // Seconds into the clip (within the current pass of a looping clip); 0 when idle.
    virtual double position(int channel) const = 0;
    // Holds every channel where it is (true) and lets them go on (false), as a phone
    // app's sound stops in the background. A backend that keeps time with the game's
    // clock needs nothing: that clock stands still then too.
    virtual void setPaused(bool paused) {}
};

}  // namespace engine
