#pragma once
// Tweens of positions, rotations, scales and plain values, keyed by the scene object
// they move (cancel(obj) stops them all where they are and skips their completions).
//
//   engine::Tween::moveLocalX(hand, 300, 0.6f).setPingPong();
//   engine::Tween::scale(button, {1.15f, 1.15f, 0}, 0.85f).setEase(engine::Ease::Punch)
//       .setOnComplete([this] { Refresh(); });
//
// A tween begins stepping at the frame after it was created; its start value is taken
// when its delay has elapsed; a duration of 0 takes effect at that first step.
// Several tweens on one property all run, each writing its value every frame, in
// the order they were created. Negative durations and delays count as 0.
#include <cstdint>
#include <functional>

#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"

namespace engine {

enum class Ease { Linear, InQuad, OutQuad, OutQuint, OutBack, OutElastic, Punch };

// Eased progress for t in [0, 1]. Punch leaps toward the target within about the
// first 11 % of the time, swings back past the start and settles exactly at 0.
float evaluateEase(Ease ease, float t);

class TweenEngine;

// Weak handle to one tween; every setter is a no-op once the tween has ended.
class TweenHandle {
public:
    TweenHandle() = default;
    TweenHandle& setDelay(float seconds);
    TweenHandle& setEase(Ease ease);
    // Forward, then back, again and again until cancelled; never completes.
    TweenHandle& setPingPong();
    TweenHandle& setOnComplete(std::function<void()> fn);
    // Called after every step with the eased progress's value (value tweens: the value).
    TweenHandle& setOnUpdate(std::function<void(float)> fn);
    bool isRunning() const;
    void cancel();

private:
    friend class TweenEngine;
    TweenHandle(TweenEngine* engine, std::uint32_t index, std::uint32_t generation)
        : engine_(engine), index_(index), generation_(generation) {}
    TweenEngine* engine_ = nullptr;
    std::uint32_t index_ = 0;
    std::uint32_t generation_ = 0;
};

namespace Tween {
// Positions (local or world space; whole vector or one axis).
TweenHandle moveLocal(GameObject& obj, const Vec3& to, float seconds);
TweenHandle moveLocalX(GameObject& obj, float to, float seconds);
TweenHandle moveLocalY(GameObject& obj, float to, float seconds);
TweenHandle moveLocalZ(GameObject& obj, float to, float seconds);
TweenHandle move(GameObject& obj, const Vec3& to, float seconds);
TweenHandle moveX(GameObject& obj, float to, float seconds);
TweenHandle moveY(GameObject& obj, float to, float seconds);
TweenHandle moveZ(GameObject& obj, float to, float seconds);
// Local rotation to Euler angles in degrees (turns the shortest way, slerp).
TweenHandle rotateLocal(GameObject& obj, const Vec3& eulerTo, float seconds);
// Turns the object by an angle in degrees about one of its own local axes.
TweenHandle rotateAround(GameObject& obj, const Vec3& localAxis, float degrees, float seconds);
TweenHandle scale(GameObject& obj, const Vec3& to, float seconds);
// A plain value from one number to another; onUpdate receives each new value.
TweenHandle value(GameObject& owner, float from, float to, float seconds, std::function<void(float)> onUpdate);
// Any float property of something living on owner (for example a canvas group's alpha).
TweenHandle property(GameObject& owner, std::function<float()> get, std::function<void(float)> set, float to,
                     float seconds);
// Stops every tween of obj where it is; their completions do not run.
void cancel(GameObject& obj);
bool isTweening(const GameObject& obj);
int runningCount();
}  // namespace Tween

}  // namespace engine
