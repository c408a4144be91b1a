#pragma once
// The renderer's last step: walks a draw list's commands with the GL state each needs
// (two states only: opaque meshes and the sky write depth without blending; everything
// after them blends, premultiplied, without writing depth).
#include <epoxy/gl.h>

#include <array>

#include "platform/render/FrameBuilder.h"
#include "platform/render/Renderer.h"
#include "platform/render/gl/GlResources.h"

namespace engine::gl {

// Clears the target, uploads the list and draws it into the bound framebuffer at
// w x h; counts draw calls and triangles into stats.
void executeDrawList(const DrawList& list, GlResources& resources, int w, int h, RenderStats& stats);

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
