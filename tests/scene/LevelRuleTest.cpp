// Which episode and which sky each level gets: templates 0 to 14 in order for the first
// 15 levels, then random draws that never repeat the previous episode on a new level and
// replay it on a restart; a new sky every third level. All of it survives relaunches.
#include <gtest/gtest.h>

#include <vector>

#include "support/SceneFixture.h"

namespace {

class LevelRuleTest : public SceneFixture {
protected:
    int episode() { return state()["episode"].get<int>(); }
    int sky() { return state()["sky"].get<int>(); }
    // The restart button after a failure.
    void restart() {
        run(game().RestartLevelImport());
        run(game().GameReset());
        seconds(0.2f);
    }
    // The coin flight after a won level.
    void complete() {
        run(game().GameReset());
        run(game().NewLevelImport());
        prefs().SetLastEpisodePref(-1);
        seconds(0.2f);
    }
};

TEST_F(LevelRuleTest, LevelsOneToTwentyOneWithRestartsAndCompletions) {
    ScriptedRandom& random = buildScripted(2024);
    // Skies: the same sky may come twice in a row.
    random.script(0, 8, {2, 5, 5, 0, 7, 1, 4, 6, 3, 2, 1, 0});
    frames(1);

    // Every build at a level index divisible by 3 (a restart too) draws a sky and saves
    // it; every other build keeps the sky as it was.
    int skyDraws = 0;
    int skyBefore = -1;
    auto checkSky = [&](int level) {
        if (level % 3 == 0) {
            ++skyDraws;
            EXPECT_EQ(sky(), random.last(0, 8));
            EXPECT_EQ(storedRecord().skyboxInfo, sky());
        } else {
            EXPECT_EQ(sky(), skyBefore);
        }
        EXPECT_EQ(random.count(0, 8), skyDraws);
        skyBefore = sky();
    };

    int previous = -1;
    for (int level = 0; level <= 20; ++level) {
        SCOPED_TRACE("level index " + std::to_string(level));
        ASSERT_EQ(prefs().levelInfo, level);
        EXPECT_EQ(storedRecord(), prefs());
        checkSky(level);

        const int played = episode();
        if (level < 15) {
            EXPECT_EQ(played, level);
            EXPECT_EQ(prefs().lastEpisode, -1);
            EXPECT_EQ(prefs().lastEpisodePref, -1);
        } else if (level == 15) {
            // The first random level stores only lastEpisode ...
            EXPECT_EQ(prefs().lastEpisode, played);
            EXPECT_EQ(prefs().lastEpisodePref, -1);
            // ... so its restart draws again, never the same, and stores both.
            restart();
            checkSky(level);
            const int again = episode();
            EXPECT_NE(again, played);
            EXPECT_EQ(prefs().lastEpisode, again);
            EXPECT_EQ(prefs().lastEpisodePref, again);
            restart();
            checkSky(level);
            EXPECT_EQ(episode(), again) << "later restarts replay it";
            previous = again;
        } else {
            EXPECT_NE(played, previous) << "a new level never repeats the previous episode";
            EXPECT_EQ(prefs().lastEpisode, played);
            EXPECT_EQ(prefs().lastEpisodePref, played);
            if (level % 2 == 0) {
                restart();
                checkSky(level);
                EXPECT_EQ(episode(), played);
                EXPECT_EQ(prefs().levelInfo, level) << "a restart keeps the level";
            }
            previous = played;
        }
        EXPECT_GE(episode(), 0);
        EXPECT_LT(episode(), 15);
        if (level < 20) complete();
    }
}

TEST_F(LevelRuleTest, ANewRandomLevelDrawsAgainWhileItMatchesThePreviousEpisode) {
    PlayerData stored;
    stored.levelInfo = 16;
    stored.lastEpisode = 6;
    stored.lastEpisodePref = -1;
    storeRecord(stored);
    ScriptedRandom& random = buildScripted();
    random.script(0, 15, {6, 6, 11});
    frames(1);
    EXPECT_EQ(episode(), 11);
    EXPECT_EQ(random.count(0, 15), 3);
    EXPECT_EQ(storedRecord().lastEpisode, 11);
    EXPECT_EQ(storedRecord().lastEpisodePref, 11);
}

TEST_F(LevelRuleTest, TheRandomLevelInProgressSurvivesARelaunch) {
    PlayerData stored;
    stored.levelInfo = 22;
    stored.lastEpisode = 9;
    stored.lastEpisodePref = 9;
    stored.skyboxInfo = 1;
    storeRecord(stored);
    ScriptedRandom& random = buildScripted();
    frames(1);
    EXPECT_EQ(episode(), 9);
    EXPECT_EQ(random.count(0, 15), 0) << "nothing is drawn";
    stored.animationIndex = prefs().animationIndex;  // the dancers step the saved dance as they start
    EXPECT_EQ(storedRecord(), stored) << "and nothing else is stored (22 is no multiple of 3)";
}

TEST_F(LevelRuleTest, LevelFifteenDrawsFromTheFirstFifteenEpisodes) {
    PlayerData stored;
    stored.levelInfo = 15;
    storeRecord(stored);
    ScriptedRandom& random = buildScripted();
    random.script(0, 15, {14});
    frames(1);
    EXPECT_EQ(episode(), 14);
    EXPECT_EQ(storedRecord().lastEpisode, 14);
    EXPECT_EQ(storedRecord().lastEpisodePref, -1);
}

// A stored level or episode that cannot be built would leave the runner standing for
// good: it is brought back at load, with a warning.
TEST_F(LevelRuleTest, ALevelOrEpisodeThatCannotBeBuiltIsRepairedAtLoad) {
    struct Case {
        const char* what;
        int level, lastEpisode, lastEpisodePref;
        const char* warning;
    } cases[] = {
        {"negative level", -2, -1, -1, "levelInfo -2"},
        {"episode of the level in progress outside the list", 30, 2, 40, "lastEpisodePref 40"},
        {"last episode outside the list", 30, -3, -1, "lastEpisode -3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerData stored;
        stored.levelInfo = c.level;
        stored.lastEpisode = c.lastEpisode;
        stored.lastEpisodePref = c.lastEpisodePref;
        storeRecord(stored);
        build();
        frames(1);
        EXPECT_GE(episode(), 0) << "a track is built";
        EXPECT_GE(prefs().levelInfo, 0);
        bool warned = false;
        for (const auto& line : engine::Log::captured())
            warned = warned || (line.level == engine::LogLevel::Warning && line.text.find(c.warning) != std::string::npos);
        EXPECT_TRUE(warned);
        seconds(2.5f);
        EXPECT_TRUE(game().giantTransform);
    }
}

}  // namespace
