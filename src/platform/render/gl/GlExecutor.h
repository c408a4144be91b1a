#pragma once
// The renderer's last step: walks a draw list's commands with the GL state each needs
// (two states only: opaque meshes and the sky write depth without blending; everything
// after them blends, premultiplied, without writing depth). The meshes go one of two
// ways (see SoftwareRaster.h): placed by the game in a MeshBatch the placed path owns
// and hands over, or drawn instanced from the static mesh buffers.
#include <epoxy/gl.h>

#include <array>
#include <cstddef>
#include <vector>

#include "platform/render/FrameBuilder.h"
#include "platform/render/MeshBatch.h"
#include "platform/render/Renderer.h"
#include "platform/render/gl/GlResources.h"
#include "platform/render/gl/InstanceSlots.h"

namespace engine::gl {

class DrawListExecutor {
public:
    // placed: the placed path's batch (nullptr: the instanced path, which needs the
    // resources' instanced program and buffers). meshes: where each mesh lies in the
    // static buffers (the instanced path's gradient spans).
    DrawListExecutor(GlResources& resources, const MeshRanges& meshes, MeshBatch* placed);

    // Clears the target, uploads the list and draws it into the bound framebuffer at
    // w x h; counts draw calls, triangles, bytes sent and the mesh work into stats.
    void execute(const DrawList& list, int w, int h, RenderStats& stats);
    // The next frame goes to another framebuffer: its sample count is asked again. (It
    // is asked once a target, not every frame: in a page each question of GL waits on
    // the browser's GPU process.)
    // samples: the new target's samples a pixel when known, else -1 (asked at its first draw).
    void targetChanged(int samples = -1) { targetSamples_ = samples; }

private:
    void use(GLuint program);
    // The placed path: starts placing the frame, sends on the next piece (the count of
    // its indices before commandLimit, -1 when all are in; reachedLimit: the piece held
    // commands from commandLimit on, or none was left), and draws `count` placed
    // indices from `first`.
    void beginPlacing(int w, int h);
    int sendNext(int commandLimit, bool* reachedLimit);
    void drawPlaced(int first, int count);
    // The opening opaque meshes, [0, end), drawn piece by piece as they are placed, so
    // that the rasterizer's vertex work here overlaps the placing on the workers; then
    // the rest of the frame is placed and sent.
    void drawOpeningWhilePlacing(std::size_t end);
    // The instanced path: the records that changed since they were last sent, and the
    // frame's record slots.
    void packInstances();
    // The instances [first, first + count) of one mesh slot, in one draw per run of
    // mirrored or unmirrored placements (where the pass culls).
    void drawInstanced(CmdKind kind, int mesh, int first, int count);
    // The mesh commands [from, to), of one state: on the placed path one call, as their
    // triangles lie one after the other.
    void drawMeshes(std::size_t from, std::size_t to);
    // Flat quads in runs of one look, each through its own shader.
    void drawFlat(const DrawCmd& c, const Mat4& matrix, bool onTop);
    // The instanced path: the end of the run of commands from i that draw as one: of one
    // kind (and mesh, or depth test), each starting where the one before it ends. (One
    // draw keeps their order, as its instances and quads are drawn in order.)
    std::size_t joinedEnd(std::size_t i) const;
    // The end of the run of commands of one kind from i.
    std::size_t runEnd(std::size_t i) const;

    GlResources& res_;
    const MeshRanges& meshes_;
    MeshBatch* placed_;

    // This frame's.
    const DrawList* list_ = nullptr;
    RenderStats* stats_ = nullptr;
    GLuint current_ = 0;
    bool meshUniformsSet_ = false, flatReady_ = false;
    int unflushed_ = 0;
    int targetSamples_ = -1;  // the bound framebuffer's samples a pixel, -1: not asked yet
    std::size_t sentVertices_ = 0, sentIndices_ = 0;  // placed triangles sent so far
    InstanceSlots slots_;                             // the records the GL side holds
    std::vector<float> sendRows_;                     // the records going out: rows,
    std::vector<std::uint16_t> sendColors_;           // colours
    std::vector<std::uint8_t> sentSlots_, sentFlat_;  // what the GL side holds of them
};

// Fences set after each frame's commands, oldest first. A frame waits for the oldest
// before its own GL work once kFramesInFlight are pending, so the driver never holds
// more than that many frames. (A window's buffer swap paces the frames on most drivers;
// an offscreen one does not, and the software rasterizer would then queue frame after
// frame, each with all its binned triangles.)
class FramePacer {
public:
    static constexpr int kFramesInFlight = 2;
    void waitForOldest();
    void frameSubmitted();
    void destroy();

private:
    std::array<GLsync, kFramesInFlight> framesDone_{};
    int pending_ = 0;
};

}  // namespace engine::gl
