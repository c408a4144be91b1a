// The sound manager in the scene: its sources, one voice per sound, the two settings
// and what they store.
#include <gtest/gtest.h>

#include <fstream>
#include <sys/inotify.h>
#include <unistd.h>
#include <string>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/NullAudio.h"
#include "platform/device/PersistentData.h"
#include "support/CapturedLog.h"
#include "support/RunFixture.h"
#include "scene/GameSounds.h"

namespace {

// Adds two measures to the run fixture: how many voices of the silent device play a clip, and how
// often the player's record is saved, seen from outside through inotify on the data directory.
class SoundTest : public RunFixture {
protected:
    // Voices of the silent device playing this clip now.
    static int voicesPlaying(const engine::AudioClipPtr& clip) {
        auto* device = dynamic_cast<engine::NullAudio*>(&engine::Audio::backend());
        // With another backend the answer is -1, which no expected count can match, so the test
        // fails instead of passing on an empty device.
        if (!device) return -1;
        int n = 0;
        // The search goes 64 ids past the allocated count, so voices on higher ids are found too;
        // ids without a channel give null and are skipped.
        for (int id = 0; id < device->allocatedChannels() + 64; ++id)
            if (const auto* c = device->channel(id); c && c->allocated && c->clip == clip && device->isPlaying(id)) ++n;
        return n;
    }
    // From now on every save is counted: each one writes a temporary file of its own.
    void countSaves() {
        // Non-blocking, so that the read in saves() returns at once when no event is waiting. Call
        // this once per test, after the start-up whose saves should not count: TearDown closes
        // only the descriptor held in watch_.
        watch_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(watch_, 0);
        ASSERT_GE(::inotify_add_watch(watch_, dataDir.c_str(), IN_CREATE), 0);
    }
    // Saves since the last call.
    int saves() {
        // Reading takes the events out of the queue, which is why a second call counts only what
        // came after the first. The buffer is aligned because its bytes are read in place as
        // inotify_event.
        int n = 0;
        alignas(inotify_event) char buffer[4096];
        // An empty queue makes read return -1, which ends the loop.
        for (ssize_t got; (got = ::read(watch_, buffer, sizeof buffer)) > 0;) {
            for (char* at = buffer; at < buffer + got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len > 0 && std::string(event->name).starts_with("player.fun.tmp.")) ++n;
                // Events vary in length: the fixed header is followed by len bytes of padded name.
                // With a 16-byte header and a len of 32, the next event starts 48 bytes on.
                at += sizeof(inotify_event) + event->len;
            }
        }
        return n;
    }
    void TearDown() override {
        if (watch_ >= 0) ::close(watch_);
        RunFixture::TearDown();
    }
    // -1 while nothing is watched, so TearDown has nothing to close in tests that never count
    // saves.
    int watch_ = -1;
};

// The twelve effects must stand in allSounds in the same order as the clips of GameSounds, since
// both are compared by index; the music is the thirteenth source and has a list of its own.
TEST_F(SoundTest, TheThirteenSourcesAreListedAndTheMusicPlaysFromTheStart) {
    startRun();
    SoundManager& s = sounds();
    const engine::Ref<engine::AudioSource> expected[] = {s.buttonClick, s.gameEndSound, s.blueSound, s.redSound,
                                                         s.levelUpSound, s.inRingSound, s.punchSound, s.glassCrash,
                                                         s.clickSound, s.floorSound, s.UUUSound, s.coinSound};
    // Checked before the loop, which indexes allSounds up to 11.
    ASSERT_EQ(s.allSounds.size(), 12u);
    const auto clips = glasspunch::GameSounds::build().all();
    for (std::size_t i = 0; i < 12; ++i) {
        SCOPED_TRACE(clips[i].first);
        ASSERT_TRUE(expected[i]);
        EXPECT_EQ(s.allSounds[i], expected[i]);
        EXPECT_EQ(expected[i]->gameObject().name, std::string(clips[i].first));
        ASSERT_TRUE(expected[i]->clip);
        EXPECT_FALSE(expected[i]->isPlaying());
    }
    ASSERT_EQ(s.allMusic.size(), 1u);
    EXPECT_EQ(s.allMusic[0], s.gameInMusic);
    EXPECT_TRUE(s.gameInMusic->loop);
    EXPECT_TRUE(s.gameInMusic->isAudible()) << "the music starts by itself";
}

// A page builds the scene without its sounds and adds them after the first frame: the
// sources then hold what a scene built with them holds, and the music starts then.
TEST_F(SoundTest, SoundsAddedAfterTheFirstFrameAreTheSameAndStartTheMusic) {
    // Captures from before the scene is built, so the last check covers the whole time the sources
    // had no clips.
    testsupport::CapturedLog log;
    scene = std::make_unique<engine::Scene>(42);
    GameConfig later = config();
    later.soundsLater = true;
    buildGameScene(*scene, later);
    frames(1);
    SoundManager& s = sounds();
    EXPECT_FALSE(s.gameInMusic->isPlaying());
    EXPECT_EQ(s.gameInMusic->playCount(), 0);

    addGameSounds(*scene);
    const auto clips = glasspunch::GameSounds::build().all();
    // Twelve effects and the music make the 13 clips; index 12 is the music, which is not in
    // allSounds.
    ASSERT_EQ(s.allSounds.size() + 1, clips.size());
    for (std::size_t i = 0; i < clips.size(); ++i) {
        SCOPED_TRACE(clips[i].first);
        const engine::Ref<engine::AudioSource>& source = i < 12 ? s.allSounds[i] : s.gameInMusic;
        ASSERT_TRUE(source->clip);
        EXPECT_EQ(source->clip->name(), clips[i].second->name());
        EXPECT_EQ(source->clip->sampleCount(), clips[i].second->sampleCount());
        EXPECT_FALSE(i < 12 && source->isPlaying());
    }
    EXPECT_TRUE(s.gameInMusic->isAudible());
    EXPECT_EQ(s.gameInMusic->playCount(), 1);

    // A second call, or one on a scene that had its sounds, changes nothing.
    const engine::AudioClipPtr music = s.gameInMusic->clip;
    // The clip pointer and the play count are compared, so a repeated call that swapped in an
    // equal clip or restarted the music would be caught.
    addGameSounds(*scene);
    EXPECT_EQ(s.gameInMusic->clip, music);
    EXPECT_EQ(s.gameInMusic->playCount(), 1);
    frames(2);
    EXPECT_TRUE(s.gameInMusic->isAudible());
    EXPECT_FALSE(log.contains("has no clip")) << "no source was played without its clip";
}

TEST_F(SoundTest, EachOperationPlaysItsOwnSource) {
    startRun();
    SoundManager& s = sounds();
    const struct {
        void (SoundManager::*play)();
        engine::Ref<engine::AudioSource> source;
    } cases[] = {
        {&SoundManager::ButtonClickSoundFunc, s.buttonClick}, {&SoundManager::GameEndSoundFunc, s.gameEndSound},
        {&SoundManager::BlueSoundFunc, s.blueSound},          {&SoundManager::RedSoundFunc, s.redSound},
        {&SoundManager::InRingSoundFunc, s.inRingSound},      {&SoundManager::LevelUpSoundFunc, s.levelUpSound},
        {&SoundManager::PunchSoundFunc, s.punchSound},        {&SoundManager::GlassCrushSoundFunc, s.glassCrash},
        {&SoundManager::ClickSoundFunc, s.clickSound},        {&SoundManager::FloorSoundFunc, s.floorSound},
        {&SoundManager::UUUSoundFunc, s.UUUSound},            {&SoundManager::CoinSoundFunc, s.coinSound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source->gameObject().name);
        // Counts are compared as differences, because a source played in an earlier row keeps its
        // raised count. Each call must add 1 to its own source and 0 to the other eleven.
        int before[12];
        for (std::size_t i = 0; i < 12; ++i) before[i] = s.allSounds[i]->playCount();
        (s.*c.play)();
        for (std::size_t i = 0; i < 12; ++i)
            EXPECT_EQ(s.allSounds[i]->playCount() - before[i], s.allSounds[i] == c.source ? 1 : 0);
        EXPECT_TRUE(c.source->isPlaying());
    }
}

TEST_F(SoundTest, TwoPunchesInOneFrameGiveOneSoundStartedAtTheSecond) {
    startRun();
    sounds().PunchSoundFunc();
    seconds(0.1f);
    EXPECT_GT(sounds().punchSound->time(), 0.09f);
    sounds().PunchSoundFunc();
    sounds().PunchSoundFunc();
    frames(1);
    EXPECT_EQ(voicesPlaying(sounds().punchSound->clip), 1);
    // One frame after the restart the position is 1/60, about 0.017 s; had the first punch played
    // on, it would be near 0.117 s.
    EXPECT_NEAR(sounds().punchSound->time(), 1.0f / 60, 1e-3f) << "restarted, not overlapping";
}

// The argument says whether the sound is to be on: MuteAllSounds(false) mutes the effects, and
// StopAllMusic(false) mutes the music without stopping it.
TEST_F(SoundTest, SoundAndMusicAreSwitchedApart) {
    startRun();
    SoundManager& s = sounds();
    s.MuteAllSounds(false);
    s.PunchSoundFunc();
    EXPECT_TRUE(s.punchSound->isPlaying());
    EXPECT_FALSE(s.punchSound->isAudible()) << "a muted effect plays silently";
    EXPECT_TRUE(s.gameInMusic->isAudible()) << "sound off leaves the music on";
    for (const auto& source : s.allSounds) EXPECT_TRUE(source->mute());
    EXPECT_FALSE(prefs().soundValue);
    EXPECT_TRUE(prefs().musicValue);

    // Effects go back on before the music goes off, so each setting is seen off while the other is
    // on.
    s.MuteAllSounds(true);
    s.StopAllMusic(false);
    s.PunchSoundFunc();
    EXPECT_TRUE(s.punchSound->isAudible()) << "music off leaves the effects on";
    EXPECT_TRUE(s.gameInMusic->isPlaying()) << "music off mutes, it never stops";
    EXPECT_FALSE(s.gameInMusic->isAudible());
    EXPECT_TRUE(prefs().soundValue);
    EXPECT_FALSE(prefs().musicValue);
    // The stored record must agree with the settings held in prefs().
    EXPECT_EQ(storedRecord().musicValue, false);
    EXPECT_EQ(storedRecord().soundValue, true);
}

TEST_F(SoundTest, MusicSwitchedBackOnIsHeardFromWhereItHasGotTo) {
    startRun();
    SoundManager& s = sounds();
    seconds(1.0f);
    s.StopAllMusic(false);
    seconds(2.0f);
    s.StopAllMusic(true);
    EXPECT_TRUE(s.gameInMusic->isAudible());
    // 1 second heard plus 2 muted make about 3, so the music kept advancing while it was silent; a
    // paused source would still be near 1.
    EXPECT_GT(s.gameInMusic->time(), 2.9f);

    s.GameInMusicFunc(true);
    EXPECT_LT(s.gameInMusic->time(), 0.01f) << "GameInMusicFunc plays it from its beginning";
    s.GameInMusicFunc(false);
    EXPECT_FALSE(s.gameInMusic->isPlaying());
}

// Every source that is switched saves the record itself: twelve effects give 12 saves, the single
// music source gives 1.
TEST_F(SoundTest, EachSettingChangeSavesOncePerSource) {
    startRun();
    countSaves();
    sounds().MuteAllSounds(false);
    EXPECT_EQ(saves(), 12);
    sounds().StopAllMusic(false);
    EXPECT_EQ(saves(), 1);
}

}  // namespace
