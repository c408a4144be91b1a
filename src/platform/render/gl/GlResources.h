#pragma once
// What the renderer keeps on the GL side between frames: the programs and their
// uniforms, the buffers of the meshes (the per-frame placed triangles of the placed
// path; the static meshes, the instance records kept from frame to frame and the
// per-frame record slots of the instanced path),
// the quad buffers, the sprite and glyph textures, and the worker thread that draws the
// common art at start. It holds GL objects only: what goes into the mesh buffers each
// frame is the executor's (GlExecutor.h).
#include <epoxy/gl.h>

#include <array>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/render/DrawLists.h"
#include "platform/render/FontAtlas.h"
#include "platform/render/FrameBuilder.h"
#include "platform/render/MeshData.h"
#include "platform/render/RenderContent.h"
#include "platform/render/gl/GlProgram.h"
#include "platform/render/gl/InstanceSlots.h"

namespace engine::gl {

struct MeshUniforms {
    GLint viewProj = -1;
};

struct InstancedUniforms {
    GLint viewProj = -1, camPos = -1, toSun = -1, sun = -1, ambientSky = -1, ambientGround = -1, rim = -1, fog = -1,
          fogColor = -1, gradient = -1, placements = -1, colors = -1;
};

// The half float nearest to v (round to nearest even; beyond the range: infinity).
std::uint16_t toHalf(float v);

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

    // Programs, buffers and textures. With instanced, also the instanced path's program
    // and the static buffers of the meshes (all of them one after the other, as
    // buildMeshRanges gives them). The programs are handed to the driver here and
    // checked by finishPrograms, which must come before the first draw.
    void init(bool instanced = false, const std::vector<MeshVertex>* meshVertices = nullptr,
              const std::vector<std::uint32_t>* meshIndices = nullptr);
    // Waits for the programs to compile and link, and finds their uniforms; false with
    // the reason in error. Once done, true at once.
    bool finishPrograms(std::string& error);
    // Draws each shader and state the frames use once, with nothing visible, so the
    // driver builds its variants now rather than in the first frame.
    void warmUp();
    // Waits for the start-up art (before anything else reads the atlases).
    void finishArt();
    // A page has no thread for the start-up art: the frames draw what they show as they
    // need it, and after each frame but the first the rest is drawn for up to budgetMs,
    // so the first frame waits for none of it. (Elsewhere: nothing to do.)
    void drawStartArtAfterFrame(double budgetMs);
    // Frees the GL objects (the context must be current).
    void destroy();

    // Sends the atlas pictures drawn since the last upload; returns the bytes sent.
    long long uploadAtlases();
    // Sends the frame's flat quads (with quad indices enough for them); returns the bytes.
    // With kept (the copy of what was sent last, as changedRuns keeps it), the buffer
    // keeps its storage and only the quads that changed go.
    long long uploadFlat(const DrawList& list, std::vector<std::uint8_t>* kept = nullptr);
    // Storage of at least these sizes for the placed triangles (bound to meshVao), or
    // for the record slots of that many instances: buffers that keep their storage, as
    // a fresh one each frame would be a fresh allocation for the driver, its pages
    // faulted in again.
    void reservePlaced(std::size_t vertexBytes, std::size_t indexBytes);
    void reserveInstances(std::size_t instances);
    // Record textures with room for at least this many slots; true when they were made
    // anew (what they held is gone).
    bool reserveRecords(std::size_t slots);
    // Sends the frame's record slots (instanceVbo, reserved), only the bytes that changed
    // against kept.
    long long sendSlots(const std::vector<std::uint32_t>& slots, std::vector<std::uint8_t>& kept);
    // Sends the records of count slots from firstSlot, all in one row of the textures.
    // A record is 72 bytes: the three rows of the instance's placement (12 floats, into
    // the float texture), then its colour at the bottom and at the top of the mesh and
    // its emission (w: 0 lit, 1 unlit, 2 the sky) as 12 half floats (into the other).
    // Returns the bytes sent.
    long long sendRecords(std::uint32_t firstSlot, int count, const float* rows, const std::uint16_t* colors);
    // The record textures on texture units 2 and 3.
    void bindRecords();
    // Points the slot attribute of instancedVao (bound) at the slot of firstInstance:
    // GL 3.3 and WebGL2 draw instances from 0 only.
    void pointInstances(std::size_t firstInstance);
    static constexpr int kRecordsPerRow = 256;  // as the instanced mesh shader reads them
    // The sprite atlas on texture unit 0, the glyph atlas on unit 1.
    void bindFlatTextures();

    FontAtlas& font() { return *font_; }
    SpriteAtlas& sprites() { return sprites_; }

    GLuint meshProgram = 0;
    MeshUniforms meshU;
    GLuint instancedProgram = 0;  // 0 on the placed path
    InstancedUniforms instancedU;
    // Flat quads of one look: [0] sprites, [1] text; [2] both (the instanced path's).
    std::array<GLuint, 3> lookProgram{};
    std::array<FlatUniforms, 3> lookU{};
    GLuint meshVao = 0, flatVao = 0;
    // The placed triangles (meshVao's buffers).
    GLuint placedVbo = 0, placedIbo = 0;
    // The instanced path's static meshes and the frame's record slots (instancedVao;
    // the slot attribute 3 is pointed at each draw's first instance).
    GLuint instancedVao = 0, instanceVbo = 0;
    // How finely the rasterizer places triangle corners (at least 4 bits).
    int subpixelBits = 4;

private:
    void ensureQuadIndices(int quads);

    std::unique_ptr<FontAtlas> font_;
    SpriteAtlas sprites_;
    std::vector<std::uint8_t> halfSlot_, quarterSlot_;  // smaller levels of an uploaded slot
    std::thread artWorker_;
    bool startArtReleased_ = false;
    StartArt artLeft_;  // a page's start-up art still to draw, and how far it is drawn
    std::size_t spritesDrawn_ = 0, glyphsDrawn_ = 0;
    bool firstFrameDrawn_ = false;
    bool programsChecked_ = false;
    // The programs as started, until finishPrograms: mesh, instanced mesh, flat,
    // sprites, text.
    std::array<gl::StartedProgram, 5> started_{};

    std::size_t placedVboBytes_ = 0, placedIboBytes_ = 0, instanceBytes_ = 0, flatBytes_ = 0;  // their storage
    std::vector<ByteRun> runs_;
    GLuint placementTexture_ = 0, colorTexture_ = 0;
    int recordRows_ = 0;  // rows of kRecordsPerRow records the textures have
    GLuint staticVbo_ = 0, staticIbo_ = 0;
    GLuint flatVbo_ = 0, quadIbo_ = 0;
    int quadIboCapacity_ = 0;
    GLuint spriteTexture_ = 0, glyphTexture_ = 0;
};

}  // namespace engine::gl
