#pragma once
// Vertex data of the built-in meshes (made in code, no files). Triangles wind
// counter-clockwise around their normal in the world's own coordinates; normals point
// outward (the sky dome's point inward, at the viewer inside it).
#include <cstdint>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/render/Primitive.h"

namespace engine {

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
    float shade = 1.0f;  // alpha factor (soft edges of the shadow disc)
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;
};

// Meshes the renderer uses beyond the public primitives.
// SkyDome: the upper half of a unit sphere seen from inside (y from 0 at the horizon to
// 1 straight up); drawn mirrored for the lower half.
enum class InternalMesh { ShadowDisc = kPrimitiveMeshCount, Shard, SkyDome };
inline constexpr int kMeshKindCount = kPrimitiveMeshCount + 3;

// Mesh number 0 .. kMeshKindCount-1 (PrimitiveMesh values, then InternalMesh values).
// Detail 0 is for objects near the camera; detail 1, with fewer segments, for objects
// that cover few pixels, and detail 2, coarser still, for the ones only a few pixels
// across (round shapes only; the others are the same at every detail).
inline constexpr int kMeshDetailCount = 3;
MeshData buildMesh(int kind, int detail = 0);

}  // namespace engine
