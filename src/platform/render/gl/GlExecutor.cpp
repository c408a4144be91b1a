/*
 * Draws one frame's DrawList with OpenGL and limits how many submitted frames the GPU may still
 * have open. The executor takes one of two paths for meshes, chosen by whether it was given a
 * MeshBatch: with one, triangles are placed on the CPU and streamed into a shared buffer,
 * otherwise instance records go to the GPU and meshes are drawn instanced. execute uploads first,
 * then walks the commands in list order, changing GL state as their kind changes. Its helpers
 * share the list, the stats, the current program and the uniform flags, which are set up anew for
 * each execute. FramePacer is separate: waitForOldest has to make room before frameSubmitted
 * stores another fence.
 */
#include "platform/render/gl/GlExecutor.h"

#include <algorithm>
#include <cstddef>

namespace engine::gl {

void FramePacer::waitForOldest() {
    if (pending_ < kFramesInFlight) return;
    // Bounded, so a lost context or a stuck driver cannot hang the game.
#ifdef __EMSCRIPTEN__
    constexpr GLuint64 kTimeout = 0;  // WebGL2 takes no other; the browser paces the frames
#else
    constexpr GLuint64 kTimeout = 2'000'000'000;  // nanoseconds
#endif
    // The result is not looked at: after a timeout the fence is deleted all the same and the frame
    // no longer counts as pending.
    glClientWaitSync(framesDone_[0], GL_SYNC_FLUSH_COMMANDS_BIT, kTimeout);
    glDeleteSync(framesDone_[0]);
    // Keeps the fences oldest first from index 0. If two frames are the limit, [A, B] becomes [B,
    // B] with pending_ at 1, so the stale second entry is overwritten by the next fence and never
    // deleted twice.
    std::copy(framesDone_.begin() + 1, framesDone_.end(), framesDone_.begin());
    --pending_;
}

void FramePacer::frameSubmitted() {
    // pending_ is the write index and is not checked here, hence the need for waitForOldest
    // beforehand. A null fence is not counted, so the later wait and delete only meet real ones.
    if (GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0)) framesDone_[pending_++] = fence;
    glFlush();
}

// Needs the GL context current. Only the first pending_ entries own a fence; the rest are stale
// copies or unused.
void FramePacer::destroy() {
    for (int i = 0; i < pending_; ++i) glDeleteSync(framesDone_[i]);
    pending_ = 0;
}

DrawListExecutor::DrawListExecutor(GlResources& resources, const MeshRanges& meshes, MeshBatch* placed)
    : res_(resources), meshes_(meshes), placed_(placed) {}

// Skips glUseProgram when p is already current. That holds only while every program change during
// a frame goes through here, and glUniform calls must follow it because they act on the current
// program.
void DrawListExecutor::use(GLuint p) {
    if (p != current_) glUseProgram(p);
    current_ = p;
}

// Returns the index just past the run of commands that share the kind of command i, which must
// exist. Unlike joinedEnd it ignores mesh and instance ranges.
std::size_t DrawListExecutor::runEnd(std::size_t i) const {
    const std::vector<DrawCmd>& cmds = list_->cmds;
    std::size_t j = i + 1;
    while (j < cmds.size() && cmds[j].kind == cmds[i].kind) ++j;
    return j;
}

// --- the placed path ------------------------------------------------------------------

void DrawListExecutor::beginPlacing(int w, int h) {
    // With one sample a pixel, triangles between the pixel centres colour nothing.
    if (targetSamples_ < 0) {
        // Asked once, of the framebuffer bound at that moment, and kept while targetSamples_ is
        // not negative, so later frames are taken to have the same sample count.
        GLint asked = 0;
        glGetIntegerv(GL_SAMPLES, &asked);
        targetSamples_ = std::max(0, static_cast<int>(asked));
    }
    const int samples = targetSamples_;
    const double t0 = threadCpuMs();
    // A multisampled target passes 0 x 0 instead of its size, since a triangle that misses the
    // pixel centre can still cover one of the other samples.
    placed_->begin(*list_, list_->view.skySoftness, samples <= 1 ? w : 0, samples <= 1 ? h : 0, res_.subpixelBits);
    stats_->meshCpuMs += threadCpuMs() - t0;
    sentVertices_ = sentIndices_ = 0;
    // Room for every triangle the frame could place, so that each piece goes straight
    // to its place. (The rasterizer is done with a frame's vertices once its draw calls
    // return.)
    res_.reservePlaced(placed_->vertexBound() * sizeof(WorldVertex), placed_->indexBound() * sizeof(std::uint32_t));
}

// Takes the next placed piece and appends it to the GPU buffers. Returns how many of its indices
// belong to commands before commandLimit, or a negative number when there is nothing more to take
// under that limit.
int DrawListExecutor::sendNext(int commandLimit, bool* reachedLimit) {
    const double t0 = threadCpuMs();
    const int count = placed_->next(commandLimit);
    stats_->meshCpuMs += threadCpuMs() - t0;
    const std::vector<WorldVertex>& vertices = placed_->lastVertices();
    const std::vector<std::uint32_t>& indices = placed_->lastIndices();
    if (count < 0) {
        if (reachedLimit) *reachedLimit = true;
        return count;
    }
    // The whole piece is uploaded even when only part lies before the limit. With 900 indices of
    // which 600 are before it, count is 600 and the limit is reached; the other 300 are already in
    // the buffer for drawMeshes to use later.
    if (reachedLimit) *reachedLimit = static_cast<std::size_t>(count) < indices.size();
    if (!vertices.empty() || !indices.empty()) {
        // The index buffer binding is part of the vertex array's state, so the array must be bound
        // before indices are sent to GL_ELEMENT_ARRAY_BUFFER.
        glBindVertexArray(res_.meshVao);
        glBindBuffer(GL_ARRAY_BUFFER, res_.placedVbo);
        const auto vertexBytes = static_cast<GLsizeiptr>(vertices.size() * sizeof(WorldVertex));
        const auto indexBytes = static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t));
        if (!vertices.empty())
            glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(sentVertices_ * sizeof(WorldVertex)), vertexBytes,
                            vertices.data());
        if (!indices.empty())
            glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(sentIndices_ * sizeof(std::uint32_t)),
                            indexBytes, indices.data());
        glBindVertexArray(0);
        sentVertices_ += vertices.size();
        sentIndices_ += indices.size();
        stats_->uploadBytes += vertexBytes + indexBytes;
        stats_->meshUploadBytes += vertexBytes + indexBytes;
    }
    return count;
}

// first and count are in indices, not triangles; first becomes a byte offset into the placed index
// buffer.
void DrawListExecutor::drawPlaced(int first, int count) {
    if (count == 0) return;
    use(res_.meshProgram);
    if (!meshUniformsSet_) {
        meshUniformsSet_ = true;
        glUniformMatrix4fv(res_.meshU.viewProj, 1, GL_FALSE, &list_->view.viewProj[0][0]);
    }
    glBindVertexArray(res_.meshVao);
    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<std::size_t>(first) * sizeof(std::uint32_t)));
    stats_->triangles += count / 3;
    ++stats_->drawCalls;
    unflushed_ += count / 3;
    // Flushing after a set number of triangles lets the driver start on them while this thread
    // goes on placing and submitting.
    if (unflushed_ >= software::kTrianglesPerFlush) {
        glFlush();
        unflushed_ = 0;
    }
}

// Draws the commands before end while later pieces are still being placed; these must be the first
// in the list, as drawing starts at index 0 of the buffer. With end at 0 it serves only to upload.
void DrawListExecutor::drawOpeningWhilePlacing(std::size_t end) {
    // What has come in is drawn whenever the next piece is not ready yet.
    int drawn = 0, pending = 0;
    for (bool reachedLimit = false; !reachedLimit;) {
        // Pieces that are ready back to back gather into one draw call; only when the next would
        // have to be waited for is the gathered part drawn, so that the wait overlaps with
        // rasterizing.
        if (pending > 0 && !placed_->nextReady()) {
            drawPlaced(drawn, pending);
            drawn += pending;
            pending = 0;
        }
        pending += std::max(0, sendNext(static_cast<int>(end), &reachedLimit));
    }
    drawPlaced(drawn, pending);
    // The remaining pieces are uploaded without being drawn. This must run to the end before
    // drawMeshes reads commandRanges for the later commands.
    while (sendNext(0, nullptr) >= 0) {
    }
}

// --- the instanced path ---------------------------------------------------------------

void DrawListExecutor::packInstances() {
    // Gives each instance a slot in the record textures and sends only the records that changed.
    // The CPU time counted leaves out the GL calls in between.
    const std::vector<MeshInstance>& instances = list_->instances;
    if (instances.empty()) return;
    double cpuMs = 0;
    double t0 = threadCpuMs();
    const std::size_t needed = slots_.slotsNeeded(instances);
    cpuMs += threadCpuMs() - t0;
    // This must come between slotsNeeded and assign: when reserveRecords returns true, the slots
    // are forgotten first, so assign does not rely on what was held before.
    if (res_.reserveRecords(needed)) slots_.forget();
    t0 = threadCpuMs();
    slots_.assign(instances);
    cpuMs += threadCpuMs() - t0;

    // The changed records, packed in the order of their slots, then sent in runs of
    // neighbouring slots within a row of the textures.
    t0 = threadCpuMs();
    const std::vector<std::uint32_t>& dirty = slots_.dirty();
    sendRows_.resize(dirty.size() * 12);
    sendColors_.resize(dirty.size() * 12);
    for (std::size_t j = 0; j < dirty.size(); ++j) {
        const MeshInstance& inst = slots_.held(dirty[j]);
        float* rows = &sendRows_[j * 12];
        std::uint16_t* colors = &sendColors_[j * 12];
        // The model matrix is indexed by column first; its upper three rows are written out row by
        // row, 12 floats in all, and the fourth row is left out.
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 4; ++col) rows[row * 4 + col] = inst.model[col][row];
        for (int c = 0; c < 4; ++c) {
            colors[c] = toHalf(inst.color[c]);
            colors[4 + c] = toHalf(inst.top[c]);
            colors[8 + c] = toHalf(inst.emission[c]);
        }
    }
    stats_->meshCpuMs += cpuMs + threadCpuMs() - t0;
    long long bytes = 0;
    for (std::size_t d = 0; d < dirty.size();) {
        std::size_t end = d + 1;
        // A run ends at a gap or where a new texture row begins. If a row held 4 records, dirty
        // slots 2, 3, 4, 5, 9 would go out as 2-3, 4-5 and 9.
        while (end < dirty.size() && dirty[end] == dirty[end - 1] + 1 &&
               dirty[end] % GlResources::kRecordsPerRow != 0)
            ++end;
        bytes += res_.sendRecords(dirty[d], static_cast<int>(end - d), &sendRows_[d * 12], &sendColors_[d * 12]);
        d = end;
    }
    res_.bindRecords();
    bytes += res_.sendSlots(slots_.slots(), sentSlots_);
    stats_->uploadBytes += bytes;
    stats_->meshUploadBytes += bytes;
}

// Returns the index past the commands that can be drawn as one, because each starts where the one
// before ends and shares its mesh, or its depth test for world quads. Sky and interface commands
// never join.
std::size_t DrawListExecutor::joinedEnd(std::size_t i) const {
    const std::vector<DrawCmd>& cmds = list_->cmds;
    std::size_t j = i + 1;
    while (j < cmds.size()) {
        const DrawCmd &a = cmds[j - 1], &b = cmds[j];
        if (b.kind != a.kind || b.first != a.first + a.count) break;
        const bool meshes = b.kind == CmdKind::OpaqueMeshes || b.kind == CmdKind::Shadows ||
                            b.kind == CmdKind::TransparentMeshes;
        if (meshes ? b.mesh != a.mesh : b.kind != CmdKind::WorldQuads || b.depthTest != a.depthTest) break;
        ++j;
    }
    return j;
}

// Draws instances first to first + count of one mesh; an empty range or a mesh index outside the
// table draws nothing.
void DrawListExecutor::drawInstanced(CmdKind kind, int mesh, int first, int count) {
    if (count <= 0 || mesh < 0 || mesh >= kMeshSlots) return;
    const DrawCmd c{kind, mesh, first, count};
    const FrameView& view = list_->view;
    use(res_.instancedProgram);
    const InstancedUniforms& u = res_.instancedU;
    if (!meshUniformsSet_) {
        meshUniformsSet_ = true;
        glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, &view.viewProj[0][0]);
        glUniform3fv(u.camPos, 1, &view.camPos[0]);
        glUniform3fv(u.toSun, 1, &view.toSun[0]);
        glUniform3fv(u.sun, 1, &view.sun[0]);
        glUniform3fv(u.ambientSky, 1, &view.ambientSky[0]);
        glUniform3fv(u.ambientGround, 1, &view.ambientGround[0]);
        glUniform3fv(u.rim, 1, &view.rim[0]);
        glUniform3fv(u.fog, 1, &view.fog[0]);
        glUniform3fv(u.fogColor, 1, &view.fogColor[0]);
    }
    const MeshRange& range = meshes_[static_cast<std::size_t>(c.mesh)];
    // The gradient runs over the mesh's height (the sky: over its softness from the
    // horizon up), as on the placed path.
    const bool sky = c.kind == CmdKind::Sky;
    const float span = sky ? view.skySoftness : range.maxY - range.minY;
    // The inverse height is sent, so heights from -1 to 3 give 0.25. A flat mesh sends 0 rather
    // than dividing by almost nothing.
    glUniform2f(u.gradient, sky ? 0.0f : range.minY, span > 1e-5f ? 1.0f / span : 0.0f);
    glBindVertexArray(res_.instancedVao);
    const void* firstIndex =
        reinterpret_cast<void*>(static_cast<std::size_t>(range.firstIndex) * sizeof(std::uint32_t));
    // Where the pass culls back faces, a mirroring placement turns the winding of every
    // face: such instances are drawn with the other winding in front.
    const bool culls = c.kind == CmdKind::OpaqueMeshes || c.kind == CmdKind::TransparentMeshes;
    const std::vector<std::uint32_t>& slots = slots_.slots();
    const auto mirrored = [&](int k) { return slots_.mirrors(slots[static_cast<std::size_t>(k)]); };
    const int end = c.first + c.count;
    // Splits the range wherever mirroring changes: plain, plain, mirrored, plain takes three draws
    // of 2, 1 and 1 instances. Without culling the winding does not matter and one draw covers
    // all.
    for (int k = c.first; k < end;) {
        int runEnd = k + 1;
        const bool mirror = culls && mirrored(k);
        if (culls)
            while (runEnd < end && mirrored(runEnd) == mirror) ++runEnd;
        else
            runEnd = end;
        if (mirror) glFrontFace(GL_CCW);
        // A plain instanced draw starts at the first instance the attributes point to, so they are
        // moved to instance k for each run.
        res_.pointInstances(static_cast<std::size_t>(k));
        glDrawElementsInstanced(GL_TRIANGLES, range.indexCount, GL_UNSIGNED_INT, firstIndex, runEnd - k);
        // execute sets the winding only once per frame, so it has to be put back before anything
        // else is drawn.
        if (mirror) glFrontFace(GL_CW);
        ++stats_->drawCalls;
        stats_->triangles += range.indexCount / 3 * (runEnd - k);
        k = runEnd;
    }
}

// --- both -----------------------------------------------------------------------------

void DrawListExecutor::drawMeshes(std::size_t from, std::size_t to) {
    if (!placed_) {
        for (std::size_t k = from; k < to;) {
            const std::size_t end = std::min(joinedEnd(k), to);
            const DrawCmd &a = list_->cmds[k], &z = list_->cmds[end - 1];
            drawInstanced(a.kind, a.mesh, a.first, z.first + z.count - a.first);
            k = end;
        }
        return;
    }
    const std::vector<IndexRange>& ranges = placed_->commandRanges();
    int count = 0;
    // One draw covers all the commands, which relies on their index ranges lying one after another
    // in the placed buffer.
    for (std::size_t k = from; k < to; ++k) count += ranges[k].count;
    drawPlaced(ranges[from].first, count);
}

// Draws the command's quads, each 4 vertices and 6 indices, in their given order, since blending
// depends on it.
void DrawListExecutor::drawFlat(const DrawCmd& c, const Mat4& matrix, bool onTop) {
    if (!flatReady_) {
        flatReady_ = true;
        res_.bindFlatTextures();
    }
    glBindVertexArray(res_.flatVao);
    const std::vector<FlatVertex>& flat = list_->flat;
    // The placed path's shaders do one look each (a pixel samples only the atlas it
    // needs: the software rasterizer pays for every read); the instanced path's one
    // shader does both.
    const bool bothLooks = !placed_ && res_.lookProgram[2] != 0;
    const auto lookOf = [&](int quad) {
        return bothLooks ? 2 : flat[static_cast<std::size_t>(quad) * 4].mode > 0.5f ? 1 : 0;
    };
    const int end = c.first + c.count;
    // A new draw starts whenever the look changes. Looks 0, 0, 1, 0 give three draws of 12, 6 and
    // 6 indices; they are not sorted by look, as that would change what covers what.
    for (int q = c.first; q < end;) {
        const int look = lookOf(q);
        int runEnd = q + 1;
        while (runEnd < end && lookOf(runEnd) == look) ++runEnd;
        use(res_.lookProgram[look]);
        glUniformMatrix4fv(res_.lookU[look].matrix, 1, GL_FALSE, &matrix[0][0]);
        glUniform1f(res_.lookU[look].onTop, onTop ? 1.0f : 0.0f);
        glDrawElements(GL_TRIANGLES, (runEnd - q) * 6, GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<std::size_t>(q) * 6 * sizeof(std::uint32_t)));
        ++stats_->drawCalls;
        q = runEnd;
    }
    stats_->triangles += c.count * 2;
}

void DrawListExecutor::execute(const DrawList& list, int w, int h, RenderStats& stats) {
    list_ = &list;
    stats_ = &stats;
    // Other code may have changed the program since the last frame, so the first use call has to
    // set it again.
    current_ = 0;
    meshUniformsSet_ = flatReady_ = false;
    unflushed_ = 0;
    const FrameView& view = list.view;
    glViewport(0, 0, w, h);
    // glClear obeys the scissor test and the write masks, so these are reset before it; otherwise
    // part of the last frame's colour or depth could remain.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(view.clear.r, view.clear.g, view.clear.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    stats.uploadBytes += res_.uploadAtlases();
    // The instanced path keeps the quads that did not change (the placed path sends a
    // fresh buffer each frame, as the software rasterizer has always had it). Finding
    // them counts as the instanced path's own work (with its few GL calls, a bound).
    if (placed_) {
        stats.uploadBytes += res_.uploadFlat(list);
    } else {
        const double t0 = threadCpuMs();
        stats.uploadBytes += res_.uploadFlat(list, &sentFlat_);
        stats.meshCpuMs += threadCpuMs() - t0;
    }
    if (placed_) beginPlacing(w, h);
    else packInstances();

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // The world is left-handed and the view flips z, so outward faces turn clockwise.
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    glDisable(GL_POLYGON_OFFSET_FILL);
    std::size_t i = 0;
    if (placed_) {
        // A list that opens with opaque meshes gets that run drawn during placing, and the loop
        // below starts after it, so it is not drawn twice.
        if (!list.cmds.empty() && list.cmds[0].kind == CmdKind::OpaqueMeshes) i = runEnd(0);
        drawOpeningWhilePlacing(i);
    }
    while (i < list.cmds.size()) {
        const DrawCmd& c = list.cmds[i];
        std::size_t next = i + 1;
        switch (c.kind) {
            case CmdKind::OpaqueMeshes:
                // Neighbouring mesh commands of one kind share their state.
                next = runEnd(i);
                drawMeshes(i, next);
                break;
            case CmdKind::Sky:
                if (c.count > 0) {
                    // In the opaque state, after the opaque meshes: only the pixels they
                    // left are shaded.
                    glDisable(GL_CULL_FACE);
                    drawMeshes(i, next);
                }
                // This switch to blending without depth writes happens even for a sky with no
                // instances. The shadows, transparent meshes and quads do not set it themselves,
                // so they depend on a Sky command coming before them.
                glDepthMask(GL_FALSE);
                glEnable(GL_BLEND);
                // Colours are expected to be already multiplied by their alpha.
                glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                break;
            case CmdKind::Shadows:
                glDisable(GL_CULL_FACE);
                next = runEnd(i);
                drawMeshes(i, next);
                break;
            case CmdKind::TransparentMeshes:
                glEnable(GL_CULL_FACE);
                next = runEnd(i);
                drawMeshes(i, next);
                break;
            case CmdKind::WorldQuads:
                glDisable(GL_CULL_FACE);
                if (placed_) {
                    // The GL depth test stays enabled for quads that ask for none; the difference
                    // reaches the shader only through its onTop uniform.
                    drawFlat(c, view.viewProj, !c.depthTest);
                } else {
                    next = joinedEnd(i);
                    const DrawCmd& z = list.cmds[next - 1];
                    drawFlat({c.kind, 0, c.first, z.first + z.count - c.first, c.depthTest}, view.viewProj,
                             !c.depthTest);
                }
                break;
            case CmdKind::Interface:
                glDisable(GL_CULL_FACE);
                drawFlat(c, view.interfaceMatrix, true);
                break;
        }
        i = next;
    }
    glBindVertexArray(0);
    // Depth writes and blending are put back for whatever draws next; the remaining state, such as
    // culling and the program, is left as the last command had it.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    // Both point to the caller's objects and are valid only during execute, so the helpers that
    // read them cannot be called outside it.
    list_ = nullptr;
    stats_ = nullptr;
}

}  // namespace engine::gl
