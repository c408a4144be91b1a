/*
 * Builds the end arena and the glass panes from primitive meshes and returns references to the
 * parts that callers use later. Sizes are brought into range first, and the remaining measures
 * follow from them. The arena is laid out around its root with angles counted from +z toward +x,
 * while a pane is built on an existing object whose scale is the slab's size, so its children must
 * cancel that scale.
 */
#include "scene/art/Ring.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/render/Shatter.h"
#include "scene/art/Look.h"

namespace art {

using engine::GameObject;
using engine::PrimitiveMesh;

namespace {
constexpr float kPi = 3.14159265359f;
// Only NaN and infinities give the fallback; zero and negative values are clamped to lo, so a
// radius of -5 becomes 2, not the default.
float sized(float v, float fallback, float lo, float hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback; }
}  // namespace

Ring makeRing(GameObject& parent, float radiusIn) {
    const float R = sized(radiusIn, kRingRadius, 2.0f, 100.0f);
    const float top = kRingFloorHeight;
    Ring ring;
    ring.radius = R;
    GameObject& root = node(parent, "RingArena");
    ring.root = root;

    auto side = gradient(rgb(0x2a2f7a), rgb(0x4a63e0), "RingSide");
    auto mat = gradient(rgb(0xe9f0ff), rgb(0xffffff), "RingMat");
    auto centre = solid(rgb(0xffd23f), "RingCentre");
    centre->emission = Vec3(0.1f, 0.08f, 0);
    auto rim = solid(rgb(0xff3b6b), "RingRim");
    rim->emission = Vec3(0.15f, 0.03f, 0.05f);
    auto post = gradient(rgb(0xffb000), rgb(0xffe27a), "RingPost");
    auto pad = solid(rgb(0xff3b6b), "RingPad");
    engine::MaterialPtr ropes[3] = {solid(rgb(0xff3b4e), "RopeRed"), solid(rgb(0xffffff), "RopeWhite"),
                     solid(rgb(0x2f8cff), "RopeBlue")};
    auto bulb = engine::Material::make(rgb(0xfff3b0), "RingLight");
    bulb->emission = Vec3(0.9f, 0.8f, 0.4f);

    // The cylinder mesh is 2 units tall and 1 across: a y scale of half the height spans 0 to top,
    // and an x and z scale of 2 * R gives radius R.
    GameObject& floor = part(root, "Platform", PrimitiveMesh::Cylinder, side, Vec3(0, top * 0.5f, 0),
                             Vec3(2 * R, top * 0.5f, 2 * R));
    ring.floor = floor;
    // Mat, logo ring and logo top out at 2.46, 2.475 and 2.49. These small rises keep the flat
    // discs from flickering through each other.
    part(root, "Mat", PrimitiveMesh::Cylinder, mat, Vec3(0, top + 0.02f, 0), Vec3(2 * R - 0.5f, 0.04f, 2 * R - 0.5f));
    part(root, "LogoRing", PrimitiveMesh::Cylinder, rim, Vec3(0, top + 0.045f, 0), Vec3(R * 0.9f, 0.03f, R * 0.9f));
    part(root, "Logo", PrimitiveMesh::Cylinder, centre, Vec3(0, top + 0.06f, 0), Vec3(R * 0.78f, 0.03f, R * 0.78f));
    part(root, "Rim", PrimitiveMesh::Cylinder, rim, Vec3(0, top - 0.1f, 0), Vec3(2 * R + 0.25f, 0.14f, 2 * R + 0.25f));
    // A band of lights round the skirt.
    const int bulbs = std::clamp(static_cast<int>(2 * kPi * R / 1.6f), 8, 96);
    // One light for roughly every 1.6 units of edge: radius 7 gives 43.98 / 1.6, cut to 27. The
    // limits of 8 and 96 hold for very small or large rings.
    for (int i = 0; i < bulbs; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(bulbs);
        part(root, "Light", PrimitiveMesh::Sphere, bulb, Vec3(std::sin(a) * R, top * 0.45f, std::cos(a) * R),
             Vec3(0.28f));
    }

    // Eight posts; ropes between them, except on the side facing -z (the way in).
    const int posts = 8;
    const float pr = R - 0.45f;
    const float postH = 2.3f;
    std::vector<Vec3> at;
    for (int i = 0; i < posts; ++i) {
        // The half step puts posts at 22.5, 67.5 degrees and so on, so that a side, not a post,
        // faces -z.
        const float a = 2 * kPi * (static_cast<float>(i) + 0.5f) / static_cast<float>(posts);
        at.emplace_back(std::sin(a) * pr, top, std::cos(a) * pr);
    }
    for (int i = 0; i < posts; ++i) {
        part(root, "Post", PrimitiveMesh::Cylinder, post, at[i] + Vec3(0, postH * 0.5f, 0), Vec3(0.32f, postH * 0.5f, 0.32f));
        part(root, "PostPad", PrimitiveMesh::RoundedBox, pad, at[i] + Vec3(0, postH - 0.35f, 0), Vec3(0.42f, 0.7f, 0.42f));
        part(root, "PostCap", PrimitiveMesh::Sphere, post, at[i] + Vec3(0, postH + 0.12f, 0), Vec3(0.42f));
        // The modulo joins the last post back to the first.
        const Vec3 a = at[i], b = at[(i + 1) % posts];
        const Vec3 mid = (a + b) * 0.5f;
        // Only the side between posts 3 and 4 passes: its middle is at x = 0, z = -0.92 * pr. The
        // next sides have |x| and |z| near 0.65 * pr and keep their ropes.
        if (mid.z < -0.5f * pr && std::fabs(mid.x) < 0.5f * pr) continue;  // the entrance
        const Vec3 d = b - a;
        const float len = glm::length(d);
        const float yaw = glm::degrees(std::atan2(d.x, d.z));
        for (int k = 0; k < 3; ++k) {
            const float y = 0.65f + 0.6f * static_cast<float>(k);
            // A cylinder lies along its y; turn it onto the side between the posts.
            part(root, "Rope", PrimitiveMesh::Cylinder, ropes[k], mid + Vec3(0, y, 0), Vec3(0.12f, len * 0.5f, 0.12f),
                 Vec3(90, yaw, 0));
        }
    }
    // Steps up from the road at the entrance.
    auto step = solid(rgb(0xdfe6ff), "RingStep");
    // The blocks are 1.2 and 1.8 high, so each rise up to the floor at 2.4 is 0.6. The second
    // reaches 0.3 into the platform, leaving no gap.
    for (int s = 0; s < 2; ++s) {
        const float h = top * (0.5f + 0.25f * static_cast<float>(s));
        part(root, "Step", PrimitiveMesh::RoundedBox, step, Vec3(0, h * 0.5f, -R - 0.9f + 0.7f * static_cast<float>(s)),
             Vec3(3.2f, h, 1.0f));
    }
    return ring;
}

// Call once per pane: the slab, Shatter and label are reused when present, but the frame edges are
// added on every call.
GlassPane makeGlassPane(GameObject& pane, float widthIn, float thicknessIn) {
    GlassPane out;
    // A pane the scene has already sized keeps its size; a fresh one gets the default.
    Vec3 size = pane.localScale();
    // Scale 1 means "not sized yet", so a pane really meant to be 1 x 1 x 1 would get the default
    // size.
    const bool unsized = glm::length(size - Vec3(1)) < 1e-6f;
    // Negating the comparisons also catches NaN, which fails each of them; the sum catches
    // infinity. Past this point the divisions by size are sound.
    if (unsized || !(size.x > 0.01f && size.y > 0.01f && size.z > 0.01f) || !std::isfinite(size.x + size.y + size.z)) {
        const float W = sized(widthIn, kGlassPaneWidth, 0.5f, 200.0f);
        const float T = sized(thicknessIn, kGlassPaneThickness, 0.05f, 50.0f);
        size = Vec3(W, T, W);
        pane.setLocalScale(size);
    }
    engine::MeshRenderer* slab = pane.getComponent<engine::MeshRenderer>();
    if (!slab) slab = &pane.addComponent<engine::MeshRenderer>();
    slab->mesh = PrimitiveMesh::Box;
    slab->material = glassy(rgb(0x9fd8ff, 0.5f), 0.3f, "GlassPane");
    slab->sortingOrder = 0;
    out.slab = engine::Ref<engine::MeshRenderer>(slab);
    if (!pane.getComponent<engine::Shatter>()) pane.addComponent<engine::Shatter>();
    engine::Shatter& shatter = *pane.getComponent<engine::Shatter>();
    shatter.pieces = 36;
    shatter.force = 9.0f;

    // Children live in the slab's scaled space; each undoes that scale so it keeps its
    // own shape. The label lies flat on the top, off the middle where the giant lands,
    // its text's top toward +z.
    if (pane.childCount() == 0) {
        // Must come before the edges, since the label is found later as child 0.
        GameObject& label = pane.scene().createObject("Label", &pane);
        label.setLocalPosition(Vec3(0, 0.5f + 0.03f / size.y, 0.3f));
        label.setLocalEulerAngles(Vec3(90, 0, 0));
        // The 90 degree turn lays the label's y along the pane's z, hence the swapped y and z
        // divisors. A 13 x 1 x 13 pane gives (1/13, 1/13, 1).
        label.setLocalScale(Vec3(1 / size.x, 1 / size.z, 1 / size.y));
        auto& text = label.addComponent<engine::TextLabel>("", std::min(3.0f, 0.24f * size.x), rgb(0xffffff));
        text.outlineColor = Vec4(0.05f, 0.05f, 0.2f, 0.9f);
        text.outlineWidth = 0.1f;
        // Slab 0, edges 1, label 3: the order keeps the text drawn over the glass.
        text.sortingOrder = 3;
        out.label = text;
    } else if (auto* t = pane.child(0).getComponent<engine::TextLabel>()) {
        out.label = engine::Ref<engine::TextLabel>(t);
    }

    auto edge = glassy(rgb(0xffffff, 0.75f), 0.4f, "GlassEdge");
    const float e = 0.3f;  // width of the frame edge, world units
    // Turns 0.3 world units into the pane's own fraction: about 0.023 for a width of 13.
    const float ex = e / size.x, ez = e / size.z;
    for (int side = -1; side <= 1; side += 2) {
        const float s = static_cast<float>(side);
        GameObject& a = part(pane, "EdgeZ", PrimitiveMesh::Box, edge, Vec3(0, 0, s * (0.5f - 0.5f * ez)),
                             Vec3(1.0f, 1.1f, ez));
        // Shortened by both EdgeZ widths so the strips meet at the corners without overlapping,
        // which would show in see-through glass.
        GameObject& b = part(pane, "EdgeX", PrimitiveMesh::Box, edge, Vec3(s * (0.5f - 0.5f * ex), 0, 0),
                             Vec3(ex, 1.1f, 1.0f - 2 * ez));
        for (GameObject* o : {&a, &b}) {
            o->getComponent<engine::MeshRenderer>()->sortingOrder = 1;
            o->addComponent<engine::Shatter>().pieces = 8;
        }
    }
    return out;
}

std::vector<engine::MaterialPtr> makeGlassMaterials(int count) {
    std::vector<engine::MaterialPtr> out;
    // Clamped before the cast, because a negative count would turn into a huge size in reserve.
    count = std::clamp(count, 0, 1000);
    out.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Red at the top round to violet at the bottom.
        const float hue = count > 1 ? 0.80f * static_cast<float>(i) / static_cast<float>(count - 1) : 0.0f;
        // Hue stops at 0.80 because 1.0 would be red again. With 19 panes, number 9 gets 0.4; a
        // single pane skips the division by zero and is red.
        out.push_back(glassy(hsv(hue, 0.78f, 1.0f, 0.62f), 0.3f, "Glass" + std::to_string(i)));
    }
    return out;
}

}  // namespace art
