#pragma once
// Sound card backend on SDL2_mixer: 44100 Hz output, one mixer channel per source
// (the channel count grows as sources ask for more). Clips are converted once to
// the device's format and kept as mixer chunks while the clip lives. The mix is made
// in 32-bit float, where a sum of many sounds may pass full scale, and a peak limiter
// then brings it under kLimitLevel: a sound alone plays as loud as it is, several at
// once never clip.
#include <chrono>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioBackend.h"

struct Mix_Chunk;

namespace engine {

class MixerAudio : public AudioBackend {
public:
    // The highest sample level that leaves the limiter (-1 dB of full scale).
    static constexpr float kLimitLevel = 0.891f;
    // Limits one block of interleaved float frames in place. gain is the limiter's
    // running gain (1 = untouched), carried from block to block; it drops at once to
    // keep a peak at kLimitLevel and recovers over about 80 ms.
    static void limit(float* samples, int frames, int channels, int rate, float& gain);

    MixerAudio();
    ~MixerAudio() override;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    bool open() override;
    bool isOpen() const override { return open_; }
    std::string name() const override { return "SDL_mixer"; }
    std::string lastError() const override { return error_; }
    int allocateChannel() override;
    void freeChannel(int channel) override;
    void preload(const AudioClipPtr& clip) override;
    void play(int channel, const AudioClipPtr& clip, bool loop) override;
    void stop(int channel) override;
    void setVolume(int channel, float volume) override;
    bool isPlaying(int channel) const override;
    double position(int channel) const override;

    // The device's actual format after open().
    int deviceRate() const { return rate_; }
    int deviceChannels() const { return deviceChannels_; }
    int mixerChannels() const { return static_cast<int>(channels_.size()); }
    // Clips held converted for the device.
    std::size_t preparedClips() const { return chunks_.size(); }

private:
    struct Converted;
    struct Channel {
        bool allocated = false;
        AudioClipPtr clip;  // keeps the chunk's clip alive while it may play
        bool loop = false;
        std::chrono::steady_clock::time_point startedAt{};
    };
    Mix_Chunk* chunkFor(const AudioClipPtr& clip);
    void dropDeadChunks();
    Channel* find(int channel);
    const Channel* find(int channel) const;
    void close();

    bool open_ = false;
    bool ownsSubsystem_ = false;
    std::string error_;
    int rate_ = 0;
    int deviceChannels_ = 0;
    unsigned short format_ = 0;
    float limiterGain_ = 1.0f;  // the limiter's gain, used on the mixer's thread only
    std::vector<Channel> channels_;
    std::unordered_map<const AudioClip*, std::unique_ptr<Converted>> chunks_;
};

}  // namespace engine
