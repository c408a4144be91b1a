/*
 * Checks a smooth curve through control points that is addressed by distance travelled, not by a
 * curve parameter. Points, tangents and length are asked for in world units, and the path brings
 * its internal table up to date when its points or its object have changed. The tests compare
 * these answers with sampled geometry, with simple straight paths, and with each other. They also
 * switch between points that follow the object and points fixed in the world, and feed in paths
 * with missing, repeated or non-finite points.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/path/Path.h"
#include "support/CapturedLog.h"

using namespace engine;

namespace {

float dist(const Vec3& a, const Vec3& b) { return glm::length(a - b); }

// Smallest distance from a point to the curve, found by dense sampling.
float gapToCurve(const Path& path, const Vec3& p, int samples = 4000) {
    float best = std::numeric_limits<float>::max();
    const float len = path.length();
    for (int i = 0; i <= samples; ++i) best = std::min(best, dist(path.pointAt(len * i / samples), p));
    return best;
}

// The path sits on an object at the origin, so local and world positions agree until a test moves
// that object.
class PathTest : public ::testing::Test {
protected:
    Scene scene;
    GameObject& obj = scene.createObject("track");
    Path& path = obj.addComponent<Path>();

    // A winding track with uneven spacing between its points.
    const std::vector<Vec3> winding{{0, 0, 0}, {0, 0, 10}, {4, 0, 14}, {4, 1, 30}, {-6, 0, 33}, {-6, 0, 34}};
};

TEST_F(PathTest, CurvePassesThroughEveryControlPoint) {
    path.setControlPoints(winding);
    EXPECT_LT(dist(path.pointAt(0), winding.front()), 1e-4f);
    EXPECT_LT(dist(path.pointAt(path.length()), winding.back()), 1e-3f);
    // The length is under 52, so 4000 samples lie at most 0.013 apart. A point on the curve is
    // then within about 0.0065 of a sample, well below the limit.
    for (const Vec3& p : winding) EXPECT_LT(gapToCurve(path, p), 0.02f) << p.x << "," << p.y << "," << p.z;
}

TEST_F(PathTest, EqualDistancesAreEqualStepsAlongTheCurve) {
    path.setControlPoints(winding);
    const float len = path.length();
    // The length is the curve's true length: at least the polyline through the points.
    float polyline = 0;
    // The straight pieces add up to about 43.2, so the length must lie between that and about
    // 51.8.
    for (std::size_t i = 1; i < winding.size(); ++i) polyline += dist(winding[i - 1], winding[i]);
    EXPECT_GE(len, polyline - 1e-3f);
    EXPECT_LT(len, polyline * 1.2f);

    // Short steps of equal arc length have (nearly) equal chords, however uneven the
    // spacing of the control points.
    const int steps = 400;
    const float step = len / steps;
    float walked = 0;
    for (int i = 0; i < steps; ++i) {
        // A chord is never longer than its arc, and bends shorten it a little, which the 3% allows
        // for. If pointAt stepped evenly between control points instead, the pieces of 16 and 1
        // units would give very different chords.
        const float chord = dist(path.pointAt(step * i), path.pointAt(step * (i + 1)));
        EXPECT_NEAR(chord, step, step * 0.03f) << "step " << i;
        walked += chord;
    }
    EXPECT_NEAR(walked, len, len * 0.002f);
}

TEST_F(PathTest, StraightTwoPointPathIsExact) {
    path.setControlPoints({{1, 2, 3}, {1, 2, 13}});
    EXPECT_NEAR(path.length(), 10, 1e-4f);
    for (float d : {0.0f, 2.5f, 7.0f, 10.0f}) {
        EXPECT_LT(dist(path.pointAt(d), {1, 2, 3 + d}), 1e-4f) << d;
        EXPECT_LT(dist(path.tangentAt(d), {0, 0, 1}), 1e-5f) << d;
    }
}

TEST_F(PathTest, TangentIsUnitAndFollowsTheCurve) {
    path.setControlPoints(winding);
    const float len = path.length();
    // Both ends are left out so that d - 0.01 and d + 0.01 stay on the path; clamping there would
    // distort the measured direction.
    for (int i = 1; i < 50; ++i) {
        const float d = len * i / 50;
        const Vec3 t = path.tangentAt(d);
        EXPECT_NEAR(glm::length(t), 1, 1e-4f);
        const Vec3 ahead = glm::normalize(path.pointAt(d + 0.01f) - path.pointAt(d - 0.01f));
        EXPECT_GT(glm::dot(t, ahead), 0.999f) << d;
    }
}

TEST_F(PathTest, DistancesOutsideThePathAreClamped) {
    path.setControlPoints(winding);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(path.pointAt(-5), path.pointAt(0));
    // NaN fails every comparison, so an ordinary clamp may let it through; here it has to count as
    // the start.
    EXPECT_EQ(path.pointAt(nan), path.pointAt(0));
    EXPECT_EQ(path.pointAt(1e9f), path.pointAt(path.length()));
    EXPECT_EQ(path.pointAt(std::numeric_limits<float>::infinity()), path.pointAt(path.length()));
}

TEST_F(PathTest, PointsAtAnswersAsPointAtDoesForEachDistance) {
    // A run that grows in small steps, repeats a distance, runs past both ends, goes
    // back, and holds a NaN: every answer is the one pointAt gives, to the bit.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> distances{-3, 0, 0.25f, 0.25f, 0.5f, 7.3f, 7.31f, 20, 36, 1e9f, 12, 12.5f, nan, 2};
    auto check = [&](const char* what) {
        // Starts with a junk element: pointsAt must replace what the vector holds, and appending
        // would give 15 entries instead of 14.
        std::vector<Vec3> out{{9, 9, 9}};
        path.pointsAt(distances, out);
        // ASSERT leaves only this lambda, but it does keep the loop below from reading past a
        // short result.
        ASSERT_EQ(out.size(), distances.size()) << what;
        for (std::size_t i = 0; i < distances.size(); ++i) {
            const Vec3 one = path.pointAt(distances[i]);
            EXPECT_TRUE(out[i].x == one.x && out[i].y == one.y && out[i].z == one.z)
                << what << ": distance " << distances[i];
        }
    };
    path.setControlPoints(winding);
    check("winding");
    path.setControlPoints({{1, 2, 3}});
    check("one point");
    path.setControlPoints({});
    check("no points");
}

TEST_F(PathTest, LocalPointsFollowTheObject) {
    path.setControlPoints({{0, 0, 0}, {0, 0, 10}});
    ASSERT_EQ(path.space(), PathSpace::Local);
    obj.setPosition({5, 0, 0});
    obj.setEulerAngles({0, 90, 0});  // local +z points along world +x
    EXPECT_LT(dist(path.pointAt(0), {5, 0, 0}), 1e-4f);
    EXPECT_LT(dist(path.pointAt(10), {15, 0, 0}), 1e-4f);
    EXPECT_LT(dist(path.tangentAt(3), {1, 0, 0}), 1e-4f);

    // Moving the object (or a parent) moves the curve: the table is rebuilt.
    auto& parent = scene.createObject("parent");
    obj.setParent(&parent, true);
    parent.setPosition({0, 3, 0});
    EXPECT_LT(dist(path.pointAt(10), {15, 3, 0}), 1e-4f);
    obj.setLocalScale({2, 2, 2});
    // Scale 2 doubles the length to 20, and the end moves from x = 15 to 5 + 2 x 10 = 25.
    EXPECT_NEAR(path.length(), 20, 1e-3f);
    const auto world = path.worldControlPoints();
    ASSERT_EQ(world.size(), 2u);
    EXPECT_LT(dist(world[1], {25, 3, 0}), 1e-4f);
}

TEST_F(PathTest, SetSpaceKeepsWorldPositionsAndDetachesFromTheObject) {
    obj.setPosition({1, 2, 3});
    obj.setEulerAngles({0, 45, 0});
    path.setControlPoints(winding);
    const auto before = path.worldControlPoints();
    const Vec3 mid = path.pointAt(12);

    path.setSpace(PathSpace::World);
    EXPECT_EQ(path.space(), PathSpace::World);
    for (std::size_t i = 0; i < before.size(); ++i) {
        // The stored points themselves are rewritten to world positions; changing the space is
        // more than setting a flag.
        EXPECT_LT(dist(path.controlPoints[i], before[i]), 1e-4f);
        EXPECT_LT(dist(path.worldControlPoints()[i], before[i]), 1e-4f);
    }
    EXPECT_LT(dist(path.pointAt(12), mid), 1e-3f);

    // In world space the points no longer move with the object.
    obj.setPosition({-50, 0, 0});
    EXPECT_LT(dist(path.pointAt(12), mid), 1e-3f);

    // And back to local: the points are converted against the object's new pose.
    path.setSpace(PathSpace::Local);
    EXPECT_LT(dist(path.pointAt(12), mid), 1e-3f);
    obj.setPosition({-49, 0, 0});
    // The points are local again, so moving the object by 1 along x carries the curve with it by
    // the same amount.
    EXPECT_LT(dist(path.pointAt(12), mid + Vec3(1, 0, 0)), 1e-3f);
}

// A scale of 0 flattens the x axis, so the transform has no inverse and no local points could give
// the same curve back. The path must stay as it was, points and space, and log one line.
TEST_F(PathTest, LocalSpaceOfAZeroScaleObjectIsRefused) {
    path.setControlPoints(winding);
    path.setSpace(PathSpace::World);
    obj.setLocalScale({0, 1, 1});
    const testsupport::CapturedLog testLog;
    path.setSpace(PathSpace::Local);
    EXPECT_EQ(path.space(), PathSpace::World);
    EXPECT_EQ(path.controlPoints, winding);
    EXPECT_EQ(Log::captured().size(), 1u);
}

TEST_F(PathTest, EditingThePointsRebuildsTheCurve) {
    // controlPoints is a public field and is changed here without a call to the path, so the path
    // has to notice by itself. The second edit keeps the number of points, so comparing sizes
    // would not be enough.
    path.controlPoints = {{0, 0, 0}, {0, 0, 10}};
    EXPECT_NEAR(path.length(), 10, 1e-4f);
    path.controlPoints.back() = {0, 0, 20};
    EXPECT_NEAR(path.length(), 20, 1e-4f);
    path.controlPoints.push_back({0, 0, 30});
    EXPECT_NEAR(path.length(), 30, 1e-3f);
}

TEST_F(PathTest, ClonedPathAnswersForItsOwnObject) {
    auto& tmpl = scene.createTemplate("episode");
    auto& p = tmpl.addComponent<Path>();
    p.setControlPoints({{0, 0, 0}, {0, 0, 10}});
    // Without this call the template would have no table yet, and the test could not show that the
    // clone ignores it: a reused table would answer (0, 0, 0) instead of (0, 0, 100).
    EXPECT_NEAR(p.length(), 10, 1e-4f);  // builds the template's table
    auto& clone = scene.instantiate(tmpl);
    clone.setPosition({0, 0, 100});
    auto* cp = clone.getComponent<Path>();
    ASSERT_NE(cp, nullptr);
    EXPECT_LT(dist(cp->pointAt(0), {0, 0, 100}), 1e-4f);
}

// The test expects the end at start + (0, 0, length), so a new case has to run along +z. The name
// becomes part of the test's name, so it must be unique and use only letters, digits and
// underscores.
struct Degenerate {
    const char* name;
    std::vector<Vec3> points;
    float length;
    Vec3 start;  // pointAt(0) with the object at (7, 8, 9)
};

class DegeneratePathTest : public PathTest, public ::testing::WithParamInterface<Degenerate> {};

TEST_P(DegeneratePathTest, NeverFailsAndAnswersSensibly) {
    const auto& c = GetParam();
    obj.setPosition({7, 8, 9});
    // In world space the object's position does not shift the points. It shows only when no usable
    // point is left, and then the path answers (7, 8, 9).
    path.setSpace(PathSpace::World);
    const testsupport::CapturedLog testLog;
    path.setControlPoints(c.points);
    EXPECT_NEAR(path.length(), c.length, 1e-4f);
    EXPECT_LT(dist(path.pointAt(0), c.start), 1e-4f);
    EXPECT_LT(dist(path.pointAt(1e6f), c.start + Vec3(0, 0, c.length)), 1e-3f);
    // A path of length 0 has no direction of its own, yet callers must still get a unit vector.
    EXPECT_NEAR(glm::length(path.tangentAt(0.5f)), 1, 1e-4f);
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Non-finite points are dropped before the curve is built: "not_a_number" keeps (0, 0, 0) and (0,
// 0, 5), so its length is 5, and "only_infinite" keeps nothing and behaves like "none". A repeated
// point adds no length, so the inner repeat still gives 4 + 4 = 8.
INSTANTIATE_TEST_SUITE_P(
    Cases, DegeneratePathTest,
    ::testing::Values(Degenerate{"none", {}, 0, {7, 8, 9}},
                      Degenerate{"one", {{1, 1, 1}}, 0, {1, 1, 1}},
                      Degenerate{"same_point_twice", {{1, 1, 1}, {1, 1, 1}}, 0, {1, 1, 1}},
                      Degenerate{"repeated_inner_point", {{0, 0, 0}, {0, 0, 4}, {0, 0, 4}, {0, 0, 8}}, 8, {0, 0, 0}},
                      Degenerate{"not_a_number", {{0, 0, 0}, {kNaN, 0, 0}, {0, 0, 5}}, 5, {0, 0, 0}},
                      Degenerate{"only_infinite", {{kInf, 0, 0}}, 0, {7, 8, 9}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
