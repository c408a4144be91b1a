// The placed triangles of a draw list's mesh commands, without GL: which triangles a
// command keeps (faces turned to the camera, inside the view, covering a pixel centre)
// and what their vertices carry. A camera at the origin looks down +z.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshBatch.h"

using namespace engine;

namespace {

constexpr int kWidth = 540, kHeight = 960;
constexpr int kBox = static_cast<int>(PrimitiveMesh::Box);

class MeshBatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        Camera& camera = scene.createObject("Camera").addComponent<Camera>();
        camera.fieldOfView = 60;
        list.view.viewProj = camera.projectionMatrix(static_cast<float>(kWidth) / kHeight) * camera.viewMatrix();
        list.view.camPos = Vec3(0);
    }

    // One command of one instance of a built-in mesh (detail 0).
    void add(CmdKind kind, int meshKind, Vec3 at, Vec3 scale, Vec4 color = Vec4(1), Vec4 top = Vec4(1)) {
        MeshInstance inst;
        inst.model = glm::scale(glm::translate(Mat4(1), at), scale);
        inst.color = color;
        inst.top = top;
        inst.emission = Vec4(0);
        list.cmds.push_back({kind, meshKind * kMeshDetailCount, static_cast<int>(list.instances.size()), 1});
        list.instances.push_back(inst);
    }
    // Commands of white boxes, each a wall of 35 across at its own depth (10 apart from
    // z 30), every box keyed by its place in the wall.
    void addBoxWalls(int commands, int boxes) {
        for (int cmd = 0; cmd < commands; ++cmd) {
            list.cmds.push_back(
                {CmdKind::OpaqueMeshes, kBox * kMeshDetailCount, static_cast<int>(list.instances.size()), boxes});
            for (int i = 0; i < boxes; ++i) {
                MeshInstance inst;
                const Vec3 at((i % 35 - 17) * 0.5f, (i / 35 - 10) * 0.5f, 30.0f + cmd * 10.0f);
                inst.model = glm::scale(glm::translate(Mat4(1), at), Vec3(0.3f));
                inst.key = static_cast<std::uint32_t>(i);
                list.instances.push_back(inst);
            }
        }
    }
    int triangles(int cmd) const { return batch.commandRanges().at(cmd).count / 3; }
    const WorldVertex& corner(int cmd, int triangle, int k) const {
        return batch.vertices().at(batch.indices().at(batch.commandRanges().at(cmd).first + triangle * 3 + k));
    }

    Scene scene;
    DrawList list;
    MeshBatch batch;
};

TEST_F(MeshBatchTest, KeepsTheFacesTheRasterizerWouldDrawWhereThePassCullsBackFaces) {
    // Straight ahead, the camera sees only the near face of a box. A mirroring
    // placement turns the winding of every face: the near face stays all the same, its
    // corners written in the other order, so that the pass's culling by winding keeps it
    // (not the box inside out). The shadow pass culls nothing.
    add(CmdKind::OpaqueMeshes, kBox, {0, 0, 10}, {1, 1, 1});
    add(CmdKind::TransparentMeshes, kBox, {0, 0, 10}, {-1, 1, 1});
    add(CmdKind::Shadows, kBox, {0, 0, 10}, {1, 1, 1});
    batch.build(list, 0.35f);
    ASSERT_EQ(triangles(0), 2);
    for (int t = 0; t < 2; ++t)
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(corner(0, t, k).position.z, 9.5f);
    ASSERT_EQ(triangles(1), 2);
    // Wound as the plain box's near face is on screen (clockwise from the camera).
    const auto winding = [&](int cmd, int t) {
        const Vec3 a = corner(cmd, t, 0).position, b = corner(cmd, t, 1).position, c = corner(cmd, t, 2).position;
        return glm::cross(b - a, c - a).z;
    };
    for (int t = 0; t < 2; ++t) {
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(corner(1, t, k).position.z, 9.5f);
        EXPECT_GT(winding(0, t) * winding(1, t), 0.0f);
    }
    EXPECT_EQ(triangles(2), 12);
}

TEST_F(MeshBatchTest, LeavesOutWhatLiesWhollyBeyondASideOfTheView) {
    add(CmdKind::OpaqueMeshes, kBox, {0, 0, -10}, {1, 1, 1});   // behind
    add(CmdKind::OpaqueMeshes, kBox, {200, 0, 10}, {1, 1, 1});  // far to the side
    add(CmdKind::Shadows, kBox, {0, 0, -10}, {1, 1, 1});
    add(CmdKind::OpaqueMeshes, kBox, {0.8f, 0, 0.6f}, {1, 1, 1});  // its side cut by the near plane
    batch.build(list, 0.35f);
    EXPECT_EQ(triangles(0), 0);
    EXPECT_EQ(triangles(1), 0);
    EXPECT_EQ(triangles(2), 0);
    EXPECT_GT(triangles(3), 0);
}

TEST_F(MeshBatchTest, TrianglesBetweenThePixelCentresGoOnlyWhenThePixelSizeIsGiven) {
    const int sphere = static_cast<int>(PrimitiveMesh::Sphere);
    add(CmdKind::OpaqueMeshes, sphere, {0.0005f, 0.0005f, 50}, Vec3(0.001f));  // a speck between four centres
    add(CmdKind::OpaqueMeshes, sphere, {0, 0, 20}, Vec3(2));                   // a sphere many pixels across
    batch.build(list, 0.35f);
    const int speck = triangles(0), sphereKept = triangles(1);
    EXPECT_GT(speck, 0);
    batch.build(list, 0.35f, kWidth, kHeight);
    EXPECT_EQ(triangles(0), 0);
    // The big sphere keeps nearly all of them (only slivers at its silhouette can fall
    // between centres).
    EXPECT_GT(triangles(1), sphereKept * 9 / 10);
}

TEST(CoversNoPixelCentre, OnlyTrianglesThatCertainlyMissEveryCentre) {
    constexpr float kMargin = 1.0f / 64.0f;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        Vec2 a, b, c;
        bool missesAll;
    };
    const Case cases[] = {
        {"a speck between four centres", {10.1f, 10.1f}, {10.4f, 10.1f}, {10.1f, 10.4f}, true},
        {"a small one around a centre", {10.2f, 10.2f}, {10.9f, 10.3f}, {10.4f, 10.9f}, false},
        {"either winding", {10.2f, 10.2f}, {10.4f, 10.9f}, {10.9f, 10.3f}, false},
        // Its bounds hold four centres, but it passes diagonally between them.
        {"a sliver between the centres", {10.1f, 10.9f}, {11.9f, 12.7f}, {10.3f, 10.9f}, true},
        // The centre (10.5, 10.5) a hair outside the left edge: snapping may take it in.
        {"an edge a hair off a centre", {10.505f, 10.2f}, {10.9f, 10.5f}, {10.505f, 10.8f}, false},
        {"an edge clear of the margin", {10.55f, 10.2f}, {10.9f, 10.5f}, {10.55f, 10.8f}, true},
        {"a corner behind the eye", {10.1f, 10.1f}, {nan, nan}, {10.1f, 10.4f}, false},
        {"a big one", {0, 0}, {40, 0}, {0, 40}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(coversNoPixelCentre(c.a, c.b, c.c, kMargin), c.missesAll) << c.what;
}

TEST_F(MeshBatchTest, VerticesCarryTheGradientAndTheShadowDiscsSoftRim) {
    // Unlit and without fog, the colours are the instances' own.
    add(CmdKind::Shadows, kBox, {0, 0, 10}, {1, 1, 1}, {1, 0, 0, 1}, {0, 0, 1, 1});
    const int disc = static_cast<int>(InternalMesh::ShadowDisc);
    add(CmdKind::Shadows, disc, {0, -1, 10}, {1, 1, 1}, {0, 0, 0, 0.5f}, {0, 0, 0, 0.5f});
    for (MeshInstance& inst : list.instances) inst.emission = {0, 0, 0, 1};
    list.cmds.push_back({CmdKind::WorldQuads, 0, 0, 3});
    batch.build(list, 0.35f);
    ASSERT_EQ(triangles(0), 12);
    for (int t = 0; t < 12; ++t)
        for (int k = 0; k < 3; ++k) {
            const WorldVertex& v = corner(0, t, k);
            // The box spans y -0.5 .. 0.5: colour at the bottom, top colour at the top.
            const Vec4 expected = v.position.y > 0 ? Vec4(0, 0, 1, 1) : Vec4(1, 0, 0, 1);
            EXPECT_EQ(v.color, expected);
        }
    float minAlpha = 1, maxAlpha = 0;
    for (int t = 0; t < triangles(1); ++t)
        for (int k = 0; k < 3; ++k) {
            minAlpha = std::min(minAlpha, corner(1, t, k).color.a);
            maxAlpha = std::max(maxAlpha, corner(1, t, k).color.a);
        }
    EXPECT_FLOAT_EQ(maxAlpha, 0.5f);  // the centre
    EXPECT_FLOAT_EQ(minAlpha, 0.0f);  // the rim
    EXPECT_EQ(batch.commandRanges().at(2).count, 0);  // flat quads have no mesh triangles
}

TEST(ShadeVertex, LightsFogsAndLeavesTheSkyUnfogged) {
    FrameView view;
    view.camPos = Vec3(0);
    view.toSun = {0, 1, 0};
    view.sun = Vec3(0.5f);
    view.ambientSky = Vec3(0.25f);
    view.ambientGround = Vec3(0.125f);
    view.rim = Vec3(1, 0, 0);
    view.fog = {10, 0.1f, 1};  // from 10 units to 20
    view.fogColor = {0, 0, 1};
    const Vec4 grey(0.5f, 0.5f, 0.5f, 0.75f);
    struct Case {
        const char* what;
        Vec3 position, normal;
        Vec4 emission, expected;
    };
    const Case cases[] = {
        // Facing the sun and the eye: 0.5 * (0.25 + 0.5), no rim.
        {"lit from above, seen from above", {0, -5, 0}, {0, 1, 0}, Vec4(0), {0.375f, 0.375f, 0.375f, 0.75f}},
        // Seen edge on: diffuse 0.3, ambient halfway, 0.5 * (0.1875 + 0.15), full rim.
        {"rim at a grazing angle", {0, 0, 5}, {1, 0, 0}, Vec4(0), {1.16875f, 0.16875f, 0.16875f, 0.75f}},
        {"unlit with its glow", {0, 0, 5}, {0, 1, 0}, {0.25f, 0, 0, 1}, {0.75f, 0.5f, 0.5f, 0.75f}},
        {"halfway into the fog", {0, 0, 15}, {0, 1, 0}, {0, 0, 0, 1}, {0.25f, 0.25f, 0.75f, 0.75f}},
        {"the sky, far away", {0, 0, 500}, {0, 1, 0}, {0, 0, 0, 2}, grey},
    };
    for (const Case& c : cases) {
        const Vec4 got = shadeVertex(view, c.position, c.normal, grey, c.emission);
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(got[k], c.expected[k], 1e-5f) << c.what << " channel " << k;
    }
}

TEST_F(MeshBatchTest, ABusyFrameComesBackInDrawingOrderWhateverThreadsPlaceIt) {
    // Enough boxes for the work to be shared out: each command's triangles are its own,
    // follow the previous command's, and are the ones it has when placed alone.
    constexpr int kCommands = 4, kBoxes = 700;
    addBoxWalls(kCommands, kBoxes);
    batch.build(list, 0.35f, kWidth, kHeight);
    std::vector<IndexRange> together = batch.commandRanges();
    int at = 0;
    for (int cmd = 0; cmd < kCommands; ++cmd) {
        SCOPED_TRACE(cmd);
        EXPECT_EQ(together[cmd].first, at);
        at += together[cmd].count;
        for (int t = 0; t < together[cmd].count / 3; ++t)
            EXPECT_NEAR(corner(cmd, t, 0).position.z, 30.0f + cmd * 10.0f, 0.2f);
    }
    EXPECT_EQ(at, static_cast<int>(batch.indices().size()));
    // Handed over piece by piece, the same lists: each piece's indices follow on from
    // the vertices before it, and the indices before a command come in one after the
    // other.
    MeshBatch streamed;
    streamed.begin(list, 0.35f, kWidth, kHeight);
    EXPECT_GE(streamed.vertexBound(), static_cast<std::size_t>(kCommands * kBoxes * 24));
    EXPECT_GE(streamed.indexBound(), static_cast<std::size_t>(kCommands * kBoxes * 36));
    std::vector<WorldVertex> sentVertices;
    std::vector<std::uint32_t> sentIndices;
    int beforeSecond = 0, pieces = 0;
    for (int n; (n = streamed.next(2)) >= 0; ++pieces) {
        beforeSecond += n;
        sentVertices.insert(sentVertices.end(), streamed.lastVertices().begin(), streamed.lastVertices().end());
        sentIndices.insert(sentIndices.end(), streamed.lastIndices().begin(), streamed.lastIndices().end());
    }
    EXPECT_GT(pieces, 1);
    EXPECT_EQ(beforeSecond, together[0].count + together[1].count);
    EXPECT_TRUE(streamed.vertices().empty());
    EXPECT_EQ(sentIndices, batch.indices());
    ASSERT_EQ(sentVertices.size(), batch.vertices().size());
    for (std::size_t v = 0; v < sentVertices.size(); v += 97)
        EXPECT_EQ(sentVertices[v].position, batch.vertices()[v].position) << v;
    for (int cmd = 0; cmd < kCommands; ++cmd) {
        EXPECT_EQ(streamed.commandRanges()[cmd].first, together[cmd].first);
        EXPECT_EQ(streamed.commandRanges()[cmd].count, together[cmd].count);
    }
    for (int cmd = 0; cmd < kCommands; ++cmd) {
        DrawList alone = list;
        alone.cmds = {list.cmds[cmd]};
        MeshBatch single;
        single.build(alone, 0.35f, kWidth, kHeight);
        EXPECT_EQ(single.commandRanges()[0].count, together[cmd].count) << cmd;
    }
}

TEST_F(MeshBatchTest, AFrameLikeTheLastKeepsThePiecesWhoseInstancesAndViewStayed) {
    // Each frame's lists are those of a batch that places it afresh, whatever it kept
    // of the frame before: kept pieces after a changed one follow on from its vertices.
    constexpr int kCommands = 4, kBoxes = 700;
    addBoxWalls(kCommands, kBoxes);
    list.view.ambientSky = list.view.ambientGround = Vec3(0.6f);  // so that colours show
    const Vec3 away(0, 0, -50);  // behind the camera: its triangles go
    struct Frame {
        const char* change;
        void (*apply)(DrawList&, Vec3);
        bool keepsSome, keepsAll;
    };
    const Frame frames[] = {
        {"the first", [](DrawList&, Vec3) {}, false, false},
        {"the same again", [](DrawList&, Vec3) {}, true, true},
        {"only the record's key", [](DrawList& l, Vec3) { l.instances[5].key = 99; }, true, true},
        {"a box of the last command moved",
         [](DrawList& l, Vec3) { l.instances.back().model[3] += Vec4(0.1f, 0, 0, 0); }, true, false},
        {"a box of the first command gone from sight",
         [](DrawList& l, Vec3 to) { l.instances[0].model[3] = Vec4(to, 1); }, true, false},
        {"a colour changed", [](DrawList& l, Vec3) { l.instances[kBoxes + 1].color.r = 0.5f; }, true, false},
        {"the camera moved", [](DrawList& l, Vec3) { l.view.camPos.x += 1e-3f; }, false, false},
        {"the sun turned", [](DrawList& l, Vec3) { l.view.sun = Vec3(0.5f); }, false, false},
        {"a command dropped", [](DrawList& l, Vec3) { l.cmds.erase(l.cmds.begin()); }, false, false},
    };
    for (const Frame& frame : frames) {
        SCOPED_TRACE(frame.change);
        frame.apply(list, away);
        batch.build(list, 0.35f, kWidth, kHeight);
        MeshBatch fresh;
        fresh.build(list, 0.35f, kWidth, kHeight);
        EXPECT_EQ(batch.keptPieces() > 0, frame.keepsSome);
        if (frame.keepsAll) {
            EXPECT_GT(batch.keptPieces(), 1);
        }
        EXPECT_EQ(batch.indices(), fresh.indices());
        ASSERT_EQ(batch.vertices().size(), fresh.vertices().size());
        for (std::size_t v = 0; v < fresh.vertices().size(); ++v) {
            ASSERT_EQ(batch.vertices()[v].position, fresh.vertices()[v].position) << v;
            ASSERT_EQ(batch.vertices()[v].color, fresh.vertices()[v].color) << v;
        }
        ASSERT_EQ(batch.commandRanges().size(), fresh.commandRanges().size());
        for (std::size_t c = 0; c < fresh.commandRanges().size(); ++c) {
            EXPECT_EQ(batch.commandRanges()[c].first, fresh.commandRanges()[c].first) << c;
            EXPECT_EQ(batch.commandRanges()[c].count, fresh.commandRanges()[c].count) << c;
        }
    }
}

}  // namespace
