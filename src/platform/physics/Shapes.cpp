/*
 * Derives extents and in-between poses from box and sphere shapes and decides whether two of them
 * overlap. The WorldShape overload picks the exact test by the kinds of its arguments; the exact
 * tests turn non-finite input away first, then compare distances, with equality counting as
 * overlap. The physics world uses the Bounds test to discard distant pairs cheaply, and steps
 * lerp() poses through the exact tests to catch contacts between two frames.
 */
#include "platform/physics/Shapes.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

bool finite3(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool finiteBox(const OrientedBox& b) {
    return finite3(b.center) && finite3(b.halfSize) && std::isfinite(b.rotation.w) && std::isfinite(b.rotation.x) &&
           std::isfinite(b.rotation.y) && std::isfinite(b.rotation.z);
}

bool finiteSphere(const Sphere& s) { return finite3(s.center) && std::isfinite(s.radius); }

}  // namespace

Bounds WorldShape::bounds() const {
    if (kind == Kind::Sphere) {
        const Vec3 r(sphere.radius);
        return {sphere.center - r, sphere.center + r};
    }
    const glm::mat3 ax = box.axes();
    Vec3 extent(0);
    // Each box axis adds its absolute share to every world axis: half sizes of 0.5 turned 45
    // degrees about z reach 0.707 along x and y.
    for (int j = 0; j < 3; ++j) extent += glm::abs(ax[j]) * box.halfSize[j];
    return {box.center - extent, box.center + extent};
}

float WorldShape::thickness() const {
    if (kind == Kind::Sphere) return 2.0f * sphere.radius;
    return 2.0f * std::min({box.halfSize.x, box.halfSize.y, box.halfSize.z});
}

float WorldShape::boundingRadius() const {
    return kind == Kind::Sphere ? sphere.radius : glm::length(box.halfSize);
}

bool WorldShape::finite() const { return kind == Kind::Sphere ? finiteSphere(sphere) : finiteBox(box); }

WorldShape WorldShape::lerp(const WorldShape& from, const WorldShape& to, float t) {
    // A box and a sphere have no pose in between, so the later one stands for any t.
    if (from.kind != to.kind) return to;
    WorldShape s = to;
    if (to.kind == Kind::Sphere) {
        s.sphere.center = glm::mix(from.sphere.center, to.sphere.center, t);
        s.sphere.radius = from.sphere.radius + (to.sphere.radius - from.sphere.radius) * t;
    } else {
        s.box.center = glm::mix(from.box.center, to.box.center, t);
        s.box.rotation = glm::slerp(from.box.rotation, to.box.rotation, t);
        s.box.halfSize = glm::mix(from.box.halfSize, to.box.halfSize, t);
    }
    return s;
}

bool overlaps(const OrientedBox& a, const OrientedBox& b) {
    if (!finiteBox(a) || !finiteBox(b)) return false;
    // Separating axis test: the 3 face axes of each box and the 9 edge cross products.
    const glm::mat3 A = a.axes(), B = b.axes();
    const Vec3 ea = a.halfSize, eb = b.halfSize;
    float R[3][3], AbsR[3][3];
    // A small bias keeps near-parallel edges from producing a false separating axis.
    constexpr float kEps = 1e-6f;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            R[i][j] = glm::dot(A[i], B[j]);
            AbsR[i][j] = std::fabs(R[i][j]) + kEps;
        }
    const Vec3 d = b.center - a.center;
    // The offset in a's own axes; in this frame a's half sizes are its projections and R alone
    // describes b's orientation.
    const float t[3] = {glm::dot(d, A[0]), glm::dot(d, A[1]), glm::dot(d, A[2])};

    for (int i = 0; i < 3; ++i) {
        const float rb = eb[0] * AbsR[i][0] + eb[1] * AbsR[i][1] + eb[2] * AbsR[i][2];
        if (std::fabs(t[i]) > ea[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        const float ra = ea[0] * AbsR[0][j] + ea[1] * AbsR[1][j] + ea[2] * AbsR[2][j];
        // The offset along B[j], rebuilt from its components in a's frame.
        const float tj = t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j];
        if (std::fabs(tj) > ra + eb[j]) return false;
    }
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            // Axis A[i] x B[j].
            const float ra = ea[i1] * AbsR[i2][j] + ea[i2] * AbsR[i1][j];
            const float rb = eb[j1] * AbsR[i][j2] + eb[j2] * AbsR[i][j1];
            // The cross product is left unnormalised: the offset and both radii scale by the same
            // length, so the comparison holds.
            const float tt = t[i2] * R[i1][j] - t[i1] * R[i2][j];
            if (std::fabs(tt) > ra + rb) return false;
        }
    }
    return true;
}

bool overlaps(const OrientedBox& box, const Sphere& sphere) {
    if (!finiteBox(box) || !finiteSphere(sphere)) return false;
    const glm::mat3 ax = box.axes();
    const Vec3 d = sphere.center - box.center;
    Vec3 closest(0);
    for (int i = 0; i < 3; ++i) {
        const float along = glm::dot(d, ax[i]);
        // Clamping gives the nearest point of the box; for a centre inside the box it is the
        // centre itself, so the gap is zero. With half size 1 and the centre 3 along one axis, the
        // gap is 2, and a radius of 2 just touches.
        closest += ax[i] * std::clamp(along, -box.halfSize[i], box.halfSize[i]);
    }
    const Vec3 gap = d - closest;
    return glm::dot(gap, gap) <= sphere.radius * sphere.radius;
}

bool overlaps(const Sphere& a, const Sphere& b) {
    if (!finiteSphere(a) || !finiteSphere(b)) return false;
    const Vec3 d = b.center - a.center;
    const float r = a.radius + b.radius;
    // Squared lengths spare the square root: radii 1 and 2 touch at distance 3, as 9 <= 9.
    return glm::dot(d, d) <= r * r;
}

bool overlaps(const WorldShape& a, const WorldShape& b) {
    using K = WorldShape::Kind;
    if (a.kind == K::Box && b.kind == K::Box) return overlaps(a.box, b.box);
    if (a.kind == K::Box) return overlaps(a.box, b.sphere);
    // Overlap is symmetric, so the sides swap to fit the box-first overload.
    if (b.kind == K::Box) return overlaps(b.box, a.sphere);
    return overlaps(a.sphere, b.sphere);
}

bool overlaps(const Bounds& a, const Bounds& b) {
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
           a.min.z <= b.max.z && b.min.z <= a.max.z;
}

}  // namespace engine
