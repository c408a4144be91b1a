#include "platform/render/gl/GlResources.h"

#include <algorithm>
#include <cstddef>

#include <malloc.h>

#include "platform/render/MeshData.h"
#include "platform/render/RenderContent.h"
#include "platform/render/gl/GlProgram.h"
#include "platform/render/gl/Shaders.h"

namespace engine::gl {

GlResources::GlResources(std::unique_ptr<FontAtlas> font) : font_(std::move(font)) {
    // The sprites and glyphs nearly every frame of the game needs, drawn while the
    // shaders compile.
    auto draw = [this, art = startArt()] {
        for (const std::string& name : art.sprites) sprites_.get(name);
        for (char32_t c : art.glyphs) {
            font_->glyph(c, false);
            font_->glyph(c, true);
        }
    };
#ifdef __EMSCRIPTEN__
    draw();  // a page has no threads
#else
    artWorker_ = std::thread(std::move(draw));
#endif
}

GlResources::~GlResources() { finishArt(); }

void GlResources::finishArt() {
    if (artWorker_.joinable()) artWorker_.join();
}

void GlResources::bindFlatTextures() {
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, glyphTexture_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, spriteTexture_);
}

void GlResources::beginFrame(const DrawList& list, int pixelWidth, int pixelHeight) {
    ensureQuadIndices(list.quadCount() + 1);
    batch_.begin(list, list.view.skySoftness, pixelWidth, pixelHeight, subpixelBits_);
    sentVertices_ = sentIndices_ = 0;
    // Room for every triangle the frame could place, so that each piece goes straight
    // to its place. Into buffers that keep their storage: a fresh one each frame would
    // be a fresh allocation for the driver, its pages faulted in again every frame. (The
    // rasterizer is done with a frame's vertices once its draw calls return.)
    glBindVertexArray(meshVao);
    auto reserve = [](GLenum target, std::size_t bytes, std::size_t& capacity) {
        if (bytes <= capacity) return;
        capacity = std::max(bytes, capacity * 2);
        glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    };
    glBindBuffer(GL_ARRAY_BUFFER, meshVbo_);
    reserve(GL_ARRAY_BUFFER, batch_.vertexBound() * sizeof(WorldVertex), meshVboBytes_);
    reserve(GL_ELEMENT_ARRAY_BUFFER, batch_.indexBound() * sizeof(std::uint32_t), meshIboBytes_);
    glBindVertexArray(0);
    if (!list.flat.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, flatVbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.flat.size() * sizeof(FlatVertex)), list.flat.data(),
                     GL_STREAM_DRAW);
    }
}

int GlResources::placeNext(int commandLimit, bool* reachedLimit) {
    const int count = batch_.next(commandLimit);
    const std::vector<WorldVertex>& vertices = batch_.lastVertices();
    const std::vector<std::uint32_t>& indices = batch_.lastIndices();
    if (count < 0) {
        if (reachedLimit) *reachedLimit = true;
        return count;
    }
    if (reachedLimit) *reachedLimit = static_cast<std::size_t>(count) < indices.size();
    if (!vertices.empty() || !indices.empty()) {
        glBindVertexArray(meshVao);
        glBindBuffer(GL_ARRAY_BUFFER, meshVbo_);
        if (!vertices.empty())
            glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(sentVertices_ * sizeof(WorldVertex)),
                            static_cast<GLsizeiptr>(vertices.size() * sizeof(WorldVertex)), vertices.data());
        if (!indices.empty())
            glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(sentIndices_ * sizeof(std::uint32_t)),
                            static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data());
        glBindVertexArray(0);
        sentVertices_ += vertices.size();
        sentIndices_ += indices.size();
    }
    return count;
}

void GlResources::finishFrame() {
    while (placeNext(0) >= 0) {
    }
}

void GlResources::destroy() {
    finishArt();
    GLuint programs[] = {meshProgram, lookProgram[0], lookProgram[1]};
    for (GLuint p : programs)
        if (p) glDeleteProgram(p);
    GLuint buffers[] = {meshVbo_, meshIbo_, flatVbo_, quadIbo_};
    glDeleteBuffers(4, buffers);
    GLuint vaos[] = {meshVao, flatVao};
    glDeleteVertexArrays(2, vaos);
    GLuint textures[] = {spriteTexture_, glyphTexture_};
    glDeleteTextures(2, textures);
    meshProgram = meshVao = flatVao = 0;
    lookProgram = {};
}

bool GlResources::init(std::string& error) {
    using namespace gl::shaders;
    meshProgram = gl::buildProgram(kMeshVertex, kColorFragment, "mesh", error);
    if (!meshProgram) return false;
    lookProgram[0] = gl::buildProgram(kFlatVertex, kSpriteFragment, "sprites", error);
    if (!lookProgram[0]) return false;
    lookProgram[1] = gl::buildProgram(kFlatVertex, kTextFragment, "text", error);
    if (!lookProgram[1]) return false;
    // These two are all the renderer ever compiles: the driver may drop its compiler's
    // tables now (several megabytes on Mesa; made again should anything compile later).
    if (epoxy_gl_version() >= 41 || epoxy_has_gl_extension("GL_ARB_ES2_compatibility")) glReleaseShaderCompiler();

    // How finely the rasterizer places triangle corners (at least 4 bits).
    GLint subpixelBits = 0;
    glGetIntegerv(GL_SUBPIXEL_BITS, &subpixelBits);
    subpixelBits_ = subpixelBits > 0 ? subpixelBits : 4;

    auto loc = [](GLuint p, const char* n) { return glGetUniformLocation(p, n); };
    meshU = {loc(meshProgram, "uViewProj")};
    for (int k = 0; k < 2; ++k) {
        lookU[k] = {loc(lookProgram[k], "uMatrix"), loc(lookProgram[k], "uSprites"), loc(lookProgram[k], "uGlyphs"),
                    loc(lookProgram[k], "uOnTop")};
        glUseProgram(lookProgram[k]);
        if (lookU[k].sprites >= 0) glUniform1i(lookU[k].sprites, 0);
        if (lookU[k].glyphs >= 0) glUniform1i(lookU[k].glyphs, 1);
    }
    glUseProgram(0);

    // The frame's placed mesh triangles: one vertex and one index buffer, refilled
    // every frame.
    glGenVertexArrays(1, &meshVao);
    glBindVertexArray(meshVao);
    glGenBuffers(1, &meshVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, meshVbo_);
    const auto ws = static_cast<GLsizei>(sizeof(WorldVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, ws, reinterpret_cast<void*>(offsetof(WorldVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, ws, reinterpret_cast<void*>(offsetof(WorldVertex, color)));
    glGenBuffers(1, &meshIbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, meshIbo_);

    glGenBuffers(1, &quadIbo_);
    glGenVertexArrays(1, &flatVao);
    glBindVertexArray(flatVao);
    glGenBuffers(1, &flatVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, flatVbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo_);
    const auto fs = static_cast<GLsizei>(sizeof(FlatVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, fs, reinterpret_cast<void*>(offsetof(FlatVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, fs, reinterpret_cast<void*>(offsetof(FlatVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, fs, reinterpret_cast<void*>(offsetof(FlatVertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, fs, reinterpret_cast<void*>(offsetof(FlatVertex, outline)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, fs, reinterpret_cast<void*>(offsetof(FlatVertex, edge)));

    glBindVertexArray(0);
    ensureQuadIndices(1024);

    // Sprites: mipmapped colour. Glyphs: one channel of distance, no smaller levels
    // (the distance field stays smooth when minified).
    GLuint textures[2];
    glGenTextures(2, textures);
    spriteTexture_ = textures[0];
    glyphTexture_ = textures[1];
    glBindTexture(GL_TEXTURE_2D, spriteTexture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, kSpriteLevels - 1);
    glBindTexture(GL_TEXTURE_2D, glyphTexture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // Storage now, so the shaders warm up with the textures they will sample, cleared
    // to zero; the atlases then send only what they draw.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    std::vector<std::uint8_t> zeros(static_cast<std::size_t>(kSpriteAtlasWidth) * 4 * 16, 0);
    auto clearLevel = [&](int level, int width, int height, GLenum format, int bytesPerPixel) {
        const int rows = static_cast<int>(zeros.size()) / (width * bytesPerPixel);
        for (int y = 0; y < height; y += rows)
            glTexSubImage2D(GL_TEXTURE_2D, level, 0, y, width, std::min(rows, height - y), format, GL_UNSIGNED_BYTE,
                            zeros.data());
    };
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, FontAtlas::kAtlasWidth, FontAtlas::kAtlasHeight, 0, GL_RED, GL_UNSIGNED_BYTE,
                 nullptr);
    clearLevel(0, FontAtlas::kAtlasWidth, FontAtlas::kAtlasHeight, GL_RED, 1);
    glBindTexture(GL_TEXTURE_2D, spriteTexture_);
    for (int level = 0; level < kSpriteLevels; ++level) {
        const int w = kSpriteAtlasWidth >> level, h = kSpriteAtlasHeight >> level;
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        clearLevel(level, w, h, GL_RGBA, 4);
    }

    GLenum glError = glGetError();
    if (glError != GL_NO_ERROR) {
        error = "OpenGL error " + std::to_string(glError) + " while setting up the renderer";
        return false;
    }
    return true;
}

void GlResources::ensureQuadIndices(int quads) {
    if (quads <= quadIboCapacity_) return;
    int capacity = std::max(quads, quadIboCapacity_ * 2);
    std::vector<std::uint32_t> idx(static_cast<std::size_t>(capacity) * 6);
    for (int q = 0; q < capacity; ++q) {
        auto v = static_cast<std::uint32_t>(q * 4);
        std::uint32_t* p = &idx[static_cast<std::size_t>(q) * 6];
        p[0] = v; p[1] = v + 1; p[2] = v + 2; p[3] = v; p[4] = v + 2; p[5] = v + 3;
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(std::uint32_t)), idx.data(),
                 GL_STATIC_DRAW);
    quadIboCapacity_ = capacity;
}

void GlResources::uploadAtlases() {
    if (!sprites_.dirty() && !font_->dirty()) return;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (sprites_.dirty()) {
        glBindTexture(GL_TEXTURE_2D, spriteTexture_);
        for (const SpriteSlotImage& slot : sprites_.pending()) {
            glTexSubImage2D(GL_TEXTURE_2D, 0, slot.x, slot.y, kSpriteSlot, kSpriteSlot, GL_RGBA, GL_UNSIGNED_BYTE,
                            slot.rgba.data());
            const std::uint8_t* level = slot.rgba.data();
            int size = kSpriteSlot;
            for (int l = 1; l < kSpriteLevels; ++l) {
                std::vector<std::uint8_t>& out = (l % 2) ? halfSlot_ : quarterSlot_;
                halveRgba(level, size, size, out);
                size /= 2;
                glTexSubImage2D(GL_TEXTURE_2D, l, slot.x >> l, slot.y >> l, size, size, GL_RGBA, GL_UNSIGNED_BYTE,
                                out.data());
                level = out.data();
            }
        }
        sprites_.markClean();
    }
    if (font_->dirty()) {
        glBindTexture(GL_TEXTURE_2D, glyphTexture_);
        for (const GlyphCell& cell : font_->pending())
            glTexSubImage2D(GL_TEXTURE_2D, 0, cell.x, cell.y, cell.width, cell.height, GL_RED, GL_UNSIGNED_BYTE,
                            cell.pixels.data());
        font_->markClean();
    }
    if (!startArtReleased_) {
        // The start-up art was drawn on the worker thread, in that thread's own heap: its
        // scratch and the pictures just sent are free now, but the few long-lived
        // entries the worker also made keep that heap from shrinking by itself, and no
        // other thread allocates there. Give its free pages back once.
        startArtReleased_ = true;
        malloc_trim(0);
    }
}

// Draws each shader and state the frames use once, with nothing visible, so the driver
// builds its variants now (while the worker draws the art) rather than in the first frame.
void GlResources::warmUp() {
    static const WorldVertex zero[3] = {};
    static const std::uint32_t triangle[3] = {0, 1, 2};
    glBindVertexArray(meshVao);
    glBindBuffer(GL_ARRAY_BUFFER, meshVbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof(zero), zero, GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(triangle), triangle, GL_STREAM_DRAW);
    meshVboBytes_ = sizeof(zero);
    meshIboBytes_ = sizeof(triangle);
    FlatVertex none[4] = {};
    glBindBuffer(GL_ARRAY_BUFFER, flatVbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof(none), none, GL_STREAM_DRAW);
    Mat4 identity(1.0f);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glUseProgram(meshProgram);
    glUniformMatrix4fv(meshU.viewProj, 1, GL_FALSE, &identity[0][0]);
    glBindVertexArray(meshVao);
    auto drawBox = [&] { glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_INT, nullptr); };
    drawBox();
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(meshProgram);
    glBindVertexArray(meshVao);
    drawBox();
    bindFlatTextures();
    glBindVertexArray(flatVao);
    for (int k = 0; k < 2; ++k) {
        glUseProgram(lookProgram[k]);
        glUniformMatrix4fv(lookU[k].matrix, 1, GL_FALSE, &identity[0][0]);
        glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
    }
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}


}  // namespace engine::gl
