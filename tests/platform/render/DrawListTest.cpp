// The frame builder's draw list, without GL: which commands a scene makes, in which
// order, and how they batch. Each case builds a small scene in front of a camera at the
// origin looking down +z and lists the commands it expects.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/FrameBuilder.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/ShadowCaster.h"
#include "platform/render/TextLabel.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/UIRect.h"

using namespace engine;

namespace {

// build() hands the atlas opened from these two files to the frame builder even for scenes without
// text, so the machine running the tests needs both.
const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// A command as a short word: "box" (opaque), "box+" (detail 1), "glass box", "sky",
// "shadows", "quads", "quads on top", "interface", with its count after "x".
std::string describe(const DrawCmd& c) {
    // The words stand in the order of the mesh kinds, because describe() uses the kind's number as
    // the index; a kind added or moved there needs the same change here.
    static const char* meshes[] = {"box", "rounded", "sphere", "capsule", "cylinder", "torus", "plane", "quad",
                                   "cone",  "disc",    "shard",  "dome"};
    auto mesh = [&] {
        // A mesh number holds kind and detail together as kind * kMeshDetailCount + detail. With a
        // count of 2, for example, number 5 would be kind 2, a sphere, at detail 1: "sphere+".
        std::string name = meshes[c.mesh / kMeshDetailCount];
        return c.mesh % kMeshDetailCount ? name + "+" : name;
    };
    switch (c.kind) {
        case CmdKind::OpaqueMeshes: return mesh() + " x" + std::to_string(c.count);
        case CmdKind::Sky: return c.count ? "sky" : "no sky";
        case CmdKind::Shadows: return "shadows x" + std::to_string(c.count);
        case CmdKind::TransparentMeshes: return "glass " + mesh() + " x" + std::to_string(c.count);
        // Quads and the interface leave out their count, so an expected list fixes only their
        // place in the order.
        case CmdKind::WorldQuads: return std::string(c.depthTest ? "quads" : "quads on top");
        case CmdKind::Interface: return "interface";
    }
    // Reached only by a kind without a case above; the "?" then makes the comparison with the
    // expected list fail.
    return "?";
}

// A scene with a camera and a sky, together with what the frame builder needs to turn it into a
// draw list. Tests add drawables, call build() for the commands as words, and may then look into
// list itself.
class Builder {
public:
    Builder() {
        std::string error;
        font = FontAtlas::open(kFont, kBold, error);
        // The camera is never moved or turned, so a drawable's world z is also its depth, and a
        // negative z lies behind the camera.
        GameObject& cam = scene.createObject("Camera");
        cam.addComponent<Camera>().fieldOfView = 60;
        RenderSettings::of(scene).skybox = SkyMaterial::make("sky", Vec4(0.3f, 0.5f, 1, 1), Vec4(0.8f, 0.9f, 1, 1),
                                                             Vec4(0.9f, 0.8f, 0.8f, 1));
    }

    // glass picks a half transparent material, which moves the mesh from the opaque commands to
    // the sorted transparent ones.
    GameObject& mesh(PrimitiveMesh kind, Vec3 at, float size = 1, bool glass = false, int order = 0) {
        GameObject& o = scene.createObject("mesh");
        o.setPosition(at);
        o.setLocalScale(Vec3(size));
        auto& m = o.addComponent<MeshRenderer>(kind, glass ? Material::makeTransparent({1, 1, 1, 0.5f})
                                                           : Material::make({1, 1, 1, 1}));
        m.sortingOrder = order;
        return o;
    }
    GameObject& label(const char* text, Vec3 at, int order = 0) {
        GameObject& o = scene.createObject("label");
        o.setPosition(at);
        o.addComponent<TextLabel>(text, 1.0f).sortingOrder = order;
        return o;
    }

    std::vector<std::string> build() {
        // A frame passes before the list is made, so that additions and destroy() calls since the
        // last build show in it.
        scene.frame(1.0f / 60);
        // The frame builder is new for each call, so whatever stays the same from one build to the
        // next, such as instance keys, cannot be kept in it.
        FrameBuilder builder(ranges, *font, sprites);
        RenderStats stats;
        builder.build(scene, 540, 960, true, list, stats);
        std::vector<std::string> out;
        for (const DrawCmd& c : list.cmds) out.push_back(describe(c));
        return out;
    }
    // World z of each instance of a command, in drawing order.
    std::vector<float> depths(int cmd) const {
        std::vector<float> z;
        // cmd is the position in the command list of the last build(); at() throws if there is no
        // such command.
        const DrawCmd& c = list.cmds.at(cmd);
        // A command owns the instances from first to first + count - 1, and column 3 of a model
        // matrix is its translation.
        for (int i = 0; i < c.count; ++i) z.push_back(list.instances[c.first + i].model[3].z);
        return z;
    }

    Scene scene;
    std::unique_ptr<FontAtlas> font;
    SpriteAtlas sprites;
    MeshRanges ranges = buildMeshRanges();
    // Kept after build() returns, so that depths() and the key test can read the instances behind
    // the commands.
    DrawList list;
};

// One row of the order test: what labels a failure, scene fills a fresh Builder, and expected
// lists the commands in describe()'s words.
struct OrderCase {
    const char* what;
    std::function<void(Builder&)> scene;
    std::vector<std::string> expected;
};

TEST(DrawListTest, CommandsComeInDrawingOrderAndBatchByMesh) {
    const std::vector<OrderCase> cases = {
        {"an empty scene draws only the sky", [](Builder&) {}, {"sky"}},
        {"opaque meshes batch per mesh whatever their registration order",
         [](Builder& b) {
             // The sphere is created between the two boxes, so "box x2" appears only if the meshes
             // are grouped rather than drawn in the order of creation.
             b.mesh(PrimitiveMesh::Box, {0, 0, 10});
             b.mesh(PrimitiveMesh::Sphere, {1, 0, 10});
             b.mesh(PrimitiveMesh::Box, {-1, 0, 12});
         },
         {"box x2", "sphere x1", "sky"}},
        {"what the camera cannot see is left out",
         [](Builder& b) {
             b.mesh(PrimitiveMesh::Box, {0, 0, 10});
             b.mesh(PrimitiveMesh::Box, {0, 0, -10});    // behind
             b.mesh(PrimitiveMesh::Box, {200, 0, 10});   // far to the side
             b.mesh(PrimitiveMesh::Box, {0, 0, 5000});   // past the far plane
         },
         {"box x1", "sky"}},
        {"a round mesh small on screen takes the coarse detail",
         [](Builder& b) {
             // Size over distance is 2 / 5 = 0.4 for the first sphere and 0.5 / 300, about 0.0017,
             // for the second. The two details are separate meshes, so they do not batch.
             b.mesh(PrimitiveMesh::Sphere, {0, 0, 5}, 2.0f);
             b.mesh(PrimitiveMesh::Sphere, {0, 0, 300}, 0.5f);
         },
         {"sphere x1", "sphere+ x1", "sky"}},
        {"transparent meshes follow the opaque ones, by sortingOrder, then back to front",
         [](Builder& b) {
             // The box with order -1 goes first although it is nearest; then z 20 comes before z
             // 14. The sphere between them keeps the two glass boxes from batching.
             b.mesh(PrimitiveMesh::Box, {0, 0, 14}, 1, true, 0);
             b.mesh(PrimitiveMesh::Sphere, {0, 0, 20}, 1, true, 0);
             b.mesh(PrimitiveMesh::Box, {0, 0, 10}, 1, true, -1);
             b.mesh(PrimitiveMesh::Box, {0, 0, 18});
         },
         {"box x1", "sky", "glass box x1", "glass sphere x1", "glass box x1"}},
        {"neighbouring transparent meshes of one mesh batch",
         [](Builder& b) {
             b.mesh(PrimitiveMesh::Box, {-2, 0, 20}, 1, true);
             b.mesh(PrimitiveMesh::Box, {2, 0, 22}, 1, true);
         },
         {"sky", "glass box x2"}},
        {"labels apart from the glass they pass over move up into one group",
         [](Builder& b) {
             // By depth alone the order would be box 22, label 21, sphere 16, label 15. The labels
             // lie at x = 5 and the glass at x = -5, so drawing "+1" after the sphere changes
             // nothing on screen and brings the quads together.
             b.mesh(PrimitiveMesh::Box, {-5, 0, 22}, 1, true);
             b.label("+1", {5, 0, 21});
             b.mesh(PrimitiveMesh::Sphere, {-5, 4, 16}, 1, true);
             b.label("+2", {5, 4, 15});
         },
         {"sky", "glass box x1", "glass sphere x1", "quads", "quads"}},
        {"a label over the glass behind it stays between",
         [](Builder& b) {
             // All three overlap on screen here. Drawn after the sphere, the label would show over
             // glass that is in front of it, so its place in the depth order must hold.
             b.mesh(PrimitiveMesh::Box, {0, 0, 22}, 4, true);
             b.label("+1", {0, 0, 18});
             b.mesh(PrimitiveMesh::Sphere, {0, 0, 14}, 4, true);
         },
         {"sky", "glass box x1", "quads", "glass sphere x1"}},
        {"a label drawn over everything keeps its own command",
         [](Builder& b) {
             // Label b is nearer and so comes second; without a depth test it cannot share a
             // command with a.
             b.label("a", {-3, 0, 20});
             b.label("b", {3, 0, 19}).getComponent<TextLabel>()->depthTest = false;
         },
         {"sky", "quads", "quads on top"}},
        {"shadows come after the sky, one disc per caster",
         [](Builder& b) {
             // The capsule has both a mesh shadow and a ShadowCaster but counts once; with the
             // sphere's that makes two discs, not three.
             GameObject& figure = b.mesh(PrimitiveMesh::Capsule, {0, 1, 10});
             figure.getComponent<MeshRenderer>()->castShadows = true;
             figure.addComponent<ShadowCaster>(-1.0f, 0.6f);  // its shadow, not the mesh's default one
             b.mesh(PrimitiveMesh::Sphere, {2, 1, 10}).getComponent<MeshRenderer>()->castShadows = true;
         },
         {"sphere x1", "capsule x1", "sky", "shadows x2"}},
        {"the interface comes last",
         [](Builder& b) {
             // The layer is created before the label, yet its command comes after the quads:
             // creation order does not matter to the interface.
             GameObject& layer = b.scene.createObject("layer");
             layer.addComponent<Canvas>();
             GameObject& image = b.scene.createObject("image", &layer);
             image.addComponent<UIRect>(Vec2(200, 200));
             image.addComponent<Image>(Sprite::make("round"));
             b.label("x", {0, 0, 10});
         },
         {"sky", "quads", "interface"}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new Builder for each case keeps drawables of one case out of the next one's list.
        Builder b;
        c.scene(b);
        EXPECT_EQ(b.build(), c.expected);
    }
}

TEST(DrawListTest, OpaqueMeshesGoFrontToBackAndTransparentOnesBackToFront) {
    Builder b;
    // Neither row of depths is sorted in either direction, so the order of creation cannot pass
    // for the expected one.
    for (float z : {20.0f, 10.0f, 15.0f}) b.mesh(PrimitiveMesh::Box, {0, 0, z});
    for (float z : {12.0f, 22.0f, 17.0f}) b.mesh(PrimitiveMesh::Box, {0, 3, z}, 1, true);
    // An assertion, because the indices 0 and 2 below rely on exactly these three commands.
    ASSERT_EQ(b.build(), (std::vector<std::string>{"box x3", "sky", "glass box x3"}));
    EXPECT_EQ(b.depths(0), (std::vector<float>{10, 15, 20}));
    EXPECT_EQ(b.depths(2), (std::vector<float>{22, 17, 12}));
}

TEST(DrawListTest, ShadowCasterAddedOrRemovedLaterTakesOverTheMeshShadow) {
    Builder b;
    GameObject& o = b.mesh(PrimitiveMesh::Sphere, {0, 1, 10});
    o.getComponent<MeshRenderer>()->castShadows = true;
    // Shadows follow the sky, so in this scene the last command is "shadows" if there is one and
    // "sky" if there is none.
    EXPECT_EQ(b.build().back(), "shadows x1");
    auto& caster = o.addComponent<ShadowCaster>(0.0f, 0.5f);
    caster.opacity = 0;  // a caster that draws nothing: the mesh's own shadow is gone too
    EXPECT_EQ(b.build().back(), "sky");
    // Only the component is destroyed; the object and its mesh stay, and the mesh's own shadow
    // comes back.
    b.scene.destroy(caster);
    EXPECT_EQ(b.build().back(), "shadows x1");
}

TEST(DrawListTest, InstanceKeysAreUniqueAndStayWithTheirDrawable) {
    // The instanced path keeps a drawable's record under its instance key: keys differ
    // within a frame and a drawable keeps its own while others come and go around it.
    Builder b;
    GameObject& first = b.mesh(PrimitiveMesh::Box, {-2, 0, 10});
    GameObject& kept = b.mesh(PrimitiveMesh::Sphere, {2, 0, 10});
    kept.getComponent<MeshRenderer>()->castShadows = true;
    kept.addComponent<ShadowCaster>(0.0f, 0.5f);
    first.getComponent<MeshRenderer>()->castShadows = true;
    b.mesh(PrimitiveMesh::Box, {0, 0, 12}, 1, true);
    const auto keyOf = [&](Vec3 at) {
        // Finds the first instance placed exactly at the given position, so callers must pass the
        // same coordinates the drawable was created with.
        for (const MeshInstance& inst : b.list.instances)
            if (Vec3(inst.model[3]) == at) return inst.key;
        return kNoInstanceKey;
    };
    const auto keysAreUnique = [&] {
        std::vector<std::uint32_t> keys;
        for (const MeshInstance& inst : b.list.instances) keys.push_back(inst.key);
        // Sorting brings equal keys next to each other for adjacent_find and leaves the largest
        // key at the back, where it is compared with kNoInstanceKey.
        std::sort(keys.begin(), keys.end());
        return std::adjacent_find(keys.begin(), keys.end()) == keys.end() && keys.back() != kNoInstanceKey;
    };
    b.build();
    ASSERT_EQ(b.list.instances.size(), 7u);  // two domes, three meshes, two shadows
    EXPECT_TRUE(keysAreUnique());
    const std::uint32_t keptKey = keyOf({2, 0, 10});
    // first was created before kept, so removing it and adding another box changes what surrounds
    // kept; a key that was merely a position in the list could change here.
    b.scene.destroy(first);
    b.mesh(PrimitiveMesh::Box, {-3, 0, 10});
    b.build();
    EXPECT_TRUE(keysAreUnique());
    EXPECT_EQ(keyOf({2, 0, 10}), keptKey);
    // Nothing changes before this build, so the key must also hold over a plain repeat.
    b.build();
    EXPECT_EQ(keyOf({2, 0, 10}), keptKey);
}

}  // namespace
