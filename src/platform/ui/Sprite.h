#pragma once
// A named procedural image that the renderer draws from code, such as "coin", "ad",
// "hand", "finger", "clock", "gear", "glow", "panel", "button" or "round", tinted.
// Sprites are shared, immutable assets.
#include <memory>
#include <string>

#include "platform/engine/Math.h"

namespace engine {

struct Sprite {
    std::string name;
    Vec4 tint{1, 1, 1, 1};

    static std::shared_ptr<const Sprite> make(std::string name, Vec4 tint = Vec4(1)) {
        return std::make_shared<const Sprite>(Sprite{std::move(name), tint});
    }
};

using SpritePtr = std::shared_ptr<const Sprite>;

}  // namespace engine
