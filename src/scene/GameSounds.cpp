#include "scene/GameSounds.h"

#include <array>
#include <cmath>
#include <initializer_list>
#include <map>
#include <vector>

#include "platform/audio/Synth.h"

namespace glasspunch {

using engine::AudioClipPtr;
using engine::synth::Buffer;
using engine::synth::Envelope;
using engine::synth::midiToHz;
using engine::synth::Tone;
using engine::synth::Wave;

namespace {

// Peak level of the effects; the music sits lower so effects cut through it.
constexpr float kEffectPeak = 0.85f;
constexpr float kMusicPeak = 0.7f;

Tone tone(Wave wave, float hz, float duration, Envelope env, float gain = 1) {
    Tone t;
    t.wave = wave;
    t.frequency = hz;
    t.duration = duration;
    t.envelope = env;
    t.gain = gain;
    return t;
}

Tone noise(float duration, Envelope env, float gain, std::uint32_t seed) {
    Tone t = tone(Wave::Noise, 0, duration, env, gain);
    t.seed = seed;
    return t;
}

AudioClipPtr finish(Buffer& b, const char* name, float peak = kEffectPeak) {
    b.normalize(peak);
    b.fadeOut(0.004f);
    return b.toClip(name);
}

// Soft interface click: a rounded, falling blip with a muffled tick in front.
AudioClipPtr buttonClick(int rate) {
    Buffer b(rate, 0.07f);
    Tone body = tone(Wave::Triangle, 1250, 0.002f, Envelope::pluck(0.045f, 0.001f));
    body.frequencyEnd = 650;
    body.sweepTime = 0.03f;
    body.lowPass = 3500;
    b.add(body, 0);
    Tone tick = noise(0.001f, Envelope::pluck(0.006f, 0.0005f), 0.35f, 11);
    tick.lowPass = 3000;
    b.add(tick, 0);
    return finish(b, "buttonClick", 0.7f);
}

// Level-end fanfare: a brassy C major arpeggio rising to a held chord with a sparkle.
AudioClipPtr gameEndSound(int rate) {
    Buffer b(rate, 1.25f);
    const std::array<float, 4> arp{72, 76, 79, 84};  // C5 E5 G5 C6
    for (std::size_t i = 0; i < arp.size(); ++i) {
        const float at = 0.11f * static_cast<float>(i);
        Tone lead = tone(Wave::Saw, midiToHz(arp[i]), 0.1f, Envelope::adsr(0.006f, 0.08f, 0.55f, 0.06f, 0.5f), 0.5f);
        lead.lowPass = 5000;
        lead.lowPassEnd = 1800;
        b.add(lead, at);
        Tone body = tone(Wave::Square, midiToHz(arp[i]), 0.1f, Envelope::adsr(0.004f, 0.06f, 0.4f, 0.06f, 0.5f), 0.25f);
        body.duty = 0.3f;
        body.lowPass = 3000;
        b.add(body, at);
    }
    // Final chord, held and released to the end.
    const float chordAt = 0.44f;
    for (float note : {72.0f, 76.0f, 79.0f, 84.0f, 60.0f}) {
        Tone held = tone(Wave::Saw, midiToHz(note), 0.45f, Envelope::adsr(0.01f, 0.2f, 0.6f, 0.34f, 0.6f),
                         note < 70 ? 0.35f : 0.3f);
        held.lowPass = 4200;
        held.lowPassEnd = 1200;
        held.vibratoRate = 5.5f;
        held.vibratoDepth = 0.08f;
        b.add(held, chordAt);
    }
    // Sparkle on top of the chord.
    for (int i = 0; i < 5; ++i) {
        Tone bell = tone(Wave::Sine, midiToHz(96.0f + 3.0f * static_cast<float>(i % 3)), 0.002f,
                         Envelope::pluck(0.25f), 0.12f);
        b.add(bell, chordAt + 0.05f * static_cast<float>(i));
    }
    return finish(b, "gameEndSound");
}

// Good gate: two bright bell notes rising a fifth, each with a shimmering overtone.
AudioClipPtr blueSound(int rate) {
    Buffer b(rate, 0.5f);
    const std::array<float, 3> notes{84, 88, 91};  // C6 E6 G6
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const float at = 0.06f * static_cast<float>(i);
        const float hz = midiToHz(notes[i]);
        const float decay = i + 1 == notes.size() ? 0.38f : 0.16f;
        b.add(tone(Wave::Sine, hz, 0.002f, Envelope::pluck(decay), 0.6f), at);
        b.add(tone(Wave::Sine, hz * 2.0f, 0.002f, Envelope::pluck(decay * 0.5f), 0.2f), at);
        Tone edge = tone(Wave::Triangle, hz, 0.002f, Envelope::pluck(decay * 0.4f), 0.25f);
        b.add(edge, at);
    }
    return finish(b, "blueSound");
}

// Bad gate: a hollow, low "bonk" that falls, answered by a lower one.
AudioClipPtr redSound(int rate) {
    Buffer b(rate, 0.45f);
    struct Hit { float at, from, to, decay; };
    for (const Hit& h : {Hit{0.0f, 330, 220, 0.16f}, Hit{0.13f, 233, 140, 0.28f}}) {
        Tone body = tone(Wave::Square, h.from, 0.005f, Envelope::pluck(h.decay, 0.002f), 0.5f);
        body.frequencyEnd = h.to;
        body.sweepTime = h.decay;
        body.duty = 0.4f;
        body.lowPass = 1500;
        body.lowPassEnd = 500;
        b.add(body, h.at);
        Tone sub = tone(Wave::Sine, h.from * 0.5f, 0.005f, Envelope::pluck(h.decay, 0.002f), 0.6f);
        sub.frequencyEnd = h.to * 0.5f;
        sub.sweepTime = h.decay;
        b.add(sub, h.at);
    }
    return finish(b, "redSound");
}

// Upgrade: a rising, wobbling sweep under a rising run of sparkles.
AudioClipPtr levelUpSound(int rate) {
    Buffer b(rate, 0.75f);
    Tone rise = tone(Wave::Square, 300, 0.32f, Envelope::adsr(0.01f, 0.1f, 0.7f, 0.1f, 0.4f), 0.3f);
    rise.frequencyEnd = 1200;
    rise.duty = 0.25f;
    rise.vibratoRate = 18;
    rise.vibratoDepth = 0.6f;
    rise.lowPass = 4000;
    b.add(rise, 0);
    const std::array<float, 6> run{79, 84, 88, 91, 96, 100};  // G5 up to E7
    for (std::size_t i = 0; i < run.size(); ++i) {
        const float at = 0.05f + 0.07f * static_cast<float>(i);
        const float hz = midiToHz(run[i]);
        b.add(tone(Wave::Sine, hz, 0.002f, Envelope::pluck(0.22f), 0.35f), at);
        b.add(tone(Wave::Triangle, hz * 1.5f, 0.002f, Envelope::pluck(0.08f), 0.1f), at);
    }
    return finish(b, "levelUpSound");
}

// Jump into the ring: a springy "boing" that shoots up and wobbles as it fades.
AudioClipPtr inRingSound(int rate) {
    Buffer b(rate, 0.5f);
    Tone spring = tone(Wave::Triangle, 140, 0.3f, Envelope::adsr(0.004f, 0.3f, 0.2f, 0.15f, 0.5f), 0.8f);
    spring.frequencyEnd = 520;
    spring.sweepTime = 0.09f;
    spring.vibratoRate = 14;
    spring.vibratoDepth = 1.2f;
    spring.lowPass = 2500;
    b.add(spring, 0);
    Tone ping = tone(Wave::Sine, 280, 0.3f, Envelope::adsr(0.004f, 0.25f, 0.1f, 0.12f, 0.5f), 0.4f);
    ping.frequencyEnd = 1040;
    ping.sweepTime = 0.09f;
    ping.vibratoRate = 14;
    ping.vibratoDepth = 1.2f;
    b.add(ping, 0);
    return finish(b, "inRingSound");
}

// Punch: a saturated body thump that drops in pitch, led by a burst of noise.
AudioClipPtr punchSound(int rate) {
    Buffer b(rate, 0.32f);
    Tone body = tone(Wave::Sine, 160, 0.01f, Envelope::pluck(0.24f, 0.001f), 1.0f);
    body.frequencyEnd = 42;
    body.sweepTime = 0.14f;
    body.drive = 2.5f;
    b.add(body, 0);
    Tone smack = noise(0.004f, Envelope::pluck(0.045f, 0.0005f), 0.8f, 23);
    smack.lowPass = 4000;
    smack.lowPassEnd = 900;
    b.add(smack, 0);
    Tone knock = tone(Wave::Triangle, 420, 0.002f, Envelope::pluck(0.03f, 0.0005f), 0.35f);
    knock.frequencyEnd = 180;
    b.add(knock, 0);
    return finish(b, "punchSound");
}

// Glass pane shatters: a bright noise crack decaying into scattered high tinkles.
AudioClipPtr glassCrash(int rate) {
    Buffer b(rate, 0.85f);
    const float top = static_cast<float>(rate) * 0.45f;  // keep the tinkles below half the rate
    Tone crack = noise(0.01f, Envelope::pluck(0.35f, 0.001f), 0.9f, 41);
    crack.highPass = 1800;
    crack.lowPass = std::min(9000.0f, top);
    crack.lowPassEnd = std::min(4000.0f, top);
    b.add(crack, 0);
    Tone grit = noise(0.01f, Envelope::pluck(0.6f, 0.02f), 0.25f, 43);
    grit.frequency = std::min(3000.0f, top);  // coarser, sample-and-hold grit
    grit.highPass = 2500;
    b.add(grit, 0.02f);
    // Tinkles: inharmonic sine pairs at scattered times, as shards land.
    std::uint32_t r = 0x2545F491u;
    auto rnd = [&r] {
        r ^= r << 13;
        r ^= r >> 17;
        r ^= r << 5;
        return static_cast<float>(r % 10000) / 10000.0f;
    };
    for (int i = 0; i < 14; ++i) {
        const float at = 0.01f + 0.55f * rnd() * rnd() + 0.02f * static_cast<float>(i % 3);
        const float hz = std::min(2400.0f + 4200.0f * rnd(), top / 1.6f);
        const float decay = 0.05f + 0.15f * rnd();
        const float g = 0.22f * (1.0f - 0.04f * static_cast<float>(i));
        b.add(tone(Wave::Sine, hz, 0.001f, Envelope::pluck(decay, 0.0008f), g), at);
        b.add(tone(Wave::Sine, hz * 1.51f, 0.001f, Envelope::pluck(decay * 0.6f, 0.0008f), g * 0.5f), at);
    }
    return finish(b, "glassCrash");
}

// Tap of the tap frenzy: a tiny, sharp tick.
AudioClipPtr clickSound(int rate) {
    Buffer b(rate, 0.035f);
    Tone blip = tone(Wave::Square, 2000, 0.002f, Envelope::pluck(0.02f, 0.0008f), 0.5f);
    blip.frequencyEnd = 1500;
    blip.lowPass = 6000;
    b.add(blip, 0);
    Tone tick = noise(0.001f, Envelope::pluck(0.004f, 0.0003f), 0.5f, 7);
    tick.highPass = 3000;
    b.add(tick, 0);
    return finish(b, "clickSound", 0.75f);
}

// Giant hits the floor: a deep, heavy thud with a rumble.
AudioClipPtr floorSound(int rate) {
    Buffer b(rate, 0.6f);
    Tone body = tone(Wave::Sine, 95, 0.02f, Envelope::pluck(0.45f, 0.002f), 1.0f);
    body.frequencyEnd = 32;
    body.sweepTime = 0.3f;
    body.drive = 1.5f;
    b.add(body, 0);
    Tone rumble = noise(0.03f, Envelope::pluck(0.35f, 0.003f), 0.6f, 59);
    rumble.lowPass = 450;
    rumble.lowPassEnd = 120;
    b.add(rumble, 0);
    Tone slap = noise(0.002f, Envelope::pluck(0.03f, 0.0005f), 0.25f, 61);
    slap.lowPass = 1800;
    b.add(slap, 0);
    return finish(b, "floorSound");
}

// Whoosh: breathy noise swelling past, its colour rising, with a faint hum under it.
AudioClipPtr UUUSound(int rate) {
    Buffer b(rate, 0.7f);
    Tone air = noise(0.3f, Envelope::adsr(0.28f, 0.05f, 0.9f, 0.35f, 0.3f), 0.9f, 71);
    air.lowPass = 350;
    air.lowPassEnd = 2600;
    air.highPass = 150;
    b.add(air, 0);
    Tone hum = tone(Wave::Triangle, 220, 0.3f, Envelope::adsr(0.25f, 0.05f, 0.8f, 0.3f, 0.3f), 0.12f);
    hum.frequencyEnd = 330;
    hum.lowPass = 900;
    b.add(hum, 0);
    return finish(b, "UUUSound");
}

// Coin: the classic two-note ding, B5 then a ringing E6.
AudioClipPtr coinSound(int rate) {
    Buffer b(rate, 0.45f);
    Tone first = tone(Wave::Square, midiToHz(83), 0.06f, Envelope::adsr(0.001f, 0.02f, 0.8f, 0.01f), 0.35f);
    first.lowPass = 6000;
    b.add(first, 0);
    Tone second = tone(Wave::Square, midiToHz(88), 0.002f, Envelope::pluck(0.36f, 0.001f), 0.35f);
    second.lowPass = 6000;
    b.add(second, 0.07f);
    b.add(tone(Wave::Sine, midiToHz(100), 0.002f, Envelope::pluck(0.2f), 0.15f), 0.07f);
    return finish(b, "coinSound");
}

// In-game music: 8 bars at 128 bpm in C major (C G Am F, twice) with bass, off-beat
// chord stabs, a lead tune and light drums. Release tails of the last bar are folded
// back onto the first, so the loop joins without a seam.
AudioClipPtr gameInMusic(int rate) {
    constexpr float bpm = 128;
    constexpr float beat = 60.0f / bpm;
    constexpr int bars = 8;
    const float loopSeconds = bars * 4 * beat;
    Buffer b(rate, loopSeconds + 1.0f);
    const std::size_t loopSamples = b.sampleAt(loopSeconds);

    struct Chord { float root; std::array<float, 3> notes; };
    const std::array<Chord, 4> progression{{
        {36, {60, 64, 67}},  // C
        {31, {59, 62, 67}},  // G
        {33, {60, 64, 69}},  // Am
        {29, {60, 65, 69}},  // F
    }};

    // Drum voices, rendered once and mixed on every hit.
    Buffer kick(rate, 0.2f);
    {
        Tone k = tone(Wave::Sine, 150, 0.005f, Envelope::pluck(0.18f, 0.001f), 1.0f);
        k.frequencyEnd = 45;
        k.sweepTime = 0.07f;
        k.drive = 1.2f;
        kick.add(k, 0);
    }
    Buffer snare(rate, 0.16f);
    {
        Tone n = noise(0.004f, Envelope::pluck(0.14f, 0.001f), 0.7f, 5);
        n.highPass = 900;
        n.lowPass = 7000;
        snare.add(n, 0);
        Tone body = tone(Wave::Triangle, 220, 0.004f, Envelope::pluck(0.07f, 0.001f), 0.4f);
        body.frequencyEnd = 160;
        snare.add(body, 0);
    }
    Buffer hat(rate, 0.045f);
    {
        Tone h = noise(0.001f, Envelope::pluck(0.035f, 0.0005f), 0.5f, 3);
        h.highPass = std::min(6000.0f, static_cast<float>(rate) * 0.3f);
        hat.add(h, 0);
    }

    // Accompaniment voices of each chord, rendered once and mixed on every eighth.
    struct Voices { Buffer bassLow, bassHigh, stab; };
    std::vector<Voices> voices;
    for (const Chord& chord : progression) {
        auto bass = [&](float note) {
            Tone t = tone(Wave::Saw, midiToHz(note), beat * 0.38f, Envelope::adsr(0.004f, 0.08f, 0.6f, 0.05f, 0.5f), 0.42f);
            t.lowPass = 900;
            t.lowPassEnd = 350;
            return engine::synth::render(t, rate);
        };
        Tone stab = tone(Wave::Square, 0, beat * 0.22f, Envelope::adsr(0.003f, 0.06f, 0.4f, 0.06f, 0.5f), 0.1f);
        stab.duty = 0.35f;
        stab.lowPass = 2400;
        Buffer chordStab(rate, stab.totalLength());
        for (float n : chord.notes) {
            stab.frequency = midiToHz(n);
            chordStab.add(stab, 0);
        }
        voices.push_back({bass(chord.root), bass(chord.root + 12), std::move(chordStab)});
    }

    for (int bar = 0; bar < bars; ++bar) {
        const Voices& v = voices[static_cast<std::size_t>(bar % 4)];
        const float barStart = static_cast<float>(bar) * 4 * beat;
        for (int step = 0; step < 8; ++step) {  // eighth notes
            const float at = barStart + static_cast<float>(step) * beat * 0.5f;
            const bool offBeat = step % 2 == 1;
            b.mix(offBeat ? v.bassHigh : v.bassLow, at);  // root and octave bouncing
            if (offBeat) {
                b.mix(v.stab, at);
                b.mix(hat, at, 0.5f);
            } else {
                b.mix(kick, at, 0.9f);  // four on the floor
            }
            if (step == 2 || step == 6) b.mix(snare, at, 0.45f);
        }
    }

    // Lead tune: {beat, length in beats, MIDI note}.
    struct Note { float at, length, note; };
    const Note tune[] = {
        {0, 1, 76}, {1, 1, 79}, {2, 1, 84}, {3, 1, 79},                        // C
        {4, 1.5f, 86}, {5.5f, 0.5f, 83}, {6, 2, 79},                          // G
        {8, 1, 81}, {9, 1, 84}, {10, 1, 88}, {11, 1, 84},                     // Am
        {12, 1, 77}, {13, 1, 81}, {14, 1, 84}, {15, 0.5f, 81}, {15.5f, 0.5f, 79},  // F
        {16, 0.5f, 79}, {16.5f, 0.5f, 76}, {17, 1, 79}, {18, 2, 84},          // C
        {20, 1, 83}, {21, 1, 86}, {22, 1.5f, 91}, {23.5f, 0.5f, 89},          // G
        {24, 1, 88}, {25, 1, 86}, {26, 1, 84}, {27, 1, 81},                   // Am
        {28, 0.5f, 77}, {28.5f, 0.5f, 81}, {29, 1, 84}, {30, 1, 86}, {31, 1, 83},  // F, back to the top
    };
    // Each distinct note of the tune is rendered once, then mixed wherever it plays.
    std::map<std::pair<float, float>, Buffer> rendered;
    for (const Note& n : tune) {
        auto [it, fresh] = rendered.try_emplace({n.note, n.length}, rate, 0.0f);
        if (fresh) {
            Tone lead = tone(Wave::Square, midiToHz(n.note), n.length * beat * 0.85f,
                             Envelope::adsr(0.008f, 0.12f, 0.55f, 0.09f, 0.4f), 0.26f);
            lead.duty = 0.25f;
            lead.lowPass = 3800;
            lead.vibratoRate = 5.5f;
            lead.vibratoDepth = 0.12f;
            Tone shine = tone(Wave::Triangle, midiToHz(n.note + 12), n.length * beat * 0.6f,
                              Envelope::adsr(0.008f, 0.1f, 0.3f, 0.06f, 0.4f), 0.08f);
            it->second = Buffer(rate, lead.totalLength());
            it->second.add(lead, 0);
            it->second.add(shine, 0);
        }
        b.mix(it->second, n.at * beat);
    }

    b.foldLoop(loopSamples);
    // The narrow pulses of the lead and the stabs sit below zero on average; take that
    // offset out (a constant, so the loop still joins) before it costs headroom and
    // clicks wherever the music starts, stops or ducks.
    double sum = 0;
    for (float s : b.data()) sum += s;
    const float offset = b.size() ? static_cast<float>(sum / static_cast<double>(b.size())) : 0.0f;
    for (float& s : b.data()) s -= offset;
    b.normalize(kMusicPeak);
    return b.toClip("gameInMusic");
}

}  // namespace

GameSounds GameSounds::build(int sampleRate) {
    GameSounds s;
    s.buttonClick = glasspunch::buttonClick(sampleRate);
    s.gameEndSound = glasspunch::gameEndSound(sampleRate);
    s.blueSound = glasspunch::blueSound(sampleRate);
    s.redSound = glasspunch::redSound(sampleRate);
    s.levelUpSound = glasspunch::levelUpSound(sampleRate);
    s.inRingSound = glasspunch::inRingSound(sampleRate);
    s.punchSound = glasspunch::punchSound(sampleRate);
    s.glassCrash = glasspunch::glassCrash(sampleRate);
    s.clickSound = glasspunch::clickSound(sampleRate);
    s.floorSound = glasspunch::floorSound(sampleRate);
    s.UUUSound = glasspunch::UUUSound(sampleRate);
    s.coinSound = glasspunch::coinSound(sampleRate);
    s.gameInMusic = glasspunch::gameInMusic(sampleRate);
    return s;
}

std::vector<std::pair<std::string_view, AudioClipPtr>> GameSounds::all() const {
    return {
        {"buttonClick", buttonClick}, {"gameEndSound", gameEndSound}, {"blueSound", blueSound},
        {"redSound", redSound},       {"levelUpSound", levelUpSound}, {"inRingSound", inRingSound},
        {"punchSound", punchSound},   {"glassCrash", glassCrash},     {"clickSound", clickSound},
        {"floorSound", floorSound},   {"UUUSound", UUUSound},         {"coinSound", coinSound},
        {"gameInMusic", gameInMusic},
    };
}

AudioClipPtr GameSounds::byName(std::string_view name) const {
    for (auto& [n, clip] : all())
        if (n == name) return clip;
    return nullptr;
}

}  // namespace glasspunch
