/*
 * Makes the vertex and index lists of the built-in meshes from formulas. buildMesh() picks a maker
 * by number and detail, and each maker fills a Builder local to the call, so nothing is shared
 * between calls. Shapes round about the y axis hand a profile to lathe(), which lays rows of
 * vertices and joins them with grid(); flat faces go through quad() or fans. Every triangle ends
 * in Builder::triangle(), which settles its winding from the normals, so a maker may list corners
 * in either direction but must give correct normals.
 */
#include "platform/render/MeshData.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;

// Indices count from the start of m.vertices, so a vertex has to be added before a triangle names
// it, and replacing m as a whole voids indices handed out earlier.
struct Builder {
    MeshData m;
    std::uint32_t vertex(Vec3 p, Vec3 n, float shade = 1.0f) {
        m.vertices.push_back({p, n, shade});
        return static_cast<std::uint32_t>(m.vertices.size() - 1);
    }
    // Adds a triangle, turned so that it winds counter-clockwise around `outward`.
    void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c, Vec3 outward) {
        Vec3 pa = m.vertices[a].position, pb = m.vertices[b].position, pc = m.vertices[c].position;
        // The length of n is twice the triangle's area, and its direction is the side from which
        // a, b, c run counter-clockwise.
        Vec3 n = glm::cross(pb - pa, pc - pa);
        // The pinched rows at a pole make triangles without area: they would cover no
        // pixel and only cost vertex and set-up work.
        if (glm::dot(n, n) < 1e-12f) return;
        // Swapping two corners reverses the winding. Only the sign of the dot product counts, so
        // `outward` need not have unit length.
        if (glm::dot(n, outward) < 0) std::swap(b, c);
        m.indices.insert(m.indices.end(), {a, b, c});
    }
    // The summed vertex normals stand in for the outward side. Inward normals therefore turn the
    // triangles inward, which is how the sky dome comes to face its viewer.
    void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        Vec3 outward = m.vertices[a].normal + m.vertices[b].normal + m.vertices[c].normal;
        triangle(a, b, c, outward);
    }
    // A flat quad with corners in order around it.
    void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
        // Each quad gets four vertices of its own, because faces meeting at an edge need different
        // normals there to look flat.
        auto ia = vertex(a, n), ib = vertex(b, n), ic = vertex(c, n), id = vertex(d, n);
        triangle(ia, ib, ic, n);
        triangle(ia, ic, id, n);
    }
    // A grid of smooth vertices (rows x cols), quads between neighbours.
    void grid(int rows, int cols, std::uint32_t first) {
        // Expects rows * cols vertices stored row by row from `first`. With first 0 and cols 6,
        // the cell r 1, c 2 has the corners 8, 9, 14 and 15. Nothing wraps round, so a closed
        // shape must repeat its first row or column at the end.
        for (int r = 0; r + 1 < rows; ++r)
            for (int c = 0; c + 1 < cols; ++c) {
                std::uint32_t a = first + r * cols + c, b = a + 1, d = a + cols, e = d + 1;
                triangle(a, b, e);
                triangle(a, e, d);
            }
    }
};

// Six quads, one for each axis and sign: 24 vertices and 12 triangles. For axis 0 and sign 1, n is
// (1, 0, 0), c is (0.5, 0, 0), and u and v reach 0.5 along y and z.
MeshData box() {
    Builder b;
    const float h = 0.5f;
    for (int axis = 0; axis < 3; ++axis)
        for (int sign = -1; sign <= 1; sign += 2) {
            Vec3 n(0);
            n[axis] = static_cast<float>(sign);
            Vec3 u(0), v(0);
            u[(axis + 1) % 3] = h;
            v[(axis + 2) % 3] = h;
            Vec3 c = n * h;
            b.quad(c - u - v, c + u - v, c + u + v, c - u + v, n);
        }
    return b.m;
}

MeshData roundedBox() {
    // A cube face grid pushed onto a box with rounded edges (radius r).
    Builder b;
    const float h = 0.5f, r = 0.12f;
    // The steps are -0.5, -0.44, -0.38, 0.38, 0.44 and 0.5: two narrow cells for each rounded edge
    // and one wide cell for the flat middle.
    const float coords[] = {-h, -h + r * 0.5f, -h + r, h - r, h - r * 0.5f, h};
    const int n = 6;
    for (int axis = 0; axis < 3; ++axis)
        for (int sign = -1; sign <= 1; sign += 2) {
            auto first = static_cast<std::uint32_t>(b.m.vertices.size());
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) {
                    Vec3 p(0);
                    p[axis] = sign * h;
                    p[(axis + 1) % 3] = coords[i];
                    p[(axis + 2) % 3] = coords[j];
                    // The nearest point of an inner box reaching 0.38 each way; the surface lies r
                    // away from it. The cube corner (0.5, 0.5, 0.5) gives d = (0.12, 0.12, 0.12)
                    // and lands at about 0.449 on each axis, while a point in the flat middle
                    // stays at 0.5. Faces that share an edge compute the same points and normals
                    // there, so no seam shows in the shading.
                    Vec3 inner = glm::clamp(p, Vec3(-h + r), Vec3(h - r));
                    Vec3 d = p - inner;
                    float len = glm::length(d);
                    Vec3 normal = len > 1e-6f ? d / len : Vec3(0);
                    if (len <= 1e-6f) normal[axis] = static_cast<float>(sign);
                    b.vertex(inner + normal * r, normal);
                }
            b.grid(n, n, first);
        }
    return b.m;
}

// Ring of points around y at height y, radius rad; smooth outward normals given.
MeshData lathe(const std::vector<Vec2>& profile, const std::vector<Vec2>& normals, int segments) {
    // profile: (radius, y) from bottom to top; normals: (radial, y) per profile point.
    Builder b;
    int rows = static_cast<int>(profile.size());
    // The column at angle 0 is stored again at the full turn, so grid() can close the surface
    // without wrapping. `normals` needs an entry for each profile point, and none may be zero,
    // since it is normalised below.
    int cols = segments + 1;
    auto first = static_cast<std::uint32_t>(b.m.vertices.size());
    for (int r = 0; r < rows; ++r)
        for (int s = 0; s <= segments; ++s) {
            float a = 2 * kPi * s / segments;
            float ca = std::cos(a), sa = std::sin(a);
            Vec3 p(profile[r].x * ca, profile[r].y, profile[r].x * sa);
            Vec3 n = glm::normalize(Vec3(normals[r].x * ca, normals[r].y, normals[r].x * sa));
            b.vertex(p, n);
        }
    b.grid(rows, cols, first);
    return b.m;
}

// A fan around a centre vertex, with a rim of its own instead of the side's vertices, so that the
// flat normal keeps the edge sharp. `facing` is 1 for up and -1 for down.
void appendCap(Builder& b, float y, float radius, int segments, float facing) {
    Vec3 n(0, facing, 0);
    auto centre = b.vertex({0, y, 0}, n);
    auto first = static_cast<std::uint32_t>(b.m.vertices.size());
    for (int s = 0; s <= segments; ++s) {
        float a = 2 * kPi * s / segments;
        b.vertex({radius * std::cos(a), y, radius * std::sin(a)}, n);
    }
    for (int s = 0; s < segments; ++s) b.triangle(centre, first + s, first + s + 1, n);
}

// Segments around a round shape at each detail (at least 8, so that the polygon still
// reaches the shape's bounds on both sideways axes).
int roundSegments(int detail) { return detail == 0 ? 14 : 8; }

// Rows run from the bottom pole to the top one, rings + 1 of them. The pole rows shrink to
// practically a point, so triangle() drops one triangle of each quad touching them: detail 0 keeps
// 14 * (2 * 8 - 2) = 196.
MeshData sphere(int detail) {
    const int rings = detail == 0 ? 8 : detail == 1 ? 5 : 4, segments = roundSegments(detail);
    std::vector<Vec2> profile, normals;
    for (int i = 0; i <= rings; ++i) {
        float t = -kPi / 2 + kPi * i / rings;
        profile.push_back({0.5f * std::cos(t), 0.5f * std::sin(t)});
        normals.push_back({std::cos(t), std::sin(t)});
    }
    return lathe(profile, normals, segments);
}

// Two half spheres centred at y -0.5 and 0.5, so the whole reaches from -1 to 1. Both loops
// include the row at t = 0, and the quads between those two rows form the straight side.
MeshData capsule(int detail) {
    const int cap = detail == 0 ? 4 : detail == 1 ? 2 : 1, segments = roundSegments(detail);
    std::vector<Vec2> profile, normals;
    for (int i = 0; i <= cap; ++i) {
        float t = -kPi / 2 + (kPi / 2) * i / cap;
        profile.push_back({0.5f * std::cos(t), -0.5f + 0.5f * std::sin(t)});
        normals.push_back({std::cos(t), std::sin(t)});
    }
    for (int i = 0; i <= cap; ++i) {
        float t = (kPi / 2) * i / cap;
        profile.push_back({0.5f * std::cos(t), 0.5f + 0.5f * std::sin(t)});
        normals.push_back({std::cos(t), std::sin(t)});
    }
    return lathe(profile, normals, segments);
}

MeshData cylinder(int detail) {
    const int segments = roundSegments(detail);
    Builder b;
    // The side has to come first: this assignment replaces the whole mesh and would wipe out caps
    // added before it.
    b.m = lathe({{0.5f, -1.0f}, {0.5f, 1.0f}}, {{1, 0}, {1, 0}}, segments);
    appendCap(b, 1.0f, 0.5f, segments, 1);
    appendCap(b, -1.0f, 0.5f, segments, -1);
    return b.m;
}

MeshData cone(int detail) {
    const int segments = roundSegments(detail);
    Builder b;
    // Side: slope normal (1, 0.5) normalised for a cone of radius 0.5 and height 1.
    Vec2 slope = glm::normalize(Vec2(1.0f, 0.5f));
    // The normal is square to the side's direction (-0.5, 1): -0.5 * 1 + 1 * 0.5 = 0. The tip
    // keeps a tiny radius, so its triangles stay above the area limit in triangle().
    b.m = lathe({{0.5f, -0.5f}, {0.0005f, 0.5f}}, {slope, slope}, segments);
    appendCap(b, -0.5f, 0.5f, segments, -1);
    return b.m;
}

// Row i is a circle of the tube, radius r, around a point of the ring, radius R, so the shape
// reaches 0.65 from the axis. First row and column are both repeated at the end to close it.
MeshData torus(int detail) {
    const int major = detail == 0 ? 22 : detail == 1 ? 12 : 8, minor = detail == 0 ? 8 : detail == 1 ? 6 : 4;
    const float R = 0.5f, r = 0.15f;
    Builder b;
    int cols = minor + 1;
    for (int i = 0; i <= major; ++i) {
        float u = 2 * kPi * i / major;
        Vec3 dir(std::cos(u), 0, std::sin(u));
        for (int j = 0; j <= minor; ++j) {
            float v = 2 * kPi * j / minor;
            Vec3 n = dir * std::cos(v) + Vec3(0, std::sin(v), 0);
            b.vertex(dir * R + n * r, n);
        }
    }
    b.grid(major + 1, cols, 0);
    return b.m;
}

MeshData plane() {
    // Subdivided so that per-vertex light and fog stay smooth over its size.
    Builder b;
    // 11 points a side make 10 cells, each one unit wide, from -5 to 5.
    const int n = 11;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) b.vertex({-5.0f + 10.0f * j / (n - 1), 0, -5.0f + 10.0f * i / (n - 1)}, {0, 1, 0});
    b.grid(n, n, 0);
    return b.m;
}

MeshData quad() {
    Builder b;
    b.quad({-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {0, 0, -1});
    return b.m;
}

// One normal serves the whole disc, so vertices are shared: 1 + 20 + 20 of them.
MeshData shadowDisc() {
    // Centre dark, fading out to the rim over two rings (unit radius, facing up).
    Builder b;
    const int segments = 20;
    Vec3 up(0, 1, 0);
    auto centre = b.vertex({0, 0, 0}, up, 1.0f);
    auto inner = static_cast<std::uint32_t>(b.m.vertices.size());
    for (int s = 0; s < segments; ++s) {
        float a = 2 * kPi * s / segments;
        b.vertex({0.55f * std::cos(a), 0, 0.55f * std::sin(a)}, up, 0.75f);
    }
    auto outer = static_cast<std::uint32_t>(b.m.vertices.size());
    for (int s = 0; s < segments; ++s) {
        float a = 2 * kPi * s / segments;
        b.vertex({std::cos(a), 0, std::sin(a)}, up, 0.0f);
    }
    for (int s = 0; s < segments; ++s) {
        // Wraps the last segment back to the first vertex (19 + 1 becomes 0), as these rings
        // repeat none.
        std::uint32_t s1 = (s + 1) % segments;
        b.triangle(centre, inner + s, inner + s1, up);
        b.triangle(inner + s, outer + s, outer + s1, up);
        b.triangle(inner + s, outer + s1, inner + s1, up);
    }
    return b.m;
}

MeshData shard() {
    // A thin, uneven triangular prism (a splinter of glass or stone), unit-sized.
    Builder b;
    Vec3 t[3] = {{-0.5f, -0.42f, 0}, {0.5f, -0.30f, 0}, {-0.05f, 0.5f, 0}};
    Vec3 front(0, 0, -1), back(0, 0, 1);
    const float d = 0.5f;
    auto f0 = b.vertex(t[0] + front * d, front), f1 = b.vertex(t[1] + front * d, front),
         f2 = b.vertex(t[2] + front * d, front);
    b.triangle(f0, f1, f2, front);
    auto k0 = b.vertex(t[0] + back * d, back), k1 = b.vertex(t[1] + back * d, back), k2 = b.vertex(t[2] + back * d, back);
    b.triangle(k0, k1, k2, back);
    for (int i = 0; i < 3; ++i) {
        Vec3 a = t[i], c = t[(i + 1) % 3];
        Vec3 edge = c - a;
        // Square to the edge within the xy plane, but on either side of it; the test against the
        // centroid below turns it outward.
        Vec3 n = glm::normalize(Vec3(edge.y, -edge.x, 0));
        Vec3 centroid = (t[0] + t[1] + t[2]) / 3.0f;
        if (glm::dot(n, a - centroid) < 0) n = -n;
        b.quad(a + front * d, c + front * d, c + back * d, a + back * d, n);
    }
    return b.m;
}

MeshData skyDome() {
    // Rings close together near the horizon, where the colours change fastest.
    const int rings = 14, segments = 24;
    std::vector<Vec2> profile, normals;
    for (int i = 0; i <= rings; ++i) {
        float t = static_cast<float>(i) / rings;
        // Squaring t bunches the rings low: the first lies about 0.5 degrees above the horizon,
        // while the last step spans about 12 degrees.
        float e = (kPi / 2) * t * t;
        profile.push_back({std::cos(e), std::sin(e)});
        normals.push_back({-std::cos(e), -std::sin(e)});  // facing the viewer inside
    }
    return lathe(profile, normals, segments);
}

}  // namespace

// A detail out of range is clamped (-1 to 0, 7 to 2), and an unknown kind gives an empty mesh.
MeshData buildMesh(int kind, int detail) {
    detail = std::clamp(detail, 0, kMeshDetailCount - 1);
    switch (kind) {
        case static_cast<int>(PrimitiveMesh::Box): return box();
        // The plain box fills the same bounds of 0.5 each way, so it can replace the rounded one
        // at the coarser details.
        case static_cast<int>(PrimitiveMesh::RoundedBox): return detail ? box() : roundedBox();
        case static_cast<int>(PrimitiveMesh::Sphere): return sphere(detail);
        case static_cast<int>(PrimitiveMesh::Capsule): return capsule(detail);
        case static_cast<int>(PrimitiveMesh::Cylinder): return cylinder(detail);
        case static_cast<int>(PrimitiveMesh::Torus): return torus(detail);
        case static_cast<int>(PrimitiveMesh::Plane): return plane();
        case static_cast<int>(PrimitiveMesh::Quad): return quad();
        case static_cast<int>(PrimitiveMesh::Cone): return cone(detail);
        case static_cast<int>(InternalMesh::ShadowDisc): return shadowDisc();
        case static_cast<int>(InternalMesh::Shard): return shard();
        case static_cast<int>(InternalMesh::SkyDome): return skyDome();
        default: return {};
    }
}

}  // namespace engine
