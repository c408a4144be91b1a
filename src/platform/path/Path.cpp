/*
 * Turns control points into a chain of cubic pieces and a table from arc length to piece and
 * parameter. Each length, point or tangent query first asks cacheStale() and calls rebuild() if
 * needed, then clamps the distance, finds the piece through the table and evaluates it. The cache
 * is held in mutable members, so even these const queries write to the object and must not run on
 * several threads at once.
 */
#include "platform/path/Path.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace engine {

namespace {

// Samples per curve segment in the arc-length table.
constexpr int kSamplesPerSegment = 32;
// Consecutive points closer than this are one point.
constexpr float kSamePoint = 1e-5f;

// A single NaN or infinity would spread through the running length into the whole table, so
// rebuild() filters points with this.
bool isFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

Vec3 cubic(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, float u) {
    return ((a * u + b) * u + c) * u + d;
}

// Knot interval of the centripetal parameterisation: the square root of the chord.
float knot(const Vec3& from, const Vec3& to) {
    // A chord of 4 gives an interval of 2. The lower limit keeps the divisions by these intervals
    // in rebuild() away from zero.
    return std::max(std::sqrt(glm::length(to - from)), 1e-6f);
}

// samePoints() compares raw memory, which works only if Vec3 has no padding bytes.
static_assert(sizeof(Vec3) == 3 * sizeof(float));

// Bitwise comparison, so that a point holding NaN still equals itself.
bool samePoints(const std::vector<Vec3>& a, const std::vector<Vec3>& b) {
    // The empty case is settled first because data() of an empty vector may be null. Since bytes
    // are compared, 0.0 and -0.0 count as different, which costs one needless rebuild and nothing
    // else.
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Vec3)) == 0);
}

// Tests the 3x3 part only, as translation doesn't affect invertibility. A scale of (1, 1, 0) gives
// a determinant of 0 and is refused; a uniform 0.01 gives about 1e-6 and passes.
bool invertible(const Mat4& m) {
    const float det = glm::determinant(glm::mat3(m));
    return std::isfinite(det) && std::fabs(det) > 1e-12f;
}

}  // namespace

void Path::setSpace(PathSpace s) {
    if (s == space_) return;
    const Mat4& toWorld = gameObject().localToWorld();
    if (s == PathSpace::Local) {
        if (!invertible(toWorld)) {
            Log::warning("Path on '" + gameObject().name +
                         "': cannot move its points into a local space with zero scale; they stay in world space");
            return;
        }
        const Mat4 toLocal = glm::inverse(toWorld);
        for (Vec3& p : controlPoints) p = Vec3(toLocal * Vec4(p, 1.0f));
    } else {
        for (Vec3& p : controlPoints) p = Vec3(toWorld * Vec4(p, 1.0f));
    }
    // Set only after the points are converted, so the refusal above leaves points and space still
    // matching.
    space_ = s;
}

void Path::setControlPoints(std::vector<Vec3> points) { controlPoints = std::move(points); }

std::vector<Vec3> Path::worldControlPoints() const {
    if (space_ == PathSpace::World) return controlPoints;
    std::vector<Vec3> out;
    out.reserve(controlPoints.size());
    const Mat4& toWorld = gameObject().localToWorld();
    for (const Vec3& p : controlPoints) out.push_back(Vec3(toWorld * Vec4(p, 1.0f)));
    return out;
}

// The owner test comes first because a copied Path brings along a cache built for another object,
// whose transform version says nothing about this one. World-space points don't depend on the
// object, so its movement matters only in local space.
bool Path::cacheStale() const {
    if (cacheOwner_ != this || cachedSpace_ != space_ || !samePoints(cachedPoints_, controlPoints)) return true;
    return space_ == PathSpace::Local && cachedVersion_ != gameObject().transformVersion();
}

void Path::rebuild() const {
    // The keys are recorded before the early return below, so a path with no or one usable point
    // also counts as cached and is not rebuilt, or its warning logged again, at every query.
    cacheOwner_ = this;
    cachedSpace_ = space_;
    cachedPoints_ = controlPoints;
    cachedVersion_ = gameObject().transformVersion();
    segments_.clear();
    samples_.clear();
    length_ = 0;
    hasSingle_ = false;

    // Finite points in world space, without repeats (a repeat has no direction).
    std::vector<Vec3> pts;
    pts.reserve(controlPoints.size());
    bool dropped = false;
    for (const Vec3& w : worldControlPoints()) {
        if (!isFinite(w)) {
            dropped = true;
            continue;
        }
        // Compared with the last point kept, not the last one seen: of x = 0, 0.000006 and
        // 0.000012 the second is dropped and the third stays.
        if (!pts.empty() && glm::length(w - pts.back()) < kSamePoint) continue;
        pts.push_back(w);
    }
    if (dropped)
        Log::warning("Path on '" + gameObject().name + "': control points that are not finite numbers are ignored");
    if (pts.size() == 1) {
        single_ = pts[0];
        hasSingle_ = true;
    }
    if (pts.size() < 2) return;

    // Centripetal Catmull-Rom through every point; the ends get mirrored neighbours.
    const std::size_t n = pts.size();
    // Mirroring the second point through the first gives the missing neighbour: points at x = 0
    // and 1 get one at -1. This reads pts[1] and pts[n - 2], so it needs the two points ensured
    // above.
    auto at = [&](long i) -> Vec3 {
        if (i < 0) return 2.0f * pts[0] - pts[1];
        if (i >= static_cast<long>(n)) return 2.0f * pts[n - 1] - pts[n - 2];
        return pts[static_cast<std::size_t>(i)];
    };
    segments_.reserve(n - 1);
    for (long i = 0; i + 1 < static_cast<long>(n); ++i) {
        const Vec3 p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
        const float d01 = knot(p0, p1), d12 = knot(p1, p2), d23 = knot(p2, p3);
        // Tangents of the equivalent cubic Hermite piece, scaled to u in [0, 1].
        Vec3 m1 = (p1 - p0) / d01 - (p2 - p0) / (d01 + d12) + (p2 - p1) / d12;
        Vec3 m2 = (p2 - p1) / d12 - (p3 - p1) / (d12 + d23) + (p3 - p2) / d23;
        // Changes the slope from per knot interval to per u. For p0, p1, p2 at x = 0, 4, 8 the
        // intervals are 2, the slope is 2 - 2 + 2 = 2, and scaled it is 4, the full chord, as
        // expected of an evenly spaced straight line.
        m1 *= d12;
        m2 *= d12;
        Segment s;
        s.d = p1;
        s.c = m1;
        // With these coefficients the piece starts at p1 with slope m1 and reaches p2 with slope
        // m2: at u = 1 the sum a + b + c + d leaves just p2.
        s.b = -3.0f * p1 + 3.0f * p2 - 2.0f * m1 - m2;
        s.a = 2.0f * p1 - 2.0f * p2 + m1 + m2;
        segments_.push_back(s);
    }

    samples_.reserve(segments_.size() * kSamplesPerSegment + 1);
    // One leading sample for the start, then 32 per piece: three points make two pieces and 65
    // samples.
    samples_.push_back({0.0f, 0, 0.0f});
    float total = 0;
    for (int si = 0; si < static_cast<int>(segments_.size()); ++si) {
        const Segment& s = segments_[static_cast<std::size_t>(si)];
        Vec3 prev = s.d;
        for (int k = 1; k <= kSamplesPerSegment; ++k) {
            const float u = static_cast<float>(k) / kSamplesPerSegment;
            const Vec3 p = cubic(s.a, s.b, s.c, s.d, u);
            // Arc length is approximated by the chords between samples. They can't be negative, so
            // distances never fall along the table, which the searches in locate() and
            // locateFrom() rely on.
            total += glm::length(p - prev);
            prev = p;
            samples_.push_back({total, si, u});
        }
    }
    length_ = total;
}

void Path::locate(float distance, int& segment, float& u) const {
    // First sample at or beyond the distance; interpolate from the one before it.
    auto it = std::lower_bound(samples_.begin(), samples_.end(), distance,
                               [](const Sample& s, float d) { return s.distance < d; });
    interpolate(static_cast<std::size_t>(it - samples_.begin()), distance, segment, u);
}

std::size_t Path::locateFrom(std::size_t from, float distance, int& segment, float& u) const {
    // A linear walk in place of a binary search: over a growing run of distances the whole table
    // is passed once.
    std::size_t i = std::min(from, samples_.size());
    while (i < samples_.size() && samples_[i].distance < distance) ++i;
    interpolate(i, distance, segment, u);
    return i;
}

void Path::interpolate(std::size_t index, float distance, int& segment, float& u) const {
    const auto it = samples_.begin() + static_cast<std::ptrdiff_t>(index);
    // Only a distance of zero or less finds the very first sample, which has no predecessor to
    // interpolate from.
    if (it == samples_.begin()) {
        segment = 0;
        u = 0;
        return;
    }
    // No sample reaches the distance, so the answer is the end of the last piece.
    if (it == samples_.end()) {
        segment = static_cast<int>(segments_.size()) - 1;
        u = 1;
        return;
    }
    const Sample& hi = *it;
    const Sample& lo = *(it - 1);
    const float span = hi.distance - lo.distance;
    // Two samples at the same distance would divide by zero; the lower one is used then.
    const float f = span > 0 ? (distance - lo.distance) / span : 0.0f;
    // Samples at u = 1 end their segment; the next one starts at u = 0 of the next.
    const float loU = lo.segment == hi.segment ? lo.t : 0.0f;
    segment = hi.segment;
    // Suppose a piece ends at distance 10 and the next sample, at 11, has t = 1/32 in the
    // following piece. For 10.5, loU is 0 and f is 0.5, so u is 1/64 in that following piece.
    u = loU + (hi.t - loU) * f;
}

float Path::length() const {
    if (cacheStale()) rebuild();
    return length_;
}

Vec3 Path::pointAt(float distance) const {
    if (cacheStale()) rebuild();
    // Covers paths with fewer than two distinct finite points; locate() must not be reached
    // without a segment.
    if (segments_.empty()) return hasSingle_ ? single_ : gameObject().position();
    if (!(distance > 0)) distance = 0;  // also NaN
    if (distance > length_) distance = length_;
    int si;
    float u;
    locate(distance, si, u);
    const Segment& s = segments_[static_cast<std::size_t>(si)];
    return cubic(s.a, s.b, s.c, s.d, u);
}

void Path::pointsAt(const std::vector<float>& distances, std::vector<Vec3>& out) const {
    out.clear();
    if (cacheStale()) rebuild();
    if (segments_.empty()) {
        out.assign(distances.size(), hasSingle_ ? single_ : gameObject().position());
        return;
    }
    std::size_t from = 0;
    float last = 0;
    for (float distance : distances) {
        if (!(distance > 0)) distance = 0;  // also NaN
        if (distance > length_) distance = length_;
        // locateFrom() requires that the samples before `from` lie below the distance. For 2, 5, 3
        // the third lookup would break that, so it starts over; equal distances may go on from the
        // same sample.
        if (distance < last) from = 0;  // not growing after all: search from the start
        last = distance;
        int si;
        float u;
        from = locateFrom(from, distance, si, u);
        const Segment& s = segments_[static_cast<std::size_t>(si)];
        out.push_back(cubic(s.a, s.b, s.c, s.d, u));
    }
}

Vec3 Path::tangentAt(float distance) const {
    if (cacheStale()) rebuild();
    if (segments_.empty()) return gameObject().forward();
    if (!(distance > 0)) distance = 0;
    if (distance > length_) distance = length_;
    int si;
    float u;
    locate(distance, si, u);
    const Segment& s = segments_[static_cast<std::size_t>(si)];
    // The derivative of the cubic, 3a u^2 + 2b u + c, in nested form.
    Vec3 d = (3.0f * s.a * u + 2.0f * s.b) * u + s.c;
    float len = glm::length(d);
    if (!(len > 1e-8f)) {
        // A cusp: use the direction of the piece as a whole.
        d = s.a + s.b + s.c;
        // That sum is the curve at u = 1 minus the curve at u = 0, so it is the chord of the
        // piece. The negated comparison also catches a NaN length.
        len = glm::length(d);
        if (!(len > 1e-8f)) return gameObject().forward();
    }
    return d / len;
}

}  // namespace engine
