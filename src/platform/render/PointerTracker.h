#pragma once
// The one pointer the game reads, made from SDL's mouse and touch events: the mouse's
// left button, or the first finger down (other fingers are ignored until it lifts, the
// mouse while a finger is down and the other way round). Both windows, the desktop's
// and the page's, hand it their events.
#include <cstdint>

#include "platform/engine/Input.h"
#include "platform/engine/Math.h"

union SDL_Event;

namespace engine {

class PointerTracker {
public:
    // Gives input the press, move or release a mouse or finger event makes: positions in
    // the drawable's pixels, y up. The mouse's come in window units (`scale` is drawable
    // pixels per window unit), a finger's in 0..1 of the drawable (`drawable`). False for
    // an event that is not the mouse's or a finger's.
    bool handle(const SDL_Event& e, Input& input, Vec2 scale, Vec2 drawable);
    // Lets go of a held pointer (the window lost the focus, say): true when one was held.
    bool cancel(Input& input);
    bool mouseHeld() const { return mouseDown_; }

private:
    bool mouseDown_ = false;
    bool touchDown_ = false;
    std::int64_t touchFinger_ = -1;
};

}  // namespace engine
