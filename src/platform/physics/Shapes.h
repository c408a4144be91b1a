#pragma once
// World-space collision shapes and their overlap tests.
#include <glm/mat3x3.hpp>

#include "platform/engine/Math.h"

namespace engine {

struct OrientedBox {
    Vec3 center{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
    Vec3 halfSize{0.5f, 0.5f, 0.5f};

    // Columns: the unit x, y and z axes of the box.
    glm::mat3 axes() const { return glm::mat3_cast(rotation); }
};

struct Sphere {
    Vec3 center{0, 0, 0};
    float radius = 0.5f;
};

struct Bounds {
    Vec3 min{0, 0, 0};
    Vec3 max{0, 0, 0};
};

struct WorldShape {
    enum class Kind { Box, Sphere };
    Kind kind = Kind::Box;
    OrientedBox box;
    Sphere sphere;

    Vec3 center() const { return kind == Kind::Box ? box.center : sphere.center; }
    Bounds bounds() const;
    // Smallest full thickness of the shape (its thinnest dimension).
    float thickness() const;
    // Radius of the sphere around the centre holding the whole shape.
    float boundingRadius() const;
    // Every number finite (a shape at an infinite or NaN pose overlaps nothing).
    bool finite() const;
    // The shape part way between two poses of the same collider (t in [0, 1]).
    static WorldShape lerp(const WorldShape& from, const WorldShape& to, float t);
};

// Touching counts as overlapping; a non-finite shape overlaps nothing.
bool overlaps(const OrientedBox& a, const OrientedBox& b);
bool overlaps(const OrientedBox& box, const Sphere& sphere);
bool overlaps(const Sphere& a, const Sphere& b);
bool overlaps(const WorldShape& a, const WorldShape& b);
bool overlaps(const Bounds& a, const Bounds& b);

}  // namespace engine
