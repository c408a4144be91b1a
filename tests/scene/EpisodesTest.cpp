// The authored tracks: all 15 files read and build, and a bad file stops the start with
// one line naming it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "core/Tags.h"
#include "platform/animation/Animator.h"
#include "platform/path/Path.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TextLabel.h"
#include "scene/Episodes.h"
#include "support/SceneFixture.h"
#include "world/LevelGenerate.h"

namespace {

namespace fs = std::filesystem;

// Works on the shipped episode files directly, or on a copy in the data folder of which one file
// is removed or overwritten. The scene built last stays in the fixture's scene member, so a test
// can look at what a failed build left behind.
class EpisodesTest : public SceneFixture {
protected:
    std::string episodesFolder() const { return assetsFolder() + "/episodes"; }
    // A copy of the assets in the data folder, to spoil one file of.
    std::string copyAssets() {
        const std::string copy = dataDir + "/assets";
        fs::create_directories(copy + "/episodes");
        // Only the episode files are copied. copy_file without options refuses to overwrite, so
        // this can run once per data folder.
        for (int i = 0; i < Episodes::kCount; ++i)
            fs::copy_file(episodesFolder() + "/" + Episodes::fileName(i),
                          copy + "/episodes/" + Episodes::fileName(i));
        return copy;
    }
    // Builds from a copy of the assets; returns the one-line error, or "" when it built.
    std::string buildFrom(const std::string& assets) {
        // A new scene for each attempt, so an object count taken afterwards belongs to this build
        // alone.
        scene = std::make_unique<engine::Scene>(1);
        GameConfig c = config();
        c.assetsFolder = assets;
        try {
            // Only std::runtime_error is turned into a returned message; an exception of another
            // type escapes and fails the test.
            buildGameScene(*scene, c);
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "";
    }
};

TEST_F(EpisodesTest, AllFifteenTracksRead) {
    const auto episodes = Episodes::loadAll(episodesFolder());
    ASSERT_EQ(episodes.size(), 15u);
    std::set<std::string> names;
    // Starting from 0 makes the first track's end be checked as well: it must lie beyond z = 0.
    float previousEnd = 0;
    for (const auto& e : episodes) {
        SCOPED_TRACE(e.source);
        names.insert(e.name);
        const float end = e.points.back().z;
        EXPECT_GT(end, previousEnd) << "tracks grow longer level by level";
        previousEnd = end;
        EXPECT_FALSE(e.gates.empty());
        bool single = false, pair = false;
        // The conditional picks which flag to set: obstacleId 0 marks a two-panel gate, any other
        // id a single panel. Both flags must be set by the end of the track's gates.
        for (const auto& g : e.gates) (g.obstacleId == 0 ? pair : single) = true;
        EXPECT_TRUE(single && pair) << "one- and two-panel gates on every track";
    }
    // The set drops duplicates, so 15 entries mean that no two tracks share a name.
    EXPECT_EQ(names.size(), 15u);
    EXPECT_NEAR(episodes.front().points.back().z, 150.0f, 10.0f);
    EXPECT_NEAR(episodes.back().points.back().z, 450.0f, 10.0f);
}

TEST_F(EpisodesTest, TheTracksLeaveRoomBetweenWhatTheRunnerMeets) {
    // Gates far enough apart to read and steer, enemies clear of the gates, and the first
    // gate a few seconds into the run.
    for (const auto& e : Episodes::loadAll(episodesFolder())) {
        SCOPED_TRACE(e.source);
        for (std::size_t i = 0; i < e.gates.size(); ++i) {
            // The first gate is measured from the start of the path, later ones from the gate
            // before. Gates at 30 and 50 give 30 and 20, which pass the limits of 20 and 18. A
            // gate listed out of order gives a negative gap and fails, so this also proves the
            // list is sorted.
            const float since = i == 0 ? e.gates[i].distance : e.gates[i].distance - e.gates[i - 1].distance;
            EXPECT_GE(since, i == 0 ? 20.0f : 18.0f);
            // Each enemy is held against each gate, not just the nearest: with a gate at 30, an
            // enemy may stand at 22 or less, or at 38 or more.
            for (const auto& enemy : e.enemies)
                EXPECT_GE(std::fabs(enemy.distance - e.gates[i].distance), 8.0f);
        }
        // back() is the furthest gate only because the gaps above are positive, and it needs a
        // non-empty list, which AllFifteenTracksRead checks.
        EXPECT_LE(e.gates.back().distance, e.points.back().z - 15.0f) << "room before the ring";
    }
}

TEST_F(EpisodesTest, ABuiltTrackCarriesItsGatesEnemiesAndRing) {
    build();
    // The file is read a second time, apart from the build, and serves as the expected data for
    // the template with the same index.
    const Episodes::Episode data = Episodes::load(episodesFolder() + "/" + Episodes::fileName(4));
    const engine::GameObject& track = *game().episodeTemplate(4);
    EXPECT_TRUE(track.isTemplate());
    const engine::Path& path = *track.getComponent<engine::Path>();
    EXPECT_EQ(path.controlPoints, data.points);
    EXPECT_TRUE(track.getComponent<LevelGenerate>()->largeRing);

    // The explicit return type matters: without it the lambda would return a GameObject by value
    // instead of a reference to the child. A missing child throws, which ends the test with its
    // name.
    auto childNamed = [](const engine::GameObject& o, const std::string& name) -> const engine::GameObject& {
        for (int i = 0; i < o.childCount(); ++i)
            if (o.child(i).name == name) return o.child(i);
        throw std::runtime_error("no child " + name);
    };
    const engine::GameObject& gates = childNamed(track, "Gates");
    // Must stop the test on a mismatch, because the loop uses the child index to look up the gate
    // in the file's data. It also relies on gates being built in file order.
    ASSERT_EQ(gates.childCount(), static_cast<int>(data.gates.size()));
    for (int i = 0; i < gates.childCount(); ++i) {
        const engine::GameObject& gate = gates.child(i);
        const auto& g = data.gates[static_cast<std::size_t>(i)];
        int panels = 0;
        // A gate may hold nothing but panels: each child has to pass the checks, so the final
        // count is also the number of children.
        for (int k = 0; k < gate.childCount(); ++k) {
            const engine::GameObject& panel = gate.child(k);
            ASSERT_TRUE(panel.compareTag(Tags::obstacle));
            ASSERT_TRUE(panel.getComponent<engine::Collider>()->isTrigger);
            ASSERT_NE(panel.child(0).getComponent<engine::TextLabel>(), nullptr) << "the label is the first child";
            ++panels;
        }
        EXPECT_EQ(panels, g.obstacleId == 0 ? 2 : 1);
        // The gate object itself sits on the path at its distance, within a thousandth of a unit,
        // so a sideways offset given in the file must not show up in its position.
        EXPECT_NEAR(glm::distance(gate.position(), path.pointAt(g.distance)), 0.0f, 1e-3f);
    }

    const engine::GameObject& enemies = childNamed(track, "Enemies");
    ASSERT_EQ(enemies.childCount(), static_cast<int>(data.enemies.size()));
    for (int i = 0; i < enemies.childCount(); ++i) {
        const engine::GameObject& enemy = enemies.child(i);
        EXPECT_TRUE(enemy.compareTag(Tags::enemy));
        EXPECT_TRUE(enemy.getComponent<engine::Collider>()->isTrigger);
        const auto* body = enemy.getComponent<engine::Rigidbody>();
        ASSERT_NE(body, nullptr);
        EXPECT_FALSE(body->useGravity);
        EXPECT_GT(body->mass, 0.0f);
        EXPECT_TRUE(enemy.getComponent<engine::Animator>()->hasParameter(AnimatorParameters::Blow));
        // Children are found by index here, so adding one ahead of the effect would break this
        // lookup.
        EXPECT_NE(enemy.child(2).getComponent<engine::ParticleSystem>(), nullptr) << "the punch effect, third child";
    }
}

TEST_F(EpisodesTest, MalformedTracksAreRejectedWithOneLineNamingTheFile) {
    // A valid track as a control: since it is accepted, the rejections below are not caused by the
    // shape that most cases share with it.
    const char* good =
        R"({"name": "T", "points": [[0,0,0],[0,0,100]], "gates": [{"distance": 30, "obstacleId": 0}]})";
    ASSERT_NO_THROW(Episodes::parse(good, "good.json"));
    // Each case pairs a text with a fragment its message must contain. Indices count from zero, so
    // a bad y in the second point is expected as points[1].y. The 1e300 case is valid JSON and
    // fits a double, but is far beyond the range of a float.
    const struct {
        const char* text;
        const char* fault;
    } cases[] = {
        {"", "not valid JSON"},
        {"{\"name\": \"T\",", "not valid JSON"},
        {"[1, 2]", "not a JSON object"},
        {R"({"points": [[0,0,0],[0,0,100]]})", "\"name\""},
        {R"({"name": "", "points": [[0,0,0],[0,0,100]]})", "\"name\""},
        {R"({"name": "T"})", "\"points\""},
        {R"({"name": "T", "points": [[0,0,0]]})", "at least two"},
        {R"({"name": "T", "points": [[0,0,0],[0,0]]})", "points[1]"},
        {R"({"name": "T", "points": [[0,0,0],[0,"a",100]]})", "points[1].y"},
        {R"({"name": "T", "points": [[0,0,0],[0,0,100],[0,0,90]]})", "further along z"},
        {R"({"name": "T", "points": [[1,0,0],[0,0,100]]})", "points[0]"},
        {R"({"name": "T", "points": [[0,0,0],[2,0,100]]})", "last point"},
        {R"({"name": "T", "points": [[0,0,0],[0,0,1e300]]})", "points[1].z"},
        {R"({"name": "T", "points": [[0,0,0],[0,0,100]], "gate": []})", "unknown key \"gate\""},
        {R"({"name": "T", "points": [[0,0,0],[0,0,100]], "gates": {}})", "\"gates\" is not a list"},
        {R"({"name": "T", "points": [[0,0,0],[0,0,100]], "gates": [{"obstacleId": 0}]})", "gates[0] has no \"distance\""},
        {R"({"name": "T", "points": [[0,0,0],[0,0,100]], "gates": [{"distance": 9, "obstacleId": 1.5}]})", "obstacleId"},
        {R"({"name": "T", "points": [[0,0,0],[0,0,100]], "gates": [{"distance": 9, "obstacleId": 1}]})", "exactly one of"},
        {R"({"name": "T", "points": [[0,0,0],[0,0,100]], "gates": [{"distance": 9, "obstacleId": 0, "x": 1}]})", "two panels"},
        {R"({"name": "T", "points": [[0,0,0],[0,0,100]], "gates": [{"distance": 9, "obstacleId": 2, "side": "up"}]})", "gates[0].side"},
        {R"({"name": "T", "points": [[0,0,0],[0,0,100]], "gates": [{"distance": 9, "obstacleId": 2, "x": 2.5}]})", "off the road"},
        {R"({"name": "T", "points": [[0,0,0],[0,0,100]], "enemies": [{"distance": 9, "x": 4}]})", "enemies[0].x"},
        {R"({"name": "T", "points": [[0,0,0],[0,0,100]], "enemies": [{"distance": 9, "y": 4}]})", "unknown key \"y\""},
        {R"({"name": "T", "points": [[0,0,0],[0,0,100]], "props": [{"kind": "tree", "distance": 9, "x": 1}]})", "on the road"},
        {R"({"name": "T", "points": [[0,0,0],[0,0,100]], "props": [{"kind": "castle", "distance": 9, "x": 9}]})", "props[0].kind"},
        {R"({"name": "T", "points": [[0,0,0],[0,0,100]], "props": [{"kind": "arch", "distance": 9, "x": 9}]})", "arch"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            // No file is opened: the second argument is only the name that the message has to
            // start with.
            Episodes::parse(c.text, "assets/episodes/episode09.json");
            // Reached only if parse() returned normally. It records a failure without leaving the
            // loop, so the remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            const std::string what = e.what();
            // rfind() with start position 0 can only match at the very beginning, which makes this
            // a prefix test.
            EXPECT_EQ(what.rfind("assets/episodes/episode09.json: ", 0), 0u) << what;
            EXPECT_NE(what.find(c.fault), std::string::npos) << what;
            EXPECT_EQ(what.find('\n'), std::string::npos) << what;
        }
    }
}

TEST_F(EpisodesTest, AMissingOrBadEpisodeStopsTheStartBeforeAnythingIsBuilt) {
    const std::string assets = copyAssets();
    // The untouched copy must build first; otherwise the errors below could come from the copying
    // and not from the spoiled file.
    ASSERT_EQ(buildFrom(assets), "");

    fs::remove(assets + "/episodes/episode07.json");
    std::string error = buildFrom(assets);
    EXPECT_NE(error.find("episode07.json"), std::string::npos) << error;
    // The missing file is not the first one, so a count of zero shows that the episodes are read
    // before objects are made, not one by one as the scene is built.
    EXPECT_EQ(scene->objectCount(), 0u) << "nothing of the scene was made";

    // Put back first, so that the next error can only be about episode 12. The copy succeeds
    // because the file was removed above.
    fs::copy_file(episodesFolder() + "/episode07.json", assets + "/episodes/episode07.json");
    // The temporary stream truncates the old file and closes at the end of this statement, so the
    // text is on disk before buildFrom() reads it.
    std::ofstream(assets + "/episodes/episode12.json") << R"({"name": "Broken", "points": [[0,0,0],[0,0,)";
    error = buildFrom(assets);
    EXPECT_NE(error.find("episode12.json"), std::string::npos) << error;
    EXPECT_EQ(scene->objectCount(), 0u);

    // A distance beyond the end of its path is found when the track is laid out.
    std::ofstream(assets + "/episodes/episode12.json")
        << R"({"name": "Short", "points": [[0,0,0],[0,0,100]], "gates": [{"distance": 140, "obstacleId": 0}]})";
    // The text itself is well formed: the path is 100 long and the gate lies 40 past its end. The
    // object count is not checked this time, since this fault shows up only once building is under
    // way.
    error = buildFrom(assets);
    EXPECT_NE(error.find("episode12.json"), std::string::npos) << error;
    EXPECT_NE(error.find("outside the path"), std::string::npos) << error;

    // With the whole folder absent, the error names the first episode.
    EXPECT_NE(buildFrom(dataDir + "/nowhere").find("episode01.json"), std::string::npos);
}

}  // namespace
