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
    glClientWaitSync(framesDone_[0], GL_SYNC_FLUSH_COMMANDS_BIT, kTimeout);
    glDeleteSync(framesDone_[0]);
    std::copy(framesDone_.begin() + 1, framesDone_.end(), framesDone_.begin());
    --pending_;
}

void FramePacer::frameSubmitted() {
    if (GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0)) framesDone_[pending_++] = fence;
    glFlush();
}

void FramePacer::destroy() {
    for (int i = 0; i < pending_; ++i) glDeleteSync(framesDone_[i]);
    pending_ = 0;
}

void executeDrawList(const DrawList& list, GlResources& res, int w, int h, RenderStats& stats) {
    const FrameView& view = list.view;
    glViewport(0, 0, w, h);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(view.clear.r, view.clear.g, view.clear.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    res.uploadAtlases();
    // With one sample a pixel, triangles between the pixel centres colour nothing.
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    res.beginFrame(list, samples <= 1 ? w : 0, samples <= 1 ? h : 0);

    GLuint current = 0;
    auto use = [&](GLuint p) {
        if (p != current) glUseProgram(p);
        current = p;
    };
    bool meshUniformsSet = false;
    const std::vector<IndexRange>& placed = res.batch().commandRanges();
    // The software rasterizer keeps the set-up and bins of every triangle handed to it
    // until it has drawn them all, which it starts on a flush. A big frame goes to it in
    // parts of about kTrianglesPerFlush: the first part is rasterized while the rest is
    // submitted, and what it holds stays bounded (about 2 MB less for the game's frames
    // of 8,000 to 10,000 triangles). Smaller frames go whole, as a flush has a cost of
    // its own.
    constexpr int kTrianglesPerFlush = 6000;
    int unflushed = 0;
    // Draws `count` placed indices from `first`.
    auto drawPlaced = [&](int first, int count) {
        if (count == 0) return;
        use(res.meshProgram);
        if (!meshUniformsSet) {
            meshUniformsSet = true;
            const MeshUniforms& u = res.meshU;
            glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, &view.viewProj[0][0]);
        }
        glBindVertexArray(res.meshVao);
        glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<std::size_t>(first) * sizeof(std::uint32_t)));
        stats.triangles += count / 3;
        ++stats.drawCalls;
        unflushed += count / 3;
        if (unflushed >= kTrianglesPerFlush) {
            glFlush();
            unflushed = 0;
        }
    };
    // Draws the placed triangles of the commands [from, to): one call, as they lie one
    // after the other in the index list.
    auto drawMeshes = [&](std::size_t from, std::size_t to) {
        int count = 0;
        for (std::size_t k = from; k < to; ++k) count += placed[k].count;
        drawPlaced(placed[from].first, count);
    };
    bool flatReady = false;
    auto drawFlat = [&](const DrawCmd& c, const Mat4& matrix, bool onTop) {
        if (!flatReady) {
            flatReady = true;
            res.bindFlatTextures();
        }
        glBindVertexArray(res.flatVao);
        // Runs of quads of one look, each through its own shader.
        const auto lookOf = [&](int quad) { return list.flat[static_cast<std::size_t>(quad) * 4].mode > 0.5f ? 1 : 0; };
        const int end = c.first + c.count;
        for (int q = c.first; q < end;) {
            const int look = lookOf(q);
            int runEnd = q + 1;
            while (runEnd < end && lookOf(runEnd) == look) ++runEnd;
            use(res.lookProgram[look]);
            glUniformMatrix4fv(res.lookU[look].matrix, 1, GL_FALSE, &matrix[0][0]);
            glUniform1f(res.lookU[look].onTop, onTop ? 1.0f : 0.0f);
            glDrawElements(GL_TRIANGLES, (runEnd - q) * 6, GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(static_cast<std::size_t>(q) * 6 * sizeof(std::uint32_t)));
            ++stats.drawCalls;
            q = runEnd;
        }
        stats.triangles += c.count * 2;
    };

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // The world is left-handed and the view flips z, so outward faces turn clockwise.
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    glDisable(GL_POLYGON_OFFSET_FILL);
    // Neighbouring mesh commands of one kind share their state: one call for the run.
    const auto runEnd = [&](std::size_t i) {
        std::size_t j = i + 1;
        while (j < list.cmds.size() && list.cmds[j].kind == list.cmds[i].kind) ++j;
        return j;
    };
    // The opaque meshes that open the frame are drawn while the rest is still being
    // placed: what has come in is drawn whenever the next piece is not ready yet, so
    // the rasterizer's vertex work here overlaps the placing on the workers.
    std::size_t i = 0;
    if (!list.cmds.empty() && list.cmds[0].kind == CmdKind::OpaqueMeshes) {
        i = runEnd(0);
        int drawn = 0, pending = 0;
        for (bool reachedLimit = false; !reachedLimit;) {
            if (pending > 0 && !res.nextPlaced()) {
                drawPlaced(drawn, pending);
                drawn += pending;
                pending = 0;
            }
            pending += std::max(0, res.placeNext(static_cast<int>(i), &reachedLimit));
        }
        drawPlaced(drawn, pending);
    }
    res.finishFrame();
    while (i < list.cmds.size()) {
        const DrawCmd& c = list.cmds[i];
        std::size_t next = i + 1;
        switch (c.kind) {
            case CmdKind::OpaqueMeshes:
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
                glDepthMask(GL_FALSE);
                glEnable(GL_BLEND);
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
                drawFlat(c, view.viewProj, !c.depthTest);
                break;
            case CmdKind::Interface:
                glDisable(GL_CULL_FACE);
                drawFlat(c, view.interfaceMatrix, true);
                break;
        }
        i = next;
    }
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

}  // namespace engine::gl
