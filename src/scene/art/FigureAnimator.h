#pragma once
// Poses a capsule figure's joints every frame from the animator that drives it: the
// current state picks the motion (see FigurePose.h), the state's time (already slowed
// by the animator's playback speed) moves it, and a change of state (a transition, a
// play, a rebind) blends from the pose on screen to the new one over blendSeconds.
//
// Sits on the figure's root. The animator is the one given, else the first Animator on
// this object or on one of its ancestors (the runner's Animator lives on the runner,
// the figure below it). Without one the figure idles.
#include <array>

#include "platform/animation/Animator.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/render/ShadowCaster.h"
#include "scene/art/FigurePose.h"

namespace art {

class FigureAnimator : public engine::Behaviour<FigureAnimator> {
public:
    // --- wiring (the figure builders fill these) ----------------------------------------
    engine::Ref<engine::Animator> animator;
    std::array<engine::Ref<engine::GameObject>, kJointCount> joints;
    engine::Vec3 bodyRest{0};                  // rest local position of the body joint
    float size = 1.0f;                         // 1 = runner-sized; scales the body's moves
    engine::Ref<engine::GameObject> glove;     // the glove whose scale shows the punch
    engine::Ref<engine::ShadowCaster> shadow;  // kept on the ground under the feet

    // --- tuning -------------------------------------------------------------------------
    float blendSeconds = 0.15f;
    bool guard = false;            // idles as a fighter, fists up
    float phase = -1.0f;           // 0..1 cycle offset; below 0: picked from its place at start
    bool shadowFollowsFeet = true; // while standing, running or dancing the shadow's ground
                                   // is the height of the feet; in the air it stays put

    // Poses the joints now, dt seconds after the last pose (lateUpdate does this with the
    // frame time). Allocates nothing.
    void pose(float dt);

    PoseKind kind() const { return kind_; }
    DanceStyle dance() const { return dance_; }
    // The pose of the current state at this moment, before blending.
    const PoseAngles& targetPose() const { return target_; }
    // True while a change of state is being blended in.
    bool blending() const { return blendTime_ < blendSeconds; }

protected:
    void start() override;
    void lateUpdate() override;

private:
    engine::Animator* resolveAnimator();
    void snapshot();

    PoseAngles target_{};
    std::array<engine::Quat, kJointCount> shown_{};
    std::array<engine::Quat, kJointCount> from_{};
    // What each shown rotation was made from: the angles, at full weight (no blend).
    std::array<engine::Vec3, kJointCount> shownEuler_{};
    std::array<bool, kJointCount> shownFull_{};
    // The rotation each joint held after the last write, and whether the shown one has
    // changed since.
    std::array<engine::Quat, kJointCount> written_{};
    std::array<bool, kJointCount> unwritten_{};
    engine::Vec3 shownOffset_{0};
    engine::Vec3 fromOffset_{0};
    bool hasShown_ = false;
    float blendTime_ = 1.0e9f;
    float hold_ = 0;
    engine::Ref<engine::Animator> seenAnimator_;
    unsigned seenChange_ = 0;
    bool seenAny_ = false;
    PoseKind kind_ = PoseKind::Idle;
    DanceStyle dance_ = DanceStyle::Sway;
};

}  // namespace art
