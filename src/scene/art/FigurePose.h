#pragma once
// The procedural poses of the capsule figures: for each kind of motion (one per animator
// state the game uses) the joint angles at a moment of that motion. Plain functions of
// time, so they can be checked without a scene; FigureAnimator applies them to a rig.
//
// Angles are Euler degrees in each joint's parent space (applied z, then x, then y).
// The figure faces +z; a hanging limb points down (-y); +x on a limb swings it back,
// -x swings it forward. Limb angles are written for the right side and mirrored for the
// left one, so +z always lifts a limb outward.
#include <array>
#include <string_view>

#include "platform/engine/Math.h"

namespace art {

enum class PoseKind {
    Idle,                 // breathing (or a fighter's bounce with the fists up)
    Run,                  // run cycle
    Blow,                 // hit recoil, thrown back
    PunchingWhileRuning,  // quick forward punch with the glove while running
    Jump,                 // crouch and leap
    Walk,                 // walk cycle
    Tumble,               // forward flip
    Stretch,              // arms spread wide, holding on
    HorizontalPunch,      // big sideways haymaker
    Fun,                  // celebration: jumping with the arms up
    Die,                  // collapse, lying flat
    Dance,                // one of the dance styles
};

enum class DanceStyle {
    Sway,    // side steps with claps over the head (the default dance)
    Disco,   // pointing up and down, hand on the hip
    Bounce,  // deep knee bounce, both fists pumping
    Twist,   // low twist, shoulders against the hips
    Cheer,   // jumping jacks
};

inline constexpr int kDanceStyleCount = 5;

enum Joint : int { Body, Spine, Neck, ArmL, ForeL, ArmR, ForeR, LegL, ShinL, LegR, ShinR, kJointCount };

struct PoseAngles {
    std::array<engine::Vec3, kJointCount> euler{};
    // Shift of the body (hips) from its rest place, in runner-sized units (the figure
    // multiplies it by its own size).
    engine::Vec3 offset{0};
};

struct PoseInput {
    PoseKind kind = PoseKind::Idle;
    DanceStyle dance = DanceStyle::Sway;
    float seconds = 0;      // time in the state, already slowed by the playback speed
    float cycles = 0;       // the same time in clip lengths (grows past 1 when it loops)
    bool loops = true;      // the clip repeats (a non-looping clip ends on a held pose)
    float gloveHold = 0;    // 0..1: how much the glove arm is held up (a big glove is heavy)
    bool guard = false;     // idles as a fighter
    float phase = 0;        // 0..1 offset of the cycles, so a crowd does not move in step
};

// State name to motion; unknown names are Idle. Any state whose name starts with
// "dance" is a dance.
PoseKind poseKindForState(std::string_view stateName);
// Dance clip name to style: "dance_a" Disco, "dance_b" Bounce, "dance_c" Twist,
// "dance_d" Cheer; anything else (the base clip "dance1" too) the default Sway.
DanceStyle danceStyleForClip(std::string_view clipName);

// The pose at a moment of a motion. Always finite.
void evaluatePose(const PoseInput& in, PoseAngles& out);

}  // namespace art
