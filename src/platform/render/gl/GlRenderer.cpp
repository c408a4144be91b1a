// The OpenGL side of the renderer: collects what the scene shows into reusable lists,
// uploads them once per frame and draws them with few state changes (instanced meshes
// per primitive kind, one buffer for all text, sprite and particle quads).
#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

#include <malloc.h>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawLists.h"
#include "platform/render/FontAtlas.h"
#include "platform/render/InterfaceDraw.h"
#include "platform/render/MeshData.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderRegistry.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/ShadowCaster.h"
#include "platform/render/Shatter.h"
#include "platform/render/TextLabel.h"
#include "platform/render/gl/GlProgram.h"
#include "platform/render/gl/Shaders.h"
#include "platform/ui/UILayout.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace engine {

namespace {

struct MeshInstance {
    Mat4 model;
    Vec4 color;
    Vec4 emission;  // w: 1 when unlit
    Vec4 top;       // colour at the top of the mesh (= color without a gradient)
};

enum class CmdKind { OpaqueMeshes, Sky, Shadows, TransparentMeshes, WorldText, Interface };

struct DrawCmd {
    CmdKind kind;
    int mesh = 0;
    int first = 0;   // instance, or quad
    int count = 0;
    bool depthTest = true;
};

enum class ItemKind { Mesh, Label, Particles };

struct TransparentItem {
    int order;
    float distance;
    ItemKind kind;
    int mesh;
    int index;  // into transparentInstances, the label list or the particle list
    int sequence = 0;
};

// An opaque mesh to draw: sorted by mesh slot, then front to back.
struct OpaqueItem {
    int slot;
    float distance;
    int index;  // into opaqueInstances
};

struct MeshRange {
    int firstIndex = 0;
    int indexCount = 0;
    Vec3 lo{0}, hi{0};  // local bounding box
    float minY = 0, maxY = 0;
    Vec3 centre{0};
    float radius = 1;
};

// A conservative bound of what a draw covers on screen, in normalised device coordinates.
struct ScreenRect {
    float x0 = std::numeric_limits<float>::infinity(), y0 = std::numeric_limits<float>::infinity();
    float x1 = -std::numeric_limits<float>::infinity(), y1 = -std::numeric_limits<float>::infinity();

    // Adds a point in clip coordinates; one at or behind the eye's plane could land
    // anywhere, so it makes the rectangle the whole screen.
    void add(const Vec4& clip) {
        if (!(clip.w > 1e-5f) || !std::isfinite(clip.x + clip.y)) {
            x0 = y0 = -std::numeric_limits<float>::infinity();
            x1 = y1 = std::numeric_limits<float>::infinity();
            return;
        }
        float x = clip.x / clip.w, y = clip.y / clip.w;
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    }
    void add(const ScreenRect& r) {
        x0 = std::min(x0, r.x0);
        y0 = std::min(y0, r.y0);
        x1 = std::max(x1, r.x1);
        y1 = std::max(y1, r.y1);
    }
    // Overlap with a margin (a couple of pixels), so that pixels on a shared edge count.
    bool overlaps(const ScreenRect& r, float marginX, float marginY) const {
        return x0 - marginX < r.x1 && r.x0 - marginX < x1 && y0 - marginY < r.y1 && r.y0 - marginY < y1;
    }
};

// A transparent draw with what it covers, and the group it is drawn in.
struct TransparentCmd {
    DrawCmd cmd;
    ScreenRect rect;
    int next = -1;  // the next command of its group
};

// Transparent draws of one shader, drawn one after the other.
struct TransparentGroup {
    bool flat;  // world text and particles (else meshes)
    ScreenRect rect;
    int first, last;  // commands
};

Vec4 materialColor(const Material* m) { return m ? m->color : Vec4(0.82f, 0.82f, 0.85f, 1); }

bool finiteMatrix(const Mat4& m) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (!std::isfinite(m[c][r])) return false;
    return true;
}


}  // namespace

// Text and sprites that nearly every frame of the game needs, drawn ahead on a worker
// thread while the shaders compile.
constexpr const char* kCommonSprites[] = {"panel", "button", "round", "coin", "ad", "glow", "gear",
                                          "hand", "finger", "clock", "arrow", "~particle"};
constexpr const char32_t* kCommonGlyphs =
    U" 0123456789+-X\u00F7,.:%/!?ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

struct Renderer::Impl {
    std::unique_ptr<FontAtlas> font;
    SpriteAtlas sprites;
    std::vector<std::uint8_t> halfSlot, quarterSlot;  // smaller levels of an uploaded slot
    std::thread artWorker;
    bool startArtReleased = false;

    GLuint meshProgram = 0, flatProgram = 0;
    struct {
        GLint viewProj, camPos, toSun, sun, ambSky, ambGround, rim, grad, fog, fogColor;
    } meshU{};
    GLint flatMatrix = -1, flatSprites = -1, flatGlyphs = -1, flatOnTop = -1;

    GLuint meshVao = 0, meshVbo = 0, meshIbo = 0, instanceVbo = 0;
    GLuint flatVao = 0, flatVbo = 0, quadIbo = 0;
    int quadIboCapacity = 0;
    GLuint spriteTexture = 0, glyphTexture = 0;
    // Mesh slots: kind * kMeshDetailCount + detail.
    static constexpr int kSlots = kMeshKindCount * kMeshDetailCount;
    std::array<MeshRange, kSlots> ranges{};

    // Offscreen target (screenshots): multisampled scene, resolved for reading.
    GLuint fbo = 0, fboColor = 0, fboDepth = 0, resolveFbo = 0, resolveColor = 0;
    int fboW = 0, fboH = 0;

    // Per-frame lists, kept between frames so drawing does not allocate.
    std::vector<OpaqueItem> opaque;
    std::vector<MeshInstance> opaqueInstances;
    std::vector<MeshInstance> transparentInstances;
    std::vector<TransparentItem> transparent;
    std::vector<MeshInstance> instances;
    std::vector<MeshInstance> shadowInstances;
    std::vector<const TextLabel*> labels;
    std::vector<const ParticleSystem*> particleSystems;
    std::vector<FlatVertex> flat;
    std::vector<DrawCmd> cmds;
    std::vector<TransparentCmd> transparentCmds;
    std::vector<TransparentGroup> transparentGroups;
    std::u32string decoded;
    InterfaceScratch interfaceScratch;
    std::array<Vec4, 6> frustum{};
    // Fences set after each frame's commands, oldest first. A frame waits for the oldest
    // before its own GL work once kFramesInFlight are pending, so the driver never holds
    // more than that many frames. (A window's buffer swap paces the frames on most
    // drivers; an offscreen one does not, and the software rasterizer would then queue
    // frame after frame, each with all its binned triangles.)
    static constexpr int kFramesInFlight = 2;
    std::array<GLsync, kFramesInFlight> framesDone{};
    int framesPending = 0;

    bool init(std::string& error);
    void warmUp();
    void bindFlatTextures() {
        glUniform1i(flatSprites, 0);
        glUniform1i(flatGlyphs, 1);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, glyphTexture);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, spriteTexture);
    }
    void startArt();
    void finishArt() {
        if (artWorker.joinable()) artWorker.join();
    }
    void destroy();
    void ensureQuadIndices(int quads);
    void uploadAtlas();
    bool ensureOffscreen(int w, int h);
    void draw(Scene& scene, int w, int h, bool drawInterface, RenderStats& stats);
    void waitForOldestFrame();
    bool visible(const Vec3& centre, float radius) const;
    void setInstanceAttributes(int firstInstance);
    void groupTransparent(int w, int h);
    ScreenRect flatRect(int firstQuad, int quads, const Mat4& viewProj) const;
};

// --- set-up ---------------------------------------------------------------------------

bool Renderer::Impl::init(std::string& error) {
    using namespace gl::shaders;
    meshProgram = gl::buildProgram(kMeshVertex, kColorFragment, "mesh", error);
    if (!meshProgram) return false;
    flatProgram = gl::buildProgram(kFlatVertex, kFlatFragment, "interface", error);
    if (!flatProgram) return false;
    // These two are all the renderer ever compiles: the driver may drop its compiler's
    // tables now (several megabytes on Mesa; made again should anything compile later).
    if (epoxy_gl_version() >= 41 || epoxy_has_gl_extension("GL_ARB_ES2_compatibility")) glReleaseShaderCompiler();

    auto loc = [](GLuint p, const char* n) { return glGetUniformLocation(p, n); };
    meshU = {loc(meshProgram, "uViewProj"), loc(meshProgram, "uCamPos"),   loc(meshProgram, "uToSun"),
             loc(meshProgram, "uSun"),      loc(meshProgram, "uAmbSky"),   loc(meshProgram, "uAmbGround"),
             loc(meshProgram, "uRim"),      loc(meshProgram, "uGrad"),     loc(meshProgram, "uFog"),
             loc(meshProgram, "uFogColor")};
    flatMatrix = loc(flatProgram, "uMatrix");
    flatSprites = loc(flatProgram, "uSprites");
    flatGlyphs = loc(flatProgram, "uGlyphs");
    flatOnTop = loc(flatProgram, "uOnTop");

    // All built-in meshes in one vertex and one index buffer.
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;
    for (int slot = 0; slot < kSlots; ++slot) {
        MeshData m = buildMesh(slot / kMeshDetailCount, slot % kMeshDetailCount);
        auto base = static_cast<std::uint32_t>(vertices.size());
        MeshRange& r = ranges[slot];
        r.firstIndex = static_cast<int>(indices.size());
        r.indexCount = static_cast<int>(m.indices.size());
        Vec3 lo(1e9f), hi(-1e9f);
        for (const MeshVertex& v : m.vertices) {
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
        }
        r.lo = lo;
        r.hi = hi;
        r.minY = lo.y;
        r.maxY = hi.y;
        r.centre = (lo + hi) * 0.5f;
        r.radius = glm::length(hi - lo) * 0.5f + 1e-3f;
        vertices.insert(vertices.end(), m.vertices.begin(), m.vertices.end());
        for (std::uint32_t i : m.indices) indices.push_back(base + i);
    }
    glGenVertexArrays(1, &meshVao);
    glBindVertexArray(meshVao);
    glGenBuffers(1, &meshVbo);
    glBindBuffer(GL_ARRAY_BUFFER, meshVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertex)), vertices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, shade)));
    glGenBuffers(1, &meshIbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, meshIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &instanceVbo);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    for (GLuint a = 3; a <= 9; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    setInstanceAttributes(0);

    glGenBuffers(1, &quadIbo);
    glGenVertexArrays(1, &flatVao);
    glBindVertexArray(flatVao);
    glGenBuffers(1, &flatVbo);
    glBindBuffer(GL_ARRAY_BUFFER, flatVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo);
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
    // Room for a busy frame up front, so the lists rarely grow while the game runs.
    opaque.reserve(1024);
    opaqueInstances.reserve(1024);
    instances.reserve(1024);
    transparent.reserve(256);
    transparentInstances.reserve(256);
    shadowInstances.reserve(128);
    labels.reserve(64);
    particleSystems.reserve(16);
    cmds.reserve(128);
    transparentCmds.reserve(128);
    transparentGroups.reserve(64);

    // Sprites: mipmapped colour. Glyphs: one channel of distance, no smaller levels
    // (the distance field stays smooth when minified).
    GLuint textures[2];
    glGenTextures(2, textures);
    spriteTexture = textures[0];
    glyphTexture = textures[1];
    glBindTexture(GL_TEXTURE_2D, spriteTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, kSpriteLevels - 1);
    glBindTexture(GL_TEXTURE_2D, glyphTexture);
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
    glBindTexture(GL_TEXTURE_2D, spriteTexture);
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

void Renderer::Impl::setInstanceAttributes(int firstInstance) {
    const auto stride = static_cast<GLsizei>(sizeof(MeshInstance));
    const std::size_t base = static_cast<std::size_t>(firstInstance) * sizeof(MeshInstance);
    for (int c = 0; c < 4; ++c)
        glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + offsetof(MeshInstance, model) + sizeof(Vec4) * c));
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + offsetof(MeshInstance, color)));
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + offsetof(MeshInstance, emission)));
    glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + offsetof(MeshInstance, top)));
}

void Renderer::Impl::ensureQuadIndices(int quads) {
    if (quads <= quadIboCapacity) return;
    int capacity = std::max(quads, quadIboCapacity * 2);
    std::vector<std::uint32_t> idx(static_cast<std::size_t>(capacity) * 6);
    for (int q = 0; q < capacity; ++q) {
        auto v = static_cast<std::uint32_t>(q * 4);
        std::uint32_t* p = &idx[static_cast<std::size_t>(q) * 6];
        p[0] = v; p[1] = v + 1; p[2] = v + 2; p[3] = v; p[4] = v + 2; p[5] = v + 3;
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(std::uint32_t)), idx.data(),
                 GL_STATIC_DRAW);
    quadIboCapacity = capacity;
}

void Renderer::Impl::uploadAtlas() {
    if (!sprites.dirty() && !font->dirty()) return;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (sprites.dirty()) {
        glBindTexture(GL_TEXTURE_2D, spriteTexture);
        for (const SpriteSlotImage& slot : sprites.pending()) {
            glTexSubImage2D(GL_TEXTURE_2D, 0, slot.x, slot.y, kSpriteSlot, kSpriteSlot, GL_RGBA, GL_UNSIGNED_BYTE,
                            slot.rgba.data());
            const std::uint8_t* level = slot.rgba.data();
            int size = kSpriteSlot;
            for (int l = 1; l < kSpriteLevels; ++l) {
                std::vector<std::uint8_t>& out = (l % 2) ? halfSlot : quarterSlot;
                halveRgba(level, size, size, out);
                size /= 2;
                glTexSubImage2D(GL_TEXTURE_2D, l, slot.x >> l, slot.y >> l, size, size, GL_RGBA, GL_UNSIGNED_BYTE,
                                out.data());
                level = out.data();
            }
        }
        sprites.markClean();
    }
    if (font->dirty()) {
        glBindTexture(GL_TEXTURE_2D, glyphTexture);
        for (const GlyphCell& cell : font->pending())
            glTexSubImage2D(GL_TEXTURE_2D, 0, cell.x, cell.y, cell.width, cell.height, GL_RED, GL_UNSIGNED_BYTE,
                            cell.pixels.data());
        font->markClean();
    }
    if (!startArtReleased) {
        // The start-up art was drawn on the worker thread, in that thread's own heap: its
        // scratch and the pictures just sent are free now, but the few long-lived
        // entries the worker also made keep that heap from shrinking by itself, and no
        // other thread allocates there. Give its free pages back once.
        startArtReleased = true;
        malloc_trim(0);
    }
}

void Renderer::Impl::startArt() {
    artWorker = std::thread([this] {
        for (const char* name : kCommonSprites) sprites.get(name);
        for (const char32_t* c = kCommonGlyphs; *c; ++c) {
            font->glyph(*c, false);
            font->glyph(*c, true);
        }
    });
}

// Draws each shader and state the frames use once, with nothing visible, so the driver
// builds its variants now (while the worker draws the art) rather than in the first frame.
void Renderer::Impl::warmUp() {
    static const MeshInstance zero{};
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(zero), &zero, GL_STREAM_DRAW);
    FlatVertex none[4] = {};
    glBindBuffer(GL_ARRAY_BUFFER, flatVbo);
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
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    setInstanceAttributes(0);
    const MeshRange& box = ranges[0];
    auto drawBox = [&] {
        glDrawElementsInstanced(GL_TRIANGLES, 3, GL_UNSIGNED_INT,
                                reinterpret_cast<void*>(static_cast<std::size_t>(box.firstIndex) * 4), 1);
    };
    drawBox();
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(meshProgram);
    glBindVertexArray(meshVao);
    drawBox();
    glUseProgram(flatProgram);
    glUniformMatrix4fv(flatMatrix, 1, GL_FALSE, &identity[0][0]);
    bindFlatTextures();
    glBindVertexArray(flatVao);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

bool Renderer::Impl::ensureOffscreen(int w, int h) {
    if (fbo && fboW == w && fboH == h) return true;
    if (fbo) {
        glDeleteFramebuffers(1, &fbo);
        glDeleteFramebuffers(1, &resolveFbo);
        glDeleteRenderbuffers(1, &fboColor);
        glDeleteRenderbuffers(1, &fboDepth);
        glDeleteRenderbuffers(1, &resolveColor);
        fbo = resolveFbo = fboColor = fboDepth = resolveColor = 0;
    }
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    GLsizei samples = std::min<GLint>(4, maxSamples);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glGenRenderbuffers(1, &fboColor);
    glBindRenderbuffer(GL_RENDERBUFFER, fboColor);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, fboColor);
    glGenRenderbuffers(1, &fboDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, fboDepth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, fboDepth);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glGenFramebuffers(1, &resolveFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
    glGenRenderbuffers(1, &resolveColor);
    glBindRenderbuffer(GL_RENDERBUFFER, resolveColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColor);
    ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    fboW = w;
    fboH = h;
    if (!ok) {
        fboW = fboH = 0;
        Log::error("Cannot make an offscreen picture of " + std::to_string(w) + " x " + std::to_string(h));
    }
    return ok;
}

void Renderer::Impl::destroy() {
    finishArt();
    for (int i = 0; i < framesPending; ++i) glDeleteSync(framesDone[i]);
    framesPending = 0;
    GLuint programs[] = {meshProgram, flatProgram};
    for (GLuint p : programs)
        if (p) glDeleteProgram(p);
    GLuint buffers[] = {meshVbo, meshIbo, instanceVbo, flatVbo, quadIbo};
    glDeleteBuffers(5, buffers);
    GLuint vaos[] = {meshVao, flatVao};
    glDeleteVertexArrays(2, vaos);
    GLuint textures[] = {spriteTexture, glyphTexture};
    glDeleteTextures(2, textures);
    if (fbo) {
        glDeleteFramebuffers(1, &fbo);
        glDeleteFramebuffers(1, &resolveFbo);
        GLuint rbs[] = {fboColor, fboDepth, resolveColor};
        glDeleteRenderbuffers(3, rbs);
    }
}

// --- one frame --------------------------------------------------------------------------

void Renderer::Impl::waitForOldestFrame() {
    if (framesPending < kFramesInFlight) return;
    // Bounded, so a lost context or a stuck driver cannot hang the game.
    constexpr GLuint64 kTimeout = 2'000'000'000;  // nanoseconds
    glClientWaitSync(framesDone[0], GL_SYNC_FLUSH_COMMANDS_BIT, kTimeout);
    glDeleteSync(framesDone[0]);
    std::copy(framesDone.begin() + 1, framesDone.end(), framesDone.begin());
    --framesPending;
}

ScreenRect Renderer::Impl::flatRect(int firstQuad, int quads, const Mat4& viewProj) const {
    ScreenRect rect;
    const auto begin = static_cast<std::size_t>(firstQuad) * 4, end = begin + static_cast<std::size_t>(quads) * 4;
    for (std::size_t i = begin; i < end; ++i) rect.add(viewProj * Vec4(flat[i].position, 1.0f));
    return rect;
}

// Transparent draws blend, and write no depth: their order only matters where they cover
// the same pixels. Each switch between the mesh and the flat shader costs the software
// rasterizer a whole copy of its shading state in every frame it holds, and glass panels
// with their labels would switch at every item. So a draw moves up into the latest group
// of its own shader when nothing it would pass over overlaps it on screen; the picture
// is the same, pixel for pixel.
void Renderer::Impl::groupTransparent(int w, int h) {
    const float marginX = 4.0f / static_cast<float>(w), marginY = 4.0f / static_cast<float>(h);
    for (int i = 0; i < static_cast<int>(transparentCmds.size()); ++i) {
        TransparentCmd& c = transparentCmds[i];
        const bool isFlat = c.cmd.kind == CmdKind::WorldText;
        int target = -1;
        for (int g = static_cast<int>(transparentGroups.size()) - 1; g >= 0; --g) {
            if (transparentGroups[g].flat == isFlat) {
                target = g;
                break;
            }
            if (transparentGroups[g].rect.overlaps(c.rect, marginX, marginY)) break;
        }
        if (target < 0) {
            transparentGroups.push_back({isFlat, c.rect, i, i});
            continue;
        }
        TransparentGroup& group = transparentGroups[target];
        group.rect.add(c.rect);
        transparentCmds[group.last].next = i;
        group.last = i;
    }
    for (const TransparentGroup& group : transparentGroups)
        for (int i = group.first; i >= 0; i = transparentCmds[i].next) cmds.push_back(transparentCmds[i].cmd);
}

bool Renderer::Impl::visible(const Vec3& c, float r) const {
    for (const Vec4& p : frustum)
        if (glm::dot(Vec3(p), c) + p.w < -r) return false;
    return true;
}

void Renderer::Impl::draw(Scene& scene, int w, int h, bool drawInterface, RenderStats& stats) {
    stats = {};
    finishArt();
    RenderSettings& settings = RenderSettings::of(scene);
    RenderRegistry& registry = scene.system<RenderRegistry>();
    registry.compact();
    Camera* camera = Camera::main(scene);
    const SkyMaterial* sky = settings.skybox.get();

    opaque.clear();
    opaqueInstances.clear();
    transparentInstances.clear();
    transparent.clear();
    instances.clear();
    shadowInstances.clear();
    labels.clear();
    particleSystems.clear();
    flat.clear();
    cmds.clear();
    transparentCmds.clear();
    transparentGroups.clear();

    Mat4 viewProj(1.0f);
    Vec3 camPos(0), camForward(0, 0, 1), camRight(1, 0, 0), camUp(0, 1, 0);
    if (camera) {
        const GameObject& co = camera->gameObject();
        camPos = co.position();
        Quat cr = co.rotation();
        camForward = glm::normalize(cr * kForward);
        camRight = glm::normalize(cr * kRight);
        camUp = glm::normalize(cr * kUp);
        viewProj = camera->projectionMatrix(static_cast<float>(w) / static_cast<float>(h)) * camera->viewMatrix();
        // Frustum planes (inside: dot(n, p) + d >= 0).
        Mat4 t = glm::transpose(viewProj);
        Vec4 planes[6] = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
        for (int i = 0; i < 6; ++i) {
            float len = glm::length(Vec3(planes[i]));
            frustum[i] = len > 0 ? planes[i] / len : Vec4(0, 0, 0, 1);
        }

        // Pixels per world unit at distance 1, for the level of detail.
        float pixelsPerUnit = 0.5f * static_cast<float>(h) /
                              std::tan(glm::radians(std::clamp(camera->fieldOfView, 1.0f, 179.0f)) * 0.5f);
        if (!std::isfinite(pixelsPerUnit)) pixelsPerUnit = static_cast<float>(h);

        // Meshes.
        for (const auto& ref : registry.meshes()) {
            MeshRenderer* mr = ref.get();
            if (!mr || !mr->isActiveAndEnabled()) continue;
            int kind = static_cast<int>(mr->mesh);
            if (kind < 0 || kind >= kPrimitiveMeshCount) continue;
            const GameObject& o = mr->gameObject();
            const Mat4& model = o.localToWorld();
            const MeshRange& range = ranges[kind * kMeshDetailCount];
            Vec3 centre = Vec3(model * Vec4(range.centre, 1));
            float scale = std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
            if (!std::isfinite(scale) || !std::isfinite(centre.x + centre.y + centre.z)) continue;
            const Material* mat = mr->material.get();
            Vec4 color = materialColor(mat);

            if (mr->castShadows && !o.getComponent<ShadowCaster>()) {
                float ground = settings.defaultShadowGroundHeight;
                float height = o.position().y - ground;
                if (height >= -0.01f) {
                    float radius = 0.5f * std::max(glm::length(Vec3(model[0])), glm::length(Vec3(model[2])));
                    float fade = std::clamp(1.0f - height / 8.0f, 0.0f, 1.0f);
                    Vec3 p = o.position();
                    if (fade > 0 && visible({p.x, ground, p.z}, radius)) {
                        MeshInstance s;
                        s.model = glm::scale(glm::translate(Mat4(1), {p.x, ground + 0.03f, p.z}), {radius, 1, radius});
                        s.color = s.top = {0.04f, 0.05f, 0.14f, settings.shadowOpacity * fade};
                        s.emission = {0, 0, 0, 1};
                        shadowInstances.push_back(s);
                    }
                }
            }
            if (!visible(centre, range.radius * scale)) continue;
            if (mat && color.a <= 0.001f && mat->transparent) continue;
            MeshInstance inst;
            inst.model = model;
            inst.color = color;
            inst.emission = Vec4(mat ? mat->emission : Vec3(0), mat && mat->unlit ? 1.0f : 0.0f);
            inst.top = mat && mat->gradientTopColor ? *mat->gradientTopColor : color;
            float distance = glm::dot(centre - camPos, camForward);
            float pixels = range.radius * scale * pixelsPerUnit / std::max(distance, 0.05f);
            int slot = kind * kMeshDetailCount + (pixels < 28.0f ? 1 : 0);
            if (mat && mat->transparent) {
                transparent.push_back({mr->sortingOrder, distance, ItemKind::Mesh, slot,
                                       static_cast<int>(transparentInstances.size())});
                transparentInstances.push_back(inst);
            } else {
                opaque.push_back({slot, distance, static_cast<int>(opaqueInstances.size())});
                opaqueInstances.push_back(inst);
            }
            ++stats.meshes;
        }

        // Blob shadows of shadow casters.
        for (const auto& ref : registry.shadows()) {
            ShadowCaster* sc = ref.get();
            if (!sc || !sc->isActiveAndEnabled()) continue;
            Vec3 p = sc->gameObject().position();
            float height = p.y - sc->groundHeight;
            if (!(height >= -0.01f) || !std::isfinite(p.x + p.z)) continue;
            float fade = sc->fadeHeight > 0 ? std::clamp(1.0f - height / sc->fadeHeight, 0.0f, 1.0f) : 1.0f;
            float radius = std::max(0.0f, sc->radius);
            float alpha = settings.shadowOpacity * std::clamp(sc->opacity, 0.0f, 1.0f) * fade;
            if (alpha <= 0.003f || radius <= 0 || !visible({p.x, sc->groundHeight, p.z}, radius)) continue;
            MeshInstance s;
            s.model = glm::scale(glm::translate(Mat4(1), {p.x, sc->groundHeight + 0.03f, p.z}), {radius, 1, radius});
            s.color = s.top = {0.04f, 0.05f, 0.14f, alpha};
            s.emission = {0, 0, 0, 1};
            shadowInstances.push_back(s);
        }

        // Shards of shattered objects.
        if (auto* shatter = scene.findSystem<ShatterSystem>()) {
            const int kind = static_cast<int>(InternalMesh::Shard) * kMeshDetailCount;
            for (const Shard& s : shatter->shards()) {
                float f = s.fade();
                if (f <= 0 || !visible(s.position, glm::length(s.size))) continue;
                MeshInstance inst;
                inst.model = glm::translate(Mat4(1), s.position) * glm::mat4_cast(s.rotation) *
                             glm::scale(Mat4(1), s.size * (0.35f + 0.65f * f));
                if (!finiteMatrix(inst.model)) continue;
                inst.color = inst.top = s.color;
                inst.emission = Vec4(s.emission, s.unlit ? 1.0f : 0.0f);
                float distance = glm::dot(s.position - camPos, camForward);
                if (s.transparent) {
                    inst.color.a *= f;
                    inst.top = inst.color;
                    transparent.push_back({0, distance, ItemKind::Mesh, kind, static_cast<int>(transparentInstances.size())});
                    transparentInstances.push_back(inst);
                } else {
                    opaque.push_back({kind, distance, static_cast<int>(opaqueInstances.size())});
                    opaqueInstances.push_back(inst);
                }
            }
        }

        // World text.
        for (const auto& ref : registry.labels()) {
            TextLabel* t = ref.get();
            if (!t || !t->isActiveAndEnabled() || t->text.empty() || t->color.a <= 0.002f) continue;
            Vec3 p = t->gameObject().position();
            if (!visible(p, std::max(1.0f, t->fontSize * static_cast<float>(t->text.size())))) continue;
            transparent.push_back({t->sortingOrder, glm::dot(p - camPos, camForward), ItemKind::Label, 0,
                                   static_cast<int>(labels.size())});
            labels.push_back(t);
        }

        // Particles.
        if (auto* sim = scene.findSystem<ParticleSystemSim>()) {
            for (const auto& ref : sim->systems()) {
                ParticleSystem* ps = ref.get();
                if (!ps || ps->particleCount() == 0 || !ps->isActiveAndEnabled()) continue;
                Vec3 p = ps->gameObject().position();
                transparent.push_back({0, glm::dot(p - camPos, camForward), ItemKind::Particles, 0,
                                       static_cast<int>(particleSystems.size())});
                particleSystems.push_back(ps);
            }
        }

        // Opaque: per mesh kind, front to back.
        for (OpaqueItem& e : opaque)
            if (!std::isfinite(e.distance)) e.distance = 0;
        std::sort(opaque.begin(), opaque.end(), [](const OpaqueItem& a, const OpaqueItem& b) {
            if (a.slot != b.slot) return a.slot < b.slot;
            if (a.distance != b.distance) return a.distance < b.distance;
            return a.index < b.index;
        });
        for (const OpaqueItem& e : opaque) {
            if (cmds.empty() || cmds.back().kind != CmdKind::OpaqueMeshes || cmds.back().mesh != e.slot)
                cmds.push_back({CmdKind::OpaqueMeshes, e.slot, static_cast<int>(instances.size()), 0});
            ++cmds.back().count;
            instances.push_back(opaqueInstances[e.index]);
        }
    }
    if (camera && sky) {
        // Two domes around the camera, just inside the far plane: horizon to top above,
        // horizon to bottom below (mirrored).
        float nearPlane = std::isfinite(camera->nearClipPlane) ? std::max(camera->nearClipPlane, 1e-4f) : 0.3f;
        float farPlane = std::isfinite(camera->farClipPlane) ? camera->farClipPlane : 1000.0f;
        if (farPlane <= nearPlane * 1.001f) farPlane = nearPlane * 2.0f + 1.0f;
        float radius = nearPlane + (farPlane - nearPlane) * 0.9f;
        MeshInstance dome;
        dome.color = sky->horizonColor;
        dome.emission = {0, 0, 0, 2};
        dome.model = glm::scale(glm::translate(Mat4(1), camPos), Vec3(radius));
        dome.top = sky->topColor;
        cmds.push_back({CmdKind::Sky, static_cast<int>(InternalMesh::SkyDome) * kMeshDetailCount,
                        static_cast<int>(instances.size()), 2});
        instances.push_back(dome);
        dome.model = glm::scale(glm::translate(Mat4(1), camPos), Vec3(radius, -radius, radius));
        dome.top = sky->bottomColor;
        instances.push_back(dome);
    } else {
        cmds.push_back({CmdKind::Sky, 0, 0, 0});
    }
    if (!shadowInstances.empty()) {
        cmds.push_back({CmdKind::Shadows, static_cast<int>(InternalMesh::ShadowDisc) * kMeshDetailCount,
                        static_cast<int>(instances.size()),
                        static_cast<int>(shadowInstances.size())});
        instances.insert(instances.end(), shadowInstances.begin(), shadowInstances.end());
    }

    // Transparent: by sorting order, then back to front; neighbours of a kind batch up.
    // (Ties keep the order of collection; std::sort with that last key does not allocate.)
    for (std::size_t i = 0; i < transparent.size(); ++i) {
        transparent[i].sequence = static_cast<int>(i);
        if (!std::isfinite(transparent[i].distance)) transparent[i].distance = 0;  // keeps the order strict
    }
    std::sort(transparent.begin(), transparent.end(), [](const TransparentItem& a, const TransparentItem& b) {
        if (a.order != b.order) return a.order < b.order;
        if (a.distance != b.distance) return a.distance > b.distance;
        return a.sequence < b.sequence;
    });
    for (const TransparentItem& item : transparent) {
        TransparentCmd* last = transparentCmds.empty() ? nullptr : &transparentCmds.back();
        if (item.kind == ItemKind::Mesh) {
            const MeshInstance& inst = transparentInstances[item.index];
            const MeshRange& range = ranges[item.mesh];
            ScreenRect rect;
            const Mat4 toClip = viewProj * inst.model;
            for (int corner = 0; corner < 8; ++corner)
                rect.add(toClip * Vec4(corner & 1 ? range.hi.x : range.lo.x, corner & 2 ? range.hi.y : range.lo.y,
                                       corner & 4 ? range.hi.z : range.lo.z, 1.0f));
            if (last && last->cmd.kind == CmdKind::TransparentMeshes && last->cmd.mesh == item.mesh) {
                ++last->cmd.count;
                last->rect.add(rect);
            } else {
                transparentCmds.push_back(
                    {{CmdKind::TransparentMeshes, item.mesh, static_cast<int>(instances.size()), 1}, rect});
            }
            instances.push_back(inst);
        } else if (item.kind == ItemKind::Label) {
            const TextLabel& t = *labels[item.index];
            const Mat4& m = t.gameObject().localToWorld();
            Vec3 origin(m[3]);
            Vec3 ax(m[0]), ay(m[1]);
            if (t.faceCamera) {
                ax = camRight * glm::length(ax);
                ay = camUp * glm::length(ay);
            }
            TextStyle style;
            style.size = t.fontSize;
            style.color = t.color;
            style.bold = t.bold;
            style.align = t.alignment;
            if (t.outlineColor.a > 0 && t.outlineWidth > 0) {
                style.outlineColor = t.outlineColor;
                style.outlineWidth = t.outlineWidth * t.fontSize;
            }
            decodeUtf8(t.text, decoded);
            int first = static_cast<int>(flat.size() / 4);
            int quads = appendText(*font, decoded, style, origin, ax, ay, flat);
            stats.glyphs += quads;
            if (quads == 0) continue;
            ScreenRect rect = flatRect(first, quads, viewProj);
            if (last && last->cmd.kind == CmdKind::WorldText && last->cmd.depthTest == t.depthTest) {
                last->cmd.count += quads;
                last->rect.add(rect);
            } else {
                transparentCmds.push_back({{CmdKind::WorldText, 0, first, quads, t.depthTest}, rect});
            }
        } else {
            const ParticleSystem& ps = *particleSystems[item.index];
            Mat4 toWorld = ps.worldSpace ? Mat4(1) : ps.gameObject().localToWorld();
            int first = static_cast<int>(flat.size() / 4);
            int quads = 0;
            const SpriteEntry& dot = sprites.get("~particle");
            Vec2 uv0 = dot.layers[0].uv0, uv1 = dot.layers[0].uv1;
            float additive = ps.additive ? 1.0f : 0.0f;
            for (const Particle& p : ps.particles()) {
                float t = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
                float size = p.size * (1.0f + (ps.endSize - 1.0f) * t) * 0.5f;
                if (!(size > 0)) continue;
                Vec4 c = glm::mix(p.color, ps.endColor, t);
                Vec3 pos = Vec3(toWorld * Vec4(p.position, 1));
                if (!std::isfinite(pos.x + pos.y + pos.z) || !std::isfinite(size)) continue;
                std::uint32_t col = packColor(c);
                Vec3 r = camRight * size, u = camUp * size;
                flat.push_back({pos - r - u, {uv0.x, uv1.y}, col, 0, 0.5f, 0, 0, additive});
                flat.push_back({pos + r - u, {uv1.x, uv1.y}, col, 0, 0.5f, 0, 0, additive});
                flat.push_back({pos + r + u, {uv1.x, uv0.y}, col, 0, 0.5f, 0, 0, additive});
                flat.push_back({pos - r + u, {uv0.x, uv0.y}, col, 0, 0.5f, 0, 0, additive});
                ++quads;
            }
            if (quads == 0) continue;
            ScreenRect rect = flatRect(first, quads, viewProj);
            if (last && last->cmd.kind == CmdKind::WorldText && last->cmd.depthTest) {
                last->cmd.count += quads;
                last->rect.add(rect);
            } else {
                transparentCmds.push_back({{CmdKind::WorldText, 0, first, quads, true}, rect});
            }
        }
    }
    groupTransparent(w, h);

    int interfaceFirst = static_cast<int>(flat.size() / 4);
    if (drawInterface) stats.widgets = buildInterface(scene, *font, sprites, flat, interfaceScratch);
    int interfaceQuads = static_cast<int>(flat.size() / 4) - interfaceFirst;
    if (interfaceQuads > 0) cmds.push_back({CmdKind::Interface, 0, interfaceFirst, interfaceQuads});

    // --- GL -----------------------------------------------------------------------------
    waitForOldestFrame();
    glViewport(0, 0, w, h);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    Vec4 clear = camera ? camera->backgroundColor : Vec4(0.45f, 0.70f, 0.95f, 1);
    if (sky) clear = sky->horizonColor;
    glClearColor(clear.r, clear.g, clear.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    uploadAtlas();
    ensureQuadIndices(static_cast<int>(flat.size() / 4) + 1);
    if (!instances.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(MeshInstance)), instances.data(),
                     GL_STREAM_DRAW);
    }
    if (!flat.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, flatVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(flat.size() * sizeof(FlatVertex)), flat.data(), GL_STREAM_DRAW);
    }

    Vec3 toSun = -settings.sunDirection;
    toSun = glm::length(toSun) > 1e-6f ? glm::normalize(toSun) : Vec3(0, 1, 0);
    Vec3 fogColor = sky ? Vec3(sky->horizonColor) : settings.fogColor;
    float fogSpan = std::max(settings.fogEnd - settings.fogStart, 1e-3f);
    CanvasFit fit = canvasFit(w, h);
    Mat4 interfaceMatrix(1.0f);
    interfaceMatrix[0][0] = 2.0f * fit.scale / w;
    interfaceMatrix[1][1] = 2.0f * fit.scale / h;
    interfaceMatrix[3][0] = 2.0f * fit.centre.x / w - 1.0f;
    interfaceMatrix[3][1] = 2.0f * fit.centre.y / h - 1.0f;

    GLuint current = 0;
    auto use = [&](GLuint p) {
        if (p != current) glUseProgram(p);
        current = p;
    };
    bool meshUniformsSet = false;
    auto drawMeshes = [&](const DrawCmd& c, float gradientSoftness = 0) {
        use(meshProgram);
        if (!meshUniformsSet) {
            meshUniformsSet = true;
            glUniformMatrix4fv(meshU.viewProj, 1, GL_FALSE, &viewProj[0][0]);
            glUniform3fv(meshU.camPos, 1, &camPos[0]);
            glUniform3fv(meshU.toSun, 1, &toSun[0]);
            Vec3 sun = settings.sunColor * settings.sunIntensity;
            glUniform3fv(meshU.sun, 1, &sun[0]);
            glUniform3fv(meshU.ambSky, 1, &settings.ambientColor[0]);
            glUniform3fv(meshU.ambGround, 1, &settings.ambientGroundColor[0]);
            Vec3 rim = settings.rimColor * settings.rimStrength;
            glUniform3fv(meshU.rim, 1, &rim[0]);
            glUniform3f(meshU.fog, settings.fogStart, 1.0f / fogSpan, settings.fog ? 1.0f : 0.0f);
            glUniform3fv(meshU.fogColor, 1, &fogColor[0]);
        }
        glBindVertexArray(meshVao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        setInstanceAttributes(c.first);
        const MeshRange& r = ranges[c.mesh];
        float span = gradientSoftness > 0 ? gradientSoftness : r.maxY - r.minY;
        glUniform2f(meshU.grad, gradientSoftness > 0 ? 0.0f : r.minY, span > 1e-5f ? 1.0f / span : 0.0f);
        glDrawElementsInstanced(GL_TRIANGLES, r.indexCount, GL_UNSIGNED_INT,
                                reinterpret_cast<void*>(static_cast<std::size_t>(r.firstIndex) * sizeof(std::uint32_t)),
                                c.count);
        stats.triangles += r.indexCount / 3 * c.count;
        ++stats.drawCalls;
    };
    bool flatReady = false;
    auto drawFlat = [&](const DrawCmd& c, const Mat4& matrix, bool onTop) {
        use(flatProgram);
        if (!flatReady) {
            flatReady = true;
            bindFlatTextures();
        }
        glBindVertexArray(flatVao);
        glUniformMatrix4fv(flatMatrix, 1, GL_FALSE, &matrix[0][0]);
        glUniform1f(flatOnTop, onTop ? 1.0f : 0.0f);
        glDrawElements(GL_TRIANGLES, c.count * 6, GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<std::size_t>(c.first) * 6 * sizeof(std::uint32_t)));
        stats.triangles += c.count * 2;
        ++stats.drawCalls;
    };

    // Two states only: opaque meshes and the sky write depth without blending; then
    // everything else blends (premultiplied) without writing depth.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // The world is left-handed and the view flips z, so outward faces turn clockwise.
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    glDisable(GL_POLYGON_OFFSET_FILL);
    for (const DrawCmd& c : cmds) {
        switch (c.kind) {
            case CmdKind::OpaqueMeshes:
                drawMeshes(c);
                break;
            case CmdKind::Sky:
                if (c.count > 0) {
                    // In the opaque state, after the opaque meshes: only the pixels they
                    // left are shaded.
                    float soft = std::isfinite(sky->horizonSoftness) ? std::clamp(sky->horizonSoftness, 0.01f, 4.0f) : 0.35f;
                    glDisable(GL_CULL_FACE);
                    drawMeshes(c, soft);
                }
                glDepthMask(GL_FALSE);
                glEnable(GL_BLEND);
                glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                break;
            case CmdKind::Shadows:
                glDisable(GL_CULL_FACE);
                drawMeshes(c);
                break;
            case CmdKind::TransparentMeshes:
                glEnable(GL_CULL_FACE);
                drawMeshes(c);
                break;
            case CmdKind::WorldText:
                glDisable(GL_CULL_FACE);
                drawFlat(c, viewProj, !c.depthTest);
                break;
            case CmdKind::Interface:
                glDisable(GL_CULL_FACE);
                drawFlat(c, interfaceMatrix, true);
                break;
        }
    }
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    if (GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0)) framesDone[framesPending++] = fence;
    glFlush();
}

// --- Renderer -----------------------------------------------------------------------------

Renderer::Renderer(const RendererOptions& options) : options_(options), impl_(std::make_unique<Impl>()) {}

Renderer::~Renderer() {
    if (!impl_) return;
    impl_->finishArt();
    if (SDL_GL_GetCurrentContext()) impl_->destroy();
}

std::unique_ptr<Renderer> Renderer::create(const RendererOptions& options, std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<Renderer> {
        Log::error(why);
        if (error) *error = why;
        return nullptr;
    };
    if (!SDL_GL_GetCurrentContext()) return fail("Cannot start the renderer: no OpenGL context is current");
    if (!epoxy_is_desktop_gl() || epoxy_gl_version() < 33)
        return fail("Cannot start the renderer: OpenGL 3.3 is needed, the context offers " +
                    std::to_string(epoxy_gl_version() / 10) + "." + std::to_string(epoxy_gl_version() % 10));
    std::unique_ptr<Renderer> r(new Renderer(options));
    std::string why;
    r->impl_->font = FontAtlas::open(options.fontPath, options.boldFontPath, why);
    if (!r->impl_->font) return fail(why);
    r->impl_->startArt();
    if (!r->impl_->init(why)) {
        r->impl_->finishArt();
        return fail(why);
    }
    r->impl_->warmUp();
    return r;
}

void Renderer::render(Scene& scene, int width, int height) {
    if (width < 2 || height < 2 || width > 16384 || height > 16384) return;
    impl_->draw(scene, width, height, options_.drawInterface, stats_);
}

bool Renderer::renderToPixels(Scene& scene, int width, int height, std::vector<unsigned char>& rgba) {
    if (width < 1 || height < 1 || width > 8192 || height > 8192) return false;
    GLint previous = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    if (!impl_->ensureOffscreen(width, height)) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, impl_->fbo);
    impl_->draw(scene, width, height, options_.drawInterface, stats_);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, impl_->resolveFbo);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->resolveFbo);
    rgba.resize(static_cast<std::size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    // GL reads from the bottom row up; pictures go from the top.
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<unsigned char> swap(row);
    for (int y = 0; y < height / 2; ++y) {
        unsigned char* a = rgba.data() + y * row;
        unsigned char* b = rgba.data() + (height - 1 - y) * row;
        std::memcpy(swap.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, swap.data(), row);
    }
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

bool Renderer::saveScreenshot(const std::string& path) {
    if (!Scene::hasCurrent()) {
        Log::error("Cannot take a screenshot: there is no scene");
        return false;
    }
    return saveScreenshot(Scene::current(), path);
}

bool Renderer::saveScreenshot(Scene& scene, const std::string& path, int width, int height) {
    std::vector<unsigned char> pixels;
    if (!renderToPixels(scene, width, height, pixels)) {
        Log::error("Cannot take a screenshot of " + std::to_string(width) + " x " + std::to_string(height));
        return false;
    }
    if (path.empty() || !stbi_write_png(path.c_str(), width, height, 4, pixels.data(), width * 4)) {
        Log::error("Cannot write the screenshot " + path);
        return false;
    }
    return true;
}

}  // namespace engine
