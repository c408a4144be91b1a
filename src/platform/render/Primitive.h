#pragma once
// The built-in meshes the art is made of. Sizes (object scale 1), centred on the object:
//   Box         1 x 1 x 1
//   RoundedBox  1 x 1 x 1 with bevelled edges
//   Sphere      diameter 1
//   Capsule     diameter 1, height 2 along y
//   Cylinder    diameter 1, height 2 along y
//   Torus       ring radius 0.5 (centre of the tube), tube radius 0.15, in the xz plane
//   Plane       10 x 10 in the xz plane, facing up (+y)
//   Quad        1 x 1 in the xy plane, facing the viewer that looks along +z
//   Cone        base diameter 1 at y -0.5, tip at y +0.5
namespace engine {

enum class PrimitiveMesh { Box, RoundedBox, Sphere, Capsule, Cylinder, Torus, Plane, Quad, Cone };

inline constexpr int kPrimitiveMeshCount = 9;

struct MeshBounds {
    float minX, minY, minZ, maxX, maxY, maxZ;
};

// Local bounding box of a primitive at object scale 1.
MeshBounds primitiveBounds(PrimitiveMesh mesh);

}  // namespace engine
