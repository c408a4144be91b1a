/*
 * Builds the pieces of the level (road, gates, end ring, glass panes, skies, props, coin, window
 * icon) and checks what came out by reading the objects back. A builder gets a parent GameObject
 * and hands back handles; the small helpers then turn the built tree into lists and numbers that
 * can be compared. The scene tests share the fixture's scene, its frame stepping and its warning
 * count. Where a piece reacts over time, as the gate halo and the coin do, frames have to run
 * between the change and the check. The icon test works on a plain pixel array and needs no scene.
 */
#include "ArtFixture.h"

#include <limits>
#include <set>

#include "platform/path/Path.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Shatter.h"
#include "platform/render/TextLabel.h"
#include "scene/art/GateGlow.h"
#include "scene/art/Gates.h"
#include "scene/art/Icon.h"
#include "scene/art/Props.h"
#include "scene/art/Ring.h"
#include "scene/art/Scatter.h"
#include "scene/art/Skies.h"
#include "scene/art/Track.h"

using namespace engine;

namespace {

// Looks at direct children and keeps their order, which the road test relies on to pair kerbs with
// slabs. The pointers refer to objects the scene owns, so they are good only while those objects
// live.
std::vector<GameObject*> childrenNamed(GameObject& parent, const std::string& name) {
    std::vector<GameObject*> out;
    for (int i = 0; i < parent.childCount(); ++i)
        if (parent.child(i).name == name) out.push_back(&parent.child(i));
    return out;
}

// Counts the object itself as well as its descendants, so a prop that puts a mesh on its own root
// gets credit for it.
int meshCount(const GameObject& o) {
    int n = o.getComponent<MeshRenderer>() ? 1 : 0;
    for (int i = 0; i < o.childCount(); ++i) n += meshCount(o.child(i));
    return n;
}

// Hue in turns of an rgb colour.
float hueOf(Vec4 c) {
    const float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
    // A grey has no hue, and the divisions below would be by nearly zero, so it counts as 0.
    if (mx - mn < 1e-5f) return 0;
    float h;
    // The hue is first found in sixths of a turn, offset by which channel is largest: pure blue
    // gives 0 + 4 = 4, then 4 / 6 = 0.667.
    if (mx == c.r) h = std::fmod((c.g - c.b) / (mx - mn), 6.0f);
    else if (mx == c.g) h = (c.b - c.r) / (mx - mn) + 2;
    else h = (c.r - c.g) / (mx - mn) + 4;
    h /= 6.0f;
    // fmod keeps the sign, so reds leaning to violet come out negative. For (1, 0, 0.5) h is -0.5
    // / 6 = -0.083, which wraps to 0.917.
    return h < 0 ? h + 1 : h;
}

}  // namespace

// --- road -----------------------------------------------------------------------------

TEST_F(ArtTest, TheRoadFollowsTheCurve) {
    GameObject& level = scene.createObject("Level");
    auto& path = level.addComponent<Path>();
    path.setControlPoints({{0, 0, 0}, {0, 0, 30}, {12, 2, 60}, {0, 0, 90}});
    const float hw = 3.25f;
    art::RoadStyle style;
    style.segmentLength = 3;
    // With no run-on at either end the slab count depends on the path's length alone, so it can be
    // compared with length / 3.
    style.extendEnd = 0;
    style.extendStart = 0;
    const art::Road road = art::makeRoad(level, path, hw, style);
    ASSERT_TRUE(road.root && road.surface && road.water && road.scenery);
    EXPECT_NEAR(road.segments, static_cast<int>(std::ceil(path.length() / 3)), 1);

    const auto slabs = childrenNamed(*road.surface, "Road");
    ASSERT_EQ(static_cast<int>(slabs.size()), road.segments);
    std::set<const Material*> colours;
    for (std::size_t i = 0; i < slabs.size(); ++i) {
        // Every slab lies just below the curve, square to it, as wide as the road.
        const Vec3 top = slabs[i]->position() + slabs[i]->up() * 0.1f;
        float nearest = 1e9f;
        // Samples 0.25 apart leave at most 0.125 along the curve between a slab and its nearest
        // sample, well inside the 0.3 allowed.
        for (float d = 0; d <= path.length(); d += 0.25f) nearest = std::min(nearest, glm::length(path.pointAt(d) - top));
        EXPECT_LT(nearest, 0.3f) << "slab " << i;
        EXPECT_NEAR(slabs[i]->lossyScale().x, 2 * hw, 1e-3f);
        colours.insert(slabs[i]->getComponent<MeshRenderer>()->material.get());
        if (i > 0) {
            // Materials are compared by pointer: neighbours must differ while the whole road uses
            // just two, so the slabs have to share two materials in turn.
            EXPECT_NE(slabs[i]->getComponent<MeshRenderer>()->material, slabs[i - 1]->getComponent<MeshRenderer>()->material)
                << "stripes alternate";
        }
    }
    EXPECT_EQ(colours.size(), 2u);
    // Kerbs on both edges, raised above the road.
    const auto kerbs = childrenNamed(*road.surface, "Kerb");
    ASSERT_EQ(kerbs.size(), 2 * slabs.size());
    for (std::size_t i = 0; i < kerbs.size(); ++i) {
        // Kerbs come in pairs in slab order, so kerbs 4 and 5 belong to slab 2. Creating them in
        // another order would break this pairing.
        const GameObject& slab = *slabs[i / 2];
        const Vec3 d = kerbs[i]->position() - slab.position();
        // Measured along the slab's own right axis, so it also holds on bends. Half the road plus
        // half the kerb means the kerb's inner side meets the road's edge.
        EXPECT_NEAR(std::fabs(glm::dot(d, slab.right())), hw + style.kerbWidth / 2, 1e-3f);
        // The kerb's top face is its centre plus half its scaled height; projecting on the slab's
        // up axis keeps the check true on slopes.
        EXPECT_GT(glm::dot(kerbs[i]->position() + kerbs[i]->up() * (0.5f * kerbs[i]->lossyScale().y) - slab.position(),
                           slab.up()),
                  0.15f);
    }
    // The water lies well below and around the whole track; scenery stays off the road.
    EXPECT_LT(road.water->position().y, -5.0f);
    // The factor of 10 treats the water's mesh as 10 units wide at scale 1, so a scale above 10
    // passes.
    EXPECT_GT(road.water->lossyScale().x * 10, 100.0f);
    ASSERT_GT(road.scenery->childCount(), 3);
    for (int i = 0; i < road.scenery->childCount(); ++i) {
        const Vec3 p = road.scenery->child(i).position();
        float nearest = 1e9f;
        for (float d = 0; d <= path.length(); d += 0.5f) {
            const Vec3 q = path.pointAt(d);
            // Distance is taken on the ground plane, so a piece high above or far below the road
            // gains no clearance from its height.
            nearest = std::min(nearest, glm::length(Vec2(p.x - q.x, p.z - q.z)));
        }
        EXPECT_GT(nearest, hw + 2.0f) << road.scenery->child(i).name;
    }
    EXPECT_EQ(warnings(), 0);
}

TEST_F(ArtTest, TheRoadRunsOnPastTheEndIntoTheRing) {
    GameObject& level = scene.createObject("Level");
    auto& path = level.addComponent<Path>();
    path.setControlPoints({{0, 0, 0}, {0, 0, 30}});
    art::RoadStyle style;
    style.extendEnd = 4;
    style.scenery = false;
    const art::Road road = art::makeRoad(level, path, 3, style);
    float far = -1e9f;
    for (GameObject* slab : childrenNamed(*road.surface, "Road"))
        far = std::max(far, slab->position().z + 0.5f * slab->lossyScale().z);
    // The path ends at z = 30 and the road runs on by 4. The far edge is a slab's centre plus half
    // its length, which lies along z on this straight road.
    EXPECT_NEAR(far, 34.0f, 0.3f);
}

TEST_F(ArtTest, TheRoadSurvivesBadPathsAndWidths) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The last field says whether any road should result: too few distinct points give none, while
    // a bad width still gives a road.
    struct Case {
        const char* what;
        std::vector<Vec3> points;
        float halfWidth;
        bool road;
    } cases[] = {
        {"no points", {}, 3, false},
        {"one point", {{1, 2, 3}}, 3, false},
        {"the same point twice", {{1, 2, 3}, {1, 2, 3}}, 3, false},
        {"a NaN point (the path drops it)", {{0, 0, 0}, {nan, 0, 10}, {0, 0, 20}}, 3, true},
        {"a NaN half width", {{0, 0, 0}, {0, 0, 20}}, nan, true},
        {"a negative half width", {{0, 0, 0}, {0, 0, 20}}, -2, true},
        {"a very long path", {{0, 0, 0}, {0, 0, 100000}}, 3, true},
        {"a vertical path", {{0, 0, 0}, {0, 30, 0}}, 3, true},
    };
    for (const Case& c : cases) {
        // Without this the warnings of earlier cases would count toward the later ones.
        Log::clearCapture();
        GameObject& level = scene.createObject(c.what);
        auto& path = level.addComponent<Path>();
        path.setControlPoints(c.points);
        art::Road road;
        ASSERT_NO_THROW(road = art::makeRoad(level, path, c.halfWidth)) << c.what;
        EXPECT_EQ(road.segments > 0, c.road) << c.what;
        // A warning is required where nothing could be built or the width was unusable. The cases
        // with a dropped point, a long path or a vertical path make no demand on the log.
        if (!c.road || !std::isfinite(c.halfWidth) || c.halfWidth < 0) {
            EXPECT_GE(warnings(), 1) << c.what;
        }
        if (road.segments > 0)
            for (int i = 0; i < road.surface->childCount(); ++i) {
                ASSERT_TRUE(finite(road.surface->child(i).position())) << c.what;
                ASSERT_TRUE(finite(road.surface->child(i).lossyScale())) << c.what;
            }
        // The slab count has a ceiling however long the path is. To cover 100000 units with 1500
        // slabs they must be about 67 units long, not the usual length.
        EXPECT_LE(road.segments, 1500) << c.what;
    }
}

// --- gates ----------------------------------------------------------------------------

TEST_F(ArtTest, GateMaterialsAreTranslucentBlueAndRed) {
    const art::GateMaterials m = art::makeGateMaterials();
    ASSERT_TRUE(m.blue && m.red);
    EXPECT_NE(m.blue, m.red);
    for (auto* mat : {m.blue.get(), m.red.get()}) {
        EXPECT_TRUE(mat->transparent);
        // The alpha window asks for a panel that is plainly tinted yet still shows what lies
        // behind it.
        EXPECT_GT(mat->color.a, 0.3f);
        EXPECT_LT(mat->color.a, 0.8f);
        EXPECT_GT(glm::length(mat->emission), 0.0f);
    }
    EXPECT_GT(m.blue->color.b, m.blue->color.r + 0.3f);
    EXPECT_GT(m.red->color.r, m.red->color.b + 0.3f);
}

TEST_F(ArtTest, AGatePanelPutsItsLabelFirstAndGlowsInItsColour) {
    const art::GateMaterials m = art::makeGateMaterials();
    GameObject& panel = scene.createObject("Panel");
    // The bool picks the starting colour: false gives red here, true gives blue.
    const art::GatePanel p = art::makeGatePanel(panel, false, m);
    ASSERT_TRUE(p.label && p.text && p.surface && p.halo);
    // The label has to be child 0, and the glass panes keep to the same rule, so code that takes a
    // panel's first child gets the text.
    EXPECT_EQ(&panel.child(0), p.label.get());
    EXPECT_EQ(p.surface->material, m.red);
    EXPECT_LT(p.label->localPosition().z, p.surface->gameObject().localPosition().z) << "label in front, toward -z";

    // The game paints the panel after its roll; the halo follows.
    p.surface->material = m.blue;
    // The halo takes its colour from the surface during a frame, so reading it straight after the
    // assignment would show the old colour.
    frames(1);
    const Material& halo = *p.halo->getComponent<MeshRenderer>()->material;
    EXPECT_GT(halo.color.b, halo.color.r);
    // The halo is fainter than the panel it surrounds, whichever colour it has taken.
    EXPECT_LT(halo.color.a, m.blue->color.a);
    p.surface->material = m.red;
    frames(1);
    EXPECT_GT(p.halo->getComponent<MeshRenderer>()->material->color.r, p.halo->getComponent<MeshRenderer>()->material->color.b);
    EXPECT_EQ(warnings(), 0);
}

TEST_F(ArtTest, AGatePanelKeepsALabelTheSceneMadeFirst) {
    GameObject& panel = scene.createObject("Panel");
    // The label exists before the panel is dressed, so makeGatePanel must adopt it rather than add
    // its own. Its text stays, it stays first, and nothing is hung below it.
    GameObject& label = scene.createObject("Label", &panel);
    label.addComponent<TextLabel>("+5");
    const art::GatePanel p = art::makeGatePanel(panel, true);
    EXPECT_EQ(&panel.child(0), &label);
    EXPECT_EQ(p.label.get(), &label);
    ASSERT_TRUE(p.text);
    EXPECT_EQ(p.text->text, "+5");
    EXPECT_EQ(label.childCount(), 0);
}

TEST_F(ArtTest, AGateFrameSpansTheRoad) {
    GameObject& gate = scene.createObject("Gate");
    GameObject& frame = art::makeGateFrame(gate, 3.5f);
    const auto posts = childrenNamed(frame, "Post");
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_NEAR(posts[0]->position().x, -3.5f, 1e-4f);
    // The gate stands at the origin, so world positions equal offsets: posts at -3.5 and 3.5, and
    // a beam of 7.0 between them.
    EXPECT_NEAR(posts[1]->position().x, 3.5f, 1e-4f);
    ASSERT_EQ(childrenNamed(frame, "Beam").size(), 1u);
    EXPECT_NEAR(childrenNamed(frame, "Beam")[0]->lossyScale().x, 7.0f, 1e-4f);
    // A NaN half width and a negative second size need only get through without an exception; the
    // shape that results is left open.
    EXPECT_NO_THROW(art::makeGateFrame(gate, std::numeric_limits<float>::quiet_NaN(), -1));
}

// --- the end ring and its panes ----------------------------------------------------------

TEST_F(ArtTest, TheRingFloorIsLevelWithTheRoadAndOpenTowardIt) {
    GameObject& ringRoot = scene.createObject("EndRing");
    // The root is sunk by the floor's height above it, which brings the top of the platform to y =
    // 0, where the road lies.
    ringRoot.setPosition({0, -art::kRingFloorHeight, 100});
    const art::Ring ring = art::makeRing(ringRoot);
    ASSERT_TRUE(ring.root && ring.floor);
    // The doubling treats the floor's mesh as 2 units tall at scale 1, so half its height equals
    // its y scale.
    EXPECT_NEAR(ring.floor->position().y + 0.5f * ring.floor->lossyScale().y * 2, 0.0f, 1e-3f)
        << "the platform's top is at the road's height";
    const auto ropes = childrenNamed(*ring.root, "Rope");
    ASSERT_GE(ropes.size(), 12u);
    for (GameObject* r : ropes) {
        const Vec3 local = r->position() - ringRoot.position();
        // The road arrives from -z. A rope there, in the middle half of the width and beyond half
        // the radius, would bar the runner's way.
        EXPECT_FALSE(local.z < -0.5f * ring.radius && std::fabs(local.x) < 0.5f * ring.radius) << "the way in is open";
        EXPECT_LT(glm::length(Vec2(local.x, local.z)), ring.radius);
    }
}

TEST_F(ArtTest, GlassMaterialsRunThroughTheRainbowFromTheTop) {
    const std::vector<MaterialPtr> glass = art::makeGlassMaterials();
    ASSERT_EQ(glass.size(), 19u);
    EXPECT_TRUE(art::makeGlassMaterials(0).empty());
    EXPECT_TRUE(art::makeGlassMaterials(-5).empty());
    EXPECT_EQ(art::makeGlassMaterials(1).size(), 1u);
    // A huge request is cut to 1000 materials instead of trying to make a billion.
    EXPECT_EQ(art::makeGlassMaterials(1 << 30).size(), 1000u);
    // Starts below any hue, so a first pane of exactly 0 still passes the strict comparison.
    // Rising hues also rule out a wrap past red.
    float previous = -1;
    std::set<const Material*> distinct;
    for (const MaterialPtr& m : glass) {
        EXPECT_TRUE(m->transparent);
        EXPECT_GT(m->color.a, 0.3f);
        const float h = hueOf(m->color);
        EXPECT_GT(h, previous) << m->name;
        previous = h;
        distinct.insert(m.get());
    }
    EXPECT_EQ(distinct.size(), 19u);
    EXPECT_LT(hueOf(glass.front()->color), 0.03f) << "red at the top";
    EXPECT_GT(hueOf(glass.back()->color), 0.7f) << "violet at the bottom";
}

TEST_F(ArtTest, AGlassPaneIsASlabWithItsLabelFirstAndBreaksWhole) {
    GameObject& pane = scene.createObject("Pane");
    const art::GlassPane g = art::makeGlassPane(pane);
    ASSERT_TRUE(g.slab && g.label);
    // The slab's mesh sits on the pane object itself, so giving the pane its size also scales
    // whatever hangs below it.
    EXPECT_EQ(g.slab.get(), pane.getComponent<MeshRenderer>());
    EXPECT_EQ(&pane.child(0), &g.label->gameObject());
    EXPECT_EQ(pane.localScale(), Vec3(art::kGlassPaneWidth, art::kGlassPaneThickness, art::kGlassPaneWidth));
    // The label keeps its own shape on the flat slab, lies on top and faces up.
    const Mat4& m = g.label->gameObject().localToWorld();
    // The columns of the matrix are the label's axes in the world. Length 1 on all three shows
    // that the label undoes the pane's flat, uneven scale; without that the text would be
    // squashed.
    for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(glm::length(Vec3(m[axis])), 1.0f, 1e-4f) << axis;
    EXPECT_NEAR(glm::dot(Vec3(m[0]), Vec3(m[1])), 0.0f, 1e-4f) << "no shear";
    EXPECT_GT(g.label->gameObject().position().y, 0.5f * art::kGlassPaneThickness);
    // Text is read by looking along its forward axis, so a label on a floor must point that axis
    // down.
    EXPECT_LT(g.label->gameObject().forward().y, -0.99f) << "read from above";

    // Tinted per pane by the game, then broken by the giant.
    g.slab->material = art::makeGlassMaterials()[4];
    ASSERT_NE(pane.getComponent<Shatter>(), nullptr);
    EXPECT_GT(Shatter::explodeAll(pane), 20);
}

TEST_F(ArtTest, AGlassPaneTheSceneSizedKeepsItsSizeAndLabel) {
    GameObject& pane = scene.createObject("Pane");
    pane.setLocalScale({7, 0.5f, 7});
    GameObject& label = scene.createObject("Label", &pane);
    label.addComponent<TextLabel>("2X");
    // The scene has already added the piece that breaks the pane. makeGlassPane must find it and
    // not add a second, and the same goes for the mesh.
    pane.addComponent<Shatter>();
    const art::GlassPane g = art::makeGlassPane(pane);
    EXPECT_EQ(pane.localScale(), Vec3(7, 0.5f, 7));
    EXPECT_EQ(&pane.child(0), &label);
    ASSERT_TRUE(g.label);
    EXPECT_EQ(g.label->text, "2X");
    EXPECT_EQ(pane.getComponents<Shatter>().size(), 1u);
    EXPECT_EQ(pane.getComponents<MeshRenderer>().size(), 1u);
}

// --- skies and props ------------------------------------------------------------------

TEST_F(ArtTest, SkiesAreManyBrightAndDifferent) {
    const auto skies = art::makeSkies();
    ASSERT_GE(skies.size(), 6u);
    std::set<std::string> names;
    for (std::size_t i = 0; i < skies.size(); ++i) {
        names.insert(skies[i]->name);
        const Vec4 h = skies[i]->horizonColor;
        // Weighted brightness, with green counting most and blue least, so a deep blue horizon
        // would fail where a pale one passes.
        EXPECT_GT(0.3f * h.r + 0.59f * h.g + 0.11f * h.b, 0.6f) << skies[i]->name << " is bright";
        EXPECT_GT(glm::length(Vec3(skies[i]->topColor - skies[i]->horizonColor)), 0.2f) << "a gradient";
        // Compares with earlier skies only, so a pair is tested once. The two distances are
        // summed: two skies may share a top colour if their horizons differ enough.
        for (std::size_t k = 0; k < i; ++k)
            EXPECT_GT(glm::length(Vec3(skies[i]->topColor - skies[k]->topColor)) +
                          glm::length(Vec3(skies[i]->horizonColor - skies[k]->horizonColor)),
                      0.25f)
                << skies[i]->name << " vs " << skies[k]->name;
    }
    EXPECT_EQ(names.size(), skies.size());
}

TEST_F(ArtTest, PropsDressTheirObjects) {
    const char* kinds[] = {"tree", "rock", "lamp", "flag", "dancer", "arch", "cloud", "island", "coin"};
    for (const char* kind : kinds) {
        GameObject& prop = scene.createObject(kind);
        art::makeProp(prop, kind);
        // The count includes the prop's root, so two meshes may be the root and one child, or two
        // children.
        EXPECT_GE(meshCount(prop), 2) << kind;
    }
    EXPECT_EQ(warnings(), 0);
    GameObject& odd = scene.createObject("odd");
    art::makeProp(odd, "volcano");
    EXPECT_EQ(odd.childCount(), 0);
    // The count was 0 just before, so this one warning comes from the unknown kind, which leaves
    // its object bare.
    EXPECT_EQ(warnings(), 1);
}

// A seed shapes the same rock and cloud on every compiler: the draws are made in the
// order the code reads (a call's arguments are evaluated in an order each compiler
// picks, so draws inside one call's arguments came out swapped under GCC).
TEST_F(ArtTest, ScatteredPropsTakeTheirDrawsInReadingOrder) {
    const std::uint32_t seed = 5;
    {
        // Repeats the generator makeRock sets up from the seed. Multiplier, offset and order of
        // draws must match it, so a change there has to be made here too.
        art::Scatter r(seed * 2654435761u + 17u);
        r.next01();  // the rock's turn
        // Declarators separated by commas are evaluated left to right, unlike a call's arguments,
        // so w, h and d take their draws in that order.
        const float w = r.range(0.8f, 1.1f), h = r.range(0.55f, 0.8f), d = r.range(0.7f, 1.0f);
        GameObject& rock = art::makeRock(scene.createObject("Rocks"), Vec3(0), 1.0f, seed);
        const auto big = childrenNamed(rock, "Big");
        ASSERT_EQ(big.size(), 1u);
        EXPECT_EQ(big[0]->localScale(), Vec3(w, h, d));
    }
    {
        art::Scatter r(seed * 747796405u + 3u);
        r.pick(3);  // how many puffs
        // Works out to 0.45, so the size below falls between 2.4 * 0.45 + 1.2 = 2.28 and 3.4 *
        // 0.45 + 1.2 = 2.73.
        const float big = 1.0f - 0.5f * 1.1f;  // the first puff, at the cloud's left end
        const float size = r.range(2.4f, 3.4f) * big + 1.2f;
        const float up = r.range(-0.2f, 0.5f) + big * 0.6f, across = r.range(-0.6f, 0.6f);
        GameObject& cloud = art::makeCloud(scene.createObject("Clouds"), Vec3(0), 8.0f, seed);
        const auto puffs = childrenNamed(cloud, "Puff");
        ASSERT_FALSE(puffs.empty());
        // Exact equality is meant: one draw too many or two swapped would change the numbers, and
        // a tolerance might hide it.
        EXPECT_EQ(puffs[0]->localPosition(), Vec3(-3.5f, up, across));
        EXPECT_EQ(puffs[0]->localScale().x, size);
    }
}

TEST_F(ArtTest, TheCoinSpinsAndBobs) {
    GameObject& coin = art::makeCoin3D(scene.createObject("Coins"), {0, 1, 0});
    frames(2);
    const Quat r0 = coin.localRotation();
    const Vec3 p0 = coin.localPosition();
    seconds(0.3f);
    // The dot product of two rotations is the cosine of half the angle between them, so below 0.99
    // means a turn of more than about 16 degrees. The absolute value is needed because q and -q
    // are the same rotation.
    EXPECT_LT(std::fabs(glm::dot(r0, coin.localRotation())), 0.99f);
    EXPECT_GT(glm::length(coin.localPosition() - p0), 0.01f);
    // The bob stays around the height the coin was placed at, y = 1, and does not drift away from
    // it.
    EXPECT_LT(std::fabs(coin.localPosition().y - 1), 0.2f);
}

// The window icon: a square tile with transparent rounded corners, opaque inside, with
// the orange of the fist in it.
TEST(WindowIconTest, IsAnOpaqueTileWithClearCornersAndTheFist) {
    for (int size : {16, 64}) {
        const std::vector<std::uint32_t> icon = art::makeWindowIcon(size);
        ASSERT_EQ(icon.size(), static_cast<std::size_t>(size * size));
        // Pixels lie row by row, with alpha in the top byte, then red, green and blue.
        auto at = [&](int x, int y) { return icon[static_cast<std::size_t>(y * size + x)]; };
        EXPECT_EQ(at(0, 0) >> 24, 0u) << "corner";
        EXPECT_EQ(at(size - 1, size - 1) >> 24, 0u) << "corner";
        EXPECT_EQ(at(size / 2, size / 2) >> 24, 255u) << "centre";
        int orange = 0;
        for (std::uint32_t p : icon) {
            const int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
            if (r > 200 && g > 80 && g < 190 && b < 90) ++orange;
        }
        // One pixel in twenty must be orange: more than 12 of 256 at size 16, more than 204 of
        // 4096 at size 64.
        EXPECT_GT(orange, size * size / 20);
    }
}
