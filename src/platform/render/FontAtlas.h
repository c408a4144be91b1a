#pragma once
// Glyphs of the two game fonts (regular and bold) as signed distance fields in one
// single-channel atlas image, added as text first needs them. Distance fields keep
// text sharp at any size and give outlines for free. No GL here: the renderer uploads
// each new glyph's cell, and the atlas keeps no picture of its own after that (the
// texture is the only full copy; where no glyph has been drawn it holds zero).
// Glyphs come from FreeType: the game places them one by one with its own layout, so
// it needs no shaping library. An atlas has a FreeType library of its own and is used
// by one thread at a time (the start-up glyphs on the renderer's worker thread, then
// the frames).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

// A glyph cell drawn since the last upload: width x height distances (0.5 = the
// outline), rows from the top, its top-left corner at (x, y) of the atlas.
struct GlyphCell {
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
};

struct GlyphInfo {
    bool present = false;   // in the atlas (false: the font has no such glyph; skipped)
    int u0 = 0, v0 = 0;     // top-left of its cell in the atlas, pixels
    int width = 0, height = 0;  // cell size, pixels (0 for blanks)
    float left = 0;         // cell's left edge relative to the pen, pixels
    float top = 0;          // cell's top edge above the baseline, pixels
    float advance = 0;      // pen advance, pixels
};

class FontAtlas {
public:
    static constexpr int kAtlasWidth = 1024;
    static constexpr int kAtlasHeight = 512;
    static constexpr int kBaseSize = 40;  // glyph size in the atlas (pixels)
    static constexpr int kSpread = 6;     // distance range each side of the outline, pixels

    // Opens both fonts; nullptr (and the reason in error) when one cannot be opened.
    static std::unique_ptr<FontAtlas> open(const std::string& regularPath, const std::string& boldPath,
                                           std::string& error);
    ~FontAtlas();

    // The glyph of a code point, rendered into the atlas on first use.
    const GlyphInfo& glyph(char32_t codepoint, bool bold);
    // Kerning between two code points, pixels.
    float kerning(char32_t left, char32_t right, bool bold);
    float lineHeight() const { return lineHeight_; }  // pixels
    float ascent() const { return ascent_; }
    float descent() const { return descent_; }        // negative

    // Width of one line of text in pixels (no line breaks).
    float measure(std::u32string_view line, bool bold);

    // Cells drawn since the last markClean() (the renderer uploads them).
    const std::vector<GlyphCell>& pending() const { return pending_; }
    bool dirty() const { return !pending_.empty(); }
    void markClean();
    int glyphCount() const { return static_cast<int>(cache_[0].size() + cache_[1].size()); }

private:
    FontAtlas() = default;
    GlyphInfo render(char32_t codepoint, bool bold);

    struct Face;                      // a FreeType face and the font file it reads
    void* library_ = nullptr;         // FT_Library, this atlas's own
    std::unique_ptr<Face> faces_[2];  // regular, bold
    std::unordered_map<char32_t, GlyphInfo> cache_[2];
    std::vector<GlyphCell> pending_;
    int shelfX_ = 1, shelfY_ = 1, shelfH_ = 0;
    float lineHeight_ = 0, ascent_ = 0, descent_ = 0;
    bool fullWarned_ = false;
};

// Decodes UTF-8; a malformed byte becomes U+FFFD.
std::u32string decodeUtf8(std::string_view text);
// The same into out (reusing its storage).
void decodeUtf8(std::string_view text, std::u32string& out);

}  // namespace engine
