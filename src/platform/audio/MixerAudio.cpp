/*
 * Plays clips of mono samples through an SDL audio device. The game's thread owns channels_, and
 * the voice at the same index in voices_ is what mix reads and advances on the device's thread, so
 * a voice of the running device is touched only between lock and unlock. chunkFor resamples and
 * converts a clip once, and a playing voice points straight into those stored bytes, which is why
 * eraseChunk silences such voices before the bytes go. open has to succeed before a channel can be
 * allocated, and close ends the device's thread before it frees what that thread was reading.
 */
#include "platform/audio/MixerAudio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

namespace {
constexpr int kOutputRate = 44100;
constexpr int kOutputChannels = 2;
constexpr int kBufferFrames = 1024;
constexpr int kMaxChannels = 512;
constexpr int kFirstChannels = 8;
constexpr int kFullVolume = SDL_MIX_MAXVOLUME;  // 128
bool g_deviceInUse = false;  // one device for the game; only one MixerAudio may hold it

// Works in double, so a long clip cannot overflow the product, and rounds to the nearest count:
// 1001 samples from 48000 to 44100 Hz are 919.67, giving 920. fromRate is the divisor and must not
// be 0.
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
            // The weights 9/16 and -1/16 are the general cubic further down taken at t = 0.5. The
            // curve can overshoot its inputs, hence the clamp: neighbours 0, 1, 1, 0 give 18/16 =
            // 1.125, emitted as 1.
            emit(std::clamp((9.0f * (s[i] + p2) - (p0 + p3)) * 0.0625f, -1.0f, 1.0f));
        }
        return;
    }
    const auto edge = [&](std::ptrdiff_t i) { return s[std::clamp<std::ptrdiff_t>(i, 0, n - 1)]; };
    const std::size_t outCount = resampledCount(in.size(), fromRate, toRate);
    const double step = static_cast<double>(fromRate) / toRate;
    double pos = 0;
    // pos is the place in the input. From 22050 to 48000 Hz the step is 0.459375, so output 3 sits
    // at 1.378: between samples 1 and 2, with t = 0.378.
    for (std::size_t j = 0; j < outCount; ++j, pos += step) {
        const auto i = static_cast<std::ptrdiff_t>(pos);
        const float t = static_cast<float>(pos - static_cast<double>(i));
        float p0, p1, p2, p3;
        // The cubic needs one sample before and two after i. Inside the clip they are read
        // directly; near the ends edge clamps the index so that nothing outside the array is read.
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

// A clip in the device's format.
struct MixerAudio::Converted {
    // Weak, so that holding converted bytes does not keep the clip alive, and chunkFor can tell a
    // live clip from a dead one at the same address.
    std::weak_ptr<const AudioClip> clip;
    // Voices hold raw pointers into this buffer, so it must not be resized once the chunk is
    // stored.
    std::vector<Uint8> pcm;
};

// Each frame first lets the gain recover a little, then lowers it if the frame's peak would still
// pass the limit. One gain serves all channels of a frame, which keeps their balance.
void MixerAudio::limit(float* samples, int frames, int channels, int rate, float& gain) {
    if (!samples || frames <= 0 || channels <= 0) return;
    // The share of the missing gain regained per frame. At 44100 Hz the time constant is 3528
    // frames, after which about 63% of a drop has been made up if no new peak intervenes.
    const float recovery = 1.0f - std::exp(-1.0f / (0.08f * static_cast<float>(std::max(rate, 1))));
    // A NaN gain would survive the recovery step and fail the comparison below, spoiling every
    // later block, so unusable values start over at 1.
    if (!std::isfinite(gain) || gain > 1.0f || gain <= 0.0f) gain = 1.0f;
    for (int f = 0; f < frames; ++f) {
        float* frame = samples + static_cast<std::ptrdiff_t>(f) * channels;
        float peak = 0;
        for (int c = 0; c < channels; ++c) {
            // Done before the peak is taken: an infinite sample would otherwise force the gain to
            // 0 and turn into NaN when multiplied by it.
            if (!std::isfinite(frame[c])) frame[c] = 0;
            peak = std::max(peak, std::fabs(frame[c]));
        }
        gain += (1.0f - gain) * recovery;
        // A peak of 1.782 at gain 1 sets the gain to 0.5, and the frame leaves at exactly 0.891.
        // The clamp below catches rounding.
        if (peak * gain > kLimitLevel) gain = kLimitLevel / peak;
        for (int c = 0; c < channels; ++c) frame[c] = std::clamp(frame[c] * gain, -kLimitLevel, kLimitLevel);
    }
}

MixerAudio::MixerAudio() = default;

MixerAudio::~MixerAudio() { close(); }

// While this is held SDL does not run mixCallback. Without a device there is no such thread, and
// both calls do nothing.
void MixerAudio::lock() const {
    if (device_) SDL_LockAudioDevice(device_);
}

void MixerAudio::unlock() const {
    if (device_) SDL_UnlockAudioDevice(device_);
}

void MixerAudio::mixCallback(void* self, Uint8* stream, int bytes) { static_cast<MixerAudio*>(self)->mix(stream, bytes); }

// The device's thread: every channel in order adds its next bytes at its volume; a
// looping one starts over within the same block, as often as it needs to fill it.
void MixerAudio::mix(Uint8* stream, int bytes) {
    // The voices are added onto the block, so it has to start as silence.
    std::memset(stream, silence_, static_cast<std::size_t>(bytes));
    const auto len = static_cast<std::uint32_t>(std::max(bytes, 0));
    for (Voice& v : voices_) {
        // Nothing left means silent. A looping voice does not arrive here with 0, because it is
        // rewound at the end of the block that used it up.
        if (v.left == 0) continue;
        std::uint32_t index = 0;
        while (v.left > 0 && index < len) {
            const std::uint32_t n = std::min(v.left, len - index);
            SDL_MixAudioFormat(stream + index, v.at, format_, n, v.volume);
            v.at += n;
            v.left -= n;
            index += n;
        }
        // A loop of 1000 bytes with 300 left fills a 2048-byte block with 300, 1000 and 748 bytes,
        // leaving 252 for the next. A length of 0 would never end this loop; chunkFor keeps that
        // out by refusing empty results.
        while (v.loop && index < len) {
            const std::uint32_t n = std::min(v.length, len - index);
            SDL_MixAudioFormat(stream + index, v.start, format_, n, v.volume);
            v.at = v.start + n;
            v.left = v.length - n;
            index += n;
        }
        // Reached when the clip ended exactly on the block's edge; without the rewind the check at
        // the top would skip the voice from then on.
        if (v.left == 0 && v.loop) {
            v.at = v.start;
            v.left = v.length;
        }
    }
    // Bytes become frames: 8192 bytes are 2048 floats, or 1024 stereo frames.
    if (format_ == AUDIO_F32SYS)
        limit(reinterpret_cast<float*>(stream), bytes / static_cast<int>(sizeof(float)) / deviceChannels_,
              deviceChannels_, rate_, limiterGain_);
}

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
    // Float output: the mix sums without clamping, so the limiter sees the true sum.
    SDL_AudioSpec want{};
    want.freq = kOutputRate;
    want.format = AUDIO_F32SYS;
    want.channels = kOutputChannels;
    want.samples = kBufferFrames;
    want.callback = &MixerAudio::mixCallback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // The rate and channel count may differ from the request and are taken from have below. The
    // format is not among the allowed changes, so SDL converts behind the callback if the hardware
    // wants another one.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                  SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (device_ == 0 || have.freq <= 0 || have.channels == 0) {
        // The message is read before the clean-up calls, which could replace it.
        error_ = SDL_GetError();
        if (device_) SDL_CloseAudioDevice(device_);
        device_ = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        ownsSubsystem_ = false;
        return false;
    }
    rate_ = have.freq;
    format_ = have.format;
    deviceChannels_ = have.channels;
    silence_ = have.silence;
    limiterGain_ = 1.0f;
    channels_.assign(static_cast<std::size_t>(kFirstChannels), Channel{});
    voices_.assign(static_cast<std::size_t>(kFirstChannels), Voice{});
    open_ = true;
    g_deviceInUse = true;
    error_.clear();
    // SDL opens a device paused, so the callback first runs here, after the format, the limiter's
    // gain and the voices are set.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void MixerAudio::close() {
    if (!open_) return;
    SDL_CloseAudioDevice(device_);  // the device's thread has ended when this returns
    device_ = 0;
    voices_.clear();
    channels_.clear();
    chunks_.clear();
    // SDL may already have been shut down as a whole by the time this runs, in which case there is
    // no audio subsystem left to quit.
    if (ownsSubsystem_ && SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    ownsSubsystem_ = false;
    open_ = false;
    g_deviceInUse = false;
}

void MixerAudio::setPaused(bool paused) {
    // A paused device's thread stops asking for samples: no mixing, positions held.
    if (open_) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

// The pointer goes into channels_ and is invalid once allocateChannel grows that vector, so it
// must not be kept across calls. Null covers a closed device, an index out of range and a channel
// that is not allocated.
MixerAudio::Channel* MixerAudio::find(int channel) {
    if (!open_ || channel < 0 || channel >= static_cast<int>(channels_.size())) return nullptr;
    Channel& c = channels_[static_cast<std::size_t>(channel)];
    return c.allocated ? &c : nullptr;
}

const MixerAudio::Channel* MixerAudio::find(int channel) const {
    return const_cast<MixerAudio*>(this)->find(channel);
}

// Hands out the lowest free index and grows both vectors only when none is free. Returns -1 when
// closed or at the maximum.
int MixerAudio::allocateChannel() {
    if (!open_) return -1;
    for (std::size_t i = 0; i < channels_.size(); ++i)
        if (!channels_[i].allocated) {
            channels_[i] = Channel{};
            channels_[i].allocated = true;
            lock();
            // A reused voice still carries the volume of its former owner.
            voices_[i].volume = kFullVolume;
            unlock();
            return static_cast<int>(i);
        }
    // Doubles the count: 8, 16, 32 and so on up to 512. At 512 want no longer exceeds the size,
    // and the request fails.
    const int want = std::min(kMaxChannels, std::max(16, static_cast<int>(channels_.size()) * 2));
    if (want <= static_cast<int>(channels_.size())) {
        error_ = "no free mixer channel";
        return -1;
    }
    const std::size_t index = channels_.size();
    // Growing may move the array that mix is walking through, so it waits for the lock. channels_
    // is not read by the device's thread and needs none.
    lock();
    voices_.resize(static_cast<std::size_t>(want));
    unlock();
    channels_.resize(static_cast<std::size_t>(want));
    channels_[index].allocated = true;
    return static_cast<int>(index);
}

// Freeing an unknown or already freed channel does nothing, as find returns null for it.
void MixerAudio::freeChannel(int channel) {
    Channel* c = find(channel);
    if (!c) return;
    lock();
    voices_[static_cast<std::size_t>(channel)].left = 0;
    voices_[static_cast<std::size_t>(channel)].loop = false;
    unlock();
    *c = Channel{};
}

// A converted clip goes: the channels still sounding it stop first.
void MixerAudio::eraseChunk(const Converted& chunk) {
    // A voice belongs to the chunk if it starts at its first byte. The volume is kept because it
    // belongs to the channel, not to the clip.
    lock();
    for (Voice& v : voices_)
        if (v.start == chunk.pcm.data()) {
            v = Voice{nullptr, 0, nullptr, 0, false, v.volume};
        }
    unlock();
}

void MixerAudio::dropDeadChunks() {
    for (auto it = chunks_.begin(); it != chunks_.end();) {
        if (it->second->clip.expired()) {
            // The voices must let go of the bytes before the erase frees them.
            eraseChunk(*it->second);
            it = chunks_.erase(it);
        } else {
            ++it;
        }
    }
}

// Returns the clip's converted bytes, making them on first use. Null means there is nothing to
// play: an empty clip, one too short to give a frame, or a failed conversion, which also sets
// error_.
const MixerAudio::Converted* MixerAudio::chunkFor(const AudioClipPtr& clip) {
    auto it = chunks_.find(clip.get());
    if (it != chunks_.end()) {
        // The key is only an address, which a new clip can take over after the old one died. An
        // expired pointer locks to null and so never equals the clip asked for.
        if (it->second->clip.lock() == clip) return it->second.get();
        eraseChunk(*it->second);  // an old clip that lived at the same address
        chunks_.erase(it);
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
                // The cast cuts towards zero, so half a step is added away from zero first: 0.5
                // gives 16384 and -0.5 gives -16384.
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
        // SDL converts in place and may need more room than the input takes at intermediate
        // stages; len_mult is the factor for the buffer.
        const std::size_t mult = static_cast<std::size_t>(std::max(1, cvt.len_mult));
        // The byte count goes into SDL's int length, so it is checked before the cast, by division
        // so that the product cannot overflow.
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
    // A voice counts its bytes in 32 bits.
    if (outBytes > UINT32_MAX) {
        error_ = "clip too long";
        return nullptr;
    }
    // Only whole frames are kept, or a loop would shift the channels at its seam. With 8-byte
    // stereo float frames, 1003 bytes become 1000.
    const std::size_t frame = static_cast<std::size_t>(SDL_AUDIO_BITSIZE(format_) / 8 * deviceChannels_);
    outBytes -= outBytes % std::max<std::size_t>(1, frame);
    converted->pcm.resize(outBytes);
    if (outBytes == 0) return nullptr;
    // The pointer stays good after the move and when the map rehashes, since the map holds a
    // pointer to the chunk, not the chunk itself.
    const Converted* chunk = converted.get();
    chunks_[clip.get()] = std::move(converted);
    return chunk;
}

void MixerAudio::preload(const AudioClipPtr& clip) {
    if (open_ && clip) chunkFor(clip);
}

void MixerAudio::play(int channel, const AudioClipPtr& clip, bool loop) {
    Channel* c = find(channel);
    if (!c) return;
    Voice& v = voices_[static_cast<std::size_t>(channel)];
    // The old sound stops first, and the conversion then runs without the lock so that the
    // device's thread is not held up by it. If there is no clip or no chunk, the channel is left
    // silent.
    lock();
    v.left = 0;
    v.loop = false;
    unlock();
    c->clip.reset();
    if (!clip) return;
    const Converted* chunk = chunkFor(clip);
    if (!chunk) return;
    // All fields change under one lock, so mix cannot pair the new start with an old length.
    lock();
    v.start = v.at = chunk->pcm.data();
    v.length = v.left = static_cast<std::uint32_t>(chunk->pcm.size());
    v.loop = loop;
    unlock();
    c->clip = clip;
    c->loop = loop;
    c->startedAt = std::chrono::steady_clock::now();
}

void MixerAudio::stop(int channel) {
    if (Channel* c = find(channel)) {
        lock();
        voices_[static_cast<std::size_t>(channel)].left = 0;
        voices_[static_cast<std::size_t>(channel)].loop = false;
        unlock();
        c->clip.reset();
    }
}

void MixerAudio::setVolume(int channel, float volume) {
    if (!find(channel)) return;
    // clamp would let a NaN through. Volume 0.5 becomes 64 of 128.
    const float v = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    lock();
    voices_[static_cast<std::size_t>(channel)].volume = static_cast<int>(std::lround(v * kFullVolume));
    unlock();
}

int MixerAudio::mixVolume(int channel) const {
    if (!open_ || channel < 0 || channel >= static_cast<int>(voices_.size())) return -1;
    lock();
    const int volume = voices_[static_cast<std::size_t>(channel)].volume;
    unlock();
    return volume;
}

bool MixerAudio::mixing(int channel) const {
    if (!open_ || channel < 0 || channel >= static_cast<int>(voices_.size())) return false;
    lock();
    const Voice& v = voices_[static_cast<std::size_t>(channel)];
    const bool sounding = v.left > 0 || v.loop;
    unlock();
    return sounding;
}

// The record alone is not enough: the clip stays set after a non-looping sound has run out, and
// only the voice shows that.
bool MixerAudio::isPlaying(int channel) const {
    const Channel* c = find(channel);
    return c && c->clip && mixing(channel);
}

// Measured by the clock since play, not by mixed bytes. 4.5 s into a looping 2 s clip gives 0.5; a
// non-looping clip is capped at its length and gives 0 once its voice has run out.
double MixerAudio::position(int channel) const {
    if (!isPlaying(channel)) return 0;
    const Channel* c = find(channel);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - c->startedAt).count();
    const double length = c->clip->length();
    if (length <= 0) return 0;
    return c->loop ? std::fmod(elapsed, length) : std::min(elapsed, length);
}

}  // namespace engine
