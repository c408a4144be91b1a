/*
 * Builds scenery by grouping primitive meshes under a new node, after replacing unusable sizes and
 * positions. Rocks, clouds, islands and dancers draw their variety from a Scatter started from the
 * caller's seed, so the order and number of draws decide the look: adding or moving one draw
 * changes what is drawn after it for the same seed. Islands reuse the tree and rock builders, the
 * dancer passes a look to makeFigure, and makeProp picks a builder by kind with a seed worked out
 * from the object's position. Coin, cloud and flag get their motion from a Spinner.
 */
#include "scene/art/Props.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/render/ShadowCaster.h"
#include "platform/render/TextLabel.h"
#include "scene/art/Figure.h"
#include "scene/art/Look.h"
#include "scene/art/Scatter.h"
#include "scene/art/Spinner.h"

namespace art {

using engine::GameObject;
using engine::PrimitiveMesh;

namespace {

// Zero, negative, NaN and infinite sizes all give the fallback; larger finite ones are capped at
// 1000, so the scales derived from the result stay finite.
float positive(float v, float fallback) { return std::isfinite(v) && v > 0 ? std::min(v, 1000.0f) : fallback; }
// One bad component discards the whole vector: (5, NaN, 2) becomes (0, 0, 0), not (5, 0, 2).
Vec3 finiteOr(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) ? v : Vec3(0);
}

}  // namespace

// The cylinders stand along y, so the 90 degree turn about x points their flat sides along z. The
// Spinner sits on the group, which moves all four parts as one.
GameObject& makeCoin3D(GameObject& parent, Vec3 position) {
    GameObject& coin = node(parent, "Coin", finiteOr(position));
    auto gold = solid(rgb(0xffc21a), "CoinGold");
    gold->emission = Vec3(0.25f, 0.16f, 0.0f);
    auto light = solid(rgb(0xffe27a), "CoinFace");
    light->emission = Vec3(0.2f, 0.15f, 0.02f);
    part(coin, "Disc", PrimitiveMesh::Cylinder, gold, Vec3(0), Vec3(0.9f, 0.06f, 0.9f), Vec3(90, 0, 0));
    part(coin, "Rim", PrimitiveMesh::Torus, gold, Vec3(0), Vec3(1.3f, 0.9f, 1.3f), Vec3(90, 0, 0));
    // The cylinder mesh is 2 units tall, so its y scale is a half-thickness. The layers reach 0.06
    // (disc), 0.085 (face) and 0.1 (mark) from the middle, each standing proud of the last on both
    // sides.
    part(coin, "Face", PrimitiveMesh::Cylinder, light, Vec3(0), Vec3(0.6f, 0.085f, 0.6f), Vec3(90, 0, 0));
    part(coin, "Mark", PrimitiveMesh::RoundedBox, gold, Vec3(0), Vec3(0.14f, 0.38f, 0.2f));
    auto& spin = coin.addComponent<Spinner>();
    spin.degreesPerSecond = 160;
    spin.bobHeight = 0.12f;
    spin.bobSeconds = 1.4f;
    return coin;
}

// The shapes are laid out for a tree 3 units tall and multiplied by h, so height 6 gives h = 2 and
// doubles offsets and sizes alike.
GameObject& makeTree(GameObject& parent, Vec3 position, float height, int variant) {
    const float h = positive(height, 3.0f) / 3.0f;
    GameObject& tree = node(parent, "Tree", finiteOr(position));
    auto trunk = solid(rgb(0x9a6a4a), "Trunk");
    // C++ keeps the sign of the dividend in %, so a second step brings negatives into 0..3: -1
    // gives -1, then 3; 6 gives 2.
    const int v = ((variant % 4) + 4) % 4;
    if (v == 1) {
        auto pine = gradient(rgb(0x1f9e6e), rgb(0x55d68e), "Pine");
        part(tree, "Trunk", PrimitiveMesh::Cylinder, trunk, Vec3(0, 0.4f, 0) * h, Vec3(0.3f, 0.4f, 0.3f) * h);
        part(tree, "Low", PrimitiveMesh::Cone, pine, Vec3(0, 1.35f, 0) * h, Vec3(1.9f, 1.5f, 1.9f) * h);
        part(tree, "High", PrimitiveMesh::Cone, pine, Vec3(0, 2.3f, 0) * h, Vec3(1.35f, 1.3f, 1.35f) * h);
    } else {
        const bool blossom = v == 2;
        auto leaves = blossom ? gradient(rgb(0xff7fb5), rgb(0xffc1dc), "Blossom")
                              : gradient(rgb(0x36b96a), rgb(0x8be36f), "Leaves");
        // Stretches the trunk and lifts the leaf balls but leaves their sizes alone, so variant 3
        // looks taller rather than bigger.
        const float tall = v == 3 ? 1.35f : 1.0f;
        // Centre height and half-height are the same number, which keeps the foot of the trunk at
        // y = 0 for any stretch.
        part(tree, "Trunk", PrimitiveMesh::Cylinder, trunk, Vec3(0, 0.6f * tall, 0) * h,
             Vec3(0.28f, 0.6f * tall, 0.28f) * h);
        part(tree, "Crown", PrimitiveMesh::Sphere, leaves, Vec3(0, 1.9f * tall, 0) * h, Vec3(1.7f, 1.6f, 1.7f) * h);
        part(tree, "Puff", PrimitiveMesh::Sphere, leaves, Vec3(0.45f, 2.35f * tall, 0.1f) * h,
             Vec3(1.0f, 0.95f, 1.0f) * h);
        part(tree, "Puff2", PrimitiveMesh::Sphere, leaves, Vec3(-0.5f, 1.75f * tall, -0.15f) * h,
             Vec3(1.05f, 1.0f, 1.05f) * h);
    }
    return tree;
}

GameObject& makeRock(GameObject& parent, Vec3 position, float size, std::uint32_t seed) {
    const float s = positive(size, 1.2f);
    // The multiplication wraps in unsigned arithmetic, which is well defined, and sets
    // neighbouring seeds such as 1 and 2 far apart as starting states.
    Scatter r(seed * 2654435761u + 17u);
    // The turn about y is the first draw from the sequence; the shape draws below follow it.
    GameObject& rock = node(parent, "Rock", finiteOr(position), Vec3(0, r.range(0, 360), 0));
    auto stone = gradient(rgb(0x8c8fb0), rgb(0xc9cbe3), "Rock");
    // Each draw in a statement of its own: the order of a call's arguments is the
    // compiler's choice, and the same seed must shape the same rock everywhere.
    const float bigWidth = r.range(0.8f, 1.1f);
    const float bigHeight = r.range(0.55f, 0.8f);
    const float bigDepth = r.range(0.7f, 1.0f);
    const float bigTiltX = r.range(-8, 8);
    const float bigTiltZ = r.range(-10, 10);
    part(rock, "Big", PrimitiveMesh::RoundedBox, stone, Vec3(0, 0.3f, 0) * s, Vec3(bigWidth, bigHeight, bigDepth) * s,
         Vec3(bigTiltX, 0, bigTiltZ));
    const float smallTurn = r.range(0, 90);
    const float smallTiltZ = r.range(-15, 15);
    part(rock, "Small", PrimitiveMesh::RoundedBox, stone, Vec3(0.55f, 0.18f, 0.25f) * s,
         Vec3(0.5f, 0.38f, 0.45f) * s, Vec3(0, smallTurn, smallTiltZ));
    return rock;
}

GameObject& makeCloud(GameObject& parent, Vec3 position, float size, std::uint32_t seed) {
    // Laid out for a cloud 8 units long; s scales the offsets, the puffs and the bob height
    // together.
    const float s = positive(size, 8.0f) / 8.0f;
    Scatter r(seed * 747796405u + 3u);
    GameObject& cloud = node(parent, "Cloud", finiteOr(position));
    auto white = solid(rgb(0xffffff), "Cloud");
    white->emission = Vec3(0.35f, 0.35f, 0.38f);
    // Gives 4 to 6 puffs. The loop divides by puffs - 1, so the count must stay at 2 or more.
    const int puffs = 4 + r.pick(3);
    for (int i = 0; i < puffs; ++i) {
        // Runs from -0.5 at the first puff to 0.5 at the last, so the row is centred on the
        // cloud's origin.
        const float t = (static_cast<float>(i) / static_cast<float>(puffs - 1)) - 0.5f;
        // Falls from 1 in the middle to 0.45 at the ends. A middle puff is thus 3.6 to 4.6 wide
        // before scaling, an end one about 2.3 to 2.7, which tapers the cloud.
        const float big = 1.0f - std::fabs(t) * 1.1f;
        const float d = r.range(2.4f, 3.4f) * big + 1.2f;
        const float up = r.range(-0.2f, 0.5f) + big * 0.6f;
        const float across = r.range(-0.6f, 0.6f);
        part(cloud, "Puff", PrimitiveMesh::Sphere, white, Vec3(t * 7.0f, up, across) * s, Vec3(d, d * 0.72f, d * 0.85f) * s);
    }
    part(cloud, "Base", PrimitiveMesh::Sphere, white, Vec3(0, -0.3f, 0) * s, Vec3(8.0f, 1.6f, 3.0f) * s);
    auto& drift = cloud.addComponent<Spinner>();
    // No turning, only the bob; the period is drawn per cloud so that clouds with different seeds
    // do not rise and fall in step.
    drift.degreesPerSecond = 0;
    drift.bobHeight = 0.35f * s;
    drift.bobSeconds = r.range(5.0f, 8.0f);
    return cloud;
}

GameObject& makeBanner(GameObject& parent, Vec3 position, float width, const std::string& text, Vec4 color,
                       float clearance) {
    const float w = positive(width, 6.0f);
    const float c = positive(clearance, 3.2f);
    GameObject& banner = node(parent, "Banner", finiteOr(position));
    auto pole = solid(rgb(0xffffff), "BannerPole");
    auto cap = solid(rgb(0xffc21a), "BannerCap");
    // Darkens the lower colour to 85%. The product also shrinks alpha, so 0.15 is added back: for
    // an opaque colour 0.85 + 0.15 = 1.
    auto cloth = gradient(color * 0.85f + Vec4(0, 0, 0, 0.15f), color, "BannerCloth");
    const float top = c + 1.4f;
    // Visits side -1 and then +1, giving a pole at each end of the width.
    for (int side = -1; side <= 1; side += 2) {
        const float x = 0.5f * w * static_cast<float>(side);
        part(banner, "Pole", PrimitiveMesh::Cylinder, pole, Vec3(x, top * 0.5f, 0), Vec3(0.22f, top * 0.5f, 0.22f));
        part(banner, "Cap", PrimitiveMesh::Sphere, cap, Vec3(x, top + 0.1f, 0), Vec3(0.36f));
    }
    // The centre is half the cloth's 1.3 height above the clearance, so its lower edge is exactly
    // at c. Being 0.2 narrower than w, it ends just inside the poles, whose radius is 0.11.
    part(banner, "Cloth", PrimitiveMesh::RoundedBox, cloth, Vec3(0, c + 0.65f, 0), Vec3(w - 0.2f, 1.3f, 0.12f));
    // The cloth's front is at z = -0.06; the text floats 0.03 before it so that the two surfaces
    // do not coincide.
    GameObject& label = node(banner, "Text", Vec3(0, c + 0.65f, -0.09f));
    auto& t = label.addComponent<engine::TextLabel>(text, 0.95f, rgb(0xffffff));
    t.outlineColor = Vec4(0, 0, 0, 0.35f);
    return banner;
}

// The radius widens the ground only. Layer thicknesses and the range of tree heights stay fixed,
// so a small island carries trees as tall as a large one's.
GameObject& makeIsland(GameObject& parent, Vec3 position, float radius, std::uint32_t seed) {
    const float rad = positive(radius, 4.0f);
    Scatter r(seed * 2891336453u + 11u);
    GameObject& island = node(parent, "Island", finiteOr(position));
    auto grass = gradient(rgb(0x4cc76a), rgb(0x7fe07a), "Grass");
    auto sand = solid(rgb(0xffe0a3), "Sand");
    auto earth = gradient(rgb(0xb77b5a), rgb(0xd99a6c), "Earth");
    // The half turn about x points the cone's tip down, as the underside of the floating land.
    part(island, "Earth", PrimitiveMesh::Cone, earth, Vec3(0, -1.5f, 0), Vec3(2.0f * rad, 2.6f, 2.0f * rad),
         Vec3(180, 0, 0));
    part(island, "Sand", PrimitiveMesh::Cylinder, sand, Vec3(0, -0.15f, 0), Vec3(2.1f * rad, 0.2f, 2.1f * rad));
    // Grass tops out at 0.2 and sand at 0.05. The grass radius is 0.9 of rad against 1.05 for the
    // sand, which leaves a rim 0.6 wide when rad is 4.
    part(island, "Grass", PrimitiveMesh::Cylinder, grass, Vec3(0, 0.0f, 0), Vec3(1.8f * rad, 0.2f, 1.8f * rad));
    const int trees = 1 + r.pick(3);
    for (int i = 0; i < trees; ++i) {
        // The draws stay in separate statements to fix their order. Distance is at most 0.55 of
        // the radius, well inside the grass edge; trees are not kept apart from one another.
        const float a = r.range(0, 6.2831853f);
        const float d = r.range(0.1f, 0.55f) * rad;
        const float height = r.range(2.2f, 3.8f);
        const int variant = r.pick(4);
        // Planted at 0.15, a little below the grass top at 0.2, so no gap shows under the trunk.
        makeTree(island, Vec3(std::cos(a) * d, 0.15f, std::sin(a) * d), height, variant);
    }
    // About seven islands in ten get a rock. It stands 0.6 of the radius out, just beyond the
    // farthest tree position.
    if (r.next01() < 0.7f) {
        const float a = r.range(0, 6.2831853f);
        const float size = r.range(0.7f, 1.3f);
        makeRock(island, Vec3(std::cos(a) * 0.6f * rad, 0.1f, std::sin(a) * 0.6f * rad), size, seed + 5u);
    }
    return island;
}

// The pole runs from 0.1 to 4.1: its foot is hidden in the base and its top ends inside the bulb.
GameObject& makeLamp(GameObject& parent, Vec3 position) {
    GameObject& lamp = node(parent, "Lamp", finiteOr(position));
    auto pole = gradient(rgb(0x5b5f8a), rgb(0x8f94c9), "LampPole");
    auto glow = solid(rgb(0xfff3b0), "LampBulb");
    glow->emission = Vec3(0.9f, 0.8f, 0.45f);
    part(lamp, "Base", PrimitiveMesh::Cylinder, pole, Vec3(0, 0.15f, 0), Vec3(0.5f, 0.15f, 0.5f));
    part(lamp, "Pole", PrimitiveMesh::Cylinder, pole, Vec3(0, 2.1f, 0), Vec3(0.16f, 2.0f, 0.16f));
    part(lamp, "Hood", PrimitiveMesh::Cone, pole, Vec3(0, 4.35f, 0), Vec3(0.8f, 0.4f, 0.8f));
    part(lamp, "Bulb", PrimitiveMesh::Sphere, glow, Vec3(0, 4.05f, 0), Vec3(0.5f));
    return lamp;
}

GameObject& makeFlag(GameObject& parent, Vec3 position, Vec4 color) {
    GameObject& flag = node(parent, "Flag", finiteOr(position));
    part(flag, "Pole", PrimitiveMesh::Cylinder, solid(rgb(0xffffff), "FlagPole"), Vec3(0, 2.0f, 0), Vec3(0.12f, 2.0f, 0.12f));
    part(flag, "Knob", PrimitiveMesh::Sphere, solid(rgb(0xffc21a), "FlagKnob"), Vec3(0, 4.05f, 0), Vec3(0.25f));
    // The Spinner goes on this joint instead of the flag's root, so the cloth moves while the pole
    // and knob stay still.
    GameObject& hinge = node(flag, "Hinge", Vec3(0, 3.45f, 0));
    // Half the cloth's 1.2 length as offset puts its near edge on the pole's axis.
    part(hinge, "Cloth", PrimitiveMesh::Box, solid(color, "Flag"), Vec3(0, 0, 0.6f), Vec3(0.05f, 0.8f, 1.2f));
    auto& wave = hinge.addComponent<Spinner>();
    wave.degreesPerSecond = 0;
    wave.bobHeight = 0.06f;
    wave.bobSeconds = 1.1f;
    return flag;
}

GameObject& makeArch(GameObject& parent, Vec3 position, float halfWidth) {
    const float hw = positive(halfWidth, 4.0f);
    GameObject& arch = node(parent, "Arch", finiteOr(position));
    auto pillar = gradient(rgb(0xff8a3d), rgb(0xffc06b), "ArchPillar");
    auto band = solid(rgb(0xffffff), "ArchBand");
    // The camera rides 5 units above the road: the lintel keeps well above it (its
    // underside at 7.9), so the camera passes under the arch, never through it.
    for (int side = -1; side <= 1; side += 2) {
        const float x = hw * static_cast<float>(side);
        part(arch, "Pillar", PrimitiveMesh::RoundedBox, pillar, Vec3(x, 4.2f, 0), Vec3(0.8f, 8.4f, 0.8f));
        part(arch, "Band", PrimitiveMesh::RoundedBox, band, Vec3(x, 2.2f, 0), Vec3(0.9f, 0.3f, 0.9f));
        part(arch, "Band", PrimitiveMesh::RoundedBox, band, Vec3(x, 6.6f, 0), Vec3(0.9f, 0.3f, 0.9f));
        // With radius 0.35 the knob's lowest point is 8.9, exactly the top of the lintel.
        part(arch, "Knob", PrimitiveMesh::Sphere, band, Vec3(x, 9.25f, 0), Vec3(0.7f));
    }
    // The extra 0.8 is one pillar width, so the lintel ends flush with the pillars' outer faces.
    part(arch, "Top", PrimitiveMesh::RoundedBox, pillar, Vec3(0, 8.4f, 0), Vec3(2 * hw + 0.8f, 1.0f, 0.8f));
    // Shifted by 0.05, the stripe stands out of the lintel on the -z side and is buried in it on
    // the other.
    part(arch, "Stripe", PrimitiveMesh::RoundedBox, band, Vec3(0, 8.4f, -0.05f), Vec3(2 * hw - 0.6f, 0.25f, 0.8f));
    return arch;
}

GameObject& makeDancer(GameObject& parent, Vec3 position, std::uint32_t seed) {
    GameObject& dancer = node(parent, "Dancer", finiteOr(position));
    Scatter r(seed * 2246822519u + 101u);
    struct Outfit {
        std::uint32_t skin, shirt, shorts, hair;
    };
    static constexpr Outfit kOutfits[] = {
        {0xffd166, 0x06b6a0, 0x1d3557, 0x6b3e26}, {0xff9ebb, 0x9b5de5, 0x2b2d42, 0x3a0ca3},
        {0x8ff0d8, 0xff7b3a, 0x22223b, 0x14213d}, {0x9fdcf2, 0xef476f, 0x2b2d42, 0xffb703},
        {0xd7b8f3, 0xffc300, 0x3d405b, 0x7b2cbf}, {0xffb385, 0x3a86ff, 0x1b263b, 0x5e3023},
    };
    // The table's size sets the range of the pick, so adding or removing a row can change the
    // outfit an existing seed gets.
    const Outfit& o = kOutfits[r.pick(static_cast<int>(std::size(kOutfits)))];
    FigureLook look;
    look.name = "Dancer";
    look.skin = rgb(o.skin);
    look.shirt = rgb(o.shirt);
    look.shorts = rgb(o.shorts);
    look.shoes = rgb(0xffffff);
    look.accent = rgb(0xffffff);
    look.hair = rgb(o.hair);
    look.hasHair = true;
    look.headSize = 1.12f;
    look.size = r.range(0.88f, 1.0f);
    makeFigure(dancer, look);
    return dancer;
}

// Reads the object's position for the seed, so place the object before calling this. The builder's
// node becomes a child at the object's origin.
void makeProp(GameObject& prop, const std::string& kind) {
    const Vec3 p = prop.position();
    // The same place always gives the same look. At (3, 0, 10): 219 + 1310 + 0 + 1 = 1530, and
    // 1530 % 4 = 2 makes a blossom tree. Signs are dropped, so mirrored positions share a seed;
    // the final 1 keeps it above zero.
    const std::uint32_t seed =
        static_cast<std::uint32_t>(std::fabs(p.x * 73.0f) + std::fabs(p.z * 131.0f) + std::fabs(p.y * 17.0f)) + 1u;
    if (kind == "tree") makeTree(prop, Vec3(0), 3.2f, static_cast<int>(seed % 4));
    else if (kind == "rock") makeRock(prop, Vec3(0), 1.4f, seed);
    else if (kind == "lamp") makeLamp(prop, Vec3(0));
    else if (kind == "flag") makeFlag(prop, Vec3(0), hsv(static_cast<float>(seed % 7) / 7.0f, 0.75f, 1.0f));
    else if (kind == "dancer") makeDancer(prop, Vec3(0), seed);
    else if (kind == "arch") makeArch(prop, Vec3(0), 4.0f);
    else if (kind == "cloud") makeCloud(prop, Vec3(0), 8.0f, seed);
    else if (kind == "island") makeIsland(prop, Vec3(0), 4.0f, seed);
    else if (kind == "coin") makeCoin3D(prop, Vec3(0, 1.0f, 0));
    else engine::Log::warning("Prop '" + prop.name + "': unknown kind '" + kind + "'");
}

void makeBackdrop(GameObject& parent) {
    for (int i = 0; i < 8; ++i) {
        const float side = (i % 2) ? 1.0f : -1.0f;
        // Sides alternate while the distance cycles by three and the height by four, which hides
        // the regular spacing. Cloud 5 lands at (46, 30, 340).
        makeCloud(parent, {side * (28.0f + 9.0f * static_cast<float>(i % 3)), 26.0f + 4.0f * static_cast<float>(i % 4),
                           40.0f + 60.0f * static_cast<float>(i)},
                  9.0f, static_cast<std::uint32_t>(i + 1));
    }
}

}  // namespace art
