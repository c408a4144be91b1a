#pragma once
// What the renderer keeps on the GL side between frames: the two programs and their
// uniforms, the shared mesh buffers, the per-frame instance and quad buffers, the
// sprite and glyph textures, and the worker thread that draws the common art at start.
#include <epoxy/gl.h>

#include <array>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/render/DrawLists.h"
#include "platform/render/FontAtlas.h"
#include "platform/render/FrameBuilder.h"

namespace engine::gl {

struct MeshUniforms {
    GLint viewProj = -1, camPos = -1, toSun = -1, sun = -1, ambSky = -1, ambGround = -1, rim = -1, grad = -1,
          fog = -1, fogColor = -1;
};

struct FlatUniforms {
    GLint matrix = -1, sprites = -1, glyphs = -1, onTop = -1;
};

class GlResources {
public:
    // Takes the font; starts drawing the common sprites and glyphs on a worker thread.
    explicit GlResources(std::unique_ptr<FontAtlas> font);
    ~GlResources();
    GlResources(const GlResources&) = delete;
    GlResources& operator=(const GlResources&) = delete;

    // Programs, buffers and textures; false with the reason in error.
    bool init(std::string& error);
    // Draws each shader and state the frames use once, with nothing visible, so the
    // driver builds its variants now rather than in the first frame.
    void warmUp();
    // Waits for the start-up art (before anything else reads the atlases).
    void finishArt();
    // Frees the GL objects (the context must be current).
    void destroy();

    // Sends the atlas pictures drawn since the last upload, and the frame's lists.
    void uploadAtlases();
    void uploadFrame(const DrawList& list);

    // Points the instance attributes at the instance `first` of the instance buffer.
    void setInstanceAttributes(int first);
    // The sprite atlas on texture unit 0, the glyph atlas on unit 1.
    void bindFlatTextures();

    FontAtlas& font() { return *font_; }
    SpriteAtlas& sprites() { return sprites_; }
    const MeshRanges& meshes() const { return ranges_; }

    GLuint meshProgram = 0;
    MeshUniforms meshU;
    // Flat quads of one look: [0] sprites, [1] text.
    std::array<GLuint, 2> lookProgram{};
    std::array<FlatUniforms, 2> lookU{};
    GLuint meshVao = 0, flatVao = 0;

private:
    void ensureQuadIndices(int quads);

    std::unique_ptr<FontAtlas> font_;
    SpriteAtlas sprites_;
    MeshRanges ranges_{};
    std::vector<std::uint8_t> halfSlot_, quarterSlot_;  // smaller levels of an uploaded slot
    std::thread artWorker_;
    bool startArtReleased_ = false;

    GLuint meshVbo_ = 0, meshIbo_ = 0, instanceVbo_ = 0;
    GLuint flatVbo_ = 0, quadIbo_ = 0;
    int quadIboCapacity_ = 0;
    GLuint spriteTexture_ = 0, glyphTexture_ = 0;
};

}  // namespace engine::gl
