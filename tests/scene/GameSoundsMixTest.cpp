// The game's own sounds on the sound device: every clip plays, and all of them at once
// stay under full scale.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "scene/GameSounds.h"
#include "support/MixerFixture.h"

using namespace engine;
using mixertest::MixerAudioTest;
using mixertest::peakOf;
using mixertest::readCapture;

namespace {

TEST_F(MixerAudioTest, EveryGameClipPlaysOnTheDevice) {
    openDevice();
    const auto sounds = glasspunch::GameSounds::build();
    for (auto& [name, clip] : sounds.all()) {
        AudioSource& s = makeSource(clip, name == "gameInMusic");
        s.play();
        EXPECT_TRUE(s.isPlaying()) << name;
    }
}

}  // namespace

// The mix captured from SDL's disk driver: every game sound and the music at once stay
// under full scale, and a loud sound alone keeps its level.
TEST_F(MixerAudioTest, AllSoundsAtOnceStayUnderFullScaleAndASoundAloneKeepsItsLevel) {
    const std::string file = testing::TempDir() + "/glasspunch-mix-" + std::to_string(::getpid()) + ".raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    const auto sounds = glasspunch::GameSounds::build();
    auto capture = [&](bool all) {
        std::remove(file.c_str());
        {
            MixerAudio device;
            EXPECT_TRUE(device.open()) << device.lastError();
            std::vector<int> channels;
            for (auto& [name, clip] : sounds.all()) {
                if (!all && name != "punchSound") continue;
                const int channel = device.allocateChannel();
                device.preload(clip);
                device.play(channel, clip, false);
                channels.push_back(channel);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
        }
        return readCapture(file);
    };
    const std::vector<float> mix = capture(true);
    ASSERT_GT(mix.size(), 44100u) << "half a second or more of stereo";
    EXPECT_LE(peakOf(mix), MixerAudio::kLimitLevel + 1e-4f);
    EXPECT_GT(peakOf(mix), 0.5f);
    float rawSum = 0;  // the worst the sum of the clips' peaks could reach
    for (auto& [name, clip] : sounds.all()) rawSum += peakOf(clip->samples());
    std::printf("all sounds at once: peak %.3f of full scale (clip peaks sum to %.2f)\n", peakOf(mix), rawSum);

    const std::vector<float> alone = capture(false);
    const float own = peakOf(sounds.punchSound->samples());
    EXPECT_GT(peakOf(alone), std::min(own, MixerAudio::kLimitLevel) * 0.89f) << "within 1 dB of the clip's own peak";
    std::printf("punch alone: peak %.3f (clip peak %.3f)\n", peakOf(alone), own);
    std::remove(file.c_str());
    unsetenv("SDL_DISKAUDIOFILE");
}
