#include "platform/render/FontAtlas.h"

#include <fcntl.h>
#include <ft2build.h>
#include <sys/stat.h>
#include <unistd.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

#include "platform/engine/Log.h"

namespace engine {

namespace {

// Squared distance transform of one row (Felzenszwalb and Huttenlocher).
void distance1d(const float* f, int n, float* d, int* v, float* z) {
    int k = 0;
    v[0] = 0;
    z[0] = -std::numeric_limits<float>::infinity();
    z[1] = std::numeric_limits<float>::infinity();
    for (int q = 1; q < n; ++q) {
        float s;
        while (true) {
            int p = v[k];
            s = ((f[q] + q * q) - (f[p] + p * p)) / (2.0f * q - 2.0f * p);
            if (s <= z[k] && k > 0) {
                --k;
                continue;
            }
            break;
        }
        if (s <= z[k]) {  // k == 0
            v[0] = q;
            z[0] = -std::numeric_limits<float>::infinity();
            z[1] = std::numeric_limits<float>::infinity();
            continue;
        }
        ++k;
        v[k] = q;
        z[k] = s;
        z[k + 1] = std::numeric_limits<float>::infinity();
    }
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (z[k + 1] < q) ++k;
        float dq = static_cast<float>(q - v[k]);
        d[q] = dq * dq + f[v[k]];
    }
}

// In-place 2D squared distance transform: grid holds 0 at seeds and a big value elsewhere.
void distance2d(std::vector<float>& grid, int w, int h) {
    int n = std::max(w, h);
    std::vector<float> f(n), d(n), z(n + 1);
    std::vector<int> v(n);
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) f[y] = grid[y * w + x];
        distance1d(f.data(), h, d.data(), v.data(), z.data());
        for (int y = 0; y < h; ++y) grid[y * w + x] = d[y];
    }
    for (int y = 0; y < h; ++y) {
        distance1d(&grid[y * w], w, d.data(), v.data(), z.data());
        std::copy(d.begin(), d.begin() + w, grid.begin() + y * w);
    }
}

// FreeType's 26.6 fixed point to whole pixels.
int floor26(long v) { return static_cast<int>((v & -64) / 64); }
int ceil26(long v) { return floor26(v + 63); }

// Glyphs are loaded with light hinting: outlines snapped to the pixel grid vertically only,
// which keeps the letters' shapes and makes their stems crisp.
constexpr FT_Int32 kLoadFlags = FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT;

// The Unicode character map to look code points up in: the full (UCS-4) one where the
// font has it, else the first of the 16-bit Unicode (or Windows symbol) ones.
void chooseCharmap(FT_Face face) {
    FT_CharMap found = nullptr;
    for (int i = 0; i < face->num_charmaps && !found; ++i) {
        FT_CharMap m = face->charmaps[i];
        if (m->platform_id == 3 && m->encoding_id == 10) found = m;
    }
    for (int i = 0; i < face->num_charmaps && !found; ++i) {
        FT_CharMap m = face->charmaps[i];
        if ((m->platform_id == 3 && (m->encoding_id == 1 || m->encoding_id == 0)) ||
            (m->platform_id == 2 && m->encoding_id == 1) || m->platform_id == 0)
            found = m;
    }
    if (found) FT_Set_Charmap(face, found);  // otherwise FreeType's own choice stays
}

// Characters that are never drawn even where the font has a picture for them (Unicode's
// default-ignorable ones: the soft hyphen, zero-width spaces and joiners, direction marks,
// variation selectors, tags...). They keep their advance but get no cell.
bool drawsNothing(char32_t c) {
    auto in = [c](char32_t a, char32_t b) { return c >= a && c <= b; };
    return c == 0x00AD || c == 0x034F || c == 0x061C || in(0x17B4, 0x17B5) || in(0x180B, 0x180E) ||
           in(0x200B, 0x200F) || in(0x202A, 0x202E) || in(0x2060, 0x206F) || in(0xFE00, 0xFE0F) || c == 0xFEFF ||
           in(0xFFF0, 0xFFF8) || in(0x1D173, 0x1D17A) || in(0xE0000, 0xE0FFF);
}

// FreeType reads the font file through these as it needs its parts (rather than mapping
// the whole file, whose touched pages would all stay resident).
unsigned long readFontFile(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count) {
    if (count == 0) return offset > stream->size ? 1 : 0;  // a seek: non-zero is an error
    const int fd = static_cast<int>(stream->descriptor.value);
    unsigned long done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd, buffer + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<unsigned long>(n);
    }
    return done;
}

void closeFontFile(FT_Stream stream) {
    if (stream->descriptor.value >= 0) ::close(static_cast<int>(stream->descriptor.value));
    stream->descriptor.value = -1;
}

// The reason a font file could not be used, for the error message.
std::string openFailure(FT_Error e) {
    if (e == FT_Err_Out_Of_Memory) return "out of memory";
    return "not a font file, or a damaged one (FreeType error " + std::to_string(e) + ")";
}

}  // namespace

std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    decodeUtf8(s, out);
    return out;
}

void decodeUtf8(std::string_view s, std::u32string& out) {
    out.clear();
    std::size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > s.size()) {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc >> 6) != 2) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        out.push_back(cp);
        i += len;
    }
}

struct FontAtlas::Face {
    FT_StreamRec file{};  // FreeType closes it with the face (or when the face fails to open)
    FT_Face face = nullptr;
    int ascent = 0;  // whole pixels

    Face() { file.descriptor.value = -1; }
    ~Face() {
        if (face)
            FT_Done_Face(face);
        else
            closeFontFile(&file);
    }
};

std::unique_ptr<FontAtlas> FontAtlas::open(const std::string& regularPath, const std::string& boldPath,
                                           std::string& error) {
    std::unique_ptr<FontAtlas> atlas(new FontAtlas());
    FT_Library library = nullptr;
    if (FT_Error e = FT_Init_FreeType(&library)) {
        error = "Cannot start the font library (FreeType error " + std::to_string(e) + ")";
        return nullptr;
    }
    atlas->library_ = library;
    const std::string* paths[2] = {&regularPath, &boldPath};
    for (int i = 0; i < 2; ++i) {
        const std::string& path = *paths[i];
        auto& f = atlas->faces_[i];
        f = std::make_unique<Face>();
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            error = "Cannot open font file " + path + ": " + std::strerror(errno);
            return nullptr;
        }
        f->file.descriptor.value = fd;  // closed with the face from here on
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            error = "Cannot open font file " + path + ": not a file";
            return nullptr;
        }
        f->file.size = static_cast<unsigned long>(st.st_size);
        f->file.read = readFontFile;
        f->file.close = closeFontFile;
        FT_Open_Args args{};
        args.flags = FT_OPEN_STREAM;
        args.stream = &f->file;
        if (FT_Error e = FT_Open_Face(library, &args, 0, &f->face)) {
            f->face = nullptr;
            error = "Cannot open font file " + path + ": " + openFailure(e);
            return nullptr;
        }
        FT_Face face = f->face;
        if (!FT_IS_SCALABLE(face)) {
            error = "Cannot use font file " + path + ": it has no outlines (a bitmap font)";
            return nullptr;
        }
        chooseCharmap(face);
        // The size in points at FreeType's 72 dots per inch: kBaseSize pixels to the em.
        if (FT_Error e = FT_Set_Char_Size(face, 0, kBaseSize * 64, 0, 0)) {
            error = "Cannot size font file " + path + " (FreeType error " + std::to_string(e) + ")";
            return nullptr;
        }
        f->ascent = ceil26(FT_MulFix(face->ascender, face->size->metrics.y_scale));
    }
    FT_Face regular = atlas->faces_[0]->face;
    atlas->ascent_ = static_cast<float>(atlas->faces_[0]->ascent);
    atlas->descent_ = static_cast<float>(ceil26(FT_MulFix(regular->descender, regular->size->metrics.y_scale)));
    atlas->lineHeight_ = atlas->ascent_ - atlas->descent_;
    return atlas;
}

FontAtlas::~FontAtlas() {
    for (auto& f : faces_) f.reset();  // the faces go before their library
    if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

void FontAtlas::markClean() {
    pending_.clear();
    pending_.shrink_to_fit();  // glyphs come in a burst at the start, rarely later
}

const GlyphInfo& FontAtlas::glyph(char32_t cp, bool bold) {
    auto& cache = cache_[bold ? 1 : 0];
    auto it = cache.find(cp);
    if (it != cache.end()) return it->second;
    return cache.emplace(cp, render(cp, bold)).first->second;
}

float FontAtlas::kerning(char32_t left, char32_t right, bool bold) {
    // Byte order marks are no characters: nothing between them and their neighbours.
    auto isMark = [](char32_t c) { return c == 0xFEFF || c == 0xFFFE; };
    if (isMark(left) || isMark(right)) return 0;
    FT_Face face = faces_[bold ? 1 : 0]->face;
    FT_Vector delta{0, 0};
    if (FT_Get_Kerning(face, FT_Get_Char_Index(face, left), FT_Get_Char_Index(face, right), FT_KERNING_DEFAULT,
                       &delta))
        return 0;
    return static_cast<float>(delta.x >> 6);  // whole pixels, rounded down
}

float FontAtlas::measure(std::u32string_view line, bool bold) {
    float w = 0;
    char32_t prev = 0;
    for (char32_t c : line) {
        const GlyphInfo& g = glyph(c, bold);
        if (prev) w += kerning(prev, c, bold);
        w += g.advance;
        prev = c;
    }
    return w;
}

GlyphInfo FontAtlas::render(char32_t cp, bool bold) {
    GlyphInfo info;
    const Face& f = *faces_[bold ? 1 : 0];
    FT_Face face = f.face;
    const FT_UInt index = FT_Get_Char_Index(face, cp);
    if (index == 0 || FT_Load_Glyph(face, index, kLoadFlags) != 0) return info;
    FT_GlyphSlot slot = face->glyph;
    // The glyph's box in whole pixels: the bitmap FreeType will draw, or for a glyph with
    // no outline (a space) its metrics.
    int left = slot->bitmap_left, top = slot->bitmap_top;
    int width = static_cast<int>(slot->bitmap.width), rows = static_cast<int>(slot->bitmap.rows);
    if (left == 0 && top == 0 && width == 0 && rows == 0) {
        const FT_Glyph_Metrics& m = slot->metrics;
        left = floor26(m.horiBearingX);
        top = floor26(m.horiBearingY);
        width = ceil26(m.horiBearingX + m.width) - left;
        rows = ceil26(m.height);
    }
    info.advance = static_cast<float>(ceil26(slot->metrics.horiAdvance));
    info.present = true;
    if (width <= 0 || rows <= 0 || drawsNothing(cp)) return info;  // a blank (space)
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return info;

    // Coverage of the drawn bitmap, 0..255 (a font's embedded one-bit bitmap counts as full).
    const FT_Bitmap& bitmap = slot->bitmap;
    const int bw = static_cast<int>(bitmap.width), bh = static_cast<int>(bitmap.rows);
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.pixel_mode != FT_PIXEL_MODE_MONO) return info;
    auto alphaAt = [&](int x, int y) -> std::uint8_t {
        const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
        if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) return (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        return row[x];
    };
    // Crop to the ink.
    int x0 = bw, y0 = bh, x1 = -1, y1 = -1;
    for (int y = 0; y < bh; ++y)
        for (int x = 0; x < bw; ++x)
            if (alphaAt(x, y) > 0) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    if (x1 < x0) return info;
    // Where the ink sits: its left edge from the pen, its top row down from the face's
    // ascent line. A glyph reaching left of the pen or above the ascent line is moved right
    // or down by that much, as the game's text has always been drawn.
    const int inkLeft = std::max(0, -left) + slot->bitmap_left + x0;
    const int inkBelowAscent = std::max(0, top - f.ascent) + f.ascent - slot->bitmap_top + y0;
    const int pad = kSpread;
    const int w = x1 - x0 + 1 + 2 * pad, h = y1 - y0 + 1 + 2 * pad;
    if (shelfX_ + w + 1 > kAtlasWidth) {
        shelfX_ = 1;
        shelfY_ += shelfH_ + 1;
        shelfH_ = 0;
    }
    if (shelfY_ + h + 1 > kAtlasHeight || w + 2 > kAtlasWidth) {
        if (!fullWarned_) Log::warning("The glyph atlas is full; some characters are not drawn");
        fullWarned_ = true;
        info.present = false;
        return info;
    }
    // Coverage of the cell (ink plus padding).
    std::vector<float> cover(static_cast<std::size_t>(w) * h, 0.0f);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            cover[(y - y0 + pad) * w + (x - x0 + pad)] = alphaAt(x, y) / 255.0f;

    const float big = 1e10f;
    std::vector<float> outside(cover.size()), inside(cover.size());
    for (std::size_t i = 0; i < cover.size(); ++i) {
        outside[i] = cover[i] >= 0.5f ? 0.0f : big;  // distance to the ink
        inside[i] = cover[i] < 0.5f ? 0.0f : big;    // distance to the background
    }
    distance2d(outside, w, h);
    distance2d(inside, w, h);
    GlyphCell cell{shelfX_, shelfY_, w, h, std::vector<std::uint8_t>(cover.size())};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::size_t i = static_cast<std::size_t>(y) * w + x;
            float d = std::sqrt(outside[i]) - std::sqrt(inside[i]);
            // Sub-pixel edge from the coverage of edge pixels.
            float c = cover[i];
            if (c > 0.0f && c < 1.0f) d = 0.5f - c;
            float v = 0.5f - d / (2.0f * kSpread);
            cell.pixels[i] = static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
        }
    pending_.push_back(std::move(cell));

    info.u0 = shelfX_;
    info.v0 = shelfY_;
    info.width = w;
    info.height = h;
    info.left = static_cast<float>(inkLeft - pad);
    info.top = ascent_ - static_cast<float>(inkBelowAscent - pad);
    shelfX_ += w + 1;
    shelfH_ = std::max(shelfH_, h);
    return info;
}

}  // namespace engine
