#pragma once
// Rocks its object about Axis (in the parent's frame) along Curve: every frame the
// local rotation is (Curve at the loop's share x MaxAngle degrees about Axis) applied
// on top of the rotation the object had before its first frame. The loop lasts
// LoopLength seconds and starts at Offset seconds into it at each enablement, so the
// pose repeats every LoopLength seconds at any frame rate.
#include "platform/animation/AnimationCurve.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

class LocalRotator : public engine::Behaviour<LocalRotator> {
public:
    float MaxAngle = 15;               // degrees that a curve value of 1 stands for
    engine::AnimationCurve Curve;      // rotation factor over one loop, at times 0..1 (scene data)
    float LoopLength = 1;              // seconds of one loop, above 0 (scene data)
    float Offset = 0;                  // seconds into the loop where the motion starts (scene data)
    engine::Vec3 Axis{0, 1, 0};        // rotation axis in the parent's frame

private:
    engine::Quat startRotation{1, 0, 0, 0};  // the local rotation before the first frame
    float elapsedTime = 0;                   // time within the loop

protected:
    void onEnable() override;
    void start() override;
    void update() override;
};
