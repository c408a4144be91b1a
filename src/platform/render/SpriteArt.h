#pragma once
// The interface's procedural images, drawn in code (see SpritePaint.h) into small RGBA
// pictures. Built in: "glow", "panel", "button", "round", "arrow" (points right); a
// game registers its own pictures by name. A sprite is one or more layers; a tinted
// layer is multiplied by the image colour and the sprite tint, an untinted one only
// takes their alpha (the white play sign of "ad" stays white on any colour).
// "panel" and "button" are nine-sliced: their corners keep their size when the
// rectangle stretches.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

struct SpriteLayerArt {
    std::vector<std::uint8_t> rgba;  // kSpriteCell x kSpriteCell, straight alpha, rows from the top
    bool tinted = true;
};

struct SpriteArt {
    bool known = false;  // false: an unknown name (drawn as a plain rectangle)
    std::vector<SpriteLayerArt> layers;
    // Nine-slice: border in pixels of the picture and the corner size it is drawn at
    // (canvas units); 0 = the picture stretches over the whole rectangle.
    float sliceBorder = 0;
    float sliceCorner = 0;
};

inline constexpr int kSpriteCell = 124;

// Paints a sprite: at least one layer of kSpriteCell x kSpriteCell pixels.
using SpritePainter = std::function<SpriteArt()>;

// Adds a sprite under a name (a registered name takes the place of a built-in one; an
// empty painter removes the registration). Register before the renderer that draws the
// sprite starts: pictures are drawn once and kept.
void registerSprite(const std::string& name, SpritePainter painter);

// The picture of a sprite; known is false for a name neither built in nor registered.
SpriteArt drawSpriteArt(const std::string& name);
bool isKnownSprite(const std::string& name);

}  // namespace engine
