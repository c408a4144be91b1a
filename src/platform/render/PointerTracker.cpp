/*
 * Turns SDL mouse and finger events into a single press, move and release stream for the input.
 * Two flags and a finger id remember who holds the pointer, and a press is taken only while nobody
 * does. Moves and releases pass only for that holder, so each release follows its own press. An
 * ignored mouse or finger event still returns true.
 */
#include "platform/render/PointerTracker.h"

#include <SDL.h>

namespace engine {

bool PointerTracker::handle(const SDL_Event& e, Input& input, Vec2 scale, Vec2 drawable) {
    const auto fromMouse = [&](int x, int y) {
        // SDL counts y down from the top, so it is flipped: with 1920 drawable pixels and scale 2,
        // window y 100 becomes 1720.
        return Vec2(static_cast<float>(x) * scale.x, drawable.y - static_cast<float>(y) * scale.y);
    };
    const auto fromFinger = [&] { return Vec2(e.tfinger.x * drawable.x, (1.0f - e.tfinger.y) * drawable.y); };
    const auto held = [&] { return touchDown_ && static_cast<std::int64_t>(e.tfinger.fingerId) == touchFinger_; };
    switch (e.type) {
        // Touches also come as mouse events from SDL_TOUCH_MOUSEID: the finger events
        // are the ones taken.
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || touchDown_) break;
            mouseDown_ = true;
            input.press(fromMouse(e.button.x, e.button.y));
            break;
        case SDL_MOUSEMOTION:
            // Motion without a held button is dropped, so hovering never reaches the input.
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
            input.move(fromMouse(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
            mouseDown_ = false;
            input.release(fromMouse(e.button.x, e.button.y));
            break;
        case SDL_FINGERDOWN:
            if (touchDown_ || mouseDown_) break;
            touchDown_ = true;
            touchFinger_ = static_cast<std::int64_t>(e.tfinger.fingerId);
            input.press(fromFinger());
            break;
        case SDL_FINGERMOTION:
            if (held()) input.move(fromFinger());
            break;
        case SDL_FINGERUP:
            if (!held()) break;
            touchDown_ = false;
            touchFinger_ = -1;
            input.release(fromFinger());
            break;
        default: return false;
    }
    return true;
}

bool PointerTracker::cancel(Input& input) {
    if (!mouseDown_ && !touchDown_) return false;
    input.release();
    // With the flags cleared, the late button-up or finger-up of the cancelled pointer is ignored
    // instead of releasing twice.
    mouseDown_ = touchDown_ = false;
    touchFinger_ = -1;
    return true;
}

}  // namespace engine
