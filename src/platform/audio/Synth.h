#pragma once
// Small synthesizer for the game's sounds: oscillators, ADSR envelopes, pitch sweeps
// and vibrato, one-pole filters, mixing, normalisation and seamless loops. Tones are
// rendered into a Buffer (mono floats) that becomes an AudioClip.
//
//   synth::Buffer b(22050, 0.5f);
//   synth::Tone t;
//   t.wave = synth::Wave::Square; t.frequency = 440; t.frequencyEnd = 880;
//   t.duration = 0.2f; t.envelope = synth::Envelope::pluck(0.3f);
//   b.add(t, 0.0f);
//   b.normalize(0.8f);
//   auto clip = b.toClip("blip");
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace engine::synth {

enum class Wave { Sine, Square, Saw, Triangle, Noise };

// Attack, decay and release in seconds, sustain as a level in [0, 1]. The note is
// held for its duration (attack, decay, then sustain), then releases. An envelope
// without sustain is struck: it always plays out its attack and decay, however short
// the note is held.
// curve in [0, 1] bends the decay and release from a straight line (0) towards a
// fast, exponential-like fall (1) that sounds struck rather than faded.
struct Envelope {
    float attack = 0.005f;
    float decay = 0.05f;
    float sustain = 0.8f;
    float release = 0.05f;
    float curve = 0;

    // Gain at t seconds after the note began, for a note held `held` seconds.
    float gain(float t, float held) const;
    // Seconds until silence for a note held `held` seconds (release included).
    float length(float held) const;
    // A struck sound: fast attack, falls to silence over `decaySeconds`.
    static Envelope pluck(float decaySeconds, float attackSeconds = 0.002f);
    static Envelope adsr(float a, float d, float s, float r, float curve = 0);
};

struct Tone {
    Wave wave = Wave::Sine;
    float frequency = 440;     // Hz at the start (for Noise: 0 = white, >0 = sample-and-hold rate)
    float frequencyEnd = 0;    // Hz at the end of the duration; 0 = no sweep
    float sweepTime = 0;       // seconds the sweep takes; 0 = the whole duration
    float duration = 0.1f;     // held time; the release follows
    float gain = 1;
    float duty = 0.5f;         // square pulse width, 0.05..0.95
    float vibratoRate = 0;     // Hz
    float vibratoDepth = 0;    // semitones
    float lowPass = 0;         // one-pole low-pass cutoff in Hz at the start; 0 = off
    float lowPassEnd = 0;      // cutoff at the end of the note; 0 = same as lowPass
    float highPass = 0;        // one-pole high-pass cutoff in Hz; 0 = off
    float drive = 0;           // soft saturation amount (tanh), 0 = clean
    std::uint32_t seed = 1;    // noise seed (sounds repeat exactly)
    Envelope envelope;

    // Seconds the tone lasts including its release.
    float totalLength() const { return envelope.length(duration); }
};

// Note frequency from a MIDI note number (69 = A4 = 440 Hz).
float midiToHz(float note);

class Buffer {
public:
    Buffer(int sampleRate, float seconds);
    int sampleRate() const { return rate_; }
    std::size_t size() const { return data_.size(); }
    float seconds() const { return static_cast<float>(data_.size()) / static_cast<float>(rate_); }
    std::vector<float>& data() { return data_; }
    const std::vector<float>& data() const { return data_; }
    std::size_t sampleAt(float seconds) const;

    // Renders the tone and adds it starting at `at` seconds (what falls past the end is
    // dropped; the buffer does not grow).
    void add(const Tone& tone, float at);
    // Adds another buffer (same rate) scaled by gain, starting at `at` seconds.
    void mix(const Buffer& other, float at, float gain = 1);
    // Filters the whole buffer.
    void lowPass(float cutoffHz);
    void highPass(float cutoffHz);
    void scale(float gain);
    // Scales so the largest absolute sample is `peak`; a silent buffer stays silent.
    void normalize(float peak);
    float peak() const;
    // Fades the first/last seconds in/out linearly (removes clicks at the edges).
    void fadeIn(float seconds);
    void fadeOut(float seconds);
    // Cuts the buffer to `seconds` (never grows it).
    void truncate(float seconds);
    // Makes a seamless loop of `loopSamples` samples: everything after that point (the
    // release tails of the last notes) is added back onto the beginning, then cut.
    void foldLoop(std::size_t loopSamples);

    AudioClipPtr toClip(std::string name) const;

private:
    int rate_;
    std::vector<float> data_;
};

// Renders one tone on its own (length = tone.totalLength()).
Buffer render(const Tone& tone, int sampleRate);

}  // namespace engine::synth
