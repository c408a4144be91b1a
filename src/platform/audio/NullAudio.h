#pragma once
// Silent backend. Keeps time with a clock (by default the running scene's game time),
// so playing, position and the end of a non-looping clip behave as on a device.
// Also records what was asked of it, for tests.
#include <functional>
#include <vector>

#include "platform/audio/AudioBackend.h"

namespace engine {

class NullAudio : public AudioBackend {
public:
    struct Channel {
        bool allocated = false;
        AudioClipPtr clip;      // last clip played (kept after it ends)
        bool loop = false;
        bool stopped = true;    // stop() or freeChannel() since the last play
        float volume = 1;
        double startedAt = 0;   // clock reading of the last play
        int plays = 0;          // play() calls on this channel
    };

    // clock returns seconds; empty = game time of Scene::current() (0 without a scene).
    explicit NullAudio(std::function<double()> clock = {});

    bool open() override { return true; }
    bool isOpen() const override { return true; }
    std::string name() const override { return "silent audio"; }
    bool playsSamples() const override { return false; }
    int allocateChannel() override;
    void freeChannel(int channel) override;
    void play(int channel, const AudioClipPtr& clip, bool loop) override;
    void stop(int channel) override;
    void setVolume(int channel, float volume) override;
    bool isPlaying(int channel) const override;
    double position(int channel) const override;

    // Inspection: the channel's record, or nullptr for an id never handed out.
    const Channel* channel(int id) const;
    int allocatedChannels() const;

private:
    double now() const;
    Channel* find(int channel);
    const Channel* find(int channel) const;

    std::function<double()> clock_;
    std::vector<Channel> channels_;
};

}  // namespace engine
