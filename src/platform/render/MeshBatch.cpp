#include "platform/render/MeshBatch.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <limits>
#include <utility>

#include "platform/render/SoftwareRaster.h"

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
    states_.resize(static_cast<std::size_t>(software::placingThreads()));
}

MeshBatch::~MeshBatch() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
}

void MeshBatch::build(const DrawList& list, float skySoftness, int width, int height, int subpixelBits) {
    vertices_.clear();
    indices_.clear();
    begin(list, skySoftness, width, height, subpixelBits);
    while (next(0) >= 0) {
        vertices_.insert(vertices_.end(), lastVertices().begin(), lastVertices().end());
        indices_.insert(indices_.end(), lastIndices().begin(), lastIndices().end());
    }
}

void MeshBatch::begin(const DrawList& list, float skySoftness, int width, int height, int subpixelBits) {
    viewport_ = Vec2(static_cast<float>(width), static_cast<float>(height));
    pixelCull_ = width > 0 && height > 0;
    // Corners snap to a grid of 1 / 2^bits pixel: a centre this close to an edge may
    // still end up inside it.
    snapMargin_ = std::max(software::kMinSnapMargin, 2.0f * std::ldexp(1.0f, -std::clamp(subpixelBits, 1, 16)));
    list_ = &list;
    view_ = &list.view;
    commandRanges_.assign(list.cmds.size(), IndexRange{});
    commands_.clear();
    items_.clear();
    handedVertices_ = 0;
    last_ = nullptr;
    long long work = 0;
    vertexBound_ = 0;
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
        vertexBound_ += static_cast<std::size_t>(range.vertexCount) * static_cast<std::size_t>(c.count);
    }
    indexBound_ = static_cast<std::size_t>(work);

    // The instances in pieces of about equal work, in drawing order. The caller wakes
    // one worker, each worker that finds more to do wakes the next, and every thread
    // takes pieces until none is left (the caller while it waits for the next piece in
    // order): a worker that wakes late leaves its pieces to the others.
    const int pieceCount =
        states_.size() < 2 ? 1
                           : static_cast<int>(std::clamp<long long>(work / software::kIndicesPerPiece, 1,
                                                                    software::kMaxPieces));
    if (static_cast<int>(pieces_.size()) < pieceCount) pieces_.resize(static_cast<std::size_t>(pieceCount));
    long long done = 0;
    std::size_t item = 0;
    for (int s = 0; s < pieceCount; ++s) {
        Piece& piece = pieces_[static_cast<std::size_t>(s)];
        piece.firstItem = item;
        piece.done = false;
        const long long target = work * (s + 1) / pieceCount;
        while (item < items_.size() && (done < target || s + 1 == pieceCount)) {
            done += commands_[static_cast<std::size_t>(items_[item].command)].range->indexCount;
            ++item;
        }
        piece.endItem = item;
    }
    merged_ = 0;
    placedAt_ = 0;

    // A piece whose instances, view and target are the same as the frame before places
    // the same triangles: it is kept (a still menu places nothing). Only the others are
    // placed, and the workers are woken only when more than one is left.
    ViewKey view;
    view.viewProj = list.view.viewProj;
    view.camPos = list.view.camPos;
    view.toSun = list.view.toSun;
    view.sun = list.view.sun;
    view.ambientSky = list.view.ambientSky;
    view.ambientGround = list.view.ambientGround;
    view.rim = list.view.rim;
    view.fog = list.view.fog;
    view.fogColor = list.view.fogColor;
    view.viewport = viewport_;
    view.snapMargin = snapMargin_;
    view.pixelCull = pixelCull_;
    const bool sameFrameView = sameView(view, lastView_);
    lastView_ = view;
    todo_.clear();
    keptPieces_ = 0;
    for (int s = 0; s < pieceCount; ++s) {
        Piece& piece = pieces_[static_cast<std::size_t>(s)];
        const std::size_t n = piece.endItem - piece.firstItem;
        const bool comparable = sameFrameView && piece.placed && piece.inputs.size() == n && piece.spans.size() == n;
        bool same = comparable;
        piece.inputs.resize(n);
        piece.reuse.assign(n, 0);
        for (std::size_t k = 0; k < n; ++k) {
            const Item& it = items_[piece.firstItem + k];
            const Command& c = commands_[static_cast<std::size_t>(it.command)];
            Input input;
            input.command = it.command;
            input.range = c.range;
            input.gradientMin = c.gradientMin;
            input.gradientScale = c.gradientScale;
            input.cull = c.cull;
            input.instance = list.instances[static_cast<std::size_t>(it.instance)];
            if (comparable && sameInput(input, piece.inputs[k])) piece.reuse[k] = 1;
            else same = false;
            piece.inputs[k] = input;
        }
        piece.placed = same;
        if (same) {
            piece.done = true;
            ++keptPieces_;
        } else {
            todo_.push_back(s);
        }
    }
    const int todo = static_cast<int>(todo_.size());
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pieceCount_ = pieceCount;
        todoCount_ = todo;
        nextPiece_ = 0;
        if (todo > 1) {
            ++generation_;
            startWorkers();
        }
    }
    if (todo > 1) wake_.notify_one();
}

bool MeshBatch::sameInput(const Input& a, const Input& b) {
    return a.command == b.command && a.range == b.range && a.gradientMin == b.gradientMin && a.gradientScale == b.gradientScale &&
           a.cull == b.cull && std::memcmp(&a.instance, &b.instance, offsetof(MeshInstance, key)) == 0;
}

bool MeshBatch::sameView(const ViewKey& a, const ViewKey& b) {
    const auto eq = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof(x)) == 0; };
    return eq(a.viewProj, b.viewProj) && eq(a.camPos, b.camPos) && eq(a.toSun, b.toSun) && eq(a.sun, b.sun) &&
           eq(a.ambientSky, b.ambientSky) && eq(a.ambientGround, b.ambientGround) && eq(a.rim, b.rim) &&
           eq(a.fog, b.fog) && eq(a.fogColor, b.fogColor) && eq(a.viewport, b.viewport) &&
           a.snapMargin == b.snapMargin && a.pixelCull == b.pixelCull;
}

bool MeshBatch::nextReady() {
    std::lock_guard<std::mutex> lock(mutex_);
    return merged_ < pieceCount_ && pieces_[static_cast<std::size_t>(merged_)].done;
}

int MeshBatch::next(int commandLimit) {
    if (list_ == nullptr) return -1;
    if (merged_ < pieceCount_) {
        Piece& piece = pieces_[static_cast<std::size_t>(merged_)];
        {
            // Until it is placed: place the next piece no thread has taken, or wait.
            std::unique_lock<std::mutex> lock(mutex_);
            while (!piece.done) {
                if (nextPiece_ < todoCount_) {
                    Piece& other = pieces_[static_cast<std::size_t>(todo_[static_cast<std::size_t>(nextPiece_++)])];
                    lock.unlock();
                    placePiece(other, states_[0]);
                    lock.lock();
                    other.done = true;
                } else {
                    finished_.wait(lock, [&] { return piece.done; });
                }
            }
        }
        // After the pieces before it (a kept piece is counted on from where it was
        // handed over last).
        const auto base = static_cast<std::uint32_t>(handedVertices_);
        if (base != piece.base) {
            const std::uint32_t shift = base - piece.base;  // wraps back when smaller
            for (std::uint32_t& index : piece.indices) index += shift;
            piece.base = base;
        }
        handedVertices_ += piece.vertices.size();
        last_ = &piece;
        int before = 0;
        for (const auto& [command, count] : piece.parts) {
            const int index = commands_[static_cast<std::size_t>(command)].index;
            IndexRange& r = commandRanges_[static_cast<std::size_t>(index)];
            if (r.count == 0) r.first = placedAt_;
            r.count += count;
            placedAt_ += count;
            if (index < commandLimit) before += count;
        }
        ++merged_;
        return before;
    }
    // All placed: commands without triangles point where they would have been.
    int at = 0;
    for (IndexRange& r : commandRanges_) {
        if (r.count == 0) r.first = at;
        at = r.first + r.count;
    }
    list_ = nullptr;
    return -1;
}

void MeshBatch::startWorkers() {
    // (Called with the mutex held.) Made on the first frame that needs them.
    while (workers_.size() + 1 < states_.size())
        workers_.emplace_back([this, n = static_cast<int>(workers_.size()) + 1] { work(n); });
}

void MeshBatch::work(int thread) {
    long long seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
            if (stop_) return;
            seen = generation_;
        }
        const double t0 = threadCpuMs();
        placePieces(thread);
        const double spent = threadCpuMs() - t0;
        std::lock_guard<std::mutex> lock(mutex_);
        workerCpuMs_ += spent;
    }
}

void MeshBatch::placePieces(int thread) {
    for (;;) {
        int piece = 0;
        bool more = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (nextPiece_ >= todoCount_) return;
            piece = todo_[static_cast<std::size_t>(nextPiece_++)];
            more = nextPiece_ < todoCount_;
        }
        if (more) wake_.notify_one();
        placePiece(pieces_[static_cast<std::size_t>(piece)], states_[static_cast<std::size_t>(thread)]);
        std::lock_guard<std::mutex> lock(mutex_);
        pieces_[static_cast<std::size_t>(piece)].done = true;
        finished_.notify_one();
    }
}

void MeshBatch::placePiece(Piece& piece, std::vector<VertexState>& state) {
    // Instances that did not change since the frame before are copied from what they
    // placed then (the same triangles), the others placed again.
    std::swap(piece.vertices, piece.oldVertices);
    std::swap(piece.indices, piece.oldIndices);
    std::swap(piece.spans, piece.oldSpans);
    const std::uint32_t oldBase = piece.base;
    piece.base = 0;
    piece.placed = true;
    piece.vertices.clear();
    piece.indices.clear();
    piece.parts.clear();
    piece.spans.clear();
    if (state.size() != meshVertices_.size()) state.assign(meshVertices_.size(), VertexState{});
    const DrawList& list = *list_;
    for (std::size_t i = piece.firstItem; i < piece.endItem; ++i) {
        const Item& item = items_[i];
        const Command& c = commands_[static_cast<std::size_t>(item.command)];
        const std::size_t k = i - piece.firstItem;
        const std::size_t before = piece.indices.size();
        Piece::Span span;
        span.firstVertex = static_cast<std::uint32_t>(piece.vertices.size());
        span.firstIndex = static_cast<std::uint32_t>(before);
        if (piece.reuse[k] && k < piece.oldSpans.size()) {
            const Piece::Span& old = piece.oldSpans[k];
            piece.vertices.insert(piece.vertices.end(), piece.oldVertices.begin() + old.firstVertex,
                                  piece.oldVertices.begin() + old.firstVertex + old.vertexCount);
            const std::uint32_t shift = span.firstVertex - old.firstVertex - oldBase;  // wraps back when smaller
            for (std::uint32_t n = 0; n < old.indexCount; ++n)
                piece.indices.push_back(piece.oldIndices[old.firstIndex + n] + shift);
        } else {
            place(piece, state, list.instances[static_cast<std::size_t>(item.instance)], *c.range, c.gradientMin,
                  c.gradientScale, c.cull, list.view.camPos, list.view.viewProj);
        }
        span.vertexCount = static_cast<std::uint32_t>(piece.vertices.size()) - span.firstVertex;
        span.indexCount = static_cast<std::uint32_t>(piece.indices.size() - before);
        piece.spans.push_back(span);
        const int added = static_cast<int>(piece.indices.size() - before);
        if (!piece.parts.empty() && piece.parts.back().first == item.command) piece.parts.back().second += added;
        else piece.parts.emplace_back(item.command, added);
    }
}

namespace {

// Which sides of the view volume a point in clip coordinates lies beyond.
unsigned outcode(const Vec4& c) {
    return (c.x < -c.w ? 1u : 0u) | (c.x > c.w ? 2u : 0u) | (c.y < -c.w ? 4u : 0u) | (c.y > c.w ? 8u : 0u) |
           (c.z < -c.w ? 16u : 0u) | (c.z > c.w ? 32u : 0u);
}

}  // namespace

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

Vec4 shadeVertex(const FrameView& view, Vec3 position, Vec3 normal, Vec4 color, Vec4 emission) {
    Vec3 c(color);
    const Vec3 toCam = view.camPos - position;
    const float dist = glm::length(toCam);
    if (emission.w < 0.5f) {
        const float diffuse = std::clamp(glm::dot(normal, view.toSun) * 0.7f + 0.3f, 0.0f, 1.0f);
        const Vec3 ambient = glm::mix(view.ambientGround, view.ambientSky, normal.y * 0.5f + 0.5f);
        const float rim = 1.0f - std::clamp(glm::dot(normal, toCam / std::max(dist, 1e-4f)), 0.0f, 1.0f);
        c = c * (ambient + view.sun * diffuse) + view.rim * (rim * rim * rim);
    }
    c += Vec3(emission);
    // The sky is never fogged.
    const float fog =
        emission.w > 1.5f ? 0.0f : std::clamp((dist - view.fog.x) * view.fog.y, 0.0f, 1.0f) * view.fog.z;
    return Vec4(glm::mix(c, view.fogColor, fog), color.a);
}

bool coversNoPixelCentre(Vec2 a, Vec2 b, Vec2 c, float margin) {
    // A corner behind the eye (not finite) could put the triangle anywhere; one far
    // outside the target is no small triangle.
    if (!std::isfinite(a.x + a.y + b.x + b.y + c.x + c.y)) return false;
    const float x0 = std::min(a.x, std::min(b.x, c.x)) - margin, x1 = std::max(a.x, std::max(b.x, c.x)) + margin;
    const float y0 = std::min(a.y, std::min(b.y, c.y)) - margin, y1 = std::max(a.y, std::max(b.y, c.y)) + margin;
    constexpr float kFar = 1 << 22;
    if (!(x0 > -kFar && x1 < kFar && y0 > -kFar && y1 < kFar)) return false;
    // The columns and rows of the pixel centres (i + 0.5) within its bounds.
    const auto floorInt = [](float v) {
        const int t = static_cast<int>(v);
        return t - (v < static_cast<float>(t) ? 1 : 0);
    };
    const int i0 = -floorInt(0.5f - x0), i1 = floorInt(x1 - 0.5f);
    const int j0 = -floorInt(0.5f - y0), j1 = floorInt(y1 - 0.5f);
    if (i1 < i0 || j1 < j0) return true;
    // Bigger ones nearly always cover a centre: not worth the search.
    constexpr int kMaxCentres = 8;
    // (Counted wide: a triangle reaching far off screen near the eye's plane spans
    // more centres than an int holds, and a wrapped count would search them all.)
    if (static_cast<long long>(i1 - i0 + 1) * static_cast<long long>(j1 - j0 + 1) > kMaxCentres) return false;
    // Twice the area, signed by the winding; so thin that snapping could turn it, it is
    // kept (the perimeter is at most the root of three times the squared sides' sum).
    const Vec2 ab = b - a, bc = c - b, ca = a - c;
    const float area = ab.x * (c.y - a.y) - ab.y * (c.x - a.x);
    const float sab = glm::dot(ab, ab), sbc = glm::dot(bc, bc), sca = glm::dot(ca, ca);
    if (!(area * area > 12 * margin * margin * (sab + sbc + sca))) return false;
    // Each edge as s * (edge x (centre - start)), at least -margin * length on its inner
    // side or within the margin.
    const float s = area > 0 ? 1.0f : -1.0f;
    const float tab = -margin * std::sqrt(sab), tbc = -margin * std::sqrt(sbc), tca = -margin * std::sqrt(sca);
    bool covered = false;
    for (int j = j0; j <= j1; ++j) {
        const float y = static_cast<float>(j) + 0.5f;
        for (int i = i0; i <= i1; ++i) {
            const float x = static_cast<float>(i) + 0.5f;
            const float eab = s * (ab.x * (y - a.y) - ab.y * (x - a.x));
            const float ebc = s * (bc.x * (y - b.y) - bc.y * (x - b.x));
            const float eca = s * (ca.x * (y - c.y) - ca.y * (x - c.x));
            covered |= (eab >= tab) & (ebc >= tbc) & (eca >= tca);
        }
    }
    return !covered;
}

void MeshBatch::place(Piece& piece, std::vector<VertexState>& state, const MeshInstance& inst, const MeshRange& range,
                      float gradientMin, float gradientScale, bool cullBackFaces, Vec3 camPos, const Mat4& viewProj) {
    const Mat4& m = inst.model;
    // The camera in the mesh's coordinates. A mirroring placement turns the winding of
    // every face: where the pass culls by winding, its triangles are written with two
    // corners swapped, so that the faces turned to the camera stay the front ones.
    Vec3 eye(0);
    float tolerance = 0;
    const float det = glm::determinant(glm::mat3(m));
    const bool mirrored = cullBackFaces && det < 0;
    if (cullBackFaces) {
        if (!(std::abs(det) > 1e-20f) || !std::isfinite(det)) cullBackFaces = false;
        else {
            eye = Vec3(glm::inverse(m) * Vec4(camPos, 1.0f));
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
            if (p.x * eye.x + p.y * eye.y + p.z * eye.z - p.w < tolerance) continue;
        }
        // Where the corners land, first: a triangle wholly beyond one side of the view,
        // or between the pixel centres, is never drawn, and its corners are not placed.
        VertexState* q[3];
        for (int corner = 0; corner < 3; ++corner) {
            VertexState& pr = state[idx[corner]];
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
        if (pixelCull_ && coversNoPixelCentre(q[0]->screen, q[1]->screen, q[2]->screen, snapMargin_)) continue;
        for (int k = 0; k < 3; ++k) {
            const int corner = mirrored && k > 0 ? 3 - k : k;
            const std::uint32_t v = idx[corner];
            int& placed = q[corner]->placed;
            if (placed < 0) {
                const MeshVertex& src = meshVertices_[v];
                placed = static_cast<int>(piece.vertices.size());
                WorldVertex& w = piece.vertices.emplace_back();
                const Vec3 p = src.position;
                w.position = Vec3(m[0]) * p.x + Vec3(m[1]) * p.y + Vec3(m[2]) * p.z + Vec3(m[3]);
                const Vec3 n =
                    normalMatrix[0] * src.normal.x + normalMatrix[1] * src.normal.y + normalMatrix[2] * src.normal.z;
                const float len2 = glm::dot(n, n);
                const Vec3 normal = len2 > 0 ? n * (1.0f / std::sqrt(len2)) : Vec3(0, 1, 0);
                const float g = std::clamp((p.y - gradientMin) * gradientScale, 0.0f, 1.0f);
                Vec4 color = inst.color + (inst.top - inst.color) * g;
                color.a *= src.shade;
                w.color = shadeVertex(*view_, w.position, normal, color, inst.emission);
            }
            piece.indices.push_back(static_cast<std::uint32_t>(placed));
        }
    }
    // Ready for the next instance.
    const int first = range.firstVertex, end = range.firstVertex + range.vertexCount;
    for (int v = first; v < end; ++v) {
        state[static_cast<std::size_t>(v)].placed = -1;
        state[static_cast<std::size_t>(v)].known = false;
    }
}

}  // namespace engine
