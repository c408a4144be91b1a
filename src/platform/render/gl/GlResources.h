#pragma once
// What the renderer keeps on the GL side between frames: the programs and their
// uniforms, the built-in meshes with the per-frame buffers of their placed triangles
// (MeshBatch), the quad buffers, the sprite and glyph textures, and the worker thread
// that draws the common art at start.
#include <epoxy/gl.h>

#include <array>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/render/DrawLists.h"
#include "platform/render/FontAtlas.h"
#include "platform/render/FrameBuilder.h"
#include "platform/render/MeshBatch.h"

namespace engine::gl {

struct MeshUniforms {
    GLint viewProj = -1;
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

    // Sends the atlas pictures drawn since the last upload.
    void uploadAtlases();
    // Sends the frame's flat quads and starts placing its mesh commands as triangles
    // (pixelWidth and pixelHeight as for MeshBatch::build). placeNext() sends the next
    // placed piece (MeshBatch::next: the count of its indices before commandLimit, -1
    // when all are in; reachedLimit: the piece held commands from commandLimit on, or
    // none was left); finishFrame() sends the rest, after which batch().commandRanges()
    // says where every command's triangles are.
    void beginFrame(const DrawList& list, int pixelWidth, int pixelHeight);
    int placeNext(int commandLimit, bool* reachedLimit = nullptr);
    bool nextPlaced() { return batch_.nextReady(); }
    void finishFrame();
    const MeshBatch& batch() const { return batch_; }
    // The sprite atlas on texture unit 0, the glyph atlas on unit 1.
    void bindFlatTextures();

    FontAtlas& font() { return *font_; }
    SpriteAtlas& sprites() { return sprites_; }
    const MeshRanges& meshes() const { return batch_.ranges(); }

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
    MeshBatch batch_;
    std::vector<std::uint8_t> halfSlot_, quarterSlot_;  // smaller levels of an uploaded slot
    std::thread artWorker_;
    int subpixelBits_ = 4;
    bool startArtReleased_ = false;

    GLuint meshVbo_ = 0, meshIbo_ = 0;
    std::size_t meshVboBytes_ = 0, meshIboBytes_ = 0;  // their storage
    std::size_t sentVertices_ = 0, sentIndices_ = 0;    // of this frame's placed triangles
    GLuint flatVbo_ = 0, quadIbo_ = 0;
    int quadIboCapacity_ = 0;
    GLuint spriteTexture_ = 0, glyphTexture_ = 0;
};

}  // namespace engine::gl
