// The synthesizer: envelopes, oscillators, sweeps, filters, mixing and loops; and clips.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/Synth.h"

using namespace engine;
using namespace engine::synth;

namespace {

// One second is kRate samples, so the tests write times as fractions of it: kRate / 10 is the
// index at 0.1 s.
constexpr int kRate = 44100;

// Frequency estimated from sign changes over samples [from, to).
float zeroCrossingHz(const std::vector<float>& s, std::size_t from, std::size_t to, int rate) {
    int crossings = 0;
    // Zero counts as positive, so silence gives no crossings. The range must not be empty and must
    // end within the samples.
    for (std::size_t i = from + 1; i < to; ++i) crossings += (s[i - 1] < 0) != (s[i] < 0);
    // A wave changes sign twice per cycle, hence the half. At 441 Hz, 35280 samples (0.8 s) hold
    // about 705 changes, which gives 705 * 0.5 * 44100 / 35280 = 440.6.
    return crossings * 0.5f * rate / static_cast<float>(to - from);
}

// Leaving out the end, or passing 0 for it, measures up to the last sample. The range must hold at
// least one sample, since the sum is divided by its length.
float rms(const std::vector<float>& s, std::size_t from = 0, std::size_t to = 0) {
    if (to == 0) to = s.size();
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += s[i] * s[i];
    return static_cast<float>(std::sqrt(sum / static_cast<double>(to - from)));
}

Tone steady(Wave wave, float hz, float seconds = 1.0f) {
    Tone t;
    t.wave = wave;
    t.frequency = hz;
    t.duration = seconds;
    // Full sustain with 5 ms edges keeps the level constant for nearly the whole note, so pitch
    // and loudness can be measured without the envelope getting in the way.
    t.envelope = Envelope::adsr(0.005f, 0, 1, 0.005f);
    return t;
}

TEST(Envelope, FollowsAttackDecaySustainRelease) {
    // Arguments are attack, decay, sustain level and release. Held for 1 s, the gain is halfway
    // from 1 to 0.5 at t = 0.2, so 0.75, and half the release is gone at t = 1.2, so 0.25.
    // Released at 0.05 it starts from 0.5, and 0.2 s of the 0.4 s release later it is 0.25 as
    // well.
    const Envelope e = Envelope::adsr(0.1f, 0.2f, 0.5f, 0.4f);
    struct Case {
        float t, held, gain;
    };
    const Case cases[] = {
        {0.0f, 1.0f, 0.0f},  {0.05f, 1.0f, 0.5f}, {0.1f, 1.0f, 1.0f},  {0.2f, 1.0f, 0.75f},
        {0.3f, 1.0f, 0.5f},  {0.8f, 1.0f, 0.5f},  {1.2f, 1.0f, 0.25f}, {1.4f, 1.0f, 0.0f},
        {-1.0f, 1.0f, 0.0f}, {9.0f, 1.0f, 0.0f},
        {0.05f, 0.05f, 0.5f}, {0.25f, 0.05f, 0.25f},  // released during the attack, from where it got to
    };
    for (const Case& c : cases) EXPECT_NEAR(e.gain(c.t, c.held), c.gain, 1e-4f) << "t=" << c.t << " held=" << c.held;
    EXPECT_NEAR(e.length(1.0f), 1.4f, 1e-6f);
}

TEST(Envelope, StruckEnvelopePlaysOutHoweverShortTheNote) {
    const Envelope e = Envelope::pluck(0.3f, 0.01f);
    // With a hold time of zero the length is still the two times added, 0.3 + 0.01, so a very
    // short note is not cut off.
    EXPECT_NEAR(e.length(0.0f), 0.31f, 1e-5f);
    EXPECT_GT(e.gain(0.15f, 0.0f), 0.05f);
    EXPECT_EQ(e.gain(0.32f, 0.0f), 0.0f);
    // The curve makes it fall faster than a straight line.
    Envelope straight = e;
    straight.curve = 0;
    EXPECT_LT(e.gain(0.1f, 0), straight.gain(0.1f, 0));
}

// Carries the wave as the test parameter. The instantiated suite is named Waves/Oscillator, so the
// plain Oscillator tests further down do not clash with this fixture.
class Oscillator : public ::testing::TestWithParam<Wave> {};

TEST_P(Oscillator, RunsAtTheRequestedPitchWithinFullScale) {
    for (float hz : {110.0f, 441.0f, 2000.0f}) {
        const Buffer b = render(steady(GetParam(), hz), kRate);
        // Only the middle 80 percent is measured, away from the fades at both ends. The tolerance
        // is 2 percent plus 2 Hz: 4.2 Hz at 110 and 42 Hz at 2000.
        EXPECT_NEAR(zeroCrossingHz(b.data(), kRate / 10, kRate * 9 / 10, kRate), hz, hz * 0.02f + 2) << hz;
        EXPECT_LE(b.peak(), 1.1f);  // band-limited edges may overshoot a little
        // A full-scale sine has an rms of about 0.71 and a saw or triangle about 0.58, so this
        // bound catches a wave that is silent or far too quiet.
        EXPECT_GT(rms(b.data()), 0.3f);
    }
}

// The lambda supplies the test name suffixes, which must be unique and made of letters, digits or
// underscores. A new wave in the list needs its own case below, or it is called "other".
INSTANTIATE_TEST_SUITE_P(Waves, Oscillator, ::testing::Values(Wave::Sine, Wave::Square, Wave::Saw, Wave::Triangle),
                         [](const auto& info) {
                             switch (info.param) {
                                 case Wave::Sine: return "sine";
                                 case Wave::Square: return "square";
                                 case Wave::Saw: return "saw";
                                 case Wave::Triangle: return "triangle";
                                 default: return "other";
                             }
                         });

TEST(Oscillator, NoiseIsBroadbandAndRepeatsFromItsSeed) {
    Tone t = steady(Wave::Noise, 0);
    const Buffer a = render(t, kRate);
    const Buffer same = render(t, kRate);
    t.seed = 99;
    const Buffer other = render(t, kRate);
    EXPECT_EQ(a.data(), same.data());
    EXPECT_NE(a.data(), other.data());
    // Independent samples change sign about every second step, which the estimate reads as roughly
    // 11000 Hz, so 5000 leaves plenty of room.
    EXPECT_GT(zeroCrossingHz(a.data(), 0, a.size(), kRate), 5000.0f);
    EXPECT_GT(rms(a.data()), 0.4f);
    // Sample-and-hold noise at a rate is much coarser.
    t.frequency = 500;
    const Buffer coarse = render(t, kRate);
    // If 500 values a second are held, the sign changes at most that often, and the estimate stays
    // near 250 Hz or below.
    EXPECT_LT(zeroCrossingHz(coarse.data(), 0, coarse.size(), kRate), 600.0f);
}

TEST(Oscillator, PitchSweepsFromStartToEnd) {
    Tone t = steady(Wave::Sine, 200);
    t.frequencyEnd = 800;
    const Buffer b = render(t, kRate);
    // A window of 1/20 s is 2205 samples, in which one crossing more or less moves the estimate by
    // 10 Hz. The tolerances allow for that and for the pitch moving inside the window.
    const std::size_t w = kRate / 20;
    EXPECT_NEAR(zeroCrossingHz(b.data(), 0, w, kRate), 210, 25);
    EXPECT_NEAR(zeroCrossingHz(b.data(), kRate - w, kRate, kRate), 780, 40);
    // A sweep time shorter than the note holds the end pitch afterwards.
    t.sweepTime = 0.2f;
    const Buffer quick = render(t, kRate);
    // The window starts at 0.5 s, well after the 0.2 s sweep has finished.
    EXPECT_NEAR(zeroCrossingHz(quick.data(), kRate / 2, kRate / 2 + w, kRate), 800, 40);
}

TEST(Oscillator, VibratoWobblesAroundThePitch) {
    Tone t = steady(Wave::Sine, 1000);
    t.vibratoRate = 5;
    t.vibratoDepth = 1;  // a semitone either way
    const Buffer b = render(t, kRate);
    const std::size_t quarter = kRate / 20;  // a quarter of a 5 Hz wobble
    // The pitch rises first. Over this quarter a sine-shaped wobble averages about 0.64 of a
    // semitone, near 1037 Hz, and the third quarter mirrors it near 964 Hz, so the bounds of 1015
    // and 985 show the direction clearly.
    const float up = zeroCrossingHz(b.data(), 0, quarter, kRate);
    const float down = zeroCrossingHz(b.data(), 2 * quarter, 3 * quarter, kRate);
    EXPECT_GT(up, 1015.0f);
    EXPECT_LT(down, 985.0f);
    // A whole second holds five full wobbles, whose ups and downs cancel.
    EXPECT_NEAR(zeroCrossingHz(b.data(), 0, kRate, kRate), 1000, 10);
}

TEST(Filter, LowPassKeepsLowsAndCutsHighs) {
    struct Case {
        float hz;
        float lowPass, highPass;
        float minKept, maxKept;  // rms after / rms before
    };
    // A cutoff of 0 switches that filter off. The 0.02 bound asks for more than a gentle slope: a
    // first-order low-pass at 500 would leave about 500 / 8000 = 0.06 of an 8000 Hz tone.
    const Case cases[] = {
        {100, 2000, 0, 0.9f, 1.01f},   // well below the cutoff
        {8000, 500, 0, 0.0f, 0.02f},   // far above
        {100, 0, 3000, 0.0f, 0.02f},   // high-pass removes lows
        {10000, 0, 500, 0.9f, 1.01f},  // and keeps highs
    };
    for (const Case& c : cases) {
        Tone t = steady(Wave::Sine, c.hz);
        // Measured before the cutoffs are set on the same tone, so the ratio below compares the
        // filtered sound with its own unfiltered level.
        const float before = rms(render(t, kRate).data());
        t.lowPass = c.lowPass;
        t.highPass = c.highPass;
        // Skips the first 0.1 s, where the filter is still settling.
        const float after = rms(render(t, kRate).data(), kRate / 10);
        EXPECT_GE(after / before, c.minKept) << c.hz;
        EXPECT_LE(after / before, c.maxKept) << c.hz;
    }
}

TEST(Filter, SweptCutoffDarkensTheSound) {
    Tone t = steady(Wave::Saw, 220);
    t.lowPass = 8000;
    t.lowPassEnd = 300;
    const Buffer b = render(t, kRate);
    // Brightness as the rms of the sample-to-sample change.
    auto brightness = [&](std::size_t from, std::size_t to) {
        double sum = 0;
        for (std::size_t i = from + 1; i < to; ++i) sum += (b.data()[i] - b.data()[i - 1]) * (b.data()[i] - b.data()[i - 1]);
        return sum;
    };
    // Both windows are 4410 samples long, so the plain sums of squares can be compared without
    // dividing by their length.
    EXPECT_GT(brightness(0, kRate / 10), 10 * brightness(kRate * 8 / 10, kRate * 9 / 10));
}

TEST(Filter, WholeBufferFilters) {
    Buffer low(kRate, 1.0f), high(kRate, 1.0f);
    low.add(steady(Wave::Sine, 8000), 0);
    high.add(steady(Wave::Sine, 60), 0);
    low.lowPass(400);
    high.highPass(4000);
    // 8000 Hz lies 20 times above the cutoff. A first-order filter would still leave an rms of
    // about 0.035, so this bound needs a steeper one.
    EXPECT_LT(rms(low.data(), kRate / 10), 0.01f);
    EXPECT_LT(rms(high.data(), kRate / 10), 0.01f);
}

TEST(Buffer, AddMixAndPlacementInTime) {
    // At 1000 samples a second an index is just the time in milliseconds: the click placed at 0.5
    // s for 0.1 s fills samples 500 to 599.
    Buffer b(1000, 1.0f);
    Tone click = steady(Wave::Sine, 100, 0.1f);
    b.add(click, 0.5f);
    // Compared exactly, because nothing may be written before the start of the tone.
    EXPECT_EQ(rms(b.data(), 0, 500), 0.0f);
    EXPECT_GT(rms(b.data(), 500, 600), 0.3f);
    b.add(click, 0.95f);  // runs past the end: cut, the buffer does not grow
    EXPECT_EQ(b.size(), 1000u);
    b.add(click, 5.0f);   // entirely past the end: nothing
    Buffer other(1000, 0.2f);
    other.add(click, 0);
    Buffer sum(1000, 1.0f);
    sum.mix(other, 0.0f, 2.0f);
    // The last argument of mix() is a gain, so doubling it doubles the peak. The click starts at 0
    // in both buffers and fits inside them.
    EXPECT_NEAR(sum.peak(), 2 * other.peak(), 1e-6f);
    Buffer wrongRate(2000, 0.1f);
    // Buffers of different rates are refused instead of resampled, since the same index would mean
    // a different time in each.
    EXPECT_THROW(sum.mix(wrongRate, 0), std::invalid_argument);
}

TEST(Buffer, NormaliseFadeAndTruncate) {
    Buffer b(1000, 1.0f);
    b.add(steady(Wave::Square, 50), 0);
    b.normalize(0.5f);
    EXPECT_NEAR(b.peak(), 0.5f, 1e-6f);
    b.fadeIn(0.1f);
    b.fadeOut(0.1f);
    // The fades have to reach exactly zero at the outermost samples, or the sound would click when
    // it starts and ends.
    EXPECT_EQ(b.data().front(), 0.0f);
    EXPECT_EQ(b.data().back(), 0.0f);
    b.truncate(0.5f);
    EXPECT_EQ(b.size(), 500u);
    b.truncate(3.0f);  // never grows
    EXPECT_EQ(b.size(), 500u);

    Buffer silent(1000, 0.5f);
    // Silence has a peak of 0, so there is no factor that would bring it to 0.9, and the buffer
    // must stay as it is.
    silent.normalize(0.9f);
    EXPECT_EQ(silent.peak(), 0.0f);
}

TEST(Buffer, FoldLoopWrapsTailsOntoTheStart) {
    Buffer b(1000, 1.2f);
    // The buffer holds 1200 samples and the loop 1000, so sample 1100 lands on 1100 - 1000 = 100,
    // while sample 10 stays where it is.
    b.data()[1100] = 0.5f;
    b.data()[10] = 0.25f;
    b.foldLoop(1000);
    ASSERT_EQ(b.size(), 1000u);
    EXPECT_EQ(b.data()[100], 0.5f);
    EXPECT_EQ(b.data()[10], 0.25f);

    // A note ringing over the loop point continues smoothly at the start.
    Buffer ring(kRate, 1.5f);
    Tone t = steady(Wave::Sine, 441, 0.3f);
    // The note starts at 0.9 s and rings until 1.2 s, so the last 0.2 s wraps onto the start. That
    // makes the first 0.1 s audible.
    ring.add(t, 0.9f);
    ring.foldLoop(kRate);
    const auto& d = ring.data();
    EXPECT_GT(rms(d, 0, kRate / 10), 0.3f);
    // A 441 Hz sine moves at most 2 * pi * 441 / 44100 = 0.063 per sample, so a larger jump
    // between the last and the first sample would be a break in the loop.
    EXPECT_LT(std::fabs(d.front() - d.back()), 0.08f);  // one sample step of a 441 Hz sine

    Buffer shortOne(1000, 0.5f);
    shortOne.foldLoop(800);  // shorter than the loop: padded with silence
    EXPECT_EQ(shortOne.size(), 800u);
}

TEST(Buffer, BadInputGivesErrorsOrSilenceNeverGarbage) {
    EXPECT_THROW(Buffer(0, 1.0f), std::invalid_argument);
    EXPECT_THROW(Buffer(-44100, 1.0f), std::invalid_argument);
    // A million seconds at this rate would be 44 billion samples, which is refused instead of
    // allocated. Negative and NaN lengths below give an empty buffer without an exception.
    EXPECT_THROW(Buffer(kRate, 1e6f), std::invalid_argument);
    EXPECT_EQ(Buffer(kRate, -1.0f).size(), 0u);
    EXPECT_EQ(Buffer(kRate, std::numeric_limits<float>::quiet_NaN()).size(), 0u);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    Buffer b(8000, 0.5f);
    Tone t;
    t.frequency = nan;
    t.frequencyEnd = inf;
    t.duration = 1e9f;
    t.gain = 1;
    t.duty = nan;
    t.vibratoRate = inf;
    t.vibratoDepth = nan;
    t.lowPass = -5;
    t.lowPassEnd = inf;
    t.highPass = nan;
    t.drive = inf;
    t.envelope = Envelope::adsr(nan, -1, 7, inf, nan);
    b.add(t, nan);
    b.add(t, -3);
    // The assertion ends the test at the first bad sample, instead of reporting up to 4000 of
    // them.
    for (float s : b.data()) ASSERT_TRUE(std::isfinite(s));
    t = steady(Wave::Square, 1e7f);  // above half the rate: held at the top
    b.add(t, 0);
    for (float s : b.data()) ASSERT_TRUE(std::isfinite(s));
    b.scale(nan);
    for (float s : b.data()) ASSERT_TRUE(std::isfinite(s));
}

TEST(Notes, MidiNumbersToHertz) {
    // Note 69 is the 440 Hz reference and each semitone multiplies by the twelfth root of 2: note
    // 60 is nine steps down, and note 81 is twelve up, exactly double.
    EXPECT_FLOAT_EQ(midiToHz(69), 440.0f);
    EXPECT_NEAR(midiToHz(60), 261.626f, 1e-3f);
    EXPECT_FLOAT_EQ(midiToHz(81), 880.0f);
}

TEST(AudioClip, HoldsSanitisedSamples) {
    const auto clip = AudioClip::create(
        "c", 4, {0.5f, 2.0f, -3.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 0});
    EXPECT_EQ(clip->name(), "c");
    EXPECT_EQ(clip->channels(), 1);
    // Six samples at 4 per second last 1.5 s.
    EXPECT_FLOAT_EQ(clip->length(), 1.5f);
    // Values out of range are clamped to -1 and 1, but infinity becomes 0 like NaN: it is treated
    // as broken, not as very loud.
    EXPECT_EQ(clip->samples(), (std::vector<float>{0.5f, 1.0f, -1.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(clip->peak(), 1.0f);
    EXPECT_THROW(AudioClip::create("bad", 0, {}), std::invalid_argument);
    // The sample list is empty, so the rate alone causes the refusal.
    EXPECT_THROW(AudioClip::create("bad", 10'000'000, {}), std::invalid_argument);
}

TEST(AudioClip, SixteenBitRoundTrip) {
    // The scale is 32767, which maps to 1.0 and back. -32768 is left out because it is clamped to
    // -1.0 and would come back as -32767.
    const std::vector<std::int16_t> pcm{0, 32767, -32767, 1234, -20000};
    const auto clip = AudioClip::fromPcm16("pcm", 22050, pcm);
    EXPECT_EQ(clip->toPcm16(), pcm);
    EXPECT_NEAR(clip->samples()[1], 1.0f, 1e-6f);
    const std::vector<std::int16_t> lowest{-32768};
    EXPECT_EQ(AudioClip::fromPcm16("low", 22050, lowest)->samples()[0], -1.0f);  // clamped into range
}

}  // namespace
