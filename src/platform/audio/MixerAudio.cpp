#include "platform/audio/MixerAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

namespace {
constexpr int kOutputRate = 44100;
constexpr int kOutputChannels = 2;
constexpr int kBufferFrames = 1024;
constexpr int kMaxChannels = 512;
bool g_deviceInUse = false;  // SDL_mixer has one device; only one MixerAudio may hold it

std::size_t resampledCount(std::size_t n, int fromRate, int toRate) {
    return static_cast<std::size_t>(std::llround(static_cast<double>(n) * toRate / static_cast<double>(fromRate)));
}

// Resamples mono audio with cubic (Catmull-Rom) interpolation, handing each output
// sample to emit. Past either end the edge sample repeats, so a looping clip that
// joins smoothly still joins smoothly.
template <class Emit>
void resample(const std::vector<float>& in, int fromRate, int toRate, Emit&& emit) {
    const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(in.size());
    if (n == 0) return;
    const float* s = in.data();
    if (fromRate == toRate) {
        for (float v : in) emit(v);
        return;
    }
    if (toRate == 2 * fromRate) {
        // Doubling (22050 Hz clips on a 44100 Hz device): every other sample is the
        // original, the ones between are the cubic midpoints.
        for (std::ptrdiff_t i = 0; i < n; ++i) {
            const float p0 = i >= 1 ? s[i - 1] : s[0];
            const float p2 = i + 1 < n ? s[i + 1] : s[n - 1];
            const float p3 = i + 2 < n ? s[i + 2] : s[n - 1];
            emit(s[i]);
            emit(std::clamp((9.0f * (s[i] + p2) - (p0 + p3)) * 0.0625f, -1.0f, 1.0f));
        }
        return;
    }
    const auto edge = [&](std::ptrdiff_t i) { return s[std::clamp<std::ptrdiff_t>(i, 0, n - 1)]; };
    const std::size_t outCount = resampledCount(in.size(), fromRate, toRate);
    const double step = static_cast<double>(fromRate) / toRate;
    double pos = 0;
    for (std::size_t j = 0; j < outCount; ++j, pos += step) {
        const auto i = static_cast<std::ptrdiff_t>(pos);
        const float t = static_cast<float>(pos - static_cast<double>(i));
        float p0, p1, p2, p3;
        if (i >= 1 && i + 2 < n) {
            p0 = s[i - 1], p1 = s[i], p2 = s[i + 1], p3 = s[i + 2];
        } else {
            p0 = edge(i - 1), p1 = edge(i), p2 = edge(i + 1), p3 = edge(i + 2);
        }
        const float a = -0.5f * p0 + 1.5f * p1 - 1.5f * p2 + 0.5f * p3;
        const float b = p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3;
        const float c = -0.5f * p0 + 0.5f * p2;
        emit(std::clamp(((a * t + b) * t + c) * t + p1, -1.0f, 1.0f));
    }
}
}  // namespace

// A clip in the device's format, and the mixer chunk that points into it.
struct MixerAudio::Converted {
    std::weak_ptr<const AudioClip> clip;
    std::vector<Uint8> pcm;
    Mix_Chunk* chunk = nullptr;
    ~Converted() {
        if (chunk) Mix_FreeChunk(chunk);  // also halts channels still playing it
    }
};

void MixerAudio::limit(float* samples, int frames, int channels, int rate, float& gain) {
    if (!samples || frames <= 0 || channels <= 0) return;
    const float recovery = 1.0f - std::exp(-1.0f / (0.08f * static_cast<float>(std::max(rate, 1))));
    if (!std::isfinite(gain) || gain > 1.0f || gain <= 0.0f) gain = 1.0f;
    for (int f = 0; f < frames; ++f) {
        float* frame = samples + static_cast<std::ptrdiff_t>(f) * channels;
        float peak = 0;
        for (int c = 0; c < channels; ++c) {
            if (!std::isfinite(frame[c])) frame[c] = 0;
            peak = std::max(peak, std::fabs(frame[c]));
        }
        gain += (1.0f - gain) * recovery;
        if (peak * gain > kLimitLevel) gain = kLimitLevel / peak;
        for (int c = 0; c < channels; ++c) frame[c] = std::clamp(frame[c] * gain, -kLimitLevel, kLimitLevel);
    }
}

MixerAudio::MixerAudio() = default;

MixerAudio::~MixerAudio() { close(); }

bool MixerAudio::open() {
    if (open_) return true;
    if (g_deviceInUse) {
        error_ = "the sound device is already open";
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error_ = SDL_GetError();
        return false;
    }
    ownsSubsystem_ = true;
    // Float output: the mixer sums without clamping, so the limiter sees the true sum.
    if (Mix_OpenAudio(kOutputRate, AUDIO_F32SYS, kOutputChannels, kBufferFrames) != 0) {
        error_ = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        ownsSubsystem_ = false;
        return false;
    }
    int rate = 0, channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&rate, &format, &channels) == 0 || rate <= 0 || channels <= 0) {
        error_ = Mix_GetError();
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        ownsSubsystem_ = false;
        return false;
    }
    rate_ = rate;
    format_ = format;
    deviceChannels_ = channels;
    limiterGain_ = 1.0f;
    if (format_ == AUDIO_F32SYS)
        Mix_SetPostMix(
            [](void* self, Uint8* stream, int bytes) {
                auto* mixer = static_cast<MixerAudio*>(self);
                const int frames = bytes / static_cast<int>(sizeof(float)) / mixer->deviceChannels_;
                limit(reinterpret_cast<float*>(stream), frames, mixer->deviceChannels_, mixer->rate_, mixer->limiterGain_);
            },
            this);
    const int existing = std::max(0, Mix_AllocateChannels(-1));
    channels_.assign(static_cast<std::size_t>(existing), Channel{});
    open_ = true;
    g_deviceInUse = true;
    error_.clear();
    return true;
}

void MixerAudio::close() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    Mix_SetPostMix(nullptr, nullptr);
    channels_.clear();
    chunks_.clear();  // frees the chunks while the mixer is still open
    Mix_CloseAudio();
    if (ownsSubsystem_ && SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    ownsSubsystem_ = false;
    open_ = false;
    g_deviceInUse = false;
}

MixerAudio::Channel* MixerAudio::find(int channel) {
    if (!open_ || channel < 0 || channel >= static_cast<int>(channels_.size())) return nullptr;
    Channel& c = channels_[static_cast<std::size_t>(channel)];
    return c.allocated ? &c : nullptr;
}

const MixerAudio::Channel* MixerAudio::find(int channel) const {
    return const_cast<MixerAudio*>(this)->find(channel);
}

int MixerAudio::allocateChannel() {
    if (!open_) return -1;
    for (std::size_t i = 0; i < channels_.size(); ++i)
        if (!channels_[i].allocated) {
            channels_[i] = Channel{};
            channels_[i].allocated = true;
            Mix_Volume(static_cast<int>(i), MIX_MAX_VOLUME);
            return static_cast<int>(i);
        }
    const int want = std::min(kMaxChannels, std::max(16, static_cast<int>(channels_.size()) * 2));
    if (want <= static_cast<int>(channels_.size())) {
        error_ = "no free mixer channel";
        return -1;
    }
    const int got = Mix_AllocateChannels(want);
    if (got <= static_cast<int>(channels_.size())) {
        error_ = "the mixer would not add channels";
        return -1;
    }
    const std::size_t index = channels_.size();
    channels_.resize(static_cast<std::size_t>(got));
    channels_[index].allocated = true;
    Mix_Volume(static_cast<int>(index), MIX_MAX_VOLUME);
    return static_cast<int>(index);
}

void MixerAudio::freeChannel(int channel) {
    Channel* c = find(channel);
    if (!c) return;
    Mix_HaltChannel(channel);
    *c = Channel{};
}

void MixerAudio::dropDeadChunks() {
    for (auto it = chunks_.begin(); it != chunks_.end();)
        it = it->second->clip.expired() ? chunks_.erase(it) : std::next(it);
}

Mix_Chunk* MixerAudio::chunkFor(const AudioClipPtr& clip) {
    auto it = chunks_.find(clip.get());
    if (it != chunks_.end()) {
        if (it->second->clip.lock() == clip) return it->second->chunk;
        chunks_.erase(it);  // an old clip that lived at the same address
    }
    dropDeadChunks();
    const std::vector<float>& samples = clip->samples();
    if (samples.empty()) return nullptr;
    const std::size_t frames = resampledCount(samples.size(), clip->sampleRate(), rate_);
    if (frames == 0) return nullptr;
    auto converted = std::make_unique<Converted>();
    converted->clip = clip;
    const std::size_t outChannels = static_cast<std::size_t>(deviceChannels_);
    std::size_t outBytes = 0;
    if (format_ == AUDIO_S16SYS || format_ == AUDIO_F32SYS) {
        // The usual device formats: resample straight into the device's frames, mono
        // copied to every channel.
        const bool s16 = format_ == AUDIO_S16SYS;
        const std::size_t capacity = frames * outChannels;
        outBytes = capacity * (s16 ? sizeof(Sint16) : sizeof(float));
        converted->pcm.resize(outBytes);
        std::size_t written = 0;
        if (s16) {
            auto* out = reinterpret_cast<Sint16*>(converted->pcm.data());
            resample(samples, clip->sampleRate(), rate_, [&](float v) {
                const auto q = static_cast<Sint16>(v * 32767.0f + (v >= 0 ? 0.5f : -0.5f));
                for (std::size_t c = 0; c < outChannels && written < capacity; ++c) out[written++] = q;
            });
        } else {
            auto* out = reinterpret_cast<float*>(converted->pcm.data());
            resample(samples, clip->sampleRate(), rate_, [&](float v) {
                for (std::size_t c = 0; c < outChannels && written < capacity; ++c) out[written++] = v;
            });
        }
        outBytes = written * (s16 ? sizeof(Sint16) : sizeof(float));
    } else {
        // Any other format: SDL converts the sample format and the channel count.
        std::vector<float> src;
        src.reserve(frames);
        resample(samples, clip->sampleRate(), rate_, [&](float v) { src.push_back(v); });
        SDL_AudioCVT cvt;
        if (SDL_BuildAudioCVT(&cvt, AUDIO_F32SYS, 1, rate_, format_, static_cast<Uint8>(deviceChannels_), rate_) < 0) {
            error_ = SDL_GetError();
            return nullptr;
        }
        const std::size_t inBytes = src.size() * sizeof(float);
        const std::size_t mult = static_cast<std::size_t>(std::max(1, cvt.len_mult));
        if (inBytes > static_cast<std::size_t>(INT32_MAX) / mult) {
            error_ = "clip too long";
            return nullptr;
        }
        converted->pcm.resize(inBytes * mult);
        std::memcpy(converted->pcm.data(), src.data(), inBytes);
        outBytes = inBytes;
        if (cvt.needed) {
            cvt.len = static_cast<int>(inBytes);
            cvt.buf = converted->pcm.data();
            if (SDL_ConvertAudio(&cvt) != 0) {
                error_ = SDL_GetError();
                return nullptr;
            }
            outBytes = static_cast<std::size_t>(cvt.len_cvt);
        }
    }
    if (outBytes > UINT32_MAX) {
        error_ = "clip too long";
        return nullptr;
    }
    const std::size_t frame = static_cast<std::size_t>(SDL_AUDIO_BITSIZE(format_) / 8 * deviceChannels_);
    outBytes -= outBytes % std::max<std::size_t>(1, frame);
    converted->pcm.resize(outBytes);
    if (outBytes == 0) return nullptr;
    converted->chunk = Mix_QuickLoad_RAW(converted->pcm.data(), static_cast<Uint32>(outBytes));
    if (!converted->chunk) {
        error_ = Mix_GetError();
        return nullptr;
    }
    Mix_Chunk* chunk = converted->chunk;
    chunks_[clip.get()] = std::move(converted);
    return chunk;
}

void MixerAudio::preload(const AudioClipPtr& clip) {
    if (open_ && clip) chunkFor(clip);
}

void MixerAudio::play(int channel, const AudioClipPtr& clip, bool loop) {
    Channel* c = find(channel);
    if (!c) return;
    Mix_HaltChannel(channel);
    c->clip.reset();
    if (!clip) return;
    Mix_Chunk* chunk = chunkFor(clip);
    if (!chunk) return;
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
        error_ = Mix_GetError();
        return;
    }
    c->clip = clip;
    c->loop = loop;
    c->startedAt = std::chrono::steady_clock::now();
}

void MixerAudio::stop(int channel) {
    if (Channel* c = find(channel)) {
        Mix_HaltChannel(channel);
        c->clip.reset();
    }
}

void MixerAudio::setVolume(int channel, float volume) {
    if (!find(channel)) return;
    const float v = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    Mix_Volume(channel, static_cast<int>(std::lround(v * MIX_MAX_VOLUME)));
}

bool MixerAudio::isPlaying(int channel) const {
    const Channel* c = find(channel);
    return c && c->clip && Mix_Playing(channel) != 0;
}

double MixerAudio::position(int channel) const {
    if (!isPlaying(channel)) return 0;
    const Channel* c = find(channel);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - c->startedAt).count();
    const double length = c->clip->length();
    if (length <= 0) return 0;
    return c->loop ? std::fmod(elapsed, length) : std::min(elapsed, length);
}

}  // namespace engine
