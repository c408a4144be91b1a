// Audio sources on the silent backend, which keeps time with the scene's game clock.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/NullAudio.h"
#include "platform/engine/Scene.h"
#include "support/SteppedScene.h"

using namespace engine;

namespace {

// A clip of exactly `seconds` (1000 samples per second).
AudioClipPtr clipOf(float seconds, const char* name = "tone") {
    // Rounded rather than cut off, because a product such as 0.45f * 1000 may fall just below 450
    // and would lose a sample. Zero seconds gives a clip with no samples.
    return AudioClip::create(name, 1000, std::vector<float>(static_cast<std::size_t>(std::lround(seconds * 1000)), 0.25f));
}

constexpr float kFrame = 0.1f;
// One sample at 1000 per second, and a hundredth of a frame, so being off by a single frame always
// fails.
constexpr float kTolerance = 1e-3f;

// Installs a fresh silent backend for each test and keeps a pointer to it, so tests can compare
// what a source reports with what the device was told.
class AudioSourceTest : public testsupport::SteppedScene {
protected:
    AudioSourceTest() : SteppedScene(kFrame, 7) {}

    void SetUp() override {
        SteppedScene::SetUp();
        auto backend = std::make_unique<NullAudio>();
        // Taken before the move: afterwards Audio owns the backend and the local pointer is empty.
        null = backend.get();
        Audio::setBackend(std::move(backend));
    }
    // The reverse of SetUp: audio goes first, while the scene's own teardown is still to come. The
    // pointer kept in null must not be used after this.
    void TearDown() override {
        Audio::shutdown();
        SteppedScene::TearDown();
    }
    // The object's name matters: the warning about a disabled source is checked for 'speaker'. The
    // source is set up but not started.
    AudioSource& makeSource(float seconds, bool loop = false) {
        GameObject& o = scene.createObject("speaker");
        auto& s = o.addComponent<AudioSource>();
        s.clip = clipOf(seconds);
        s.loop = loop;
        return s;
    }
    // Reads the device's side of a source. It throws when there is no channel, since gtest's
    // ASSERT macros work only in functions returning void.
    const NullAudio::Channel& deviceChannel(const AudioSource& s) {
        const NullAudio::Channel* c = null->channel(s.channel());
        if (!c) throw std::runtime_error("source has no device channel");
        return *c;
    }
    NullAudio* null = nullptr;
};

TEST_F(AudioSourceTest, SecondPlayInTheSameFrameRestartsTheOneVoice) {
    AudioSource& s = makeSource(1.0f);
    // Lets the clock run before the first play, so a time of 0 means since the play and not since
    // the scene began.
    frames(3);
    s.play();
    s.play();
    EXPECT_EQ(s.playCount(), 2);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.time(), 0.0f, kTolerance);
    EXPECT_EQ(null->allocatedChannels(), 1);
    // Both plays reached the device, but on the one channel the source holds.
    EXPECT_EQ(deviceChannel(s).plays, 2);
    frames(1);
    EXPECT_NEAR(s.time(), kFrame, kTolerance);
}

TEST_F(AudioSourceTest, PlayWhilePlayingStartsAgainFromTheBeginning) {
    AudioSource& s = makeSource(0.45f);
    s.play();
    frames(3);
    EXPECT_NEAR(s.time(), 0.3f, kTolerance);
    s.play();
    EXPECT_NEAR(s.time(), 0.0f, kTolerance);
    frames(4);  // 0.7 s after the first play: only the restarted sound is still going
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.time(), 0.4f, kTolerance);
    // The fifth frame after the restart takes it to 0.5 s, past the 0.45 s length.
    frames(1);
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioSourceTest, MuteKeepsTimeMovingAndUnmuteResumesWhereTheSoundIs) {
    AudioSource& music = makeSource(2.0f, true);
    music.play();
    frames(5);
    music.setMute(true);
    EXPECT_TRUE(music.isPlaying());
    EXPECT_FALSE(music.isAudible());
    // No frame has run since setMute: muting reaches the device at once, unlike a change to the
    // volume field.
    EXPECT_EQ(deviceChannel(music).volume, 0.0f);
    frames(5);
    EXPECT_NEAR(music.time(), 1.0f, kTolerance);
    music.setMute(false);
    EXPECT_NEAR(music.time(), 1.0f, kTolerance);  // not back to the start
    EXPECT_TRUE(music.isAudible());
    EXPECT_EQ(deviceChannel(music).volume, 1.0f);
    // Still the first play: muting works through the volume alone, and a stop with a later replay
    // would show up as 2.
    EXPECT_EQ(deviceChannel(music).plays, 1);
    EXPECT_EQ(music.playCount(), 1);
}

TEST_F(AudioSourceTest, MutedSourcePlaysSilentlyAndStillEnds) {
    AudioSource& s = makeSource(0.25f);
    s.setMute(true);
    s.play();
    EXPECT_TRUE(s.isPlaying());
    EXPECT_FALSE(s.isAudible());
    EXPECT_EQ(s.appliedVolume(), 0.0f);
    EXPECT_EQ(deviceChannel(s).volume, 0.0f);
    // Three frames make 0.3 s, past the 0.25 s clip: a muted sound runs out like any other.
    frames(3);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.playCount(), 1);
}

TEST_F(AudioSourceTest, StopEndsPlaybackAndTheNextPlayStartsFresh) {
    AudioSource& s = makeSource(1.0f, true);
    s.play();
    frames(2);
    s.stop();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.time(), 0.0f);
    // The clip loops, so without a real stop it would still be going after these frames.
    frames(2);
    EXPECT_FALSE(s.isPlaying());
    s.play();
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.time(), 0.0f, kTolerance);
    s.stop();
    s.stop();  // twice is harmless
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioSourceTest, LoopingClipWrapsAround) {
    AudioSource& s = makeSource(0.5f, true);
    s.play();
    // 2.3 s on a 0.5 s loop: four full rounds take 2.0 s and leave 0.3 s.
    frames(23);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.time(), 0.3f, kTolerance);
}

struct EndCase {
    // Becomes the end of the gtest test name, so it may hold only letters, digits and underscores
    // and must differ between cases.
    const char* name;
    float clipSeconds;
    float timeScale;
    int framesStillPlaying;
    // Counted from the play, like framesStillPlaying, so the test steps only the difference
    // between the two.
    int framesEnded;
};

class NonLoopingEnd : public AudioSourceTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(NonLoopingEnd, StopsAfterItsLengthInGameTime) {
    const EndCase c = GetParam();
    scene.time().timeScale = c.timeScale;
    AudioSource& s = makeSource(c.clipSeconds);
    s.play();
    EXPECT_TRUE(s.isPlaying());
    frames(c.framesStillPlaying);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.time(), c.framesStillPlaying * kFrame * c.timeScale, kTolerance);
    frames(c.framesEnded - c.framesStillPlaying);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.time(), 0.0f);
}

// A frame advances the sound by 0.1 s times the scale. Slowed to half, 8 frames give 0.4 s, still
// inside 0.45 s, and 10 give 0.5 s; 9 would land right on the end, where rounding decides, so it
// is left out.
INSTANTIATE_TEST_SUITE_P(Clips, NonLoopingEnd,
                         ::testing::Values(EndCase{"within_the_fifth_frame", 0.45f, 1.0f, 4, 5},
                                           EndCase{"slowed_game_time", 0.45f, 0.5f, 8, 10},
                                           EndCase{"faster_game_time", 0.9f, 2.0f, 4, 5},
                                           EndCase{"shorter_than_a_frame", 0.05f, 1.0f, 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioSourceTest, PausedGameTimeHoldsTheSoundWhereItIs) {
    AudioSource& s = makeSource(0.5f);
    s.play();
    frames(2);
    scene.time().timeScale = 0;
    // Two seconds of frames, four times the clip's length, yet no game time passes and the sound
    // neither moves nor ends.
    frames(20);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.time(), 0.2f, kTolerance);
}

TEST_F(AudioSourceTest, VolumeChangesReachTheDeviceAtTheEndOfTheFrame) {
    AudioSource& s = makeSource(5.0f);
    s.play();
    s.volume = 0.25f;
    // volume is a plain field, so assigning it tells the device nothing; the channel keeps the
    // value that play applied until the frame passes it on.
    EXPECT_EQ(deviceChannel(s).volume, 1.0f);
    frames(1);
    EXPECT_EQ(deviceChannel(s).volume, 0.25f);
    EXPECT_EQ(s.appliedVolume(), 0.25f);
}

TEST_F(AudioSourceTest, OutOfRangeVolumesAreClamped) {
    struct Case {
        float volume, expected;
    };
    // NaN needs a row of its own: comparisons with it are false, so a plain clamp can let it
    // through. It has to come out as silence.
    const Case cases[] = {{std::numeric_limits<float>::quiet_NaN(), 0}, {-1, 0}, {7, 1}, {0.5f, 0.5f},
                          {std::numeric_limits<float>::infinity(), 1}};
    AudioSource& s = makeSource(5.0f);
    for (const Case& c : cases) {
        s.volume = c.volume;
        // play hands the current volume to the device, so no frame is needed before the check.
        s.play();
        EXPECT_EQ(deviceChannel(s).volume, c.expected) << c.volume;
    }
}

TEST_F(AudioSourceTest, PlayOnAwakeStartsBeforeTheFirstFrameAndOnEachEnable) {
    GameObject& o = scene.createObject("music");
    auto& s = o.addComponent<AudioSource>();
    s.clip = clipOf(3.0f);
    s.loop = true;
    s.playOnAwake = true;  // set after the component was added, as a scene builder does
    EXPECT_FALSE(s.isPlaying());
    // The start waits for the first frame, which leaves the code that builds the scene time to set
    // the fields after adding the component.
    frames(1);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(s.playCount(), 1);
    // From here on no frames are stepped: deactivating stops the sound and activating starts it
    // again within the call.
    o.setActive(false);
    EXPECT_FALSE(s.isPlaying());
    o.setActive(true);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(s.playCount(), 2);
}

TEST_F(AudioSourceTest, DisablingTheSourceStopsIt) {
    AudioSource& s = makeSource(3.0f);
    s.play();
    s.setEnabled(false);
    EXPECT_FALSE(s.isPlaying());
    s.setEnabled(true);
    EXPECT_FALSE(s.isPlaying());  // playOnAwake is off: nothing starts by itself
}

TEST_F(AudioSourceTest, DisabledSourceDoesNotPlayAndSaysSoOnce) {
    AudioSource& s = makeSource(1.0f);
    s.gameObject().setActive(false);
    s.play();
    s.play();
    EXPECT_FALSE(s.isPlaying());
    // Two refused plays but one warning, so a sound requested over and over does not flood the
    // log.
    EXPECT_EQ(warnings(), 1);
    EXPECT_TRUE(Log::capturedContains("audio: the source on 'speaker' is disabled and cannot play"));
    GameObject& tpl = scene.createTemplate("template");
    auto& onTemplate = tpl.addComponent<AudioSource>();
    onTemplate.clip = clipOf(1.0f);
    // A source on a template does not play either.
    onTemplate.play();
    EXPECT_FALSE(onTemplate.isPlaying());
    s.gameObject().setActive(true);
    s.play();
    EXPECT_TRUE(s.isPlaying());
}

TEST_F(AudioSourceTest, SourceWithoutAClipWarnsOnceAndStaysSilent) {
    GameObject& o = scene.createObject("empty");
    auto& s = o.addComponent<AudioSource>();
    s.play();
    s.play();
    EXPECT_FALSE(s.isPlaying());
    // playCount counts the requests, including those that made no sound.
    EXPECT_EQ(s.playCount(), 2);
    EXPECT_EQ(warnings(), 1);
    EXPECT_TRUE(Log::capturedContains("audio: the source on 'empty' has no clip to play"));
}

TEST_F(AudioSourceTest, EmptyClipNeverPlays) {
    AudioSource& s = makeSource(0.0f);
    EXPECT_EQ(s.clip->length(), 0.0f);
    s.play();
    EXPECT_FALSE(s.isPlaying());
    // Looping is tried as well, because wrapping round a length of zero has no meaning and must
    // not count as playing.
    s.loop = true;
    s.play();
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioSourceTest, CloneCopiesSettingsButNotPlayback) {
    GameObject& tpl = scene.createObject("coin");
    auto& original = tpl.addComponent<AudioSource>();
    original.clip = clipOf(1.0f);
    original.volume = 0.3f;
    original.loop = true;
    original.setMute(true);
    // The original is playing when it is cloned, so there is playback state that could be copied
    // by mistake.
    original.play();
    ASSERT_TRUE(original.isPlaying());

    GameObject& copy = scene.instantiate(tpl);
    auto* clone = copy.getComponent<AudioSource>();
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->clip, original.clip);
    EXPECT_EQ(clone->volume, 0.3f);
    EXPECT_TRUE(clone->loop);
    EXPECT_TRUE(clone->mute());
    EXPECT_FALSE(clone->isPlaying());
    EXPECT_EQ(clone->playCount(), 0);
    // -1 means no channel is held. A copied id would let the clone's calls act on the original's
    // sound.
    EXPECT_EQ(clone->channel(), -1);
    clone->play();
    EXPECT_NE(clone->channel(), original.channel());
    EXPECT_TRUE(original.isPlaying());
}

TEST_F(AudioSourceTest, DestroyingASourceGivesItsChannelBack) {
    AudioSource& a = makeSource(1.0f);
    AudioSource& b = makeSource(1.0f);
    a.play();
    b.play();
    EXPECT_EQ(null->allocatedChannels(), 2);
    EXPECT_EQ(scene.system<AudioSystem>().sourceCount(), 2u);
    scene.destroy(a.gameObject());
    // The checks come after a frame, so the channel need not be returned inside destroy itself.
    frames(1);
    EXPECT_EQ(null->allocatedChannels(), 1);
    EXPECT_EQ(scene.system<AudioSystem>().sourceCount(), 1u);
    EXPECT_TRUE(b.isPlaying());
}

TEST_F(AudioSourceTest, ReplacingTheBackendStopsSoundsAndSourcesCarryOn) {
    AudioSource& s = makeSource(1.0f);
    s.play();
    auto fresh = std::make_unique<NullAudio>();
    NullAudio* second = fresh.get();
    Audio::setBackend(std::move(fresh));
    EXPECT_FALSE(s.isPlaying());
    // The old id belonged to the replaced backend; dropping it makes the next play ask the new one
    // for a channel.
    EXPECT_EQ(s.channel(), -1);
    s.play();
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(second->allocatedChannels(), 1);
    // Until now null held the address of the replaced backend; this points the fixture's helpers
    // at the one in use.
    null = second;
}

TEST_F(AudioSourceTest, BadChannelIdsAreIgnoredByTheSilentBackend) {
    // A device of its own, not installed in Audio. Nothing has been allocated on it, so even id 0
    // is invalid in the loop below.
    NullAudio device;
    for (int id : {-1, 0, 5, 1 << 30}) {
        device.play(id, clipOf(1), false);
        device.stop(id);
        device.setVolume(id, 0.5f);
        device.freeChannel(id);
        EXPECT_FALSE(device.isPlaying(id));
        EXPECT_EQ(device.position(id), 0.0);
    }
    // An id that was valid once is treated like one that never was: after freeChannel, play on it
    // does nothing.
    const int ch = device.allocateChannel();
    device.freeChannel(ch);
    device.play(ch, clipOf(1), false);  // freed: nothing plays
    EXPECT_FALSE(device.isPlaying(ch));
}

}  // namespace
