#include "platform/render/MeshBatch.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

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
        Vec3 n = glm::cross(b - a, c - a);
        const float len = glm::length(n);
        n = len > 0 ? n / len : Vec3(0);
        planes_[t] = Vec4(n, glm::dot(n, a));
    }
    vertices_.reserve(16384);
    indices_.reserve(49152);
    // Up to four shares of a frame's instances, three of them on workers, where the
    // machine has the cores.
    const unsigned cores = std::thread::hardware_concurrency();
    shares_.resize(cores >= 8 ? 4 : cores >= 4 ? 2 : 1);
}

MeshBatch::~MeshBatch() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
}

void MeshBatch::build(const DrawList& list, float skySoftness, int width, int height) {
    viewport_ = Vec2(static_cast<float>(width), static_cast<float>(height));
    pixelCull_ = width > 0 && height > 0;
    list_ = &list;
    commandRanges_.assign(list.cmds.size(), IndexRange{});
    commands_.clear();
    items_.clear();
    long long work = 0;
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
        Command command;
        command.index = static_cast<int>(i);
        command.range = &range;
        command.gradientMin = sky ? 0.0f : range.minY;
        command.gradientScale = span > 1e-5f ? 1.0f / span : 0.0f;
        command.cull = c.kind == CmdKind::OpaqueMeshes || c.kind == CmdKind::TransparentMeshes;
        commands_.push_back(command);
        for (int k = 0; k < c.count; ++k) items_.push_back({static_cast<int>(commands_.size()) - 1, c.first + k});
        work += static_cast<long long>(range.indexCount) * c.count;
    }

    // The instances in shares of about equal work, in drawing order: the first placed
    // here straight into the frame's lists, the others on the workers, appended after.
    constexpr long long kWorkPerShare = 3 * 6000;  // indices
    const int shareCount =
        static_cast<int>(std::clamp<long long>(work / kWorkPerShare, 1, static_cast<long long>(shares_.size())));
    long long done = 0;
    std::size_t item = 0;
    for (int s = 0; s < shareCount; ++s) {
        Share& share = shares_[static_cast<std::size_t>(s)];
        share.vertices = s == 0 ? &vertices_ : &share.ownVertices;
        share.indices = s == 0 ? &indices_ : &share.ownIndices;
        share.firstItem = item;
        const long long target = work * (s + 1) / shareCount;
        while (item < items_.size() && (done < target || s + 1 == shareCount)) {
            done += ranges_[static_cast<std::size_t>(list.cmds[static_cast<std::size_t>(commands_[items_[item].command].index)].mesh)].indexCount;
            ++item;
        }
        share.endItem = item;
    }
    if (shareCount > 1) {
        std::lock_guard<std::mutex> lock(mutex_);
        sharesToRun_ = shareCount;
        running_ = shareCount - 1;
        ++generation_;
        startWorkers();
    }
    if (shareCount > 1) wake_.notify_all();
    placeShare(shares_[0]);
    if (shareCount > 1) {
        std::unique_lock<std::mutex> lock(mutex_);
        finished_.wait(lock, [&] { return running_ == 0; });
    }

    // Each command's triangles: its parts in the shares, which follow one another.
    for (int s = 1; s < shareCount; ++s) {
        Share& share = shares_[static_cast<std::size_t>(s)];
        const auto base = static_cast<std::uint32_t>(vertices_.size());
        vertices_.insert(vertices_.end(), share.ownVertices.begin(), share.ownVertices.end());
        const std::size_t from = indices_.size();
        indices_.insert(indices_.end(), share.ownIndices.begin(), share.ownIndices.end());
        for (std::size_t k = from; k < indices_.size(); ++k) indices_[k] += base;
    }
    int at = 0;
    for (int s = 0; s < shareCount; ++s)
        for (const auto& [command, count] : shares_[static_cast<std::size_t>(s)].parts) {
            IndexRange& r = commandRanges_[static_cast<std::size_t>(commands_[static_cast<std::size_t>(command)].index)];
            if (r.count == 0) r.first = at;
            r.count += count;
            at += count;
        }
    // Commands without triangles point where they would have been.
    at = 0;
    for (IndexRange& r : commandRanges_) {
        if (r.count == 0) r.first = at;
        at = r.first + r.count;
    }
    list_ = nullptr;
}

void MeshBatch::startWorkers() {
    // (Called with the mutex held.) Made on the first frame that needs them.
    while (static_cast<int>(workers_.size()) + 1 < sharesToRun_)
        workers_.emplace_back([this, n = static_cast<int>(workers_.size()) + 1] { work(n); });
}

void MeshBatch::work(int share) {
    long long seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
            if (stop_) return;
            seen = generation_;
            if (share >= sharesToRun_) continue;
        }
        placeShare(shares_[static_cast<std::size_t>(share)]);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (--running_ == 0) finished_.notify_one();
        }
    }
}

void MeshBatch::placeShare(Share& share) {
    share.vertices->clear();
    share.indices->clear();
    share.parts.clear();
    if (share.state.size() != meshVertices_.size()) share.state.assign(meshVertices_.size(), VertexState{});
    const DrawList& list = *list_;
    for (std::size_t i = share.firstItem; i < share.endItem; ++i) {
        const Item& item = items_[i];
        const Command& c = commands_[static_cast<std::size_t>(item.command)];
        const std::size_t before = share.indices->size();
        place(share, list.instances[static_cast<std::size_t>(item.instance)], *c.range, c.gradientMin, c.gradientScale,
              c.cull, list.view.camPos, list.view.viewProj);
        const int added = static_cast<int>(share.indices->size() - before);
        if (!share.parts.empty() && share.parts.back().first == item.command) share.parts.back().second += added;
        else share.parts.emplace_back(item.command, added);
    }
}

namespace {

// Which sides of the view volume a point in clip coordinates lies beyond.
unsigned outcode(const Vec4& c) {
    return (c.x < -c.w ? 1u : 0u) | (c.x > c.w ? 2u : 0u) | (c.y < -c.w ? 4u : 0u) | (c.y > c.w ? 8u : 0u) |
           (c.z < -c.w ? 16u : 0u) | (c.z > c.w ? 32u : 0u);
}

}  // namespace

void MeshBatch::place(Share& share, const MeshInstance& inst, const MeshRange& range, float gradientMin, float gradientScale,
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
            // Faces seen edge-on stay: the rasterizer decides those.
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
            if ((p.x * eye.x + p.y * eye.y + p.z * eye.z - p.w) * facing < tolerance) continue;
        }
        // Where the corners land, first: a triangle wholly beyond one side of the view,
        // or between the pixel centres, is never drawn, and its corners are not placed.
        VertexState* q[3];
        for (int corner = 0; corner < 3; ++corner) {
            VertexState& pr = share.state[idx[corner]];
            if (!pr.known) {
                const Vec3 p = meshVertices_[idx[corner]].position;
                const Vec4 clip = toClip[0] * p.x + toClip[1] * p.y + toClip[2] * p.z + toClip[3];
                pr.known = true;
                pr.outcode = static_cast<std::uint8_t>(outcode(clip));
                // In pixels; only meaningful in front of the eye.
                if (clip.w > 1e-6f) {
                    const float inv = 0.5f / clip.w;
                    pr.screen = Vec2((clip.x * inv + 0.5f) * viewport_.x, (clip.y * inv + 0.5f) * viewport_.y);
                } else {
                    pr.screen = Vec2(std::numeric_limits<float>::quiet_NaN());
                }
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
            int& placed = q[corner]->placed;
            if (placed < 0) {
                const MeshVertex& src = meshVertices_[v];
                placed = static_cast<int>(share.vertices->size());
                WorldVertex& w = share.vertices->emplace_back();
                const Vec3 p = src.position;
                w.position = Vec3(m[0]) * p.x + Vec3(m[1]) * p.y + Vec3(m[2]) * p.z + Vec3(m[3]);
                const Vec3 n =
                    normalMatrix[0] * src.normal.x + normalMatrix[1] * src.normal.y + normalMatrix[2] * src.normal.z;
                const float len2 = glm::dot(n, n);
                w.normal = len2 > 0 ? n * (1.0f / std::sqrt(len2)) : Vec3(0, 1, 0);
                const float g = std::clamp((p.y - gradientMin) * gradientScale, 0.0f, 1.0f);
                w.color = inst.color + (inst.top - inst.color) * g;
                w.color.a *= src.shade;
                w.emission = inst.emission;
            }
            share.indices->push_back(static_cast<std::uint32_t>(placed));
        }
    }
    // Ready for the next instance.
    const int first = range.firstVertex, end = range.firstVertex + range.vertexCount;
    for (int v = first; v < end; ++v) {
        share.state[static_cast<std::size_t>(v)].placed = -1;
        share.state[static_cast<std::size_t>(v)].known = false;
    }
}

}  // namespace engine
