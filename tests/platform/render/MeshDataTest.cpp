// The built-in meshes: faces wind outward (the renderer culls back faces), normals point
// out of the shape, and every mesh fits the bounds the renderer culls and sorts with.
#include <gtest/gtest.h>

#include "platform/render/MeshData.h"
#include "platform/render/Primitive.h"

using namespace engine;

namespace {

struct Case {
    int kind;
    const char* name;
};

class MeshDataTest : public ::testing::TestWithParam<Case> {};

TEST_P(MeshDataTest, FacesWindOutwardAndStayInBounds) {
    for (int detail = 0; detail < kMeshDetailCount; ++detail) {
        MeshData m = buildMesh(GetParam().kind, detail);
        ASSERT_FALSE(m.indices.empty());
        ASSERT_EQ(m.indices.size() % 3, 0u);
        Vec3 lo(1e9f), hi(-1e9f);
        for (const MeshVertex& v : m.vertices) {
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
            EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-3f);
        }
        Vec3 centre = (lo + hi) * 0.5f;
        int checked = 0;
        for (std::size_t i = 0; i < m.indices.size(); i += 3) {
            ASSERT_LT(m.indices[i + 2], m.vertices.size());
            const MeshVertex& a = m.vertices[m.indices[i]];
            const MeshVertex& b = m.vertices[m.indices[i + 1]];
            const MeshVertex& c = m.vertices[m.indices[i + 2]];
            Vec3 n = glm::cross(b.position - a.position, c.position - a.position);
            if (glm::length(n) < 1e-7f) continue;  // the pinched rows at a pole
            Vec3 shading = a.normal + b.normal + c.normal;
            EXPECT_GT(glm::dot(n, shading), 0.0f) << GetParam().name << " triangle " << i / 3;
            ++checked;
            // Flat shapes (the plane, the quad, the shadow disc) have no inside, and the
            // torus's inner faces look at its centre.
            Vec3 mid = (a.position + b.position + c.position) / 3.0f;
            if (GetParam().kind != static_cast<int>(PrimitiveMesh::Plane) &&
                GetParam().kind != static_cast<int>(PrimitiveMesh::Quad) &&
                GetParam().kind != static_cast<int>(InternalMesh::ShadowDisc) &&
                GetParam().kind != static_cast<int>(PrimitiveMesh::Torus)) {
                EXPECT_GE(glm::dot(n, mid - centre), -1e-6f) << GetParam().name << " triangle " << i / 3;
            }
        }
        EXPECT_GT(checked, 0);
        if (GetParam().kind < kPrimitiveMeshCount) {
            // Inside the bounds the renderer culls with, and filling them (a coarse
            // polygon sits a little inside a round outline).
            MeshBounds b = primitiveBounds(static_cast<PrimitiveMesh>(GetParam().kind));
            Vec3 bl(b.minX, b.minY, b.minZ), bh(b.maxX, b.maxY, b.maxZ);
            for (int a = 0; a < 3; ++a) {
                EXPECT_GE(lo[a], bl[a] - 1e-4f) << GetParam().name << " axis " << a;
                EXPECT_LE(hi[a], bh[a] + 1e-4f) << GetParam().name << " axis " << a;
                EXPECT_NEAR(lo[a], bl[a], 0.05f) << GetParam().name << " axis " << a;
                EXPECT_NEAR(hi[a], bh[a], 0.05f) << GetParam().name << " axis " << a;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(All, MeshDataTest,
                         ::testing::Values(Case{0, "Box"}, Case{1, "RoundedBox"}, Case{2, "Sphere"}, Case{3, "Capsule"},
                                           Case{4, "Cylinder"}, Case{5, "Torus"}, Case{6, "Plane"}, Case{7, "Quad"},
                                           Case{8, "Cone"}, Case{9, "ShadowDisc"}, Case{10, "Shard"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MeshData, QuadFacesAViewerLookingForward) {
    MeshData q = buildMesh(static_cast<int>(PrimitiveMesh::Quad));
    for (const MeshVertex& v : q.vertices) EXPECT_EQ(v.normal, Vec3(0, 0, -1));
}

TEST(MeshData, FarDetailHasFewerTriangles) {
    for (PrimitiveMesh m : {PrimitiveMesh::Sphere, PrimitiveMesh::Capsule, PrimitiveMesh::Torus})
        EXPECT_LT(buildMesh(static_cast<int>(m), 1).indices.size(), buildMesh(static_cast<int>(m), 0).indices.size());
}

TEST(MeshData, UnknownKindIsEmpty) {
    EXPECT_TRUE(buildMesh(-1).indices.empty());
    EXPECT_TRUE(buildMesh(kMeshKindCount).indices.empty());
}

}  // namespace
