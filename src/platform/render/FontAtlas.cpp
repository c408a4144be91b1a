#include "platform/render/FontAtlas.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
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

std::unique_ptr<FontAtlas> FontAtlas::open(const std::string& regularPath, const std::string& boldPath,
                                           std::string& error) {
    if (!TTF_WasInit() && TTF_Init() != 0) {
        error = std::string("Cannot start the font library: ") + TTF_GetError();
        return nullptr;
    }
    std::unique_ptr<FontAtlas> atlas(new FontAtlas());
    const std::string* paths[2] = {&regularPath, &boldPath};
    for (int i = 0; i < 2; ++i) {
        atlas->fonts_[i] = TTF_OpenFont(paths[i]->c_str(), kBaseSize);
        if (!atlas->fonts_[i]) {
            error = "Cannot open font file " + *paths[i];
            return nullptr;
        }
        TTF_SetFontHinting(static_cast<TTF_Font*>(atlas->fonts_[i]), TTF_HINTING_LIGHT);
    }
    auto* f = static_cast<TTF_Font*>(atlas->fonts_[0]);
    atlas->ascent_ = static_cast<float>(TTF_FontAscent(f));
    atlas->descent_ = static_cast<float>(TTF_FontDescent(f));
    atlas->lineHeight_ = atlas->ascent_ - atlas->descent_;
    return atlas;
}

FontAtlas::~FontAtlas() {
    for (void* f : fonts_)
        if (f) TTF_CloseFont(static_cast<TTF_Font*>(f));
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
    auto* f = static_cast<TTF_Font*>(fonts_[bold ? 1 : 0]);
    return static_cast<float>(TTF_GetFontKerningSizeGlyphs32(f, left, right));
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
    auto* font = static_cast<TTF_Font*>(fonts_[bold ? 1 : 0]);
    if (cp > 0xFFFF && !TTF_GlyphIsProvided32(font, cp)) return info;
    if (!TTF_GlyphIsProvided32(font, cp)) return info;
    int minx, maxx, miny, maxy, advance;
    if (TTF_GlyphMetrics32(font, cp, &minx, &maxx, &miny, &maxy, &advance) != 0) return info;
    info.advance = static_cast<float>(advance);
    info.present = true;
    if (maxx <= minx || maxy <= miny) return info;  // a blank (space)

    SDL_Color white{255, 255, 255, 255};
    SDL_Surface* surface = TTF_RenderGlyph32_Blended(font, cp, white);
    if (!surface) return info;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surface);
    if (!rgba) return info;

    // The glyph surface spans the pen advance and the font's height; crop to its ink.
    const int sw = rgba->w, sh = rgba->h;
    int x0 = sw, y0 = sh, x1 = -1, y1 = -1;
    auto alphaAt = [&](int x, int y) {
        return static_cast<const std::uint8_t*>(rgba->pixels)[y * rgba->pitch + x * 4 + 3];
    };
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x)
            if (alphaAt(x, y) > 0) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    if (x1 < x0) {
        SDL_FreeSurface(rgba);
        return info;
    }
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
        SDL_FreeSurface(rgba);
        info.present = false;
        return info;
    }
    // Coverage of the cell (ink plus padding).
    std::vector<float> cover(static_cast<std::size_t>(w) * h, 0.0f);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            cover[(y - y0 + pad) * w + (x - x0 + pad)] = alphaAt(x, y) / 255.0f;
    SDL_FreeSurface(rgba);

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
    info.left = static_cast<float>(x0 - pad);
    // The surface's top row is the font's ascent line.
    info.top = ascent_ - static_cast<float>(y0 - pad);
    shelfX_ += w + 1;
    shelfH_ = std::max(shelfH_, h);
    return info;
}

}  // namespace engine
