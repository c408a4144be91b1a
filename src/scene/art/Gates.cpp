/*
 * Builds gate panels and the frames that carry them out of primitive parts, after bringing the
 * sizes into a usable range. On a panel the label is settled before the surface, halo and frame
 * bars are added, because the game finds it as the first child. The halo is then tied to the
 * surface's renderer, so a later change of the panel's colour reaches it without these builders.
 */
#include "scene/art/Gates.h"

#include "world/MeshRendererOrder.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "scene/art/GateGlow.h"
#include "scene/art/Look.h"

namespace art {

using engine::GameObject;
using engine::PrimitiveMesh;

namespace {
// Only finite values are clamped; NaN and both infinities give the fallback, not the nearest
// limit.
float sized(float v, float fallback, float lo, float hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback; }
}  // namespace

GateMaterials makeGateMaterials() {
    GateMaterials m;
    m.blue = glassy(rgb(0x2f8cff, 0.55f), 0.35f, "GateBlue");
    m.red = glassy(rgb(0xff3552, 0.55f), 0.35f, "GateRed");
    return m;
}

GatePanel makeGatePanel(GameObject& panel, bool blue, const GateMaterials& materials, float width, float height) {
    const float w = sized(width, kGatePanelWidth, 0.3f, 50.0f);
    const float h = sized(height, kGatePanelHeight, 0.3f, 50.0f);
    GatePanel out;
    const float cy = 0;
    // Has to be tested before the parts below are added, since they would make the panel look as
    // if it already had a label.
    if (panel.childCount() == 0) {
        GameObject& label = node(panel, "Label", Vec3(0, 0.05f * h, -0.12f));
        // The smallest of three limits keeps the text within a small panel; at 3 by 2.6 it is half
        // the height, 1.3.
        auto& text = label.addComponent<engine::TextLabel>("", std::min({1.35f, 0.5f * h, 0.5f * w}), rgb(0xffffff));
        text.outlineColor = Vec4(0.05f, 0.08f, 0.2f, 0.55f);
        text.outlineWidth = 0.1f;
        text.sortingOrder = 2;
        out.label = label;
        out.text = text;
    } else {
        GameObject& label = panel.child(0);
        out.label = label;
        if (auto* t = label.getComponent<engine::TextLabel>()) out.text = engine::Ref<engine::TextLabel>(t);
    }

    const engine::MaterialPtr& start = blue ? materials.blue : materials.red;
    // A null material in the set falls back to the blue glass, even for a red panel.
    GameObject& surface = part(panel, "Surface", PrimitiveMesh::Box, start ? start : glassy(rgb(0x2f8cff, 0.55f), 0.35f),
                               Vec3(0, cy, 0), Vec3(w, h, 0.08f));
    auto* mr = surface.getComponent<engine::MeshRenderer>();
    // The see-through panel draws over its halo whatever the view.
    surface.addComponent<MeshRendererOrder>().Order = 1;
    out.surface = engine::Ref<engine::MeshRenderer>(mr);

    // The halo, a little larger than the panel, behind it.
    auto haloMaterial = engine::Material::makeTransparent(start ? Vec4(Vec3(start->color), 0.28f) : Vec4(1, 1, 1, 0.28f));
    haloMaterial->unlit = true;
    // Sits at z = 0.1, behind the face that looks toward -z, and stands out 0.225 on each side:
    // 3.45 by 3.05 for a default panel.
    GameObject& halo = part(panel, "Halo", PrimitiveMesh::RoundedBox, haloMaterial, Vec3(0, cy, 0.1f),
                            Vec3(w + 0.45f, h + 0.45f, 0.04f));
    halo.addComponent<MeshRendererOrder>().Order = 0;
    auto& glow = halo.addComponent<GateGlow>();
    glow.surface = out.surface;
    out.halo = halo;

    // The frame round the panel.
    auto frame = solid(rgb(0xffffff), "GateFrame");
    // Bars are centred on the panel's edges and made one thickness longer, so they overlap at the
    // corners without a notch.
    const float t = 0.16f;
    part(panel, "FrameTop", PrimitiveMesh::RoundedBox, frame, Vec3(0, cy + h * 0.5f, 0), Vec3(w + t, t, 0.2f));
    part(panel, "FrameBottom", PrimitiveMesh::RoundedBox, frame, Vec3(0, cy - h * 0.5f, 0), Vec3(w + t, t, 0.2f));
    part(panel, "FrameL", PrimitiveMesh::RoundedBox, frame, Vec3(-w * 0.5f, cy, 0), Vec3(t, h + t, 0.2f));
    part(panel, "FrameR", PrimitiveMesh::RoundedBox, frame, Vec3(w * 0.5f, cy, 0), Vec3(t, h + t, 0.2f));
    return out;
}

// Makes a new pair of materials per call; to share them between panels, pass one GateMaterials
// instead.
GatePanel makeGatePanel(GameObject& panel, bool blue) { return makeGatePanel(panel, blue, makeGateMaterials()); }

GameObject& makeGateFrame(GameObject& parent, float halfWidth, float height) {
    const float hw = sized(halfWidth, 3.0f, 0.3f, 100.0f);
    const float h = sized(height, kGatePanelHeight + 0.5f, 0.5f, 100.0f);
    GameObject& frame = node(parent, "GateFrame");
    auto post = gradient(rgb(0xdfe6ff), rgb(0xffffff), "GatePost");
    auto beam = solid(rgb(0xffd23f), "GateBeam");
    // The feet use this material too, so the faint glow shows on them as well.
    beam->emission = Vec3(0.12f, 0.09f, 0.0f);
    auto cap = solid(rgb(0xff5fa2), "GateCap");
    for (int side = -1; side <= 1; side += 2) {
        const float x = hw * static_cast<float>(side);
        part(frame, "Foot", PrimitiveMesh::Cylinder, beam, Vec3(x, 0.1f, 0), Vec3(0.6f, 0.1f, 0.6f));
        part(frame, "Post", PrimitiveMesh::Cylinder, post, Vec3(x, h * 0.5f, 0), Vec3(0.34f, h * 0.5f, 0.34f));
        part(frame, "Cap", PrimitiveMesh::Sphere, cap, Vec3(x, h + 0.28f, 0), Vec3(0.5f));
    }
    // Spans from post centre to post centre, so its ends sit inside the posts.
    part(frame, "Beam", PrimitiveMesh::RoundedBox, beam, Vec3(0, h, 0), Vec3(2 * hw, 0.36f, 0.36f));
    return frame;
}

}  // namespace art
