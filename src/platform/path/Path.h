#pragma once
// An authored path: a smooth curve through a list of control points, measured by
// arc length so that a follower moving at a fixed speed covers equal distances in
// equal times. The points are kept in the object's local space or in world space;
// every query answers in world space.
#include <cstddef>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {

enum class PathSpace { Local, World };

class Path : public Behaviour<Path> {
public:
    using PathSpace = engine::PathSpace;

    // The control points, in the space given by space() (the object's local space
    // unless changed). Editing them directly is allowed; the curve is rebuilt on the
    // next query, as it is when the object moves while the points are local.
    std::vector<Vec3> controlPoints;

    PathSpace space() const { return space_; }
    // Changes the space the points are stored in, converting them so that their
    // world positions stay where they are.
    void setSpace(PathSpace s);
    void setControlPoints(std::vector<Vec3> points);
    // The control points in world space.
    std::vector<Vec3> worldControlPoints() const;

    // Length of the curve in world units (0 for fewer than two points).
    float length() const;
    // World point at an arc length from the start, clamped to [0, length()]. With a
    // single control point that point; with none the object's position.
    Vec3 pointAt(float distance) const;
    // pointAt for each of a run of growing distances (out gets one point per distance,
    // the same as pointAt gives), looked up in one pass along the curve.
    void pointsAt(const std::vector<float>& distances, std::vector<Vec3>& out) const;
    // Unit world direction of travel at an arc length (the object's forward axis
    // when the curve has no direction).
    Vec3 tangentAt(float distance) const;

private:
    struct Sample {
        float distance;  // arc length from the start of the curve
        int segment;     // curve segment index
        float t;         // segment parameter in [0, 1]
    };
    // One piece of the curve between two control points as a cubic in u in [0, 1]:
    // a u^3 + b u^2 + c u + d.
    struct Segment {
        Vec3 a, b, c, d;
    };

    void rebuild() const;
    bool cacheStale() const;
    // Segment and parameter at an arc length (needs at least one segment).
    void locate(float distance, int& segment, float& u) const;
    // The same from the first sample at or beyond samples_[from] (every sample before
    // `from` lies below the distance); returns the sample found, for the next lookup.
    std::size_t locateFrom(std::size_t from, float distance, int& segment, float& u) const;
    // Segment and parameter at an arc length, from the first sample at or beyond it.
    void interpolate(std::size_t index, float distance, int& segment, float& u) const;

    PathSpace space_ = PathSpace::Local;

    // Arc-length table, built in world space.
    mutable const Path* cacheOwner_ = nullptr;  // a copied cache belongs to the original
    mutable std::vector<Vec3> cachedPoints_;    // the points the table was built from
    mutable PathSpace cachedSpace_ = PathSpace::World;
    mutable unsigned cachedVersion_ = 0;
    mutable Vec3 single_{0, 0, 0};              // the point of a curve without segments
    mutable bool hasSingle_ = false;
    mutable std::vector<Segment> segments_;
    mutable std::vector<Sample> samples_;
    mutable float length_ = 0;
};

}  // namespace engine
