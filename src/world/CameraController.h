#pragma once
// Makes its object follow a target at the offset it had before the first frame: y and z
// rigidly, x smoothed (each frame it covers the fraction smoothSpeed, clamped to 0..1,
// of the way to the target's x). Runs after every other step of the frame; the
// rotation is never touched. With a non-zero sideways offset and a fraction t below 1,
// x settles at target x + offset x / t.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

class CameraController : public engine::Behaviour<CameraController> {
public:
    engine::Ref<engine::GameObject> objectPlayer;  // the followed target (scene data)
    engine::Vec3 offset{0, 0, 0};                   // own position - target position, before the first frame
    engine::Vec3 smoothedPosition{0, 0, 0};         // this frame's intermediate position
    float smoothSpeed = 0;                          // fraction of the sideways gap covered per frame (scene data)

protected:
    void start() override;
    void lateUpdate() override;
};
