#pragma once
// Sound card backend on SDL's own audio device: 44100 Hz output, one mixer channel
// per source (the channel count grows as sources ask for more; 8 to begin with).
// Clips are converted once to the device's format and kept while the clip lives. The
// device's thread mixes the playing channels in channel order, each at its volume
// (0..128, SDL's mixing scale), into 32-bit float, where a sum of many sounds may
// pass full scale, and a peak limiter then brings it under kLimitLevel: a sound alone
// plays as loud as it is, several at once never clip.
#include <chrono>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioBackend.h"

#include <cstdint>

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
    std::string name() const override { return "SDL audio"; }
    std::string lastError() const override { return error_; }
    int allocateChannel() override;
    void freeChannel(int channel) override;
    void preload(const AudioClipPtr& clip) override;
    void play(int channel, const AudioClipPtr& clip, bool loop) override;
    void stop(int channel) override;
    void setVolume(int channel, float volume) override;
    bool isPlaying(int channel) const override;
    double position(int channel) const override;
    void setPaused(bool paused) override;

    // The device's actual format after open().
    int deviceRate() const { return rate_; }
    int deviceChannels() const { return deviceChannels_; }
    int mixerChannels() const { return static_cast<int>(channels_.size()); }
    // The channel's volume as the device mixes it (0..128); -1 for a channel not open.
    int mixVolume(int channel) const;
    // Whether the device's thread is still sounding something on the channel.
    bool mixing(int channel) const;
    // Clips held converted for the device.
    std::size_t preparedClips() const { return chunks_.size(); }

private:
    struct Converted;
    // What the device's thread reads: the channel's place in its clip, taken under
    // the device's lock by the game's thread.
    struct Voice {
        const std::uint8_t* start = nullptr;  // the converted clip
        std::uint32_t length = 0;             // its bytes
        const std::uint8_t* at = nullptr;     // next byte to mix
        std::uint32_t left = 0;               // bytes from `at` to the end
        bool loop = false;
        int volume = 128;
    };
    struct Channel {
        bool allocated = false;
        AudioClipPtr clip;  // keeps the chunk's clip alive while it may play
        bool loop = false;
        std::chrono::steady_clock::time_point startedAt{};
    };
    static void mixCallback(void* self, std::uint8_t* stream, int bytes);
    void mix(std::uint8_t* stream, int bytes);
    const Converted* chunkFor(const AudioClipPtr& clip);
    void eraseChunk(const Converted& chunk);
    void lock() const;
    void unlock() const;
    void dropDeadChunks();
    Channel* find(int channel);
    const Channel* find(int channel) const;
    void close();

    bool open_ = false;
    bool ownsSubsystem_ = false;
    std::uint32_t device_ = 0;
    std::string error_;
    int rate_ = 0;
    int deviceChannels_ = 0;
    unsigned short format_ = 0;
    float limiterGain_ = 1.0f;  // the limiter's gain, used on the mixer's thread only
    std::uint8_t silence_ = 0;
    std::vector<Channel> channels_;
    std::vector<Voice> voices_;  // one per channel; guarded by the device's lock
    std::unordered_map<const AudioClip*, std::unique_ptr<Converted>> chunks_;
};

}  // namespace engine
