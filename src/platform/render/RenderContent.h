#pragma once
// What a game hands the renderer before starting it: the sprites and characters that
// nearly every frame shows, drawn ahead on a worker thread while the shaders compile
// (anything else is drawn on first use). Register before Renderer::create; a later
// registration only takes effect for renderers made after it. Sprite painters are
// registered in SpriteArt.h.
#include <string>
#include <vector>

namespace engine {

struct StartArt {
    std::vector<std::string> sprites;  // in the order they are drawn into the atlas
    std::u32string glyphs;             // drawn in both weights
};

// Replaces the start art; the soft particle dot is always part of it.
void registerStartArt(StartArt art);
StartArt startArt();

}  // namespace engine
