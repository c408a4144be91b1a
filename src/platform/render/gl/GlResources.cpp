/*
 * Makes, fills and frees the GL objects the renderer draws with: programs, vertex and index
 * buffers, record textures and the two atlases. The constructor sets off the first pictures; init
 * creates the objects and hands over the shaders, finishPrograms collects them, and the reserve,
 * upload and send methods then serve the frames. Some uploads send only what differs from a copy
 * the caller keeps, so that copy must be cleared whenever a buffer's storage is remade. Methods
 * that switch texture units leave unit 0 active, which the atlas uploads rely on.
 */
#include "platform/render/gl/GlResources.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include <malloc.h>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

#include "platform/render/MeshBatch.h"
#include "platform/render/MeshData.h"
#include "platform/render/RenderContent.h"
#include "platform/render/gl/GlProgram.h"
#include "platform/render/gl/Shaders.h"

namespace engine::gl {

GlResources::GlResources(std::unique_ptr<FontAtlas> font) : font_(std::move(font)) {
#ifdef __EMSCRIPTEN__
    artLeft_ = startArt();  // drawn after the first frame (drawStartArtAfterFrame)
#else
    // The sprites and glyphs nearly every frame of the game needs, drawn while the
    // shaders compile.
    auto draw = [this, art = startArt()] {
        for (const std::string& name : art.sprites) sprites_.get(name);
        for (char32_t c : art.glyphs) {
            font_->glyph(c, false);
            font_->glyph(c, true);
        }
    };
    // The worker draws into sprites_ and font_ through this, so the object must stay at its
    // address, and finishArt has to join the worker before a frame reads either; the renderer does
    // so before it builds the list. The list of art itself was made on the constructing thread, as
    // the capture is evaluated there.
    artWorker_ = std::thread(std::move(draw));
#endif
}

void GlResources::drawStartArtAfterFrame(double budgetMs) {
#ifdef __EMSCRIPTEN__
    // The first call, made after the first frame, only notes that the frame is out; drawing begins
    // with the second.
    if (!firstFrameDrawn_) {
        firstFrameDrawn_ = true;
        return;
    }
    const double until = emscripten_get_now() + budgetMs;
    // The clock is read before each item, so the last one may run past the budget, and a budget of
    // 0 draws nothing. Sprites go first, then the glyphs, each glyph in both of its variants
    // within one step.
    while (emscripten_get_now() < until) {
        if (spritesDrawn_ < artLeft_.sprites.size()) {
            sprites_.get(artLeft_.sprites[spritesDrawn_++]);
        } else if (glyphsDrawn_ < artLeft_.glyphs.size()) {
            const char32_t c = artLeft_.glyphs[glyphsDrawn_++];
            font_->glyph(c, false);
            font_->glyph(c, true);
        } else {
            // The counters keep their values, so with the lists emptied every later call comes
            // straight here.
            artLeft_ = {};
            return;
        }
    }
#else
    (void)budgetMs;
#endif
}

// Destroying a std::thread that is still joinable would end the program. The GL objects are not
// deleted here: destroy does that, and needs a current context for it.
GlResources::~GlResources() { finishArt(); }

void GlResources::finishArt() {
    // After the join the thread is no longer joinable, so further calls return at once.
    if (artWorker_.joinable()) artWorker_.join();
}

void GlResources::bindFlatTextures() {
    // Unit 1 first, so that unit 0 is the active one at the end. The units match the sampler
    // values finishPrograms sets: sprites 0, glyphs 1.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, glyphTexture_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, spriteTexture_);
}

// Works on the bits alone and rounds to the nearest half, a tie going to the even one. The sign
// survives in every case, so -0 stays -0; a NaN stays a NaN but loses its payload.
std::uint16_t toHalf(float v) {
    std::uint32_t f = 0;
    std::memcpy(&f, &v, sizeof f);
    const auto sign = static_cast<std::uint16_t>((f >> 16) & 0x8000u);
    const std::uint32_t bits = f & 0x7fffffffu;
    if (bits >= 0x7f800000u) return static_cast<std::uint16_t>(sign | (bits > 0x7f800000u ? 0x7e00u : 0x7c00u));
    // 0x477ff000 is 65520, halfway between the largest half, 65504, and 65536; that tie already
    // rounds up, to infinity.
    if (bits >= 0x477ff000u) return static_cast<std::uint16_t>(sign | 0x7c00u);  // beyond the largest half
    // 0x38800000 is 2^-14, and 0x33000000 below is 2^-25, half the smallest subnormal half:
    // anything smaller rounds to a signed zero.
    if (bits < 0x38800000u) {
        // Below the smallest normal half: a subnormal one (or zero).
        if (bits < 0x33000000u) return sign;
        // The float's implied leading bit has to be written out, as a subnormal half has none. For
        // 2^-24 the biased exponent is 103, so the shift is 23 and 0x800000 >> 23 gives 1, the
        // smallest half.
        const std::uint32_t mantissa = (bits & 0x7fffffu) | 0x800000u;
        const int shift = 126 - static_cast<int>(bits >> 23);  // 14 to 24
        const std::uint32_t half = mantissa >> shift;
        const std::uint32_t rest = mantissa & ((1u << shift) - 1u), mid = 1u << (shift - 1);
        // Rounds up above the midpoint, or on it when the half is odd. Exactly 2^-25 gives half 0
        // with a tie, and so stays 0.
        return static_cast<std::uint16_t>(sign | (half + (rest > mid || (rest == mid && (half & 1u)) ? 1u : 0u)));
    }
    // Rebias the exponent, round the mantissa to 10 bits (a carry runs into the exponent).
    const std::uint32_t rounded = bits + 0xfffu + ((bits >> 13) & 1u);
    // 0x38000000 is the difference of the exponent biases, 127 - 15 = 112, moved to the exponent's
    // place. For 1.0f, 0x3f800000, the rounding gives 0x3f800fff; less 0x38000000 and shifted by
    // 13 that is 0x3c00, a half's 1.0. The odd bit added in the rounding is what tips a tie to the
    // even side.
    return static_cast<std::uint16_t>(sign | ((rounded - 0x38000000u) >> 13));
}

namespace {

// True when the buffer's storage was made anew (what it held is gone).
bool reserveBuffer(GLenum target, std::size_t bytes, std::size_t& capacity) {
    // Works on whatever buffer is bound to target, so capacity must be the one kept for that
    // buffer.
    if (bytes <= capacity) return false;
    // At least doubling keeps remakes rare while a scene grows: with 4096 bytes held, a need of
    // 5000 makes 8192, and a need of 10000 makes 10000.
    capacity = std::max(bytes, capacity * 2);
    glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    return true;
}

// The changed runs of data into the bound buffer; the bytes sent.
long long sendRuns(GLenum target, const void* data, std::size_t size, std::vector<std::uint8_t>& kept,
                   std::size_t chunk, std::vector<ByteRun>& runs) {
    // kept stands for what the buffer holds, so the callers empty it when reserveBuffer has made
    // new storage; otherwise a run could be taken as already there while its bytes are gone.
    changedRuns(data, size, kept, chunk, 2, runs);
    long long sent = 0;
    for (const ByteRun& r : runs) {
        glBufferSubData(target, static_cast<GLintptr>(r.offset), static_cast<GLsizeiptr>(r.size),
                        static_cast<const std::uint8_t*>(data) + r.offset);
        sent += static_cast<long long>(r.size);
    }
    return sent;
}

}  // namespace

long long GlResources::uploadFlat(const DrawList& list, std::vector<std::uint8_t>* kept) {
    // Growing the indices leaves no vertex array bound, so flatVao is to be bound after this call,
    // not before.
    ensureQuadIndices(list.quadCount() + 1);
    if (list.flat.empty()) return 0;
    const auto bytes = static_cast<GLsizeiptr>(list.flat.size() * sizeof(FlatVertex));
    glBindBuffer(GL_ARRAY_BUFFER, flatVbo_);
    // Without a kept copy the whole list is sent and the storage takes exactly its size, which
    // also lets the driver hand out fresh memory instead of waiting for draws still reading the
    // old.
    if (!kept) {
        glBufferData(GL_ARRAY_BUFFER, bytes, list.flat.data(), GL_STREAM_DRAW);
        // Zero also makes a later upload with a kept copy allocate anew and clear that copy, as
        // the list sent there is never empty.
        flatBytes_ = 0;  // the storage is the frame's own
        return bytes;
    }
    if (reserveBuffer(GL_ARRAY_BUFFER, static_cast<std::size_t>(bytes), flatBytes_)) kept->clear();
    // Compared in steps of four vertices, one quad, so a changed corner sends its quad whole.
    return sendRuns(GL_ARRAY_BUFFER, list.flat.data(), static_cast<std::size_t>(bytes), *kept, 4 * sizeof(FlatVertex),
                    runs_);
}

long long GlResources::sendSlots(const std::vector<std::uint32_t>& slots, std::vector<std::uint8_t>& kept) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    if (reserveBuffer(GL_ARRAY_BUFFER, slots.size() * sizeof(std::uint32_t), instanceBytes_)) kept.clear();
    // Slot numbers are compared 64 bytes at a time, which is 16 instances.
    return sendRuns(GL_ARRAY_BUFFER, slots.data(), slots.size() * sizeof(std::uint32_t), kept, 64, runs_);
}

void GlResources::reservePlaced(std::size_t vertexBytes, std::size_t indexBytes) {
    // The index buffer binding belongs to the vertex array, so meshVao must be bound for the
    // second reserve to reach placedIbo. It is unbound again so that a later index buffer bind
    // cannot change it. Growth loses what the buffers held, so reserve before writing the frame's
    // triangles.
    glBindVertexArray(meshVao);
    glBindBuffer(GL_ARRAY_BUFFER, placedVbo);
    reserveBuffer(GL_ARRAY_BUFFER, vertexBytes, placedVboBytes_);
    reserveBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBytes, placedIboBytes_);
    glBindVertexArray(0);
}

void GlResources::pointInstances(std::size_t firstInstance) {
    // The draw calls of GL 3.3 and WebGL2 take no first instance, so the attribute's start is
    // moved instead: instance 10 starts at byte 40. The pointer goes into the vertex array bound
    // at the time, which must be instancedVao. The integer form keeps the slot number exact, where
    // the plain one would turn it into a float.
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    glVertexAttribIPointer(3, 1, GL_UNSIGNED_INT, sizeof(std::uint32_t),
                           reinterpret_cast<void*>(firstInstance * sizeof(std::uint32_t)));
}

void GlResources::reserveInstances(std::size_t instances) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    // Unlike in sendSlots, nobody is told when growth drops the contents, so this has to come
    // before the slots are written.
    reserveBuffer(GL_ARRAY_BUFFER, instances * sizeof(std::uint32_t), instanceBytes_);
}

bool GlResources::reserveRecords(std::size_t slots) {
    // Rounded up to whole rows: one slot more than a row holds takes two rows.
    const auto rows = static_cast<int>((slots + kRecordsPerRow - 1) / kRecordsPerRow);
    // False means the records sent so far are still there. True, at the end, means both textures
    // have new storage and every record in use must be sent again.
    if (rows <= recordRows_ && placementTexture_) return false;
    // Grows at least twofold, and starts with no fewer than 4 rows.
    recordRows_ = std::max({rows, recordRows_ * 2, 4});
    if (!placementTexture_) {
        GLuint textures[2];
        glGenTextures(2, textures);
        placementTexture_ = textures[0];
        colorTexture_ = textures[1];
    }
    // Read with texelFetch only: nearest, one level.
    const auto make = [&](GLuint texture, GLenum unit, GLint format, GLenum type) {
        glActiveTexture(unit);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // With no smaller levels given, the texture would count as incomplete unless level 0 is
        // named the last.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        // A record is three RGBA texels side by side in each texture, hence the width. The same
        // texture names get new storage, so bindings to them stay good.
        glTexImage2D(GL_TEXTURE_2D, 0, format, kRecordsPerRow * 3, recordRows_, 0, GL_RGBA, type, nullptr);
    };
    make(placementTexture_, GL_TEXTURE2, GL_RGBA32F, GL_FLOAT);
    make(colorTexture_, GL_TEXTURE3, GL_RGBA16F, GL_HALF_FLOAT);
    glActiveTexture(GL_TEXTURE0);
    return true;
}

long long GlResources::sendRecords(std::uint32_t firstSlot, int count, const float* rows, const std::uint16_t* colors) {
    if (count <= 0) return 0;
    // The upload is one texel row high, so a run may not pass the end of its record row; one that
    // does must come as two calls. Slot kRecordsPerRow + 2 starts at x 6, y 1.
    const auto x = static_cast<GLint>(firstSlot % kRecordsPerRow) * 3;
    const auto y = static_cast<GLint>(firstSlot / kRecordsPerRow);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, placementTexture_);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, count * 3, 1, GL_RGBA, GL_FLOAT, rows);
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, colorTexture_);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, count * 3, 1, GL_RGBA, GL_HALF_FLOAT, colors);
    glActiveTexture(GL_TEXTURE0);
    // 48 bytes of placement and 24 of colour make 72 a record, so 10 records count as 720.
    return static_cast<long long>(count) * (12 * sizeof(float) + 12 * sizeof(std::uint16_t));
}

void GlResources::bindRecords() {
    // Units 2 and 3 are the ones finishPrograms writes into the instanced program's samplers.
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, placementTexture_);
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, colorTexture_);
    glActiveTexture(GL_TEXTURE0);
}

void GlResources::destroy() {
    finishArt();
    // Only the shaders are deleted here: init copied the program names into the members below, and
    // those delete the programs.
    for (const gl::StartedProgram& p : started_)  // started, never checked
        for (const GLuint shader : {p.vertexShader, p.fragmentShader})
            if (shader) glDeleteShader(shader);
    started_ = {};
    GLuint programs[] = {meshProgram, instancedProgram, lookProgram[0], lookProgram[1], lookProgram[2]};
    for (GLuint p : programs)
        if (p) glDeleteProgram(p);
    GLuint buffers[] = {placedVbo, placedIbo, staticVbo_, staticIbo_, instanceVbo, flatVbo_, quadIbo_};
    // GL skips names that are 0, so the buffers and vertex array the placed path never made need
    // no test of their own.
    glDeleteBuffers(7, buffers);
    GLuint vaos[] = {meshVao, instancedVao, flatVao};
    glDeleteVertexArrays(3, vaos);
    GLuint textures[] = {spriteTexture_, glyphTexture_, placementTexture_, colorTexture_};
    glDeleteTextures(4, textures);
    placementTexture_ = colorTexture_ = 0;
    recordRows_ = 0;
    meshProgram = instancedProgram = meshVao = instancedVao = flatVao = 0;
    placedVbo = placedIbo = staticVbo_ = staticIbo_ = instanceVbo = flatVbo_ = quadIbo_ = 0;
    lookProgram = {};
}

void GlResources::init(bool instanced, const std::vector<MeshVertex>* meshVertices,
                       const std::vector<std::uint32_t>* meshIndices) {
    using namespace gl::shaders;
#ifdef __EMSCRIPTEN__
    constexpr Glsl kGlsl = Glsl::Es300;  // WebGL2
#else
    constexpr Glsl kGlsl = Glsl::Core330;
#endif
    // How finely the rasterizer places triangle corners (at least 4 bits). Asked first,
    // while the driver has nothing else to do.
    GLint subpixelBits = 0;
    glGetIntegerv(GL_SUBPIXEL_BITS, &subpixelBits);
    this->subpixelBits = subpixelBits > 0 ? subpixelBits : 4;

    // Handed to the driver now, checked in finishPrograms: they compile while the rest
    // is set up (and, in a page, while the scene is built).
    const auto start = [&](const char* vertex, const char* fragment) {
        const std::string vs = versioned(vertex, kGlsl), fs = versioned(fragment, kGlsl);
        // GL copies the sources as it takes them, so the two strings may end with this call.
        return gl::startProgram(vs.c_str(), fs.c_str());
    };
    started_ = {};
    started_[0] = start(kMeshVertex, kColorFragment);
    // On the placed path entries 1 and 2 stay empty, and so instancedProgram and lookProgram[2]
    // stay 0; the later steps test for that.
    if (instanced) {
        started_[1] = start(kInstancedMeshVertex, kInstancedColorFragment);
        started_[2] = start(kFlatVertex, kFlatFragment);
    }
    started_[3] = start(kFlatVertex, kSpriteFragment);
    started_[4] = start(kFlatVertex, kTextFragment);
    meshProgram = started_[0].program;
    instancedProgram = started_[1].program;
    // The looks are numbered sprites, text, flat, while started_ holds flat before those two. The
    // pointer table in finishPrograms has to follow the same mapping.
    lookProgram = {started_[3].program, started_[4].program, started_[2].program};
    programsChecked_ = false;
    // The program names are in use from here on, though nobody has asked yet whether they linked.
    glFlush();  // on their way to the driver now, not with the next call that waits

    // The frame's placed mesh triangles: one vertex and one index buffer, refilled
    // every frame.
    glGenVertexArrays(1, &meshVao);
    glBindVertexArray(meshVao);
    glGenBuffers(1, &placedVbo);
    glBindBuffer(GL_ARRAY_BUFFER, placedVbo);
    const auto ws = static_cast<GLsizei>(sizeof(WorldVertex));
    glEnableVertexAttribArray(0);
    // The pointer call records the buffer bound at that moment, so placedVbo must be bound before
    // it; the same holds for the other vertex arrays below.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, ws, reinterpret_cast<void*>(offsetof(WorldVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, ws, reinterpret_cast<void*>(offsetof(WorldVertex, color)));
    glGenBuffers(1, &placedIbo);
    // Bound while meshVao is, so the array keeps it as its index buffer.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, placedIbo);

    if (instancedProgram && meshVertices && meshIndices) {
        // Every mesh once, for good; the instance records are pointed at per command.
        glGenVertexArrays(1, &instancedVao);
        glBindVertexArray(instancedVao);
        glGenBuffers(1, &staticVbo_);
        glBindBuffer(GL_ARRAY_BUFFER, staticVbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(meshVertices->size() * sizeof(MeshVertex)),
                     meshVertices->data(), GL_STATIC_DRAW);
        const auto ms = static_cast<GLsizei>(sizeof(MeshVertex));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, ms, reinterpret_cast<void*>(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, ms, reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, ms, reinterpret_cast<void*>(offsetof(MeshVertex, shade)));
        glGenBuffers(1, &staticIbo_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, staticIbo_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(meshIndices->size() * sizeof(std::uint32_t)),
                     meshIndices->data(), GL_STATIC_DRAW);
        glGenBuffers(1, &instanceVbo);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        glEnableVertexAttribArray(3);
        // Attribute 3 steps once an instance rather than once a vertex. It gets its pointer in
        // pointInstances, which has to run before an instanced draw.
        glVertexAttribDivisor(3, 1);
        reserveInstances(1024);
        reserveRecords(1024);
    }

    glGenBuffers(1, &quadIbo_);
    glGenVertexArrays(1, &flatVao);
    glBindVertexArray(flatVao);
    glGenBuffers(1, &flatVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, flatVbo_);
    // flatVao keeps the buffer by name, so when ensureQuadIndices gives that name larger storage,
    // the array needs no new setup.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo_);
    const auto fs = static_cast<GLsizei>(sizeof(FlatVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, fs, reinterpret_cast<void*>(offsetof(FlatVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, fs, reinterpret_cast<void*>(offsetof(FlatVertex, uv)));
    glEnableVertexAttribArray(2);
    // Normalized, so the shader reads a byte of 255 as 1.0.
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
    // Mipmapped sampling needs every level up to this one to have storage, which the loop at the
    // end gives them.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, kSpriteLevels - 1);
    glBindTexture(GL_TEXTURE_2D, glyphTexture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // Storage now, so the shaders warm up with the textures they will sample, cleared
    // to zero; the atlases then send only what they draw. WebGL hands out every new
    // texture cleared to zero already.
#ifdef __EMSCRIPTEN__
    constexpr bool kClearedAlready = true;
#else
    constexpr bool kClearedAlready = false;
#endif
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // One block of zeros, 16 rows of the sprite atlas at full width, serves every level of both
    // textures.
    std::vector<std::uint8_t> zeros(static_cast<std::size_t>(kSpriteAtlasWidth) * 4 * 16, 0);
    auto clearLevel = [&](int level, int width, int height, GLenum format, int bytesPerPixel) {
        if (kClearedAlready) return;
        // A narrower level takes more rows a call: half the width, 32 rows. A level so wide that
        // this came to 0 would keep y from moving on, so the block must hold at least one row.
        const int rows = static_cast<int>(zeros.size()) / (width * bytesPerPixel);
        for (int y = 0; y < height; y += rows)
            glTexSubImage2D(GL_TEXTURE_2D, level, 0, y, width, std::min(rows, height - y), format, GL_UNSIGNED_BYTE,
                            zeros.data());
    };
    // The glyph texture is still the bound one here, so this storage and its clearing go to it.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, FontAtlas::kAtlasWidth, FontAtlas::kAtlasHeight, 0, GL_RED, GL_UNSIGNED_BYTE,
                 nullptr);
    clearLevel(0, FontAtlas::kAtlasWidth, FontAtlas::kAtlasHeight, GL_RED, 1);
    glBindTexture(GL_TEXTURE_2D, spriteTexture_);
    for (int level = 0; level < kSpriteLevels; ++level) {
        const int w = kSpriteAtlasWidth >> level, h = kSpriteAtlasHeight >> level;
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        clearLevel(level, w, h, GL_RGBA, 4);
    }
}

bool GlResources::finishPrograms(std::string& error) {
    // The renderer asks this for every frame, so after the first success it has to cost nothing.
    if (programsChecked_) return true;
    // Every program is checked (and its shaders let go), the first that failed says why.
    const char* names[] = {"mesh", "instanced mesh", "flat", "sprites", "text"};
    // Same order as started_ and names, each entry pointing at the member init filled, so a
    // program that failed is replaced there by 0.
    GLuint* programs[] = {&meshProgram, &instancedProgram, &lookProgram[2], &lookProgram[0], &lookProgram[1]};
    std::string why;
    for (std::size_t i = 0; i < started_.size(); ++i) {
        if (!started_[i].program) continue;
        std::string failure;
        *programs[i] = gl::checkProgram(started_[i], names[i], failure);
        // The loop goes on after a failure, as each check also frees that program's shaders.
        if (!*programs[i] && why.empty()) why = failure;
    }
    started_ = {};
    if (!why.empty()) {
        error = why;
        return false;
    }
#ifndef __EMSCRIPTEN__
    // These are all the renderer ever compiles: the driver may drop its compiler's
    // tables now (several megabytes on Mesa; made again should anything compile later).
    // (WebGL has no such call.)
    if (epoxy_gl_version() >= 41 || epoxy_has_gl_extension("GL_ARB_ES2_compatibility")) glReleaseShaderCompiler();
#endif

    auto loc = [](GLuint p, const char* n) { return glGetUniformLocation(p, n); };
    meshU = {loc(meshProgram, "uViewProj")};
    if (instancedProgram) {
        const GLuint p = instancedProgram;
        instancedU = {loc(p, "uViewProj"),   loc(p, "uCamPos"),        loc(p, "uToSun"), loc(p, "uSun"),
                      loc(p, "uAmbientSky"), loc(p, "uAmbientGround"), loc(p, "uRim"),   loc(p, "uFog"),
                      loc(p, "uFogColor"),   loc(p, "uGradient"),      loc(p, "uPlacements"), loc(p, "uColors")};
        // A sampler's unit is set on the program in use and stays with it, so once is enough;
        // bindRecords binds the textures to these units.
        glUseProgram(p);
        glUniform1i(instancedU.placements, 2);
        glUniform1i(instancedU.colors, 3);
    }
    for (int k = 0; k < 3; ++k) {
        if (!lookProgram[k]) continue;
        lookU[k] = {loc(lookProgram[k], "uMatrix"), loc(lookProgram[k], "uSprites"), loc(lookProgram[k], "uGlyphs"),
                    loc(lookProgram[k], "uOnTop")};
        glUseProgram(lookProgram[k]);
        // A location of -1 means the linked program has no such uniform in use.
        if (lookU[k].sprites >= 0) glUniform1i(lookU[k].sprites, 0);
        if (lookU[k].glyphs >= 0) glUniform1i(lookU[k].glyphs, 1);
    }
    glUseProgram(0);

    // GL keeps an error until it is asked for, so this also reports one raised back in init, not
    // just by the lines above.
    GLenum glError = glGetError();
    if (glError != GL_NO_ERROR) {
        error = "OpenGL error " + std::to_string(glError) + " while setting up the renderer";
        return false;
    }
    programsChecked_ = true;
    return true;
}

void GlResources::ensureQuadIndices(int quads) {
    if (quads <= quadIboCapacity_) return;
    // At least doubles, so a slowly growing list does not rebuild the indices each frame.
    int capacity = std::max(quads, quadIboCapacity_ * 2);
    std::vector<std::uint32_t> idx(static_cast<std::size_t>(capacity) * 6);
    for (int q = 0; q < capacity; ++q) {
        auto v = static_cast<std::uint32_t>(q * 4);
        std::uint32_t* p = &idx[static_cast<std::size_t>(q) * 6];
        // Two triangles that share the diagonal from corner 0 to corner 2: quad 1 has vertices 4
        // to 7 and gets 4, 5, 6 and 4, 6, 7.
        p[0] = v; p[1] = v + 1; p[2] = v + 2; p[3] = v; p[4] = v + 2; p[5] = v + 3;
    }
    // With a vertex array bound, the next line would replace that array's index buffer.
    glBindVertexArray(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(std::uint32_t)), idx.data(),
                 GL_STATIC_DRAW);
    quadIboCapacity_ = capacity;
}

long long GlResources::uploadAtlases() {
    // With nothing new drawn no GL call is made. Otherwise both textures are bound to the active
    // unit, which must be 0 so that the record textures keep theirs.
    if (!sprites_.dirty() && !font_->dirty()) return 0;
    long long bytes = 0;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (sprites_.dirty()) {
        glBindTexture(GL_TEXTURE_2D, spriteTexture_);
        for (const SpriteSlotImage& slot : sprites_.pending()) {
            glTexSubImage2D(GL_TEXTURE_2D, 0, slot.x, slot.y, kSpriteSlot, kSpriteSlot, GL_RGBA, GL_UNSIGNED_BYTE,
                            slot.rgba.data());
            bytes += static_cast<long long>(slot.rgba.size());
            const std::uint8_t* level = slot.rgba.data();
            int size = kSpriteSlot;
            for (int l = 1; l < kSpriteLevels; ++l) {
                // Each level is made from the one before it, so source and result must lie in
                // different buffers: level 1 goes to halfSlot_, level 2 to quarterSlot_, level 3
                // to halfSlot_ again. Only the slot's own pixels go in, so neighbours in the atlas
                // do not bleed into its smaller levels.
                std::vector<std::uint8_t>& out = (l % 2) ? halfSlot_ : quarterSlot_;
                halveRgba(level, size, size, out);
                size /= 2;
                // A slot's corner shrinks with the level: x 256 lies at 128 in level 1 and at 64
                // in level 2.
                glTexSubImage2D(GL_TEXTURE_2D, l, slot.x >> l, slot.y >> l, size, size, GL_RGBA, GL_UNSIGNED_BYTE,
                                out.data());
                bytes += static_cast<long long>(size) * size * 4;
                level = out.data();
            }
        }
        // Only after the loop, as the pending pictures are read there.
        sprites_.markClean();
    }
    if (font_->dirty()) {
        glBindTexture(GL_TEXTURE_2D, glyphTexture_);
        for (const GlyphCell& cell : font_->pending())
        {
            glTexSubImage2D(GL_TEXTURE_2D, 0, cell.x, cell.y, cell.width, cell.height, GL_RED, GL_UNSIGNED_BYTE,
                            cell.pixels.data());
            bytes += static_cast<long long>(cell.pixels.size());
        }
        font_->markClean();
    }
    // The return at the top keeps this from running before the first pictures have been sent.
    if (!startArtReleased_) {
        // The start-up art was drawn on the worker thread, in that thread's own heap: its
        // scratch and the pictures just sent are free now, but the few long-lived
        // entries the worker also made keep that heap from shrinking by itself, and no
        // other thread allocates there. Give its free pages back once.
        startArtReleased_ = true;
        malloc_trim(0);
    }
    return bytes;
}

// Draws each shader and state the frames use once, with nothing visible, so the driver
// builds its variants now (while the worker draws the art) rather than in the first frame.
void GlResources::warmUp() {
    // Three equal corners make a triangle without area, so it reaches the driver but covers no
    // pixel.
    static const WorldVertex zero[3] = {};
    static const std::uint32_t triangle[3] = {0, 1, 2};
    glBindVertexArray(meshVao);
    glBindBuffer(GL_ARRAY_BUFFER, placedVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(zero), zero, GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(triangle), triangle, GL_STREAM_DRAW);
    // These two uploads went round reserveBuffer, so the capacities are set by hand; left at a
    // larger value, they would let a frame write past the small storage.
    placedVboBytes_ = sizeof(zero);
    placedIboBytes_ = sizeof(triangle);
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
    // The second state: blending with premultiplied colour, and no depth writes.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(meshProgram);
    glBindVertexArray(meshVao);
    drawBox();
    if (instancedProgram) {
        // One instance placed nowhere (slot 0, all zero), in both states. (The frames
        // send every slot they use, so this one's record is theirs to overwrite.)
        static const float noRows[12] = {};
        static const std::uint16_t noColors[12] = {};
        sendRecords(0, 1, noRows, noColors);
        bindRecords();
        static const std::uint32_t slot = 0;
        glBindVertexArray(instancedVao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        // The first entry of the instance buffer names slot 0, the record just sent, and
        // pointInstances starts the attribute there; it needs instancedVao bound, as it is above.
        glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(slot), &slot);
        pointInstances(0);
        glUseProgram(instancedProgram);
        glUniformMatrix4fv(instancedU.viewProj, 1, GL_FALSE, &identity[0][0]);
        for (bool blend : {false, true}) {
            glDepthMask(blend ? GL_FALSE : GL_TRUE);
            if (blend) glEnable(GL_BLEND);
            else glDisable(GL_BLEND);
            glDrawElementsInstanced(GL_TRIANGLES, 3, GL_UNSIGNED_INT, nullptr, 1);
        }
    }
    bindFlatTextures();
    glBindVertexArray(flatVao);
    for (int k = 0; k < 3; ++k) {
        if (!lookProgram[k]) continue;
        glUseProgram(lookProgram[k]);
        glUniformMatrix4fv(lookU[k].matrix, 1, GL_FALSE, &identity[0][0]);
        // Six indices draw the first quad, whose four vertices are the zeros sent above, with the
        // atlas textures bound as in a frame.
        glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
    }
    glBindVertexArray(0);
    // Depth writes go back on, as clearing the depth buffer has no effect while they are off.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}


}  // namespace engine::gl
