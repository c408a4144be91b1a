/*
 * Renders tones into mono float buffers, from which clips are made. Buffer::add() goes through
 * renderInto() and renderFiltered(), which pick a version of renderWave() for the wave shape and
 * filters, and that loop adds the samples to what the buffer already holds. Parameters are cleaned
 * as they are used: non-finite numbers get a fallback and the rest are clamped, so odd settings
 * yield a plain tone and not NaN. Buffer methods then shape the whole result in place, and the
 * order in which they are called matters, as each works on the output of the one before.
 */
#include "platform/audio/Synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace engine::synth {

namespace {

constexpr float kTwoPi = 6.283185307179586f;
constexpr int kTableBits = 12;
constexpr int kTableSize = 1 << kTableBits;
// Upper limit for buffer lengths and times; it keeps sample counts small enough for the integer
// conversions.
constexpr float kMaxSeconds = 600;

// One period of a sine, with a guard point for the interpolation.
const std::array<float, kTableSize + 1>& sineTable() {
    // Built once, on first use. The loop runs to kTableSize inclusive, as interpolation in the
    // last cell reads one entry beyond it.
    static const auto table = [] {
        std::array<float, kTableSize + 1> t{};
        for (int i = 0; i <= kTableSize; ++i) t[i] = std::sin(kTwoPi * static_cast<float>(i) / kTableSize);
        return t;
    }();
    return table;
}

// Sine of a phase in [0, 1).
inline float sineAt(const float* table, float phase) {
    // phase must stay below 1: at 1.0 the index would be 4096 and the read of i + 1 would leave
    // the table. A phase of 0.25 lands on entry 1024 exactly.
    const float x = phase * kTableSize;
    const int i = static_cast<int>(x);
    const float f = x - static_cast<float>(i);
    return table[i] + (table[i + 1] - table[i]) * f;
}

// Band-limited step correction around a discontinuity at phase 0.
inline float polyBlep(float t, float dt) {
    // Runs from -1 at the jump to 0 one step later, and on the other side from 0 up to 1 just
    // before the jump. Added to a square rising from -1 to 1, both sides meet at 0. With dt = 0
    // neither test holds, so nothing is divided by zero.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

float sane(float v, float fallback = 0) { return std::isfinite(v) ? v : fallback; }

inline float fall(float x, float curve) {
    // Goes from 1 to 0 while x goes from 0 to 1, blending a straight line with its fourth power.
    // At x = 0.5 a curve of 0 gives 0.5, and one of 0.6 gives 0.5 - 0.4375 * 0.6 = 0.2375.
    const float y = 1.0f - x;
    const float y2 = y * y;
    return y + (y2 * y2 - y) * curve;
}

// Cheap soft clip, close to tanh on [-3, 3].
inline float softClip(float x) {
    // The fraction reaches exactly 1 at x = 3 and would keep growing beyond it, so the input is
    // clamped there.
    x = std::clamp(x, -3.0f, 3.0f);
    const float x2 = x * x;
    return x * (27.0f + x2) / (27.0f + 9.0f * x2);
}

// Coefficient of a one-pole low-pass at cutoff Hz.
inline float onePole(float cutoff, float rate) {
    const float w = kTwoPi * std::max(cutoff, 1.0f) / rate;
    // Stays between 0 and 1 for any cutoff, which keeps the filter stable. 1000 Hz at 44100 Hz
    // gives w = 0.142 and a coefficient of about 0.125.
    return w / (1.0f + w);
}

// An envelope with its values cleaned and its divisions done in advance. The inverses are computed
// from the cleaned members, so those must stay declared first. A stage of zero length gets inverse
// 0, and the methods skip such a stage.
struct SanitizedEnvelope {
    float attack, decay, sustain, release, curve;
    float invAttack, invDecay, invRelease;
    explicit SanitizedEnvelope(const Envelope& e)
        : attack(std::max(0.0f, sane(e.attack))),
          decay(std::max(0.0f, sane(e.decay))),
          sustain(std::clamp(sane(e.sustain), 0.0f, 1.0f)),
          release(std::max(0.0f, sane(e.release))),
          curve(std::clamp(sane(e.curve), 0.0f, 1.0f)),
          invAttack(attack > 0 ? 1.0f / attack : 0.0f),
          invDecay(decay > 0 ? 1.0f / decay : 0.0f),
          invRelease(release > 0 ? 1.0f / release : 0.0f) {}

    // A struck envelope (no sustain) always plays out its attack and decay.
    float effectiveHeld(float held) const {
        // With attack 0.01, decay 0.3 and no sustain, a held time of 0.1 s is stretched to 0.31 s,
        // so the sound is not cut off in mid-decay.
        held = std::max(0.0f, sane(held));
        return sustain <= 0 ? std::max(held, attack + decay) : held;
    }
    float holdLevel(float t) const {
        if (t < attack) return t * invAttack;
        t -= attack;
        if (t < decay) return sustain + (1.0f - sustain) * fall(t * invDecay, curve);
        return sustain;
    }
    // t and held (already effective) in seconds; levelAtHeld = holdLevel(held).
    float gain(float t, float held, float levelAtHeld) const {
        // Written as a negation so that NaN also gives 0.
        if (!(t >= 0)) return 0;
        if (t < held) return holdLevel(t);
        // The release falls from the level reached at held, not from sustain, so a note let go
        // during its attack does not jump. With a release of 0 the inverse is 0 as well, which is
        // why the next line tests release itself.
        const float x = (t - held) * invRelease;
        if (release <= 0 || x >= 1) return 0;
        return levelAtHeld * fall(x, curve);
    }
};

struct Noise {
    std::uint32_t state;
    float next() {
        // Xorshift step: the same seed repeats the same noise, and a state of 0 would stay 0 for
        // good.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // The upper 24 bits fit a float exactly and are mapped to -1 up to just below 1.
        return static_cast<float>(state >> 8) * (2.0f / 16777216.0f) - 1.0f;
    }
};

// Adds the tone into out[0..count), sample 0 being the tone's start.
template <Wave W, bool LowPass, bool HighPass>
void renderWave(const Tone& tone, int rate, float* out, std::size_t count) {
    const SanitizedEnvelope env(tone.envelope);
    const float held = env.effectiveHeld(tone.duration);
    const float levelAtHeld = env.holdLevel(held);
    const float fs = static_cast<float>(rate);
    const float invFs = 1.0f / fs;
    const float nyquist = fs * 0.49f;
    const double wanted = std::ceil((static_cast<double>(held) + env.release) * fs);
    // The cap on wanted keeps the cast in range, and count cuts the tone at the end of the buffer.
    const std::size_t total = std::min(count, static_cast<std::size_t>(std::min(wanted, 1e9)));
    if (total == 0) return;

    const float* table = sineTable().data();
    const float gain = sane(tone.gain);
    const float duty = std::clamp(sane(tone.duty, 0.5f), 0.05f, 0.95f);

    // Pitch: exponential sweep from frequency to frequencyEnd over sweepTime.
    float freq = std::clamp(sane(tone.frequency), 0.0f, nyquist);
    const float freqEnd = std::clamp(sane(tone.frequencyEnd), 0.0f, nyquist);
    // An exponential sweep cannot start from or arrive at 0, so a zero at either end means
    // constant pitch.
    const bool sweeping = freqEnd > 0 && freq > 0 && freqEnd != freq;
    float sweepSeconds = std::min(sane(tone.sweepTime), kMaxSeconds);
    // Without a sweep time the sweep spans the held part of the tone, and at least one sample.
    if (sweepSeconds <= 0) sweepSeconds = std::max(held, invFs);
    const std::size_t sweepSamples = std::max<std::size_t>(1, static_cast<std::size_t>(sweepSeconds * fs));
    // Factor per sample. From 440 to 880 Hz over 22050 samples it is the 22050th root of 2, so the
    // pitch arrives after exactly that many steps.
    const float sweepRatio =
        sweeping ? static_cast<float>(std::pow(static_cast<double>(freqEnd) / freq, 1.0 / static_cast<double>(sweepSamples)))
                 : 1.0f;

    // Vibrato as a small multiplicative wobble of the pitch.
    const float vibDepth = std::clamp(sane(tone.vibratoDepth), -12.0f, 12.0f) * 0.057762265f;  // ln(2)/12
    const float vibStep = std::clamp(sane(tone.vibratoRate), 0.0f, nyquist) * invFs;
    float vibPhase = 0;

    // Filters: two cascaded one-pole stages each; a swept cutoff moves every 16 samples.
    const float lp0 = std::clamp(sane(tone.lowPass), 0.0f, fs);
    const float lp1 = sane(tone.lowPassEnd) > 0 ? std::min(sane(tone.lowPassEnd), fs) : lp0;
    const bool lowPass = lp0 > 0;
    // Factor per 16-sample block, so it must agree with kBlock below. It is spread over total, so
    // a tone cut short by the buffer still reaches its end cutoff, only faster.
    const float lpRatio16 =
        lowPass && lp1 != lp0
            ? static_cast<float>(std::pow(static_cast<double>(lp1) / lp0, 16.0 / static_cast<double>(total)))
            : 1.0f;
    float cutoff = lp0;
    float lpA = lowPass ? onePole(cutoff, fs) : 1.0f;
    float l1 = 0, l2 = 0;
    const float hp = std::clamp(sane(tone.highPass), 0.0f, fs);
    const bool highPass = hp > 0;
    const float hpA = highPass ? onePole(hp, fs) : 0.0f;
    float h1 = 0, h2 = 0;

    const float drive = std::clamp(sane(tone.drive), 0.0f, 100.0f);
    // Scales the clipped signal so that an input of 1 comes out as 1 again, whatever the drive.
    const float driveNorm = drive > 0 ? 1.0f / softClip(drive) : 1.0f;

    // Seed 0 is replaced, since the generator could never leave that state.
    Noise noise{tone.seed ? tone.seed : 0x9E3779B9u};
    float heldNoise = noise.next();

    // The envelope is exact at block edges and at its own corners, and linear in
    // between (its curves are smooth over a block), which keeps the loop cheap.
    constexpr std::size_t kBlock = 16;
    const float corners[] = {env.attack, env.attack + env.decay, held, held + env.release};
    float envGain[kBlock];

    float phase = 0;
    for (std::size_t start = 0; start < total; start += kBlock) {
        const std::size_t n = std::min(kBlock, total - start);
        const float t0 = static_cast<float>(static_cast<std::int64_t>(start)) * invFs;
        const float t1 = static_cast<float>(static_cast<std::int64_t>(start + n)) * invFs;
        bool corner = false;
        // A corner strictly inside a block would be smoothed away by the straight line, so such a
        // block is computed sample by sample. At 44100 Hz a corner at 1 ms is sample 44.1, inside
        // the block from 32 to 48. Corners on a block's edge need no care, as the edges are exact.
        for (float c : corners) corner |= c > t0 && c < t1;
        if (corner) {
            for (std::size_t j = 0; j < n; ++j)
                envGain[j] = env.gain(t0 + static_cast<float>(static_cast<int>(j)) * invFs, held, levelAtHeld) * gain;
        } else {
            const float g0 = env.gain(t0, held, levelAtHeld) * gain;
            // Divided by n and not by 16, because the last block may be shorter.
            const float step = (env.gain(t1, held, levelAtHeld) * gain - g0) / static_cast<float>(static_cast<int>(n));
            for (std::size_t j = 0; j < n; ++j) envGain[j] = g0 + step * static_cast<float>(static_cast<int>(j));
        }

        // Vibrato is slow: one pitch factor per block.
        float wobble = invFs;
        if (vibDepth != 0) {
            // First-order form of 2^(semitones / 12): a depth of one semitone peaks at 1.0578
            // instead of 1.0595. At the greatest depth the factor is still above 0, so the phase
            // never runs backwards.
            wobble *= 1.0f + vibDepth * sineAt(table, vibPhase);
            vibPhase += vibStep * static_cast<float>(static_cast<int>(n));
            vibPhase -= std::floor(vibPhase);
        }

        float* dst = out + start;
        for (std::size_t j = 0; j < n; ++j) {
            const float f = freq;
            // Staying below half a period per sample means one subtraction is enough to wrap the
            // phase, and the two correction zones of polyBlep() cannot overlap.
            const float dt = std::min(f * wobble, 0.49f);

            float s;
            if constexpr (W == Wave::Sine) {
                s = sineAt(table, phase);
            } else if constexpr (W == Wave::Square) {
                // p2 is the phase measured from the falling edge at duty: with duty 0.25 a phase
                // of 0.1 becomes 0.85. The rise at 0 and the fall at duty get corrections of
                // opposite sign.
                float p2 = phase - duty;
                if (p2 < 0) p2 += 1.0f;
                s = (phase < duty ? 1.0f : -1.0f) + polyBlep(phase, dt) - polyBlep(p2, dt);
            } else if constexpr (W == Wave::Saw) {
                // The saw drops from 1 to -1 at the wrap, so the correction is subtracted.
                s = 2.0f * phase - 1.0f - polyBlep(phase, dt);
            } else if constexpr (W == Wave::Triangle) {
                // Runs from -1 at phase 0 to 1 at 0.5 and back; there is no jump, so it needs no
                // correction.
                s = 1.0f - 4.0f * std::fabs(phase - 0.5f);
            } else {
                // At frequency 0 each sample is fresh noise. Otherwise one value is held for a
                // whole period, so 4410 Hz at a 44100 Hz rate changes it every 10 samples.
                s = f <= 0 ? noise.next() : heldNoise;
            }
            phase += dt;
            if (phase >= 1.0f) {
                phase -= 1.0f;
                if constexpr (W == Wave::Noise) heldNoise = noise.next();
            }
            // Once the sweep is over, the pitch stays where it arrived.
            if (sweeping && start + j < sweepSamples) freq *= sweepRatio;

            if constexpr (LowPass) {
                l1 += lpA * (s - l1);
                l2 += lpA * (l1 - l2);
                s = l2;
            }
            if constexpr (HighPass) {
                // h1 follows the low part of the signal, and taking it away leaves the highs; the
                // second stage repeats this on the result.
                h1 += hpA * (s - h1);
                s -= h1;
                h2 += hpA * (s - h2);
                s -= h2;
            }
            // Drive follows the filters, so the overtones it adds are not filtered. It precedes
            // the envelope, so the distortion does not thin out as the tone fades.
            if (drive > 0) s = softClip(s * drive) * driveNorm;
            dst[j] += s * envGain[j];
        }
        if (lpRatio16 != 1.0f) {
            cutoff *= lpRatio16;
            lpA = onePole(cutoff, fs);
        }
    }
}

template <Wave W>
void renderFiltered(const Tone& tone, int rate, float* out, std::size_t count) {
    // The same tests as in renderWave(), made once per tone, so that the sample loop carries no
    // code for filters that are off.
    const bool lp = sane(tone.lowPass) > 0, hp = sane(tone.highPass) > 0;
    if (lp && hp) renderWave<W, true, true>(tone, rate, out, count);
    else if (lp) renderWave<W, true, false>(tone, rate, out, count);
    else if (hp) renderWave<W, false, true>(tone, rate, out, count);
    else renderWave<W, false, false>(tone, rate, out, count);
}

void renderInto(const Tone& tone, int rate, float* out, std::size_t count) {
    switch (tone.wave) {
        case Wave::Sine: renderFiltered<Wave::Sine>(tone, rate, out, count); break;
        case Wave::Square: renderFiltered<Wave::Square>(tone, rate, out, count); break;
        case Wave::Saw: renderFiltered<Wave::Saw>(tone, rate, out, count); break;
        case Wave::Triangle: renderFiltered<Wave::Triangle>(tone, rate, out, count); break;
        case Wave::Noise: renderFiltered<Wave::Noise>(tone, rate, out, count); break;
    }
}

}  // namespace

// --- envelopes -----------------------------------------------------------------------

float Envelope::gain(float t, float held) const {
    // Uses the same cleaned values as the renderer, so the answer matches what is heard, apart
    // from the straight lines within blocks.
    const SanitizedEnvelope e(*this);
    const float h = e.effectiveHeld(held);
    return e.gain(t, h, e.holdLevel(h));
}

float Envelope::length(float held) const {
    const SanitizedEnvelope e(*this);
    // Includes the stretching of a struck envelope, so a tone's buffer has room for its full
    // decay.
    return e.effectiveHeld(held) + e.release;
}

Envelope Envelope::pluck(float decaySeconds, float attackSeconds) {
    Envelope e;
    e.attack = attackSeconds;
    e.decay = decaySeconds;
    // Sustain 0 marks the envelope as struck, which makes effectiveHeld() play out the decay
    // however short the note is. The level has then reached 0, so no release is needed.
    e.sustain = 0;
    e.release = 0;
    e.curve = 0.6f;
    return e;
}

Envelope Envelope::adsr(float a, float d, float s, float r, float curve) {
    Envelope e;
    // Values are stored as given; cleaning happens when the envelope is used.
    e.attack = a;
    e.decay = d;
    e.sustain = s;
    e.release = r;
    e.curve = curve;
    return e;
}

// Twelve notes double the frequency: 69 is 440 Hz and 81 is 880 Hz. A non-finite note counts as
// 69.
float midiToHz(float note) { return 440.0f * std::exp2((sane(note, 69) - 69.0f) / 12.0f); }

// --- buffers -------------------------------------------------------------------------

Buffer::Buffer(int sampleRate, float seconds) : rate_(sampleRate) {
    if (sampleRate < 1000 || sampleRate > 384000)
        throw std::invalid_argument("synth: sample rate " + std::to_string(sampleRate) + " out of range");
    // Negative and NaN lengths make an empty buffer, while an infinite one reaches the throw
    // below.
    if (!(seconds > 0)) seconds = 0;
    if (seconds > kMaxSeconds) throw std::invalid_argument("synth: a buffer longer than 600 s");
    data_.assign(static_cast<std::size_t>(std::lround(seconds * static_cast<float>(sampleRate))), 0.0f);
}

std::size_t Buffer::sampleAt(float seconds) const {
    if (!(seconds > 0)) return 0;
    // The cap keeps the product within a 32-bit long: 600 s at 384000 Hz is 230400000 samples.
    return static_cast<std::size_t>(std::lround(std::min(seconds, kMaxSeconds) * static_cast<float>(rate_)));
}

void Buffer::add(const Tone& tone, float at) {
    const std::size_t start = sampleAt(at);
    // The buffer never grows: a tone starting past the end is dropped, and one running over the
    // end is cut.
    if (start >= data_.size()) return;
    renderInto(tone, rate_, data_.data() + start, data_.size() - start);
}

void Buffer::mix(const Buffer& other, float at, float gain) {
    // Samples are added one to one without resampling, so different rates would change the pitch.
    if (other.rate_ != rate_) throw std::invalid_argument("synth: mixing buffers of different sample rates");
    const std::size_t start = sampleAt(at);
    if (start >= data_.size()) return;
    const std::size_t n = std::min(other.data_.size(), data_.size() - start);
    const float g = sane(gain);
    for (std::size_t i = 0; i < n; ++i) data_[start + i] += other.data_[i] * g;
}

void Buffer::lowPass(float cutoffHz) {
    // Zero, negative and NaN cutoffs leave the buffer unchanged.
    if (!(cutoffHz > 0)) return;
    const float a = onePole(cutoffHz, static_cast<float>(rate_));
    float l1 = 0, l2 = 0;
    for (float& s : data_) {
        // Two stages in a row, so the highs fall off twice as steeply as with one. Both start from
        // 0, as if silence came before the buffer.
        l1 += a * (s - l1);
        l2 += a * (l1 - l2);
        s = l2;
    }
}

void Buffer::highPass(float cutoffHz) {
    if (!(cutoffHz > 0)) return;
    const float a = onePole(cutoffHz, static_cast<float>(rate_));
    float h1 = 0, h2 = 0;
    for (float& s : data_) {
        h1 += a * (s - h1);
        s -= h1;
        h2 += a * (s - h2);
        s -= h2;
    }
}

void Buffer::scale(float gain) {
    // A non-finite gain counts as 0 and silences the buffer.
    const float g = sane(gain);
    for (float& s : data_) s *= g;
}

float Buffer::peak() const {
    float p = 0;
    for (float s : data_) p = std::max(p, std::fabs(s));
    return p;
}

void Buffer::normalize(float peakLevel) {
    const float p = peak();
    // Silence has no peak to scale by and is left alone. Otherwise a peak of 0.5 with a target of
    // 0.9 scales everything by 1.8.
    if (p <= 0 || !std::isfinite(p)) return;
    scale(std::clamp(sane(peakLevel), 0.0f, 1.0f) / p);
}

void Buffer::fadeIn(float seconds) {
    const std::size_t n = std::min(sampleAt(seconds), data_.size());
    // Over 4 samples the factors are 0, 0.25, 0.5 and 0.75; the next sample is already at full
    // level.
    for (std::size_t i = 0; i < n; ++i) data_[i] *= static_cast<float>(i) / static_cast<float>(n);
}

void Buffer::fadeOut(float seconds) {
    const std::size_t n = std::min(sampleAt(seconds), data_.size());
    const std::size_t base = data_.size() - n;
    // Mirror of fadeIn(): 0.75, 0.5, 0.25 and 0, so the last sample is exactly silent.
    for (std::size_t i = 0; i < n; ++i) data_[base + i] *= static_cast<float>(n - 1 - i) / static_cast<float>(n);
}

void Buffer::truncate(float seconds) {
    const std::size_t n = sampleAt(seconds);
    // Only ever shortens; a longer time changes nothing.
    if (n < data_.size()) data_.resize(n);
}

void Buffer::foldLoop(std::size_t loopSamples) {
    if (loopSamples == 0) {
        data_.clear();
        return;
    }
    // A shorter buffer is padded with silence, so the result is exactly loopSamples long.
    if (data_.size() < loopSamples) data_.resize(loopSamples, 0.0f);
    // Whatever rings on past the loop point is added to the loop's start, where it would sound on
    // repeat. With 10 samples and a loop of 4, samples 4 to 7 land on 0 to 3, and 8 and 9 on 0 and
    // 1.
    for (std::size_t i = loopSamples; i < data_.size(); ++i) data_[i % loopSamples] += data_[i];
    data_.resize(loopSamples);
}

AudioClipPtr Buffer::toClip(std::string name) const { return AudioClip::create(std::move(name), rate_, data_); }

Buffer render(const Tone& tone, int sampleRate) {
    // The buffer is sized from the tone itself, and its constructor throws for a rate or length
    // out of range.
    Buffer b(sampleRate, tone.totalLength());
    b.add(tone, 0);
    return b;
}

}  // namespace engine::synth
