#pragma once
// Moves its object along a path at a fixed speed, with a sideways and upward offset
// in the path's own frame, and tells when it reaches the end. Each update step:
// distance += followSpeed * frame time, kept within the path; the object's world
// position becomes the path's point plus the offset along the path's right and up
// (up is the world's up made square to the direction of travel), and with
// followRotation its world rotation looks along the path.
#include <functional>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/path/Path.h"

namespace engine {

class PathFollower : public Behaviour<PathFollower> {
public:
    Ref<Path> path;
    // Units per second along the path (negative moves back towards the start).
    float followSpeed = 0;
    // Offset from the curve in the follower's frame: x sideways (right), y up.
    Vec2 motionOffset{0, 0};
    // Arc length travelled from the start of the path.
    float distance = 0;
    // Turn the object to look along the path.
    bool followRotation = true;
    // Called once when the end of the path is reached; the follower then stays there.
    std::function<void()> onEndReached;

    // Takes a new path (keeping the distance) and re-arms the end event.
    void setPath(Ref<Path> p);
    // Puts the follower at a distance along the path (clamped to it) and re-arms the
    // end event; an enabled follower places its object there at once.
    void restart(float distance = 0);
    bool endReached() const { return endFired_; }
    // Places the object at the current distance now (without advancing).
    void applyPose();

protected:
    void update() override;

private:
    bool endFired_ = false;
};

}  // namespace engine
