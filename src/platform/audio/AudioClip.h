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
    // From signed 16-bit PCM (full scale 32767).
    static std::shared_ptr<const AudioClip> fromPcm16(std::string name, int sampleRate,
                                                      std::span<const std::int16_t> samples);

    const std::string& name() const { return name_; }
    int sampleRate() const { return sampleRate_; }
    int channels() const { return 1; }
    std::size_t sampleCount() const { return samples_.size(); }
    const std::vector<float>& samples() const { return samples_; }
    // Length in seconds.
    float length() const { return static_cast<float>(samples_.size()) / static_cast<float>(sampleRate_); }
    // Largest absolute sample value.
    float peak() const;
    std::vector<std::int16_t> toPcm16() const;

private:
    std::string name_;
    int sampleRate_;
    std::vector<float> samples_;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace engine
