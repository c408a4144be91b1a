// The autoplay bot plays the 15 tracks in a row from a fresh record, as a player would:
// every track can be finished with the power never below 0. Taking the worse panel of
// every gate loses.
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <utility>

#include "app/Autoplay.h"
#include "support/RunFixture.h"

namespace {

// The scene's draws, one seeded stream per range asked for: the gates' rolls (ranges
// 0..4, 0..80, 0..100) do not shift when some other part of the game draws once more
// or less from a range of its own.
class StreamPerRange : public engine::RandomSource {
public:
    explicit StreamPerRange(std::uint64_t seed) : seed_(seed) {}
    int range(int min, int maxExclusive) override { return stream(min, maxExclusive).range(min, maxExclusive); }
    float range(float min, float maxInclusive) override { return floats_.range(min, maxInclusive); }

private:
    engine::SeededRandom& stream(int min, int max) {
        auto it = streams_.find({min, max});
        if (it == streams_.end()) {
            const std::uint64_t key = seed_ * 0x9E3779B97F4A7C15ull ^ (static_cast<std::uint64_t>(min) << 32) ^
                                      static_cast<std::uint32_t>(max);
            it = streams_.emplace(std::pair{min, max}, engine::SeededRandom(key)).first;
        }
        return it->second;
    }
    std::uint64_t seed_;
    std::map<std::pair<int, int>, engine::SeededRandom> streams_;
    engine::SeededRandom floats_{seed_};
};

class AutoplayTest : public RunFixture {
protected:
    std::vector<glasspunch::Autoplay::LevelResult> play(bool worse, int levels, std::uint64_t seed, int taps = 12) {
        build(std::make_unique<StreamPerRange>(seed));
        std::FILE* sink = std::tmpfile();
        glasspunch::Autoplay bot(*scene, {worse, levels, sink, taps});
        // Far more game time than the tracks take: a stuck bot ends the loop too.
        const double limit = 90.0 * levels + 60.0;
        while (!bot.finished() && scene->time().time < limit) {
            bot.beforeFrame(kFrame);
            scene->frame(kFrame);
            bot.afterFrame();
        }
        std::fclose(sink);
        EXPECT_TRUE(bot.finished()) << "the bot got stuck";
        return bot.results();
    }
};

// The rolls alone can make a level unwinnable: every single panel before a two-panel
// gate bad, then a subtraction beyond the power on both panels (about one level in
// forty). This seed's rolls leave every level winnable, so a loss here comes from the
// bot or the track.
constexpr std::uint64_t kSeed = 2;

TEST_F(AutoplayTest, ThePlayerBotFinishesEveryTrackInARow) {
    const auto results = play(false, 15, kSeed);
    ASSERT_EQ(results.size(), 15u);
    for (std::size_t i = 0; i < results.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "level " << i + 1);
        EXPECT_TRUE(results[i].won);
        EXPECT_EQ(results[i].level, static_cast<int>(i));
        EXPECT_EQ(results[i].episode, static_cast<int>(i)) << "levels 1 to 15 play the tracks in order";
        EXPECT_GT(results[i].power, 0);
    }
    EXPECT_EQ(prefs().levelInfo, 15) << "the record moved on after each track";
    EXPECT_EQ(storedRecord().levelInfo, 15);
    EXPECT_GT(results.back().gold, 0) << "enemies were punched on the way";
}

// Every tap is counted and reported; only 20 of them break panes.
TEST_F(AutoplayTest, TapsBeyondTwentyAreCountedButBreakNoMorePanes) {
    const auto results = play(false, 1, kSeed, 30);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].taps, 30);
    EXPECT_EQ(ui().clickCount, 0) << "the next level's reset";
    const int n = static_cast<int>(std::min(results[0].power / 100.0f, 9.0f) + 1.0f + 20 * 0.5f);
    EXPECT_EQ(results[0].panes, std::min(n, 18));
}

// At the last level the counter stays where it is: the bot still sees each level end
// and plays the next.
TEST_F(AutoplayTest, TheBotPlaysOnAtTheLastLevel) {
    PlayerData stored;
    stored.levelInfo = std::numeric_limits<int>::max() - 1;
    stored.punchValuePref = 200;
    storeRecord(stored);
    const auto results = play(false, 3, kSeed);
    ASSERT_EQ(results.size(), 3u);
    for (const auto& r : results) {
        EXPECT_TRUE(r.won);
        EXPECT_EQ(r.level, std::numeric_limits<int>::max() - 1);
    }
}

TEST_F(AutoplayTest, TakingTheWorsePanelLoses) {
    const auto results = play(true, 3, kSeed);
    int lost = 0;
    for (const auto& r : results) lost += !r.won;
    EXPECT_GE(lost, 1);
}

}  // namespace
