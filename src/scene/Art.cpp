#include "scene/Art.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Scene.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ShadowCaster.h"

namespace Art {

namespace {

using engine::GameObject;
using engine::MaterialPtr;
using engine::PrimitiveMesh;
using engine::Vec3;
using engine::Vec4;

GameObject& part(GameObject& parent, const std::string& name, PrimitiveMesh mesh, const MaterialPtr& material,
                 Vec3 position, Vec3 scale, Vec3 euler = {0, 0, 0}) {
    GameObject& o = parent.scene().createObject(name, &parent);
    o.setLocalPosition(position);
    o.setLocalScale(scale);
    o.setLocalEulerAngles(euler);
    o.addComponent<engine::MeshRenderer>(mesh, material);
    return o;
}

MaterialPtr solid(Vec4 color, const char* name) { return engine::Material::make(color, name); }

struct FigureLook {
    MaterialPtr skin, body, legs, accent;
};

// A capsule-and-sphere person about 1.85 units tall at scale 1.
void person(GameObject& figure, const FigureLook& look) {
    part(figure, "LeftLeg", PrimitiveMesh::Capsule, look.legs, {-0.13f, 0.42f, 0}, {0.22f, 0.4f, 0.22f});
    part(figure, "RightLeg", PrimitiveMesh::Capsule, look.legs, {0.13f, 0.42f, 0}, {0.22f, 0.4f, 0.22f});
    part(figure, "Torso", PrimitiveMesh::Capsule, look.body, {0, 1.12f, 0}, {0.46f, 0.35f, 0.32f});
    part(figure, "LeftArm", PrimitiveMesh::Capsule, look.body, {-0.34f, 1.1f, 0}, {0.15f, 0.3f, 0.15f});
    part(figure, "RightArm", PrimitiveMesh::Capsule, look.body, {0.34f, 1.1f, 0}, {0.15f, 0.3f, 0.15f});
    part(figure, "Head", PrimitiveMesh::Sphere, look.skin, {0, 1.66f, 0}, {0.36f, 0.36f, 0.36f});
    part(figure, "Band", PrimitiveMesh::Cylinder, look.accent, {0, 1.75f, 0}, {0.37f, 0.03f, 0.37f});
    for (auto* child : {&figure.child(0), &figure.child(2), &figure.child(5)})
        child->getComponent<engine::MeshRenderer>()->castShadows = true;
}

}  // namespace

std::vector<engine::SkyMaterialPtr> makeSkies() {
    using engine::SkyMaterial;
    return {
        SkyMaterial::make("Morning Blue", {0.22f, 0.52f, 0.96f, 1}, {0.74f, 0.89f, 1.0f, 1}, {0.95f, 0.90f, 0.84f, 1}),
        SkyMaterial::make("Sunset Orange", {0.93f, 0.42f, 0.28f, 1}, {1.0f, 0.80f, 0.52f, 1}, {0.62f, 0.30f, 0.40f, 1}),
        SkyMaterial::make("Mint Breeze", {0.16f, 0.72f, 0.64f, 1}, {0.80f, 1.0f, 0.90f, 1}, {0.88f, 0.95f, 0.84f, 1}),
        SkyMaterial::make("Purple Dusk", {0.33f, 0.19f, 0.62f, 1}, {0.92f, 0.56f, 0.76f, 1}, {0.40f, 0.24f, 0.46f, 1}),
        SkyMaterial::make("Candy Pink", {0.96f, 0.48f, 0.74f, 1}, {1.0f, 0.86f, 0.92f, 1}, {0.96f, 0.80f, 0.70f, 1}),
        SkyMaterial::make("Golden Hour", {0.96f, 0.68f, 0.22f, 1}, {1.0f, 0.95f, 0.70f, 1}, {0.86f, 0.58f, 0.38f, 1}),
        SkyMaterial::make("Deep Lagoon", {0.04f, 0.30f, 0.56f, 1}, {0.40f, 0.82f, 0.96f, 1}, {0.10f, 0.36f, 0.50f, 1}),
        SkyMaterial::make("Lime Spring", {0.42f, 0.78f, 0.20f, 1}, {0.90f, 1.0f, 0.70f, 1}, {0.78f, 0.90f, 0.58f, 1}),
    };
}

void makeLighting(engine::RenderSettings& settings) {
    settings.sunDirection = {-0.35f, -0.85f, 0.45f};
    settings.sunIntensity = 0.8f;
    settings.fog = true;
    settings.fogStart = 60.0f;
    settings.fogEnd = 220.0f;
    settings.defaultShadowGroundHeight = 0.0f;
}

void makeBackdrop(GameObject& parent) {
    const MaterialPtr sea = engine::Material::make({0.30f, 0.62f, 0.86f, 1}, "Sea");
    part(parent, "Sea", PrimitiveMesh::Plane, sea, {0, -40, 200}, {120, 1, 120});
}

void makeRunnerFigure(GameObject& figure) {
    person(figure, {solid({1.0f, 0.80f, 0.64f, 1}, "RunnerSkin"), solid({0.18f, 0.50f, 1.0f, 1}, "RunnerShirt"),
                    solid({0.12f, 0.16f, 0.30f, 1}, "RunnerShorts"), solid({1.0f, 0.85f, 0.15f, 1}, "RunnerBand")});
}

void makeEnemyFigure(GameObject& figure) {
    person(figure, {solid({0.96f, 0.76f, 0.62f, 1}, "EnemySkin"), solid({0.92f, 0.22f, 0.20f, 1}, "EnemyShirt"),
                    solid({0.30f, 0.10f, 0.12f, 1}, "EnemyTrousers"), solid({0.10f, 0.10f, 0.10f, 1}, "EnemyBand")});
}

void makeGiantFigure(GameObject& figure) {
    figure.setLocalScale({2.0f, 2.0f, 2.0f});
    person(figure, {solid({0.62f, 0.84f, 0.50f, 1}, "GiantSkin"), solid({0.52f, 0.26f, 0.80f, 1}, "GiantShirt"),
                    solid({0.22f, 0.14f, 0.36f, 1}, "GiantTrousers"), solid({0.95f, 0.30f, 0.30f, 1}, "GiantBand")});
}

void makeDancingGiantFigure(GameObject& figure) { makeGiantFigure(figure); }

void makeFist(GameObject& punch) {
    const MaterialPtr glove = solid({0.95f, 0.16f, 0.18f, 1}, "Glove");
    part(punch, "Fist", PrimitiveMesh::RoundedBox, glove, {0, 0, 0}, {0.26f, 0.24f, 0.28f});
    part(punch, "Cuff", PrimitiveMesh::Cylinder, solid({1, 1, 1, 1}, "Cuff"), {0, 0, -0.16f}, {0.22f, 0.05f, 0.22f},
         {90, 0, 0});
}

void makeShadow(GameObject& object, float radius) { object.addComponent<engine::ShadowCaster>(0.0f, radius); }

void makeRoad(GameObject& road, const engine::Path& path, float halfWidth) {
    const MaterialPtr asphalt = solid({0.62f, 0.67f, 0.78f, 1}, "Road");
    const MaterialPtr curb = solid({1.0f, 0.45f, 0.55f, 1}, "Curb");
    const MaterialPtr stripe = solid({1.0f, 1.0f, 1.0f, 1}, "Stripe");
    constexpr float kStep = 5.0f;
    const float length = path.length();
    // From a little behind the start (so the first view has road under it) to the edge
    // of the end ring's floor.
    const float begin = -15.0f;
    const float end = length - 0.8f;
    int n = 0;
    for (float d = begin; d < end; d += kStep, ++n) {
        const float step = std::min(kStep, end - d);
        const float mid = d + step / 2;
        const float along = std::clamp(mid, 0.0f, length);
        const Vec3 forward = path.tangentAt(along);
        const Vec3 centre = path.pointAt(along) + forward * (mid - along);
        const float yaw = glm::degrees(std::atan2(forward.x, forward.z));
        GameObject& segment = road.scene().createObject("Segment", &road);
        segment.setLocalPosition(centre);
        segment.setLocalEulerAngles({0, yaw, 0});
        part(segment, "Surface", PrimitiveMesh::Box, asphalt, {0, -0.2f, 0}, {halfWidth * 2, 0.4f, step + 0.3f});
        part(segment, "LeftCurb", PrimitiveMesh::Box, curb, {-halfWidth - 0.15f, -0.05f, 0}, {0.3f, 0.5f, step + 0.3f});
        part(segment, "RightCurb", PrimitiveMesh::Box, curb, {halfWidth + 0.15f, -0.05f, 0}, {0.3f, 0.5f, step + 0.3f});
        if (n % 2 == 0) part(segment, "Stripe", PrimitiveMesh::Box, stripe, {0, 0.005f, 0}, {0.12f, 0.02f, step * 0.6f});
    }
}

void makeGatePanel(GameObject& panel, float width, float height) {
    const MaterialPtr glass = engine::Material::makeTransparent({0.85f, 0.90f, 1.0f, 0.45f}, "GatePanel");
    const MaterialPtr frame = solid({1, 1, 1, 1}, "GateFrame");
    part(panel, "Surface", PrimitiveMesh::Box, glass, {0, 0, 0}, {width, height, 0.08f});
    part(panel, "LeftPost", PrimitiveMesh::Box, frame, {-width / 2, 0, 0}, {0.12f, height + 0.1f, 0.14f});
    part(panel, "RightPost", PrimitiveMesh::Box, frame, {width / 2, 0, 0}, {0.12f, height + 0.1f, 0.14f});
    part(panel, "Top", PrimitiveMesh::Box, frame, {0, height / 2, 0}, {width + 0.1f, 0.12f, 0.14f});
}

void makeProp(GameObject& prop, const std::string& kind) {
    if (kind == "tree") {
        part(prop, "Trunk", PrimitiveMesh::Cylinder, solid({0.55f, 0.36f, 0.22f, 1}, "Trunk"), {0, 1.0f, 0},
             {0.4f, 1.0f, 0.4f});
        part(prop, "Crown", PrimitiveMesh::Sphere, solid({0.30f, 0.75f, 0.35f, 1}, "Leaves"), {0, 2.8f, 0},
             {2.4f, 2.2f, 2.4f});
    } else if (kind == "rock") {
        part(prop, "Rock", PrimitiveMesh::RoundedBox, solid({0.62f, 0.60f, 0.66f, 1}, "Rock"), {0, 0.5f, 0},
             {1.6f, 1.0f, 1.3f}, {0, 25, 8});
    } else if (kind == "lamp") {
        part(prop, "Pole", PrimitiveMesh::Cylinder, solid({0.25f, 0.27f, 0.32f, 1}, "Pole"), {0, 2.0f, 0},
             {0.16f, 2.0f, 0.16f});
        auto& bulb = part(prop, "Bulb", PrimitiveMesh::Sphere, solid({1.0f, 0.95f, 0.7f, 1}, "Bulb"), {0, 4.1f, 0},
                          {0.45f, 0.45f, 0.45f});
        bulb.getComponent<engine::MeshRenderer>()->material->emission = {0.8f, 0.7f, 0.4f};
    } else if (kind == "flag") {
        part(prop, "Pole", PrimitiveMesh::Cylinder, solid({0.9f, 0.9f, 0.92f, 1}, "FlagPole"), {0, 1.8f, 0},
             {0.1f, 1.8f, 0.1f});
        part(prop, "Cloth", PrimitiveMesh::Box, solid({1.0f, 0.78f, 0.1f, 1}, "Flag"), {0, 3.1f, 0.55f},
             {0.04f, 0.7f, 1.0f});
    } else if (kind == "dancer") {
        person(prop, {solid({0.98f, 0.78f, 0.62f, 1}, "DancerSkin"), solid({0.98f, 0.55f, 0.15f, 1}, "DancerShirt"),
                      solid({0.25f, 0.25f, 0.55f, 1}, "DancerTrousers"), solid({0.2f, 0.9f, 0.8f, 1}, "DancerBand")});
    } else if (kind == "arch") {
        const MaterialPtr arch = solid({1.0f, 0.62f, 0.20f, 1}, "Arch");
        part(prop, "LeftPillar", PrimitiveMesh::Box, arch, {-3.9f, 2.5f, 0}, {0.6f, 5.0f, 0.6f});
        part(prop, "RightPillar", PrimitiveMesh::Box, arch, {3.9f, 2.5f, 0}, {0.6f, 5.0f, 0.6f});
        part(prop, "Beam", PrimitiveMesh::Box, arch, {0, 5.2f, 0}, {8.4f, 0.6f, 0.6f});
    }
}

void makeRing(GameObject& ring) {
    const MaterialPtr floor = solid({0.96f, 0.80f, 0.30f, 1}, "RingFloor");
    const MaterialPtr rope = solid({0.95f, 0.20f, 0.30f, 1}, "RingRope");
    const MaterialPtr post = solid({0.95f, 0.95f, 0.98f, 1}, "RingPost");
    part(ring, "Floor", PrimitiveMesh::Cylinder, floor, {0, 2.1f, 0}, {14.0f, 0.3f, 14.0f});
    part(ring, "Base", PrimitiveMesh::Cylinder, solid({0.55f, 0.35f, 0.75f, 1}, "RingBase"), {0, 1.2f, 0},
         {14.6f, 0.6f, 14.6f});
    // Posts around the edge with two ropes between neighbours, leaving the way in from
    // the road (at -z) open.
    constexpr int kPosts = 8;
    constexpr float kRadius = 6.8f;
    auto at = [&](int i) {
        const float a = glm::radians(22.5f + 360.0f / kPosts * static_cast<float>(i));
        return Vec3{kRadius * std::sin(a), 0, kRadius * std::cos(a)};
    };
    for (int i = 0; i < kPosts; ++i) {
        const Vec3 p = at(i);
        part(ring, "Post", PrimitiveMesh::Cylinder, post, {p.x, 3.25f, p.z}, {0.3f, 0.85f, 0.3f});
        const Vec3 q = at(i + 1);
        const bool entrance = p.z < 0 && q.z < 0 && p.x * q.x < 0;
        if (entrance) continue;
        const Vec3 mid = (p + q) * 0.5f;
        const float yaw = glm::degrees(std::atan2(q.x - p.x, q.z - p.z));
        const float span = glm::length(q - p);
        for (float h : {3.2f, 3.8f})
            part(ring, "Rope", PrimitiveMesh::Box, rope, {mid.x, h, mid.z}, {0.1f, 0.1f, span}, {0, yaw, 0});
    }
}

void makeGlassPane(GameObject& pane) {
    pane.addComponent<engine::MeshRenderer>(PrimitiveMesh::RoundedBox,
                                            engine::Material::makeTransparent({0.7f, 0.9f, 1.0f, 0.5f}, "Glass"));
    part(pane, "Rim", PrimitiveMesh::Box, solid({0.92f, 0.96f, 1.0f, 1}, "GlassRim"), {0, -0.45f, 0},
         {1.04f, 0.15f, 1.04f});
}

std::vector<MaterialPtr> makeGlassMaterials(int count) {
    std::vector<MaterialPtr> materials;
    const Vec3 top{0.45f, 0.90f, 1.0f};
    const Vec3 bottom{0.95f, 0.35f, 0.85f};
    for (int i = 0; i < count; ++i) {
        const float t = count > 1 ? static_cast<float>(i) / static_cast<float>(count - 1) : 0.0f;
        const Vec3 c = glm::mix(top, bottom, t);
        auto m = engine::Material::makeTransparent({c, 0.55f}, "Glass" + std::to_string(i));
        m->emission = c * 0.15f;
        materials.push_back(m);
    }
    return materials;
}

void makePunchParticles(engine::ParticleSystem& effect) {
    effect.burstCount = 24;
    effect.startLifetime = 0.6f;
    effect.startSpeed = 6.0f;
    effect.startSize = 0.35f;
    effect.startColor = {1.0f, 0.92f, 0.35f, 1};
    effect.endColor = {1.0f, 0.45f, 0.1f, 0};
    effect.gravityModifier = 0.4f;
    effect.additive = true;
}

void makeWindParticles(engine::ParticleSystem& effect) {
    effect.burstCount = 0;
    effect.rateOverTime = 60.0f;
    effect.looping = true;
    effect.startLifetime = 0.6f;
    effect.startSpeed = 14.0f;
    effect.startSize = 0.18f;
    effect.endSize = 0.6f;
    effect.startColor = {1, 1, 1, 0.7f};
    effect.endColor = {0.8f, 0.9f, 1.0f, 0};
    effect.shape = engine::ParticleSystem::Shape::Cone;
    effect.coneAngle = 12.0f;
    effect.shapeRadius = 2.0f;
    effect.worldSpace = false;
}

void makeGoldParticles(engine::ParticleSystem& effect) {
    effect.burstCount = 18;
    effect.startLifetime = 0.8f;
    effect.startSpeed = 5.0f;
    effect.startSize = 0.3f;
    effect.startColor = {1.0f, 0.84f, 0.2f, 1};
    effect.endColor = {1.0f, 0.7f, 0.1f, 0};
    effect.gravityModifier = 1.5f;
}

}  // namespace Art
