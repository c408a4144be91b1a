// No scenery ever stands between the camera and the runner: along every track, at
// both steering limits and in the middle, the lines of sight from the camera to the
// runner and to its power label pass no prop, and the camera is inside none.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "support/SceneFixture.h"
#include "platform/path/Path.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitive.h"

namespace {

using engine::GameObject;
using engine::Vec3;

struct Box {
    Vec3 lo, hi;
    std::string what;
};

// World bounding boxes of every mesh under the object.
void collectBoxes(const GameObject& o, const std::string& prop, std::vector<Box>& out) {
    if (const auto* mr = o.getComponent<engine::MeshRenderer>()) {
        const engine::MeshBounds b = engine::primitiveBounds(mr->mesh);
        const engine::Mat4 m = o.localToWorld();
        Box box{Vec3(1e9f), Vec3(-1e9f), prop + "/" + o.name};
        for (int i = 0; i < 8; ++i) {
            const Vec3 corner{i & 1 ? b.maxX : b.minX, i & 2 ? b.maxY : b.minY, i & 4 ? b.maxZ : b.minZ};
            const Vec3 w = Vec3(m * engine::Vec4(corner, 1));
            box.lo = glm::min(box.lo, w);
            box.hi = glm::max(box.hi, w);
        }
        out.push_back(box);
    }
    for (int i = 0; i < o.childCount(); ++i) collectBoxes(o.child(i), prop, out);
}

// Whether the segment a..b passes through the box (slab method).
bool crosses(const Box& box, Vec3 a, Vec3 b) {
    float t0 = 0, t1 = 1;
    const Vec3 d = b - a;
    for (int k = 0; k < 3; ++k) {
        if (std::fabs(d[k]) < 1e-6f) {
            if (a[k] < box.lo[k] || a[k] > box.hi[k]) return false;
            continue;
        }
        float lo = (box.lo[k] - a[k]) / d[k], hi = (box.hi[k] - a[k]) / d[k];
        if (lo > hi) std::swap(lo, hi);
        t0 = std::max(t0, lo);
        t1 = std::min(t1, hi);
        if (t0 > t1) return false;
    }
    return true;
}

class ScenerySightTest : public SceneFixture {};

TEST_F(ScenerySightTest, NoPropStandsBetweenTheCameraAndTheRunnerOnAnyTrack) {
    build();
    frames(2);
    // The camera's pose relative to the runner, as the follow object holds it (the
    // runner's height and distance; sideways it settles on the runner).
    const Vec3 fromRunner = game().mainCamera->position() - game().characterObj->position();
    for (std::size_t e = 0; e < game().splineObject.size(); ++e) {
        SCOPED_TRACE(testing::Message() << "episode " << e + 1);
        GameObject& level = scene->instantiate(*game().episodeTemplate(static_cast<int>(e)), game().splineParent.get());
        level.setPosition({0, 0, 0});
        frames(1);
        std::vector<Box> boxes;
        for (int i = 0; i < level.childCount(); ++i)
            if (level.child(i).name == "Props")
                for (int p = 0; p < level.child(i).childCount(); ++p)
                    collectBoxes(level.child(i).child(p), level.child(i).child(p).name, boxes);
        ASSERT_FALSE(boxes.empty());
        const engine::Path& path = *level.getComponent<engine::Path>();
        int blocked = 0;
        for (float s = 0; s <= path.length() && blocked < 3; s += 0.25f) {
            const Vec3 along = path.pointAt(s);
            const Vec3 forward = glm::normalize(path.tangentAt(s));
            const Vec3 right = glm::normalize(glm::cross(Vec3(0, 1, 0), forward));
            for (float x : {-2.5f, 0.0f, 2.5f}) {
                const Vec3 runner = along + right * x;
                const Vec3 eye = runner + fromRunner;
                for (const Box& box : boxes)
                    for (float height : {1.0f, 2.4f})
                        if (crosses(box, eye, runner + Vec3(0, height, 0))) {
                            ADD_FAILURE() << box.what << " between the camera and the runner at " << s << " along, x " << x;
                            ++blocked;
                        }
            }
        }
        scene->destroy(level);
        frames(1);
    }
}

}  // namespace
