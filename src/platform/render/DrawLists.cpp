/*
 * Turns sprite names and strings into textured quads plus the atlas pixels those quads sample, and
 * leaves the upload to the caller. SpriteAtlas::get draws an unseen sprite into free slots, queues
 * the pixels in pending_ and remembers where they went. appendText measures its lines through
 * FontAtlas, which may queue new glyph cells as it goes, then writes four vertices per visible
 * glyph in the layout appendQuad uses. Fill the lists first, then upload what both atlases have
 * pending, then call markClean; drawing before the upload samples texels that are not there yet.
 */
#include "platform/render/DrawLists.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"

namespace engine {

namespace {
// Integer division: a strip at the right or bottom too narrow for a whole slot stays unused.
constexpr int kSlotsPerRow = kSpriteAtlasWidth / kSpriteSlot;
constexpr int kSlotCount = kSlotsPerRow * (kSpriteAtlasHeight / kSpriteSlot);
// Slots start on multiples of 4 pixels, so the smaller levels of one slot are made from
// that slot alone.
static_assert(kSpriteSlot % (1 << (kSpriteLevels - 1)) == 0);

std::uint8_t toByte(float v) {
    if (!(v > 0)) return 0;  // also NaN
    if (v >= 1) return 255;
    // Rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
    return static_cast<std::uint8_t>(v * 255.0f + 0.5f);
}

constexpr std::size_t kSlotBytes = static_cast<std::size_t>(kSpriteSlot) * kSpriteSlot * 4;
}  // namespace

// Red goes in the lowest byte, so opaque red is 0xFF0000FF and a little-endian machine stores the
// bytes as R, G, B, A.
std::uint32_t packColor(Vec4 c) {
    return static_cast<std::uint32_t>(toByte(c.r)) | (static_cast<std::uint32_t>(toByte(c.g)) << 8) |
           (static_cast<std::uint32_t>(toByte(c.b)) << 16) | (static_cast<std::uint32_t>(toByte(c.a)) << 24);
}

SpriteAtlas::SpriteAtlas() {
    SpriteSlotImage white{0, 0, std::vector<std::uint8_t>(kSlotBytes, 0)};
    // The block is 8 texels wide so that it survives the smaller levels as 4 and then 2 texels.
    // whiteUv points at its centre, (4, 4), which is (1, 1) on the last level, where bilinear
    // filtering still blends four white texels.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            for (int k = 0; k < 4; ++k) white.rgba[(static_cast<std::size_t>(y) * kSpriteSlot + x) * 4 + k] = 255;
    pending_.push_back(std::move(white));
}

Vec2 SpriteAtlas::whiteUv() const { return {4.0f / kSpriteAtlasWidth, 4.0f / kSpriteAtlasHeight}; }

void SpriteAtlas::markClean() {
    // These pixels exist nowhere else on the CPU side, so clearing them before the upload would
    // leave their slots blank while entries_ still points at them.
    pending_.clear();
    pending_.shrink_to_fit();  // sprites are drawn in a burst at the start, rarely later
}

const SpriteEntry& SpriteAtlas::get(const std::string& name) {
    // Failures are cached as well, which keeps the warnings below to one per name. The returned
    // reference survives later calls, because unordered_map does not move its elements and
    // entries_ is never erased from.
    auto it = entries_.find(name);
    if (it != entries_.end()) return it->second;
    SpriteEntry entry;
    SpriteArt art = drawSpriteArt(name);
    if (!art.known) {
        Log::warning("Unknown sprite \"" + name + "\"; drawn as a plain rectangle");
    } else if (nextSlot_ + static_cast<int>(art.layers.size()) > kSlotCount) {
        // The check covers all layers at once, so a sprite that does not fit takes no slot and is
        // never left half drawn.
        Log::warning("The sprite atlas is full; sprite \"" + name + "\" is drawn as a plain rectangle");
    } else {
        entry.known = true;
        for (const SpriteLayerArt& layer : art.layers) {
            // Layers beyond the entry's fixed array are dropped before they use up a slot.
            if (entry.layerCount >= static_cast<int>(entry.layers.size())) break;
            int slot = nextSlot_++;
            SpriteSlotImage image{(slot % kSlotsPerRow) * kSpriteSlot, (slot / kSlotsPerRow) * kSpriteSlot,
                                  std::vector<std::uint8_t>(kSlotBytes, 0)};
            // Stored premultiplied, so filtering and smaller levels have no dark fringes.
            for (int y = 0; y < kSpriteCell; ++y) {
                const std::uint8_t* src = &layer.rgba[static_cast<std::size_t>(y) * kSpriteCell * 4];
                // Skips the 2-pixel gutter at the top and left; the gutter stays transparent black
                // from the zero fill.
                std::uint8_t* dst = &image.rgba[(static_cast<std::size_t>(y + 2) * kSpriteSlot + 2) * 4];
                for (int x = 0; x < kSpriteCell; ++x) {
                    unsigned a = src[x * 4 + 3];
                    // Adding 127 rounds to nearest: 200 at alpha 128 gives (25600 + 127) / 255 =
                    // 100.
                    for (int k = 0; k < 3; ++k) dst[x * 4 + k] = static_cast<std::uint8_t>((src[x * 4 + k] * a + 127) / 255);
                    dst[x * 4 + 3] = static_cast<std::uint8_t>(a);
                }
            }
            const int sx = image.x + 2, sy = image.y + 2;
            pending_.push_back(std::move(image));
            SpriteLayerSlot& s = entry.layers[entry.layerCount++];
            // Half a texel in, so filtering never reaches the neighbouring slot.
            s.uv0 = {(sx + 0.5f) / kSpriteAtlasWidth, (sy + 0.5f) / kSpriteAtlasHeight};
            s.uv1 = {(sx + kSpriteCell - 0.5f) / kSpriteAtlasWidth, (sy + kSpriteCell - 0.5f) / kSpriteAtlasHeight};
            s.tinted = layer.tinted;
        }
        // Relative to the atlas width; the same length measured in v is 1024 / 256 = 4 times as
        // large.
        entry.sliceBorderUv = art.sliceBorder / kSpriteAtlasWidth;
        entry.sliceCorner = art.sliceCorner;
    }
    return entries_.emplace(name, entry).first->second;
}

// src must not point into out, since the resize can move or overwrite it. With an odd size the
// last column or row is left out.
void halveRgba(const std::uint8_t* src, int width, int height, std::vector<std::uint8_t>& out) {
    const int w = width / 2, h = height / 2;
    out.resize(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* r0 = src + static_cast<std::size_t>(2 * y) * width * 4;
        const std::uint8_t* r1 = r0 + static_cast<std::size_t>(width) * 4;
        std::uint8_t* o = &out[static_cast<std::size_t>(y) * w * 4];
        for (int x = 0; x < w * 4; ++x) {
            // x counts output bytes, not pixels: x = 5 is green of output pixel 1, so px = 9,
            // green of source pixel 2, and px + 4 is green of pixel 3.
            int c = x % 4, px = (x / 4) * 8 + c;
            o[x] = static_cast<std::uint8_t>((r0[px] + r0[px + 4] + r1[px] + r1[px + 4] + 2) / 4);
        }
    }
}

void appendQuad(std::vector<FlatVertex>& out, Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, Vec2 uvTL, Vec2 uvBR,
                std::uint32_t color) {
    // Atlas v grows downwards, so the bottom corners take uvBR.y.
    out.push_back({p0, {uvTL.x, uvBR.y}, color, 0, 0.5f, 0, 0, 0});
    out.push_back({p1, {uvBR.x, uvBR.y}, color, 0, 0.5f, 0, 0, 0});
    out.push_back({p2, {uvBR.x, uvTL.y}, color, 0, 0.5f, 0, 0, 0});
    out.push_back({p3, {uvTL.x, uvTL.y}, color, 0, 0.5f, 0, 0, 0});
}

int appendText(FontAtlas& font, std::u32string_view text, const TextStyle& style, Vec3 origin, Vec3 axisX,
               Vec3 axisY, std::vector<FlatVertex>& out) {
    // The negated comparison also turns away a NaN size.
    if (text.empty() || !(style.size > 0) || !std::isfinite(style.size)) return 0;
    const float line = font.lineHeight();
    if (!(line > 0)) return 0;
    float scale = style.size / line;  // units per atlas pixel

    // Lines and their widths.
    std::array<std::u32string_view, 16> lines;
    // At most 16 lines are laid out and text after them is dropped. A trailing line break adds an
    // empty line, which still counts in the block's height.
    int lineCount = 0;
    std::size_t start = 0;
    while (lineCount < static_cast<int>(lines.size())) {
        std::size_t nl = text.find(U'\n', start);
        lines[lineCount++] = text.substr(start, nl == std::u32string_view::npos ? std::u32string_view::npos : nl - start);
        if (nl == std::u32string_view::npos) break;
        start = nl + 1;
    }
    std::array<float, 16> widths{};
    float widest = 0;
    for (int i = 0; i < lineCount; ++i) {
        widths[i] = font.measure(lines[i], style.bold);
        widest = std::max(widest, widths[i]);
    }
    // Shrinks the height along with the width: 300 pixels at scale 0.1 are 30 units, so a limit of
    // 20 gives scale 0.067. It has to precede outlinePx, which divides by the final scale to keep
    // the outline's width in units.
    if (style.maxWidth > 0 && widest * scale > style.maxWidth) scale = style.maxWidth / widest;

    const float spread = static_cast<float>(FontAtlas::kSpread);
    float outlinePx = style.outlineColor.a > 0 ? std::max(0.0f, style.outlineWidth) / scale : 0.0f;
    // The field drops by 1 / (2 * spread) per pixel away from the ink: with a spread of 6, a
    // 3-pixel outline ends at 0.5 - 3 / 12 = 0.25. The floor of 0.04 stays above the 0 of far
    // background, which would otherwise fill the whole cell.
    float edge = std::clamp(0.5f - outlinePx / (2 * spread), 0.04f, 0.5f);
    std::uint32_t fill = packColor(style.color);
    std::uint32_t outline = packColor(style.outlineColor);

    // Each line's middle between ascent and descent (close to the middle of the capitals
    // and digits) sits on its slot; the block of lines is centred on the origin.
    float blockHeight = line * lineCount;
    // In atlas pixels with y up. With ascent 30, descent -10 and one line of 40, the baseline is
    // 20 - 20 - 10 = -10, so the line spans -20 to 20 around the origin.
    float firstBaseline = blockHeight * 0.5f - line * 0.5f - (font.ascent() + font.descent()) * 0.5f;
    int quads = 0;
    const float invW = 1.0f / FontAtlas::kAtlasWidth, invH = 1.0f / FontAtlas::kAtlasHeight;
    for (int li = 0; li < lineCount; ++li) {
        float pen = style.align == TextAlign::Left ? 0.0f
                    : style.align == TextAlign::Right ? -widths[li]
                                                      : -widths[li] * 0.5f;
        float baseline = firstBaseline - line * li;
        char32_t prev = 0;
        for (char32_t c : lines[li]) {
            const GlyphInfo& g = font.glyph(c, style.bold);
            // Kerning and advances must add up just as in FontAtlas::measure, or centred and
            // right-aligned lines shift and maxWidth no longer holds.
            if (prev) pen += font.kerning(prev, c, style.bold);
            prev = c;
            // Blanks and missing glyphs get no quad, but their advance below still moves the pen.
            if (g.present && g.width > 0) {
                // The box includes the cell's padding around the ink, which gives the outline and
                // blur room to show.
                float x0 = (pen + g.left) * scale, x1 = (pen + g.left + g.width) * scale;
                float y1 = (baseline + g.top) * scale, y0 = (baseline + g.top - g.height) * scale;
                Vec2 uvTL(g.u0 * invW, g.v0 * invH);
                Vec2 uvBR((g.u0 + g.width) * invW, (g.v0 + g.height) * invH);
                Vec3 p0 = origin + axisX * x0 + axisY * y0, p1 = origin + axisX * x1 + axisY * y0;
                Vec3 p2 = origin + axisX * x1 + axisY * y1, p3 = origin + axisX * x0 + axisY * y1;
                out.push_back({p0, {uvTL.x, uvBR.y}, fill, outline, edge, style.soft, 1, 0});
                out.push_back({p1, {uvBR.x, uvBR.y}, fill, outline, edge, style.soft, 1, 0});
                out.push_back({p2, {uvBR.x, uvTL.y}, fill, outline, edge, style.soft, 1, 0});
                out.push_back({p3, {uvTL.x, uvTL.y}, fill, outline, edge, style.soft, 1, 0});
                ++quads;
            }
            pen += g.advance;
        }
    }
    return quads;
}

}  // namespace engine
