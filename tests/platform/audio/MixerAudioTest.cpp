// The sound device backend on SDL's dummy audio driver (no sound card needed), and the
// fallback to silent audio when no device can be opened.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/MixerAudio.h"
#include "platform/audio/NullAudio.h"
#include "platform/audio/Synth.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "support/MixerFixture.h"

using namespace engine;
using namespace mixertest;

namespace {

// Builds its own MixerAudio instead of using the fixture's openDevice(), so the result of open()
// is judged directly. A repeated open() on an open device reports success.
TEST_F(MixerAudioTest, OpensTheDummyDeviceAt44100) {
    MixerAudio device;
    ASSERT_TRUE(device.open()) << device.lastError();
    EXPECT_TRUE(device.isOpen());
    EXPECT_EQ(device.deviceRate(), 44100);
    EXPECT_GT(device.deviceChannels(), 0);
    EXPECT_TRUE(device.open());  // already open: fine
}

TEST_F(MixerAudioTest, SourcePlaysMutesAndStopsOnTheDevice) {
    openDevice();
    AudioSource& s = makeSource(beep(2.0f), true);
    s.play();
    ASSERT_TRUE(s.isPlaying());
    // The channel number is saved while the source plays, because the last check asks the device
    // about that channel after stop().
    const int channel = s.channel();
    ASSERT_GE(channel, 0);
    EXPECT_TRUE(device().mixing(channel));
    EXPECT_EQ(device().mixVolume(channel), SDL_MIX_MAXVOLUME);
    EXPECT_GE(s.time(), 0.0f);
    EXPECT_LT(s.time(), 2.0f);

    s.setMute(true);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(device().mixVolume(channel), 0);  // silent, still running
    s.setMute(false);
    EXPECT_EQ(device().mixVolume(channel), SDL_MIX_MAXVOLUME);

    s.volume = 0.5f;
    // The line above writes a plain field, so a frame is run before the device is expected to
    // follow: 128 at full volume becomes 64 at 0.5. Muting was visible without a frame.
    scene.frame(1.0f / 60);
    EXPECT_EQ(device().mixVolume(channel), SDL_MIX_MAXVOLUME / 2);

    s.stop();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_FALSE(device().mixing(channel));
}

TEST_F(MixerAudioTest, ShortClipEndsByItselfAndALoopKeepsGoing) {
    openDevice();
    AudioSource& once = makeSource(beep(0.03f));
    AudioSource& looped = makeSource(beep(0.03f), true);
    once.play();
    looped.play();
    // Playback advances in real time on SDL's side, so the end is polled for instead of being
    // expected after a fixed number of steps.
    EXPECT_TRUE(eventually([&] { return !once.isPlaying(); }));
    EXPECT_TRUE(looped.isPlaying());
    // The looped source's time wraps with the clip: it stays within one pass of 0.03 s, with 1e-4
    // allowed for rounding, and does not add up over the passes.
    EXPECT_LT(looped.time(), 0.03f + 1e-4f);
}

TEST_F(MixerAudioTest, ChannelsGrowWithTheSources) {
    openDevice();
    // All 40 sources share one clip, so the channels have to be separate even when the samples are
    // the same.
    const AudioClipPtr clip = beep(1.0f);
    std::vector<AudioSource*> sources;
    for (int i = 0; i < 40; ++i) sources.push_back(&makeSource(clip, true));
    // A set drops duplicates, so 40 entries prove that no two sources were given the same channel.
    // A source without a channel would show up as -1.
    std::set<int> channels;
    for (AudioSource* s : sources) {
        s->play();
        channels.insert(s->channel());
    }
    EXPECT_EQ(channels.size(), 40u);
    EXPECT_EQ(channels.count(-1), 0u);
    EXPECT_GE(device().mixerChannels(), 40);
    for (AudioSource* s : sources) EXPECT_TRUE(s->isPlaying());
}

TEST_F(MixerAudioTest, ClipsOfAnySampleRateConvertAndPlay) {
    openDevice();
    // The device runs at 44100, so the list covers rates that must be raised, one that already
    // matches and one that must be lowered.
    for (int rate : {8000, 22050, 44100, 48000}) {
        AudioSource& s = makeSource(beep(0.5f, rate));
        s.play();
        EXPECT_TRUE(s.isPlaying()) << rate;
    }
    // 4000 samples at 11025 per second last about 0.36 s, long enough to be still playing when
    // checked.
    AudioSource& pcm = makeSource(AudioClip::fromPcm16("pcm", 11025, std::vector<std::int16_t>(4000, 1000)));
    pcm.play();
    EXPECT_TRUE(pcm.isPlaying());
}

TEST_F(MixerAudioTest, ClipDroppedWhilePlayingStaysValidUntilItEnds) {
    openDevice();
    AudioSource& s = makeSource(beep(0.05f));
    s.play();
    s.clip.reset();  // the device keeps the clip it is playing
    EXPECT_TRUE(s.isPlaying());
    EXPECT_TRUE(eventually([&] { return !s.isPlaying(); }));
    s.play();  // no clip now: nothing happens
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(MixerAudioTest, PreloadConvertsOnceAndForgetsDeadClips) {
    MixerAudio device;
    ASSERT_TRUE(device.open()) << device.lastError();
    AudioClipPtr clip = beep(0.2f);
    // Three calls leave one entry: the repeat finds the clip already converted, and the null clip
    // adds nothing. Playing it later uses the same entry too.
    device.preload(clip);
    device.preload(clip);
    device.preload(nullptr);
    EXPECT_EQ(device.preparedClips(), 1u);
    const int channel = device.allocateChannel();
    device.play(channel, clip, false);
    EXPECT_EQ(device.preparedClips(), 1u);
    // The channel is stopped before the clip is released, since a playing channel keeps its clip
    // alive and the entry would then not be dead.
    device.stop(channel);
    clip.reset();                 // nobody holds the clip any more
    device.preload(beep(0.1f));  // the next conversion clears the dead one out
    // The 0.1 s clip was a temporary with no owner left in the test, so zero entries are accepted
    // as well as one. Two would mean the dead clip was kept.
    EXPECT_LE(device.preparedClips(), 1u);
}

TEST_F(MixerAudioTest, OnlyOneMixerHoldsTheDevice) {
    // Held by pointer so that it can be destroyed in the middle of the test, which frees the
    // device while the second mixer still exists.
    auto first = std::make_unique<MixerAudio>();
    ASSERT_TRUE(first->open()) << first->lastError();
    MixerAudio second;
    EXPECT_FALSE(second.open());
    EXPECT_FALSE(second.lastError().empty());
    EXPECT_EQ(second.allocateChannel(), -1);
    second.play(0, beep(0.1f), false);  // closed backend: ignored
    EXPECT_FALSE(second.isPlaying(0));
    first.reset();
    // The earlier failure leaves the object usable: the same mixer opens once the device is free.
    EXPECT_TRUE(second.open()) << second.lastError();
}

TEST_F(MixerAudioTest, NoDeviceFallsBackToSilentAudioWithOneLogLine) {
    // SDL reads this variable when its audio system starts, so it has to be set before the device
    // is opened.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_FALSE(Audio::openDevice());
    // An assertion that ends the test, because the next lines index the first log entry.
    ASSERT_EQ(Log::captured().size(), 1u);
    EXPECT_EQ(Log::captured()[0].level, LogLevel::Warning);
    EXPECT_NE(Log::captured()[0].text.find("sounds will be silent"), std::string::npos);
    EXPECT_NE(dynamic_cast<NullAudio*>(&Audio::backend()), nullptr);

    // The game carries on with silent sounds that keep game time.
    AudioSource& s = makeSource(beep(0.5f));
    s.play();
    EXPECT_TRUE(s.isPlaying());
    // Six frames of 0.1 s make 0.6 s of game time, past the 0.5 s clip. The silent backend ends
    // the sound by that count, with no real waiting.
    for (int i = 0; i < 6; ++i) scene.frame(0.1f);
    EXPECT_FALSE(s.isPlaying());
}

// The device opened on a thread of its own while the caller goes on: the answer is the
// same as openDevice()'s, the fallback included.
TEST_F(MixerAudioTest, ADeviceOpenedAlongsideIsInstalledOrFallsBackToSilence) {
    struct Case {
        const char* driver;
        bool opens;
    } cases[] = {{"dummy", true}, {"no-such-driver", false}};
    for (const Case& c : cases) {
        setenv("SDL_AUDIODRIVER", c.driver, 1);
        // Cleared for each driver, otherwise the line count below would include what an earlier
        // case logged.
        Log::clearCapture();
        Audio::startOpeningDevice();
        Audio::startOpeningDevice();  // one opening at a time: the second changes nothing
        EXPECT_EQ(Audio::finishOpeningDevice(), c.opens) << c.driver;
        EXPECT_EQ(dynamic_cast<MixerAudio*>(&Audio::backend()) != nullptr, c.opens) << c.driver;
        EXPECT_EQ(Log::captured().size(), c.opens ? 0u : 1u) << c.driver;
        AudioSource& s = makeSource(beep(0.5f));
        s.play();
        EXPECT_TRUE(s.isPlaying()) << c.driver;
        // Each case must end on the silent backend with SDL's audio closed, so that the next
        // driver name is read afresh.
        Audio::shutdown();
        EXPECT_NE(dynamic_cast<NullAudio*>(&Audio::backend()), nullptr) << c.driver;
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << c.driver << ": the audio system is let go";
    }
}

TEST_F(MixerAudioTest, ReopensAfterAFailedAttempt) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_FALSE(Audio::openDevice());
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The failed attempt must leave nothing behind that keeps the same process from opening a
    // working driver.
    openDevice();
    AudioSource& s = makeSource(beep(1.0f));
    s.play();
    EXPECT_TRUE(s.isPlaying());
}

}  // namespace

TEST(MixerLimiterTest, KeepsPeaksUnderTheLimitAndLeavesQuietSoundAlone) {
    // Levels up to 0.88 have to come through unchanged, while 1.6 and 7.0 have to come down to the
    // limit itself, not merely somewhere below it.
    const struct {
        float level;
        float expectedPeak;
    } cases[] = {{0.5f, 0.5f}, {0.88f, 0.88f}, {1.6f, MixerAudio::kLimitLevel}, {7.0f, MixerAudio::kLimitLevel}};
    for (const auto& c : cases) {
        std::vector<float> block(2 * 4410);
        // Samples are interleaved, so i / 2 gives both channels of a frame the same value. A step
        // of 0.06 radians per frame is about 421 Hz, or some 42 cycles in these 4410 frames.
        for (std::size_t i = 0; i < block.size(); ++i)
            block[i] = c.level * std::sin(static_cast<float>(i / 2) * 0.06f);
        float gain = 1;
        MixerAudio::limit(block.data(), 4410, 2, 44100, gain);
        float peak = 0;
        // The peak is taken from the very first sample, so a limiter that reacted only after the
        // first loud crest would fail here.
        for (float v : block) peak = std::max(peak, std::fabs(v));
        EXPECT_NEAR(peak, c.expectedPeak, 0.01f) << c.level;
    }
}
