/*
 * Builds mono clips with finite samples in [-1, 1] and converts them from and to 16-bit PCM; the
 * factories all go through the constructor, which enforces that range.
 */
#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace engine {

AudioClip::AudioClip(std::string name, int sampleRate, std::vector<float> samples)
    : name_(std::move(name)), sampleRate_(sampleRate), samples_(std::move(samples)) {
    if (sampleRate <= 0 || sampleRate > 384000)
        throw std::invalid_argument("audio clip '" + name_ + "': bad sample rate " + std::to_string(sampleRate));
    // std::clamp would hand NaN back unchanged, so finiteness is tested first.
    for (float& s : samples_) s = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
    count_ = samples_.size();
}

std::shared_ptr<const AudioClip> AudioClip::timingOnly(const AudioClip& clip) {
    auto copy = std::make_shared<AudioClip>(clip.name_, clip.sampleRate_, std::vector<float>{});
    // Replaces the 0 counted from the empty sample list, so length() matches the source clip;
    // copying count_ also works when that clip is itself timing-only.
    copy->count_ = clip.count_;
    return copy;
}

std::shared_ptr<const AudioClip> AudioClip::create(std::string name, int sampleRate, std::vector<float> samples) {
    return std::make_shared<const AudioClip>(std::move(name), sampleRate, std::move(samples));
}

std::shared_ptr<const AudioClip> AudioClip::fromPcm16(std::string name, int sampleRate,
                                                      std::span<const std::int16_t> samples) {
    std::vector<float> f(samples.size());
    // -32768 gives about -1.00003, which the constructor clamps to -1, so toPcm16() returns it as
    // -32767.
    for (std::size_t i = 0; i < samples.size(); ++i) f[i] = static_cast<float>(samples[i]) / 32767.0f;
    return create(std::move(name), sampleRate, std::move(f));
}

float AudioClip::peak() const {
    float p = 0;
    for (float s : samples_) p = std::max(p, std::fabs(s));
    return p;
}

std::vector<std::int16_t> AudioClip::toPcm16() const {
    std::vector<std::int16_t> out(samples_.size());
    for (std::size_t i = 0; i < samples_.size(); ++i)
        out[i] = static_cast<std::int16_t>(std::lround(samples_[i] * 32767.0f));
    return out;
}

}  // namespace engine
