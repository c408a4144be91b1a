// The game's synthesized sounds: present, named, audible, unclipped, of sensible length,
// of the right character, and a music loop that joins without a click.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>
#include <string>

#include "scene/GameSounds.h"

using glasspunch::GameSounds;

namespace {

const GameSounds& sounds() {
    static const GameSounds s = GameSounds::build();
    return s;
}

float rms(const engine::AudioClip& c, float from = 0, float to = 1) {
    const auto& s = c.samples();
    const std::size_t a = static_cast<std::size_t>(from * s.size()), b = static_cast<std::size_t>(to * s.size());
    double sum = 0;
    for (std::size_t i = a; i < b; ++i) sum += s[i] * s[i];
    return b > a ? static_cast<float>(std::sqrt(sum / static_cast<double>(b - a))) : 0.0f;
}

// Rough pitch from sign changes between two fractions of the clip.
float pitchHz(const engine::AudioClip& c, float from, float to) {
    const auto& s = c.samples();
    const std::size_t a = static_cast<std::size_t>(from * s.size()), b = static_cast<std::size_t>(to * s.size());
    int crossings = 0;
    for (std::size_t i = a + 1; i < b; ++i) crossings += (s[i - 1] < 0) != (s[i] < 0);
    return crossings * 0.5f * c.sampleRate() / static_cast<float>(b - a);
}

TEST(GameSounds, EveryClipIsThereUnderItsOwnName) {
    const char* names[] = {"buttonClick", "gameEndSound", "blueSound",  "redSound",   "levelUpSound",
                           "inRingSound", "punchSound",   "glassCrash", "clickSound", "floorSound",
                           "UUUSound",    "coinSound",    "gameInMusic"};
    const auto all = sounds().all();
    ASSERT_EQ(all.size(), std::size(names));
    std::set<const engine::AudioClip*> distinct;
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].first, names[i]);
        ASSERT_NE(all[i].second, nullptr) << names[i];
        EXPECT_EQ(all[i].second->name(), names[i]);
        EXPECT_EQ(sounds().byName(names[i]), all[i].second);
        distinct.insert(all[i].second.get());
    }
    EXPECT_EQ(distinct.size(), all.size());
    EXPECT_EQ(sounds().byName("nope"), nullptr);
    EXPECT_EQ(sounds().byName(""), nullptr);
}

struct Expect {
    const char* name;
    float minSeconds, maxSeconds;
};

class GameClip : public ::testing::TestWithParam<Expect> {};

TEST_P(GameClip, IsAudibleUnclippedAndOfSensibleLength) {
    const Expect e = GetParam();
    const auto clip = sounds().byName(e.name);
    ASSERT_NE(clip, nullptr);
    EXPECT_GE(clip->length(), e.minSeconds);
    EXPECT_LE(clip->length(), e.maxSeconds);
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_EQ(clip->sampleRate(), 22050);
    EXPECT_GT(rms(*clip), 0.03f) << "too quiet";
    EXPECT_GE(clip->peak(), 0.5f) << "too quiet";
    EXPECT_LE(clip->peak(), 0.9f) << "leaves no headroom";
    for (float s : clip->samples()) ASSERT_TRUE(std::isfinite(s));
}

const Expect kClips[] = {
    {"buttonClick", 0.02f, 0.15f}, {"gameEndSound", 1.0f, 1.6f}, {"blueSound", 0.15f, 0.8f},
    {"redSound", 0.15f, 0.8f},     {"levelUpSound", 0.3f, 1.2f}, {"inRingSound", 0.2f, 0.8f},
    {"punchSound", 0.1f, 0.6f},    {"glassCrash", 0.3f, 1.2f},   {"clickSound", 0.01f, 0.06f},
    {"floorSound", 0.2f, 1.0f},    {"UUUSound", 0.3f, 1.2f},     {"coinSound", 0.2f, 0.8f},
    {"gameInMusic", 8.0f, 16.0f},
};
auto byName = [](const auto& info) { return std::string(info.param.name); };

INSTANTIATE_TEST_SUITE_P(All, GameClip, ::testing::ValuesIn(kClips), byName);

// The effects (all but the music loop) start and end at silence.
class GameEffect : public ::testing::TestWithParam<Expect> {};

TEST_P(GameEffect, StartsAndEndsWithoutAClick) {
    const auto& s = sounds().byName(GetParam().name)->samples();
    EXPECT_LT(std::fabs(s.front()), 0.01f);
    EXPECT_LT(std::fabs(s.back()), 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Effects, GameEffect, ::testing::ValuesIn(kClips, kClips + std::size(kClips) - 1), byName);

TEST(GameSounds, EachSoundHasItsCharacter) {
    const GameSounds& s = sounds();
    // Good gate rises, bad gate falls, the coin's second note is higher.
    EXPECT_GT(pitchHz(*s.blueSound, 0.2f, 0.4f), 1.15f * pitchHz(*s.blueSound, 0.0f, 0.1f));
    EXPECT_LT(pitchHz(*s.redSound, 0.3f, 0.6f), 0.85f * pitchHz(*s.redSound, 0.0f, 0.2f));
    EXPECT_GT(pitchHz(*s.coinSound, 0.3f, 0.6f), pitchHz(*s.coinSound, 0.0f, 0.12f));
    // Thumps are low, glass and taps are high.
    EXPECT_LT(pitchHz(*s.floorSound, 0.0f, 0.3f), 200.0f);
    EXPECT_LT(pitchHz(*s.punchSound, 0.0f, 0.4f), 250.0f);
    EXPECT_GT(pitchHz(*s.glassCrash, 0.0f, 0.3f), 2500.0f);
    EXPECT_GT(pitchHz(*s.clickSound, 0.0f, 0.5f), 1000.0f);
    // The punch hits at once; the whoosh swells.
    EXPECT_GT(rms(*s.punchSound, 0.0f, 0.15f), 2 * rms(*s.punchSound, 0.5f, 1.0f));
    EXPECT_GT(rms(*s.UUUSound, 0.3f, 0.6f), 2 * rms(*s.UUUSound, 0.0f, 0.1f));
    // The fanfare ends on a held chord, not in silence.
    EXPECT_GT(rms(*s.gameEndSound, 0.6f, 0.8f), 0.05f);
}

TEST(GameSounds, MusicLoopJoinsWithoutAClick) {
    const auto& m = sounds().gameInMusic->samples();
    ASSERT_GT(m.size(), 1000u);
    // The step across the join is no bigger than a step inside a busy passage.
    EXPECT_LT(std::fabs(m.back() - m.front()), 0.05f);
    // No gap or cut-off on either side of the join.
    const auto& music = *sounds().gameInMusic;
    const float overall = rms(music);
    EXPECT_GT(rms(music, 0.0f, 0.005f), 0.25f * overall);
    EXPECT_GT(rms(music, 0.995f, 1.0f), 0.25f * overall);
}

TEST(GameSounds, MusicSitsOnZero) {
    // Narrow pulses carry a constant offset; under music that plays all game long it
    // wastes headroom and steps (a click) wherever the music starts, stops or ducks.
    const auto& m = sounds().gameInMusic->samples();
    double sum = 0;
    for (float s : m) sum += s;
    EXPECT_LT(std::fabs(sum / static_cast<double>(m.size())), 1e-3);
}

TEST(GameSounds, MusicKeepsGoingThroughTheWholeLoop) {
    const auto& music = *sounds().gameInMusic;
    for (int part = 0; part < 16; ++part)
        EXPECT_GT(rms(music, part / 16.0f, (part + 1) / 16.0f), 0.04f) << "part " << part;
}

TEST(GameSounds, BuildIsRepeatableAndWorksAtTheCdRate) {
    const GameSounds again = GameSounds::build();
    const GameSounds cd = GameSounds::build(44100);
    for (auto& [name, clip] : sounds().all()) {
        EXPECT_EQ(again.byName(name)->samples(), clip->samples()) << name;
        const auto hi = cd.byName(name);
        EXPECT_EQ(hi->sampleRate(), 44100);
        EXPECT_NEAR(hi->length(), clip->length(), 0.002f) << name;
        EXPECT_LE(hi->peak(), 0.9f) << name;
        EXPECT_GT(hi->peak(), 0.5f) << name;
    }
}

TEST(GameSounds, LowSampleRatesStillWorkAndNonsenseRatesAreRefused) {
    const GameSounds low = GameSounds::build(8000);
    for (auto& [name, clip] : low.all()) {
        EXPECT_GT(clip->peak(), 0.5f) << name;
        EXPECT_LE(clip->peak(), 0.9f) << name;
    }
    EXPECT_THROW(GameSounds::build(0), std::invalid_argument);
    EXPECT_THROW(GameSounds::build(-22050), std::invalid_argument);
}

}  // namespace
