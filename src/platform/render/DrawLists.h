#pragma once
// Vertex lists the renderer fills each frame without touching GL: the flat vertices of
// interface images, interface text, world text and particles (one vertex layout), the sprite
// atlas (procedural pictures) and the text layout over the glyph atlas (FontAtlas).
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/render/FontAtlas.h"
#include "platform/render/SpriteArt.h"
#include "platform/ui/ScreenText.h"

namespace engine {

// One corner of a textured quad. mode 0: a sprite texel times color (uv in the sprite
// atlas); mode 1: text from the glyph distance field (uv in the glyph atlas), color
// inside and outline around (edge is the distance where the outline ends, soft an extra
// blur).
struct FlatVertex {
    Vec3 position;
    Vec2 uv;
    std::uint32_t color;    // RGBA8, straight alpha
    std::uint32_t outline;  // RGBA8, straight alpha
    float edge, soft, mode, additive;  // additive (sprites): 1 adds the colour to the picture
};

std::uint32_t packColor(Vec4 c);

inline constexpr int kSpriteAtlasWidth = 1024;
inline constexpr int kSpriteAtlasHeight = 256;
// Levels of the sprite texture: the full size and two smaller ones, box filtered here
// so the renderer never asks the driver to make them.
inline constexpr int kSpriteLevels = 3;
// The atlas is a grid of square slots, a picture plus a 2-pixel gutter each side.
inline constexpr int kSpriteSlot = kSpriteCell + 4;

struct SpriteLayerSlot {
    Vec2 uv0, uv1;  // top-left and bottom-right of the picture
    bool tinted = true;
};

struct SpriteEntry {
    bool known = false;
    int layerCount = 0;
    std::array<SpriteLayerSlot, 3> layers{};
    float sliceBorderUv = 0;  // nine-slice border in atlas u (0: stretched)
    float sliceCorner = 0;    // corner size in canvas units
};

// One slot of the atlas drawn since the last upload: kSpriteSlot x kSpriteSlot pixels,
// RGBA premultiplied, rows from the top, its top-left corner at (x, y) of the atlas.
struct SpriteSlotImage {
    int x = 0, y = 0;
    std::vector<std::uint8_t> rgba;
};

class SpriteAtlas {
public:
    SpriteAtlas();
    // The sprite's pictures, drawn into the atlas on first use. An unknown name logs one
    // warning and comes back as not known (drawn as a plain rectangle). The name
    // "~particle" is the soft dot of particles.
    const SpriteEntry& get(const std::string& name);
    Vec2 whiteUv() const;  // a texel of plain white (in the first slot)
    // The slots drawn since the last markClean(), for the renderer to upload. The atlas
    // keeps no picture of its own beyond these: the texture is the only full copy, and
    // the parts of it no slot has been drawn into are transparent black.
    const std::vector<SpriteSlotImage>& pending() const { return pending_; }
    bool dirty() const { return !pending_.empty(); }
    void markClean();

private:
    std::vector<SpriteSlotImage> pending_;
    std::unordered_map<std::string, SpriteEntry> entries_;
    int nextSlot_ = 1;  // slot 0 holds the white texels
};

// The picture at half the size (w and h even), each pixel the mean of a 2 x 2 block;
// out is resized to fit. Pixels are 4 bytes.
void halveRgba(const std::uint8_t* pixels, int width, int height, std::vector<std::uint8_t>& out);

struct TextStyle {
    float size = 1;             // units per line
    Vec4 color{1};
    Vec4 outlineColor{0};
    float outlineWidth = 0;     // units
    bool bold = false;
    TextAlign align = TextAlign::Center;
    float soft = 0;             // extra blur (drop shadows)
    float maxWidth = 0;         // shrinks the text to fit this width (0: no limit)
};

// Lays text out on a plane: the point `origin` is the anchor (left end, centre or right
// end of each line by alignment; the block of lines centred on it vertically), axisX
// and axisY are one unit along the text's right and up. Appends 4 vertices per glyph
// quad and returns the number of quads. Line breaks with '\n'.
int appendText(FontAtlas& font, std::u32string_view text, const TextStyle& style, Vec3 origin, Vec3 axisX,
               Vec3 axisY, std::vector<FlatVertex>& out);

// A quad with corners p0 (bottom-left), p1 (bottom-right), p2 (top-right), p3.
void appendQuad(std::vector<FlatVertex>& out, Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, Vec2 uvTopLeft,
                Vec2 uvBottomRight, std::uint32_t color);

}  // namespace engine
