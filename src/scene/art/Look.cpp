/*
 * Small helpers that the scene's art is built from: colours, materials, objects and the light they
 * are seen in. A colour, often from hsv, goes into one of the material makers, and part puts that
 * material on a mesh under a parent, while node adds a bare object to group parts. Each call makes
 * a new material or object and nothing is kept here between calls. The render settings are
 * separate and are written straight into the object passed in.
 */
#include "scene/art/Look.h"

#include <algorithm>
#include <cmath>

#include "platform/render/RenderSettings.h"

namespace art {

// Hue counts in turns and wraps, so -0.25 equals 0.75. Example: hue 0.5 at full saturation and
// value gives h = 3, sector 3, f = 0, p = 0 and q = 1, which is cyan (0, 1, 1). Alpha passes
// through unchanged.
Vec4 hsv(float hue, float saturation, float value, float alpha) {
    // NaN would pass through floor and clamp, and converting it to int below is undefined, so it
    // is replaced first.
    if (!std::isfinite(hue)) hue = 0;
    hue -= std::floor(hue);
    saturation = std::clamp(std::isfinite(saturation) ? saturation : 0.0f, 0.0f, 1.0f);
    value = std::clamp(std::isfinite(value) ? value : 0.0f, 0.0f, 1.0f);
    const float h = hue * 6.0f;
    // A tiny negative hue can round up to exactly 1 after wrapping, giving h = 6. Held at sector 5
    // with f = 1 it still yields red, the same as hue 0.
    const int sector = std::min(static_cast<int>(h), 5);
    const float f = h - static_cast<float>(sector);
    const float p = value * (1 - saturation);
    const float q = value * (1 - saturation * f);
    const float t = value * (1 - saturation * (1 - f));
    switch (sector) {
        case 0: return {value, t, p, alpha};
        case 1: return {q, value, p, alpha};
        case 2: return {p, value, t, alpha};
        case 3: return {p, q, value, alpha};
        case 4: return {t, p, value, alpha};
        default: return {value, p, q, alpha};
    }
}

engine::MaterialPtr solid(Vec4 color, const std::string& name) { return engine::Material::make(color, name); }

engine::MaterialPtr gradient(Vec4 bottom, Vec4 top, const std::string& name) {
    auto m = engine::Material::make(bottom, name);
    m->gradientTopColor = top;
    return m;
}

engine::MaterialPtr glassy(Vec4 color, float glow, const std::string& name) {
    auto m = engine::Material::makeTransparent(color, name);
    // Only the colour's rgb feeds the emission, so a faint alpha does not dim the glow.
    m->emission = Vec3(color) * std::clamp(glow, 0.0f, 1.0f);
    return m;
}

engine::MaterialPtr flat(Vec4 color, const std::string& name) {
    auto m = engine::Material::make(color, name);
    m->unlit = true;
    return m;
}

// The scale sits on the object itself and would also stretch its children; group parts under a
// node instead.
engine::GameObject& part(engine::GameObject& parent, std::string_view name, engine::PrimitiveMesh mesh,
                         const engine::MaterialPtr& material, Vec3 position, Vec3 scale, Vec3 euler) {
    engine::GameObject& o = parent.scene().createObject(std::string(name), &parent);
    o.setLocalPosition(position);
    if (euler != Vec3(0)) o.setLocalEulerAngles(euler);
    o.setLocalScale(scale);
    o.addComponent<engine::MeshRenderer>(mesh, material);
    return o;
}

engine::GameObject& node(engine::GameObject& parent, std::string_view name, Vec3 position, Vec3 euler) {
    engine::GameObject& o = parent.scene().createObject(std::string(name), &parent);
    o.setLocalPosition(position);
    if (euler != Vec3(0)) o.setLocalEulerAngles(euler);
    return o;
}

// The sun direction is the way the light travels, hence the negative y. Fields not named here keep
// their values.
void applyRenderLook(engine::RenderSettings& rs) {
    rs.ambientColor = {0.58f, 0.61f, 0.70f};
    rs.ambientGroundColor = {0.44f, 0.40f, 0.46f};
    rs.sunDirection = {-0.40f, -0.85f, 0.35f};
    rs.sunColor = {1.0f, 0.96f, 0.90f};
    rs.sunIntensity = 0.62f;
    rs.rimColor = {1.0f, 1.0f, 1.0f};
    rs.rimStrength = 0.30f;
    rs.fog = true;
    rs.fogStart = 60.0f;
    rs.fogEnd = 220.0f;
    rs.shadowOpacity = 0.30f;
}

void makeLighting(engine::RenderSettings& settings) {
    applyRenderLook(settings);
    settings.defaultShadowGroundHeight = 0.0f;
}

}  // namespace art
