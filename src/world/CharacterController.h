#pragma once
// Steering of the runner: while a run is on, dragging the pointer sideways shifts the
// sideways offset of the path follower on the runner's object, between xMinLimit and
// xMaxLimit. Each held frame moves it by (pointer movement this frame) x (frame time in
// seconds); a press vibrates 10 ms and never moves the runner. Pointer positions are
// measured on the 1080-wide reference screen (a window's full width is 1080 units).
#include "core/Singleton.h"
#include "platform/engine/Math.h"

class CharacterController : public Singleton<CharacterController> {
public:
    engine::Vec3 prevmousePos{0, 0, 0};     // pointer at the previous steered frame
    engine::Vec3 currentmousePos{0, 0, 0};  // pointer at this steered frame (or at the last press)
    engine::Vec3 deltamousePos{0, 0, 0};    // currentmousePos - prevmousePos
    float xMinLimit = 0;  // smallest sideways offset (scene data)
    float xMaxLimit = 0;  // largest sideways offset (scene data)

protected:
    void update() override;
};
