#pragma once
// A sound: mono PCM samples at a sample rate, shared read-only between the sources
// that play it (std::shared_ptr<const AudioClip>).
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
public:
    // Samples are floats in [-1, 1]; values outside are clamped, NaN and infinities
    // become 0. Throws std::invalid_argument for a sample rate outside 1..384000.
    AudioClip(std::string name, int sampleRate, std::vector<float> samples);

    static std::shared_ptr<const AudioClip> create(std::string name, int sampleRate,
                                                   std::vector<float> samples);
    // A clip as long as `clip` with no samples: what a device that only keeps time (the
    // silent backend) needs of a sound, without holding its samples.
    static std::shared_ptr<const AudioClip> timingOnly(const AudioClip& clip);
    // From signed 16-bit PCM (full scale 32767).
    static std::shared_ptr<const AudioClip> fromPcm16(std::string name, int sampleRate,
                                                      std::span<const std::int16_t> samples);

    const std::string& name() const { return name_; }
    int sampleRate() const { return sampleRate_; }
    int channels() const { return 1; }
    // Samples of the clip's length (also for a timing-only clip, which holds none).
    std::size_t sampleCount() const { return count_; }
    // The samples; empty for a timing-only clip.
    const std::vector<float>& samples() const { return samples_; }
    bool hasSamples() const { return samples_.size() == count_; }
    // Length in seconds.
    float length() const { return static_cast<float>(count_) / static_cast<float>(sampleRate_); }
    // Largest absolute sample value.
    float peak() const;
    std::vector<std::int16_t> toPcm16() const;

private:
    std::string name_;
    int sampleRate_;
    std::vector<float> samples_;
    std::size_t count_ = 0;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace engine
