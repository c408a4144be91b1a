#include "platform/render/MeshBatch.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

MeshBatch::MeshBatch() {
    ranges_ = buildMeshRanges(&meshVertices_, &meshIndices_);
    // The plane of every triangle in its mesh's own coordinates: the facing test of an
    // instance is then one dot product per triangle with the camera brought into the
    // mesh's coordinates, and the vertices of back faces are never placed.
    planes_.resize(meshIndices_.size() / 3);
    for (std::size_t t = 0; t < planes_.size(); ++t) {
        const Vec3 a = meshVertices_[meshIndices_[t * 3]].position, b = meshVertices_[meshIndices_[t * 3 + 1]].position,
                   c = meshVertices_[meshIndices_[t * 3 + 2]].position;
        const Vec3 n = glm::cross(b - a, c - a);
        planes_[t] = Vec4(n, glm::dot(n, a));
    }
    remap_.assign(meshVertices_.size(), -1);
    projected_.assign(meshVertices_.size(), Projected{});
    vertices_.reserve(16384);
    indices_.reserve(49152);
}

void MeshBatch::build(const DrawList& list, float skySoftness, int width, int height) {
    viewport_ = Vec2(static_cast<float>(width), static_cast<float>(height));
    pixelCull_ = width > 0 && height > 0;
    vertices_.clear();
    indices_.clear();
    commandRanges_.assign(list.cmds.size(), IndexRange{});
    const Vec3 camPos = list.view.camPos;
    for (std::size_t i = 0; i < list.cmds.size(); ++i) {
        const DrawCmd& c = list.cmds[i];
        const bool sky = c.kind == CmdKind::Sky;
        if (c.kind != CmdKind::OpaqueMeshes && c.kind != CmdKind::TransparentMeshes && c.kind != CmdKind::Shadows && !sky)
            continue;
        if (c.count <= 0 || c.mesh < 0 || c.mesh >= kMeshSlots) continue;
        const MeshRange& range = ranges_[c.mesh];
        // The gradient runs over the mesh's height (the sky: over its softness from the
        // horizon up).
        const float span = sky ? skySoftness : range.maxY - range.minY;
        const float gradientMin = sky ? 0.0f : range.minY;
        const float gradientScale = span > 1e-5f ? 1.0f / span : 0.0f;
        const bool cull = c.kind == CmdKind::OpaqueMeshes || c.kind == CmdKind::TransparentMeshes;
        IndexRange& out = commandRanges_[i];
        out.first = static_cast<int>(indices_.size());
        for (int k = 0; k < c.count; ++k)
            place(list.instances[static_cast<std::size_t>(c.first + k)], range, gradientMin, gradientScale, cull, camPos,
                  list.view.viewProj);
        out.count = static_cast<int>(indices_.size()) - out.first;
    }
}

namespace {

// Which sides of the view volume a point in clip coordinates lies beyond.
unsigned outcode(const Vec4& c) {
    return (c.x < -c.w ? 1u : 0u) | (c.x > c.w ? 2u : 0u) | (c.y < -c.w ? 4u : 0u) | (c.y > c.w ? 8u : 0u) |
           (c.z < -c.w ? 16u : 0u) | (c.z > c.w ? 32u : 0u);
}

}  // namespace

void MeshBatch::place(const MeshInstance& inst, const MeshRange& range, float gradientMin, float gradientScale,
                      bool cullBackFaces, Vec3 camPos, const Mat4& viewProj) {
    const Mat4& m = inst.model;
    // The camera in the mesh's coordinates; a mirroring placement turns every face.
    Vec3 eye(0);
    float facing = 1.0f, tolerance = 0;
    if (cullBackFaces) {
        const float det = glm::determinant(glm::mat3(m));
        if (!(std::abs(det) > 1e-20f) || !std::isfinite(det)) cullBackFaces = false;
        else {
            eye = Vec3(glm::inverse(m) * Vec4(camPos, 1.0f));
            facing = det > 0 ? 1.0f : -1.0f;
            tolerance = -1e-6f * (1.0f + glm::length(eye));
            if (!std::isfinite(eye.x + eye.y + eye.z)) cullBackFaces = false;
        }
    }
    // Normals go through the inverse transpose of the placement, which for a rotation
    // with a scale per axis is the matrix with each column divided by its squared length.
    const Vec3 s2 = glm::max(Vec3(glm::dot(Vec3(m[0]), Vec3(m[0])), glm::dot(Vec3(m[1]), Vec3(m[1])),
                                  glm::dot(Vec3(m[2]), Vec3(m[2]))),
                             Vec3(1e-8f));
    const glm::mat3 normalMatrix(Vec3(m[0]) / s2.x, Vec3(m[1]) / s2.y, Vec3(m[2]) / s2.z);
    const Mat4 toClip = viewProj * m;
    const int firstTriangle = range.firstIndex / 3, triangleCount = range.indexCount / 3;
    const std::uint32_t* idx = &meshIndices_[static_cast<std::size_t>(range.firstIndex)];
    const Vec4* plane = &planes_[static_cast<std::size_t>(firstTriangle)];
    for (int t = 0; t < triangleCount; ++t, idx += 3) {
        if (cullBackFaces) {
            const Vec4& p = plane[t];
            // Faces seen edge-on stay: the rasterizer decides those.
            if ((glm::dot(Vec3(p), eye) - p.w) * facing < tolerance * glm::length(Vec3(p))) continue;
        }
        // Where the corners land, first: a triangle wholly beyond one side of the view,
        // or between the pixel centres, is never drawn, and its corners are not placed.
        const Projected* q[3];
        for (int corner = 0; corner < 3; ++corner) {
            Projected& pr = projected_[idx[corner]];
            if (!pr.known) {
                const Vec3 p = meshVertices_[idx[corner]].position;
                const Vec4 clip = toClip[0] * p.x + toClip[1] * p.y + toClip[2] * p.z + toClip[3];
                pr.known = true;
                pr.outcode = static_cast<std::uint8_t>(outcode(clip));
                // In pixels; only meaningful in front of the eye.
                pr.screen = clip.w > 1e-6f ? Vec2((clip.x / clip.w * 0.5f + 0.5f) * viewport_.x,
                                                  (clip.y / clip.w * 0.5f + 0.5f) * viewport_.y)
                                           : Vec2(std::numeric_limits<float>::quiet_NaN());
            }
            q[corner] = &pr;
        }
        if (q[0]->outcode & q[1]->outcode & q[2]->outcode) continue;
        if (pixelCull_) {
            const Vec2 a = q[0]->screen, b = q[1]->screen, c = q[2]->screen;
            // No pixel centre inside its bounds: it would colour no pixel. (A margin for
            // the rasterizer's snapping; a corner behind the eye keeps the triangle.)
            constexpr float kMargin = 1.0f / 64.0f;
            const float x0 = std::min({a.x, b.x, c.x}) - kMargin, x1 = std::max({a.x, b.x, c.x}) + kMargin;
            const float y0 = std::min({a.y, b.y, c.y}) - kMargin, y1 = std::max({a.y, b.y, c.y}) + kMargin;
            if (std::isfinite(x0 + x1 + y0 + y1) &&
                (std::floor(x1 - 0.5f) < std::ceil(x0 - 0.5f) || std::floor(y1 - 0.5f) < std::ceil(y0 - 0.5f))) {
                continue;
            }
        }
        for (int corner = 0; corner < 3; ++corner) {
            const std::uint32_t v = idx[corner];
            int& placed = remap_[v];
            if (placed < 0) {
                const MeshVertex& src = meshVertices_[v];
                placed = static_cast<int>(vertices_.size());
                WorldVertex& w = vertices_.emplace_back();
                const Vec3 p = src.position;
                w.position = Vec3(m[0]) * p.x + Vec3(m[1]) * p.y + Vec3(m[2]) * p.z + Vec3(m[3]);
                const Vec3 n =
                    normalMatrix[0] * src.normal.x + normalMatrix[1] * src.normal.y + normalMatrix[2] * src.normal.z;
                const float len2 = glm::dot(n, n);
                w.normal = len2 > 0 ? n / std::sqrt(len2) : Vec3(0, 1, 0);
                const float g = std::clamp((p.y - gradientMin) * gradientScale, 0.0f, 1.0f);
                w.color = inst.color + (inst.top - inst.color) * g;
                w.color.a *= src.shade;
                w.emission = inst.emission;
            }
            indices_.push_back(static_cast<std::uint32_t>(placed));
        }
    }
    // Ready for the next instance.
    const int first = range.firstVertex, end = range.firstVertex + range.vertexCount;
    for (int v = first; v < end; ++v) {
        remap_[static_cast<std::size_t>(v)] = -1;
        projected_[static_cast<std::size_t>(v)].known = false;
    }
}

}  // namespace engine
