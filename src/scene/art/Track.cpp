/*
 * Builds a road as plain box meshes along a path, then sets water, islands and clouds around it.
 * The path length plus the two extensions is cut into equal segments, and each contributes one
 * stripe slab, one flank and, when kerbs have width, two kerbs, all turned to the chord between
 * the segment's ends. The laid segments also grow a bounding box, from which the water takes its
 * place and size. Style numbers are clamped or replaced by defaults before use, so a NaN never
 * reaches a transform through them. Scenery comes from one seeded Scatter, whose draws must keep
 * their order for a seed to give the same layout.
 */
#include "scene/art/Track.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "scene/art/Look.h"
#include "scene/art/Scatter.h"
#include "scene/art/Props.h"

namespace art {

using engine::GameObject;
using engine::PrimitiveMesh;
using engine::Quat;

namespace {

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A child of `parent` placed at a world pose.
GameObject& worldPart(GameObject& parent, const char* name, PrimitiveMesh mesh, const engine::MaterialPtr& m,
                      const Vec3& worldPos, const Quat& worldRot, const Vec3& scale) {
    // Position and rotation are set in world space but the scale is local, so the sizes passed in
    // are world sizes only while the parents are unscaled.
    GameObject& o = parent.scene().createObject(name, &parent);
    o.setPosition(worldPos);
    o.setRotation(worldRot);
    o.setLocalScale(scale);
    o.addComponent<engine::MeshRenderer>(mesh, m);
    return o;
}

// Bounds the number of objects on a very long path; the segments grow instead. With 6000 units at
// 3 each, 2000 segments become 1500 of 4 units.
constexpr int kMaxSegments = 1500;

}  // namespace

Road makeRoad(GameObject& parent, const engine::Path& path, float halfWidth, const RoadStyle& style) {
    Road road;
    GameObject& root = node(parent, "Road");
    road.root = root;
    GameObject& surface = node(root, "Surface");
    road.surface = surface;

    float hw = halfWidth;
    // A half width of 0.2 becomes 0.5, while NaN or infinity, which cannot be clamped usefully,
    // becomes 3.
    if (!std::isfinite(hw) || hw < 0.5f || hw > 100.0f) {
        const float fixed = std::isfinite(hw) ? std::clamp(hw, 0.5f, 100.0f) : 3.0f;
        engine::Log::warning("Road on '" + parent.name + "': half width " + std::to_string(hw) + " is out of range, using " +
                             std::to_string(fixed));
        hw = fixed;
    }
    const float length = path.length();
    // Written as a negated comparison so that a NaN length is caught too. The caller still gets
    // the empty Road and Surface nodes, with segments at 0.
    if (!(length > 0.01f) || !std::isfinite(length)) {
        engine::Log::warning("Road on '" + parent.name + "': the path has no length, no road is laid");
        return road;
    }

    float segLen = std::isfinite(style.segmentLength) ? std::clamp(style.segmentLength, 0.5f, 50.0f) : 3.0f;
    const float extra = std::isfinite(style.extendEnd) ? std::clamp(style.extendEnd, 0.0f, 100.0f) : 0.0f;
    const float before = std::isfinite(style.extendStart) ? std::clamp(style.extendStart, 0.0f, 100.0f) : 0.0f;
    const float total = before + length + extra;
    // Rounding up and dividing again leaves no short stub at the end: a 100 unit path with the
    // default extensions totals 119, which gives 40 segments of 2.975 units.
    int n = std::max(1, static_cast<int>(std::ceil(total / segLen)));
    n = std::min(n, kMaxSegments);
    segLen = total / static_cast<float>(n);
    // Past the end the road runs straight on along the last direction.
    const Vec3 endPoint = path.pointAt(length);
    Vec3 endDir = path.tangentAt(length);
    if (!finite(endDir) || glm::length(endDir) < 0.5f) endDir = engine::kForward;
    // Before the start it runs straight back against the first direction.
    const Vec3 startPoint = path.pointAt(0);
    Vec3 startDir = path.tangentAt(0);
    if (!finite(startDir) || glm::length(startDir) < 0.5f) startDir = engine::kForward;
    // Distance is measured from the path's start, so the road begins at a negative d; startDir
    // times that negative value leads backwards.
    auto along = [&](float d) {
        if (d < 0) return startPoint + startDir * d;
        return d <= length ? path.pointAt(d) : endPoint + endDir * (d - length);
    };
    const float thick = std::isfinite(style.thickness) ? std::clamp(style.thickness, 0.05f, 20.0f) : 1.4f;
    const float kw = std::isfinite(style.kerbWidth) ? std::clamp(style.kerbWidth, 0.0f, 5.0f) : 0.4f;
    const float kh = std::isfinite(style.kerbHeight) ? std::clamp(style.kerbHeight, 0.0f, 5.0f) : 0.22f;

    auto stripeA = solid(style.stripeA, "RoadA");
    auto stripeB = solid(style.stripeB, "RoadB");
    auto kerbA = solid(style.kerbA, "KerbA");
    auto kerbB = solid(style.kerbB, "KerbB");
    auto flank = gradient(style.side * Vec4(0.6f, 0.6f, 0.7f, 1), style.side, "RoadSide");

    // The bounds start inside out so that the first segment replaces both. They mean nothing until
    // a segment is laid, which is why an empty road returns before the water is placed.
    Vec3 lo(1e30f), hi(-1e30f);
    for (int i = 0; i < n; ++i) {
        const float d0 = segLen * static_cast<float>(i) - before;
        const float d1 = std::min(total - before, d0 + segLen);
        const Vec3 p0 = along(d0), p1 = along(d1);
        if (!finite(p0) || !finite(p1)) continue;
        Vec3 dir = p1 - p0;
        const float len = glm::length(dir);
        // Two ends that coincide give no direction, so the path's tangent stands in, and the
        // forward axis if that is unusable as well.
        dir = len > 1e-5f ? dir / len : path.tangentAt(std::min(length, 0.5f * (d0 + d1)));
        if (!finite(dir) || glm::length(dir) < 0.5f) dir = engine::kForward;
        const float yaw = glm::degrees(std::atan2(dir.x, dir.z));
        // The clamp keeps a rounding error just above 1 from turning asin into NaN. Roll stays 0,
        // so the road never banks in curves.
        const float pitch = -glm::degrees(std::asin(std::clamp(dir.y, -1.0f, 1.0f)));
        const Quat rot = engine::quatFromEuler(Vec3(pitch, yaw, 0));
        const Vec3 up = rot * engine::kUp;
        const Vec3 right = rot * engine::kRight;
        const Vec3 mid = 0.5f * (p0 + p1);
        const float segment = len * 1.02f + 0.04f;  // a little overlap closes curves
        const bool even = (i % 2) == 0;

        // The top layer carries the stripe; the flank below it gives the road its depth.
        worldPart(surface, "Road", PrimitiveMesh::Box, even ? stripeA : stripeB, mid - up * 0.1f, rot,
                  Vec3(2 * hw, 0.2f, segment));
        // With a thickness of 1.4 the centre lies 0.9 below the path and the box spans 0.2 to 1.6
        // below it, starting exactly where the stripe slab ends. Its width includes both kerbs,
        // which stand on it.
        worldPart(surface, "Flank", PrimitiveMesh::Box, flank, mid - up * (0.2f + 0.5f * thick), rot,
                  Vec3(2 * hw + 2 * kw, thick, segment));
        if (kw > 0)
            for (int side = -1; side <= 1; side += 2) {
                const float s = static_cast<float>(side);
                // The kerb starts level with the flank's top and ends kh above the road: at 0.22
                // it is 0.42 high and spans -0.2 to 0.22. The colour test gives opposite sides
                // different colours and swaps them at each segment.
                worldPart(surface, "Kerb", PrimitiveMesh::Box, even == (side > 0) ? kerbA : kerbB,
                          mid + right * (s * (hw + 0.5f * kw)) + up * (0.5f * kh - 0.1f), rot, Vec3(kw, kh + 0.2f, segment));
            }
        road.segments++;
        lo = glm::min(lo, glm::min(p0, p1));
        hi = glm::max(hi, glm::max(p0, p1));
    }
    if (road.segments == 0) return road;

    Scatter scatter(style.seed);
    if (style.water) {
        const float depth = std::isfinite(style.waterDepth) ? std::clamp(style.waterDepth, 0.5f, 1000.0f) : 240.0f;
        const float margin = 160.0f + 2.0f * depth;  // wide enough to reach the horizon from above
        const Vec3 centre = 0.5f * (lo + hi);
        const Vec3 extent = (hi - lo) + Vec3(2 * margin);
        auto water = solid(style.waterColor, "Water");
        GameObject& w = worldPart(root, "Water", PrimitiveMesh::Plane, water, Vec3(centre.x, lo.y - depth, centre.z),
                                  Quat(1, 0, 0, 0), Vec3(extent.x / 10.0f, 1, extent.z / 10.0f));
        road.water = w;
    }
    if (style.scenery) {
        GameObject& scenery = node(root, "Scenery");
        road.scenery = scenery;
        // Islands beside the road, alternating sides, clouds higher up and farther out.
        const float step = std::max(13.0f, length / 200.0f);  // at most some 200 islands
        int k = 0;
        for (float d = 4.0f; d < length; d += step * scatter.range(0.8f, 1.25f), ++k) {
            const Vec3 p = path.pointAt(d);
            Vec3 t = path.tangentAt(d);
            if (!finite(p) || !finite(t)) continue;
            t.y = 0;
            if (glm::length(t) < 1e-4f) t = engine::kForward;
            t = glm::normalize(t);
            // The level direction turned by a quarter: heading (0, 0, 1) gives side (1, 0, 0). It
            // has unit length because t was flattened and normalised first.
            const Vec3 side(t.z, 0, -t.x);
            const float s = (k % 2 == 0) ? 1.0f : -1.0f;
            const float r = scatter.range(2.5f, 4.5f);
            // Adding the island's radius r leaves a gap of 3 to 9 units between the kerb and the
            // island's nominal edge, whatever its size.
            const float out = hw + kw + r + scatter.range(3.0f, 9.0f);
            const Vec3 at = p + side * (s * out) + Vec3(0, scatter.range(-2.6f, -1.2f), 0);
            GameObject& island = makeIsland(scenery, Vec3(0), r, style.seed * 31u + static_cast<std::uint32_t>(k));
            island.setPosition(at);
            // Every third step, from the second on, also gets a cloud, on the side opposite its
            // island.
            if (k % 3 == 1) {
                // One draw a statement: neither a call's arguments nor the operands of +
                // are evaluated in an order the language fixes.
                const float away = scatter.range(18.0f, 40.0f);
                const float high = scatter.range(9.0f, 18.0f);
                const float ahead = scatter.range(-6.0f, 6.0f);
                const float size = scatter.range(7.0f, 12.0f);
                const Vec3 c = p + side * (-s * away) + Vec3(0, high, ahead);
                GameObject& cloud = makeCloud(scenery, Vec3(0), size, static_cast<std::uint32_t>(k));
                cloud.setPosition(c);
            }
        }
    }
    return road;
}

}  // namespace art
