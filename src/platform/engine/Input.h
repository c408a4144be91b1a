#pragma once
// Primary pointer (first touch or left mouse button). Positions are in pixels from
// the bottom-left corner of the screen, z always 0. The window or the input script
// queues events; the frame loop applies them at the start of each frame.
#include <vector>

#include "platform/engine/Math.h"

namespace engine {

class Input {
public:
    enum class EventKind { Press, Move, Release };
    struct Event {
        EventKind kind;
        Vec2 position;
    };

    // Feeding (window, script, tests).
    void queue(EventKind kind, Vec2 position) { queued_.push_back({kind, position}); }
    void press(Vec2 p) { queue(EventKind::Press, p); }
    void move(Vec2 p) { queue(EventKind::Move, p); }
    void release(Vec2 p) { queue(EventKind::Release, p); }
    void release() { queue(EventKind::Release, position_); }
    void setScreenSize(int w, int h) { screenW_ = w; screenH_ = h; }
    int screenWidth() const { return screenW_; }
    int screenHeight() const { return screenH_; }

    // Applied by the frame loop.
    void beginFrame();
    // Events applied this frame, in order (the interface routes presses from these).
    const std::vector<Event>& frameEvents() const { return frameEvents_; }

    // Reading (game code). Button 0 is the primary pointer; others are never pressed.
    bool getMouseButtonDown(int button) const { return button == 0 && gameDown_ && !blocked_; }
    bool getMouseButton(int button) const { return button == 0 && held_ && !hiddenPress_ && !blocked_; }
    bool getMouseButtonUp(int button) const { return button == 0 && gameUp_ && !blocked_; }
    Vec3 mousePosition() const { return {position_.x, position_.y, 0}; }

    // While blocked (something full-screen covers the game, as an ad does on a phone)
    // game code reads no press, hold or release; the events still reach the interface
    // through frameEvents(). A press held when the block starts, or made under it, stays
    // unseen until it is released, so the game never sees a drag jump.
    void setBlocked(bool on) {
        blocked_ = on;
        if (on && held_) hiddenPress_ = true;
    }
    bool blocked() const { return blocked_; }

private:
    std::vector<Event> queued_;
    std::vector<Event> frameEvents_;
    bool held_ = false;
    bool gameDown_ = false, gameUp_ = false;  // this frame, as game code sees them
    bool blocked_ = false;
    bool hiddenPress_ = false;  // the press held now is not seen by game code
    Vec2 position_{0, 0};
    int screenW_ = 1080, screenH_ = 1920;
};

}  // namespace engine
