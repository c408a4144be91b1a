#pragma once
// Draws a sprite over the widget's rectangle, multiplied by color (and the sprite's
// tint and the canvas groups' alpha). With raycastTarget set it also blocks presses:
// a press landing on it goes to the button or toggle at or above it, or to nothing.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/ui/Sprite.h"

namespace engine {

class Image : public Behaviour<Image> {
public:
    Image() = default;
    explicit Image(SpritePtr sprite, Vec4 color = Vec4(1)) : sprite(std::move(sprite)), color(color) {}

    SpritePtr sprite;
    Vec4 color{1, 1, 1, 1};
    bool raycastTarget = false;
};

}  // namespace engine
