#pragma once
// Vertex lists the renderer fills each frame without touching GL: the flat vertices of
// interface images, interface text, world text and particles (one shader), the sprite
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

class SpriteAtlas {
public:
    SpriteAtlas();
    // The sprite's pictures, drawn into the atlas on first use. An unknown name logs one
    // warning and comes back as not known (drawn as a plain rectangle). The name
    // "~particle" is the soft dot of particles.
    const SpriteEntry& get(const std::string& name);
    Vec2 whiteUv() const;  // a texel of plain white
    // kSpriteAtlasWidth x kSpriteAtlasHeight, RGBA premultiplied, rows from the top.
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    bool dirty() const { return dirtyMax_ > dirtyMin_; }
    int dirtyMinRow() const { return dirtyMin_; }
    int dirtyMaxRow() const { return dirtyMax_; }
    void markClean() { dirtyMin_ = kSpriteAtlasHeight; dirtyMax_ = 0; }

private:
    std::vector<std::uint8_t> pixels_;
    std::unordered_map<std::string, SpriteEntry> entries_;
    int nextSlot_ = 1;  // slot 0 holds the white texels
    int dirtyMin_ = 0, dirtyMax_ = kSpriteAtlasHeight;
};

// The sprite atlas with two smaller levels (box filtered here, so the renderer never
// asks the driver to make them) and the rows of each level that changed since the last
// upload.
class SpriteMips {
public:
    static constexpr int kLevels = 3;
    SpriteMips();
    // Takes over what changed in the sprites; true when anything did.
    bool update(SpriteAtlas& sprites);
    int width(int level) const { return kSpriteAtlasWidth >> level; }
    int height(int level) const { return kSpriteAtlasHeight >> level; }
    const std::vector<std::uint8_t>& pixels(int level) const { return levels_[level]; }
    int dirtyMinRow(int level) const { return dirtyMin_[level]; }
    int dirtyMaxRow(int level) const { return dirtyMax_[level]; }
    void markClean();

private:
    void downsample(int level, int y0, int y1);
    std::array<std::vector<std::uint8_t>, kLevels> levels_;
    std::array<int, kLevels> dirtyMin_{}, dirtyMax_{};
};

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
