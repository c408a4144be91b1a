/*
 * Computes a figure's joint angles and hip offset for one moment of a motion, as pure arithmetic
 * that keeps nothing between calls. The entry point cleans up the time, phase and glove values,
 * picks one function by kind, and zeroes what comes back non-finite. The motion functions fill a
 * pose from sines of their time, or blend whole poses with weights made from eased ramps over the
 * clip's progress. Those blends run in sequence on one pose, so their order matters: a later one
 * at full weight replaces what the earlier ones left.
 */
#include "scene/art/FigurePose.h"

#include <algorithm>
#include <cmath>

namespace art {

using engine::Vec3;

namespace {

constexpr float kTau = 6.28318530718f;
constexpr float kPi = 3.14159265359f;
// Stride of the legs under a punch thrown while running (the run clip's own length).
constexpr float kRunStrideSeconds = 0.62f;

float clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }
// Eased ramp from 0 at a to 1 at b, flat at both ends so that a motion starts and stops without a
// jerk. It needs a != b, as the width is a divisor. For a = 0, b = 0.2, x = 0.05, t is 0.25 and
// the result about 0.156.
float smooth(float a, float b, float x) {
    const float t = clamp01((x - a) / (b - a));
    return t * t * (3 - 2 * t);
}
// Rounds down, not towards zero, so a negative value still lands inside the cycle: -0.25 gives
// 0.75.
float frac(float x) { return x - std::floor(x); }
Vec3 mirror(const Vec3& e) { return {e.x, -e.y, -e.z}; }

// Progress through a clip: 0..1 for a clip that ends, the repeating part otherwise.
float progress(const PoseInput& in) { return in.loops ? frac(in.cycles) : clamp01(in.cycles); }

// Angles start at zero, so a joint that is not set stays straight unless p was first copied from
// another pose. The limb setters mirror the left side themselves; callers pass the same signs for
// both.
struct PoseBuilder {
    PoseAngles p;
    void arms(Vec3 upper, Vec3 lower) {
        arm(true, upper, lower);
        arm(false, upper, lower);
    }
    void arm(bool right, Vec3 upper, Vec3 lower) {
        p.euler[right ? ArmR : ArmL] = right ? upper : mirror(upper);
        p.euler[right ? ForeR : ForeL] = right ? lower : mirror(lower);
    }
    void legs(Vec3 upper, Vec3 lower) {
        leg(true, upper, lower);
        leg(false, upper, lower);
    }
    void leg(bool right, Vec3 upper, Vec3 lower) {
        p.euler[right ? LegR : LegL] = right ? upper : mirror(upper);
        p.euler[right ? ShinR : ShinL] = right ? lower : mirror(lower);
    }
    // Raw access without mirroring, used for the body, spine and neck.
    Vec3& operator[](Joint j) { return p.euler[j]; }
};

void mix(PoseAngles& a, const PoseAngles& b, float w) {
    if (w <= 0) return;
    for (int j = 0; j < kJointCount; ++j) a.euler[j] += (b.euler[j] - a.euler[j]) * w;
    a.offset += (b.offset - a.offset) * w;
}

PoseAngles stand() {
    PoseBuilder b;
    b.arms({0, 0, 6}, {-8, 0, 0});
    b.legs({0, 0, 2}, {2, 0, 0});
    return b.p;
}

// The glove arm carried up in front, the way a heavy glove is held.
void holdGlove(PoseAngles& p, float hold, float bob) {
    if (hold <= 0) return;
    // Starting from a copy of p confines the blend to the two right arm joints set below.
    PoseAngles held = p;
    held.euler[ArmR] = {-40 + 3 * bob, 0, 22};
    held.euler[ForeR] = {-45, 0, 0};
    mix(p, held, std::min(hold, 1.0f));
}

PoseAngles idle(const PoseInput& in) {
    const float c = in.cycles + in.phase;
    const float s = std::sin(kTau * c);
    PoseBuilder b;
    b.p = stand();
    if (in.guard) {
        // A fighter's bounce: knees soft, fists up by the chin.
        const float bounce = std::fabs(std::sin(kTau * c));
        // The absolute sine peaks twice a cycle, so the hips rise from -0.05 to -0.02 and sink
        // back two times per cycle.
        b.p.offset = {0.0f, -0.05f + 0.03f * bounce, 0.0f};
        b.leg(true, {-22, 0, 9}, {40, 0, 0});
        b.leg(false, {-14, 0, 9}, {30, 0, 0});
        b.arm(true, {-32 + 4 * s, 0, 16}, {-112, 0, 0});
        b.arm(false, {-38 - 4 * s, 0, 16}, {-108, 0, 0});
        b[Spine] = {10, 6 * s, 0};
        b[Neck] = {-8, -4 * s, 0};
        // Leaves before holdGlove, so gloveHold does not move a guarding fighter's arm.
        return b.p;
    }
    b.p.offset = {0, 0.006f * s, 0};
    b[Spine] = {1.5f + 1.5f * s, 0, 0};
    b[Neck] = {-1.5f * s, 3 * std::sin(kTau * c * 0.5f), 0};
    b.arms({3 + 2 * s, 0, 6 + 1.5f * s}, {-10 - 3 * s, 0, 0});
    holdGlove(b.p, in.gloveHold, s);
    return b.p;
}

// A gait: legs and arms swinging in opposition, the body bobbing twice a stride. The
// run and the walk are the same gait with different swings.
struct Gait {
    float legSwing;    // thigh swing, degrees either way
    float kneeRest;    // knee bend on the planted leg
    float kneeLift;    // extra knee bend as the leg comes through
    float armSwing;    // upper arm swing
    float armOut;      // arms held out from the body
    float elbow;       // elbow bend
    float lean;        // forward lean of the whole body
    float spineLean;   // forward lean of the chest
    float spineTwist;  // chest twist with the stride
    float neckTilt;    // head tilt against the lean
    float neckTwist;   // head turn against the chest's twist
    float bob;         // rise and fall of the hips
    float drop;        // the hips' mean drop below standing
};
constexpr Gait kRun{40, 12, 80, 36, 8, -80, 6, 8, 9, -12, -5, 0.04f, 0.03f};
constexpr Gait kWalk{26, 6, 42, 20, 6, -18, 0, 2, 5, -2, -3, 0.018f, 0.01f};

PoseAngles gaitCycle(const Gait& g, float cycles, float gloveHold) {
    const float a = kTau * cycles;
    const float s = std::sin(a), c = std::cos(a);
    PoseBuilder b;
    // The knee gets its extra bend only while its thigh moves forward, which for this leg is when
    // the cosine is positive. At cycle 0 of the run the right knee is at 12 + 80 = 92 degrees and
    // the left one at 12.
    b.leg(true, {-g.legSwing * s, 0, 2}, {g.kneeRest + g.kneeLift * std::max(0.0f, c), 0, 0});
    b.leg(false, {g.legSwing * s, 0, 2}, {g.kneeRest + g.kneeLift * std::max(0.0f, -c), 0, 0});
    // The sign is opposite to that of the right leg, so an arm comes forward together with the leg
    // of the other side.
    b.arm(true, {g.armSwing * s, 0, g.armOut}, {g.elbow, 0, 0});
    b.arm(false, {-g.armSwing * s, 0, g.armOut}, {g.elbow, 0, 0});
    b[Body] = {g.lean, 0, 0};
    b[Spine] = {g.spineLean, g.spineTwist * s, 0};
    b[Neck] = {g.neckTilt, g.neckTwist * s, 0};
    // In the run the hips move between 0.04 - 0.03 = 0.01 above standing and 0.07 below it.
    b.p.offset = {0, g.bob * std::cos(2 * a) - g.drop, 0};
    holdGlove(b.p, gloveHold, s);
    return b.p;
}

PoseAngles punchWhileRunning(const PoseInput& in) {
    // The legs run on seconds and a fixed stride, not on the punch clip's cycles, so the length of
    // that clip does not change their pace.
    PoseAngles p = gaitCycle(kRun, in.seconds / kRunStrideSeconds + in.phase, in.gloveHold);
    const float u = progress(in);
    // The weight is full from 0.2 to 0.55 of the clip and zero at both ends, so the punch grows
    // out of the plain run and returns to it. At u = 0.775 it is halfway down, 0.5.
    const float k = smooth(0.0f, 0.2f, u) * (1 - smooth(0.55f, 1.0f, u));
    // The copy keeps the gait's legs and hip offset, so the figure goes on running under the
    // punch.
    PoseAngles hit = p;
    hit.euler[ArmR] = {-86, 0, -6};
    hit.euler[ForeR] = {-4, 0, 0};
    hit.euler[ArmL] = mirror({-35, 0, 12});
    hit.euler[ForeL] = mirror({-110, 0, 0});
    hit.euler[Spine] = {12, -26, 0};
    hit.euler[Neck] = {-12, 20, 0};
    hit.euler[Body] = {10, 0, 0};
    mix(p, hit, k);
    return p;
}

// Lays the body on its back, face up, and lowers the hips with it. neckSide rolls the head
// sideways, in degrees.
PoseAngles lying(float neckSide) {
    PoseBuilder b;
    b[Body] = {-90, 0, 0};
    b.p.offset = {0, -0.74f, -0.1f};
    b.arms({-10, 0, 78}, {-12, 0, 0});
    b.legs({-4, 0, 11}, {4, 0, 0});
    b[Neck] = {-8, 0, neckSide};
    return b.p;
}

PoseAngles blow(const PoseInput& in) {
    const float t = in.seconds;
    // Recoil and flailing ramp up in seconds rather than clip progress, so the hit is equally
    // sharp whatever the clip's length. The flail (f) starts at 0.1, before the recoil (r) is
    // complete at 0.16, which hides the join.
    const float r = smooth(0.0f, 0.16f, t);
    const float f = smooth(0.1f, 0.35f, t);
    const float w = 13.0f * t + kTau * in.phase;
    PoseBuilder b;
    b[Body] = {-30 * r, 0, 0};
    b.p.offset = {0, 0.06f * r, -0.08f * r};
    b[Spine] = {-14 * r, 0, 0};
    b[Neck] = {-28 * r, 0, 8 * f * std::sin(0.5f * w)};
    // The limbs share the clock w with different offsets, so they do not flail in step. At full
    // strength this upper arm swings 25 degrees either side of -95.
    b.arm(true, {-95 * r + 25 * f * std::sin(w), 0, 40 * r + 22 * f * std::sin(w + 1.3f)},
          {-25 * r + 15 * f * std::sin(w + 2.0f), 0, 0});
    b.arm(false, {-95 * r + 25 * f * std::sin(w + 2.1f), 0, 40 * r + 22 * f * std::sin(w + 0.4f)},
          {-25 * r + 15 * f * std::sin(w + 0.7f), 0, 0});
    // The sine is remapped to 0..1 so the flail can only add bend: at full strength the knee stays
    // between 40 and 65 degrees.
    b.leg(true, {-45 * r + 25 * f * std::sin(0.9f * w), 0, 14 * r},
          {40 * r + 25 * f * (0.5f + 0.5f * std::sin(0.9f * w + 1.0f)), 0, 0});
    b.leg(false, {-15 * r + 25 * f * std::sin(0.9f * w + kPi), 0, 14 * r},
          {30 * r + 25 * f * (0.5f + 0.5f * std::sin(0.9f * w + 2.6f)), 0, 0});
    // A clip that ends brings the figure down flat over 45 to 95 percent of its length; at cycles
    // = 0.7 it is half way. A looping one keeps flailing in the air.
    if (!in.loops) mix(b.p, lying(12), smooth(0.45f, 0.95f, clamp01(in.cycles)));
    return b.p;
}

PoseAngles die(const PoseInput& in) {
    const float u = progress(in);
    // The knees are fully bent from 0.3 to 0.35 and let go by 0.6, while the fall has already
    // begun at 0.25, so the figure never straightens up between the two.
    const float buckle = smooth(0.0f, 0.3f, u) * (1 - smooth(0.35f, 0.6f, u));
    const float fall = smooth(0.25f, 0.75f, u);
    // Half a sine over the last quarter: the hips lift by up to 0.04 at u = 0.875 and are back
    // down at 1, a small bounce on landing.
    const float settle = u > 0.75f ? std::sin(kPi * clamp01((u - 0.75f) / 0.25f)) : 0.0f;
    PoseAngles p = stand();
    PoseBuilder knees;
    knees.p = p;
    knees.legs({-30, 0, 6}, {65, 0, 0});
    knees.arms({-25, 0, 20}, {-30, 0, 0});
    knees[Spine] = {15, 0, 0};
    knees[Neck] = {20, 0, 0};
    knees.p.offset = {0, -0.12f, 0};
    mix(p, knees.p, buckle);
    PoseAngles flatOut = lying(24);
    flatOut.euler[ArmR] = {0, 0, 86};
    flatOut.euler[ArmL] = mirror({0, 0, 86});
    flatOut.offset.y += 0.04f * settle;
    // Mixed after the buckle, so from u = 0.75 on the lying pose stands alone.
    mix(p, flatOut, fall);
    return p;
}

PoseAngles jump(const PoseInput& in) {
    const float u = progress(in);
    // Two separate crouches share one weight: the take-off, full at 0.2 to 0.22, and a softer
    // landing that reaches 0.8 at 0.8 to 0.84. Their windows do not overlap, so max simply picks
    // the active one.
    const float crouch = std::max(smooth(0.0f, 0.2f, u) * (1 - smooth(0.22f, 0.32f, u)),
                                  0.8f * smooth(0.72f, 0.8f, u) * (1 - smooth(0.84f, 1.0f, u)));
    const float air = smooth(0.24f, 0.34f, u) * (1 - smooth(0.66f, 0.78f, u));
    const float s = clamp01((u - 0.26f) / 0.5f);
    PoseAngles p = stand();
    PoseBuilder low;
    low.p = p;
    low[Body] = {18, 0, 0};
    low.p.offset = {0, -0.24f, 0};
    low.legs({-58, 0, 6}, {105, 0, 0});
    low.arms({50, 0, 12}, {-25, 0, 0});
    low[Neck] = {-15, 0, 0};
    mix(p, low.p, crouch);
    PoseBuilder up;
    // The copy carries over the current hip offset, the one part of the pose that is not set here.
    up.p = p;
    up[Body] = {-4, 0, 0};
    up.legs({-45, 0, 10}, {75, 0, 0});
    up.arms({-165, 0, 28}, {-10, 0, 0});
    up[Spine] = {-6, 0, 0};
    up[Neck] = {-10, 0, 0};
    mix(p, up.p, air);
    // The parabola 4s(1 - s) is 0 at s = 0 and 1 and peaks at 1, so the leap reaches 0.6 at u =
    // 0.51. It is added after the blends so that their weights do not flatten it.
    p.offset.y += 0.6f * 4 * s * (1 - s);
    return p;
}

PoseAngles tumble(const PoseInput& in) {
    const float u = progress(in);
    const float crouch = smooth(0.0f, 0.22f, u) * (1 - smooth(0.25f, 0.35f, u));
    const float tuck = smooth(0.25f, 0.35f, u) * (1 - smooth(0.75f, 0.9f, u));
    const float ready = smooth(0.8f, 1.0f, u);
    const float flip = smooth(0.25f, 0.85f, u);
    // Covers the same stretch of the clip as flip, 0.25 to 0.85, so the top of the leap and the
    // upside-down moment coincide at u = 0.55.
    const float s = clamp01((u - 0.25f) / 0.6f);
    PoseAngles p = stand();
    PoseBuilder low;
    low.p = p;
    low[Body] = {20, 0, 0};
    low.p.offset = {0, -0.24f, 0};
    low.legs({-58, 0, 6}, {105, 0, 0});
    low.arms({45, 0, 10}, {-30, 0, 0});
    mix(p, low.p, crouch);
    PoseBuilder ball;
    ball.p = p;
    ball.legs({-110, 0, 6}, {125, 0, 0});
    ball.arms({-75, 0, 12}, {-70, 0, 0});
    ball[Spine] = {25, 0, 0};
    ball[Neck] = {15, 0, 0};
    ball.p.offset = {0, 0, 0};
    mix(p, ball.p, tuck);
    PoseBuilder set;
    set.p = p;
    set.leg(true, {-25, 0, 8}, {35, 0, 0});
    set.leg(false, {-5, 0, 8}, {20, 0, 0});
    set.arms({-75, 0, 10}, {-35, 0, 0});
    set[Spine] = {10, 0, 0};
    set[Neck] = {-8, 0, 0};
    set[Body] = {0, 0, 0};
    set.p.offset = {0, -0.05f, 0};
    mix(p, set.p, ready);
    // The turn is added after the last mix. Put in earlier, the blend towards a body angle of 0
    // would unwind it backwards. At the end it is 360 degrees, the same orientation as upright.
    p.euler[Body].x += 360.0f * flip;
    p.offset.y += 0.9f * 4 * s * (1 - s);
    return p;
}

PoseAngles stretch(const PoseInput& in) {
    const float s = std::sin(kTau * (in.cycles + in.phase));
    PoseBuilder b;
    b.arms({-35 + 4 * s, 0, 78 + 5 * s}, {-20 - 4 * s, 0, 0});
    b.leg(true, {16, 0, 16 + 3 * s}, {22, 0, 0});
    b.leg(false, {16, 0, 16 - 3 * s}, {22, 0, 0});
    b[Spine] = {8 + 2 * s, 0, 0};
    b[Neck] = {-28, 0, 0};
    return b.p;
}

PoseAngles horizontalPunch(const PoseInput& in) {
    const float u = progress(in);
    const float raise = smooth(0.0f, 0.2f, u);
    const float wind = smooth(0.0f, 0.28f, u);
    const float swing = smooth(0.3f, 0.48f, u);
    // wind stays at 1 after 0.28 and swing is subtracted from it, so the glove arm's y angle goes
    // from 35 at the back to 35 - 120 = -85 in front. relax ends at 0.3 and gives back only 20 *
    // 0.3 = 6 degrees.
    const float relax = 0.3f * smooth(0.75f, 1.0f, u);
    PoseBuilder b;
    // The glove arm rises out to the side, swings back, then sweeps across the front.
    b.arm(true, {-8, 35 * wind - 120 * swing + 20 * relax, 80 * raise}, {-25 * wind * (1 - swing) - 5, 0, 0});
    b.arm(false, {-40, 0, 14}, {-110, 0, 0});
    b[Spine] = {8, 35 * wind - 80 * swing + 10 * relax, 0};
    b[Body] = {0, 10 * wind - 25 * swing, 0};
    // Turns the head against the chest to keep it nearer the front: a chest twist of -45 gives 27
    // degrees the other way.
    b[Neck] = {-6, -0.6f * (35 * wind - 80 * swing), 0};
    b.leg(true, {8, 0, 16}, {22, 0, 0});
    b.leg(false, {-22, 0, 12}, {30, 0, 0});
    b.p.offset = {0, -0.05f, 0};
    return b.p;
}

PoseAngles fun(const PoseInput& in) {
    const float c = in.cycles + in.phase;
    // frac keeps the half sine positive when the phase pushes c past 1; at c = 1.25 it gives 0.71,
    // where the bare sine would sink the figure below its rest height.
    const float h = std::sin(kPi * frac(c));
    const float wave = std::sin(kTau * 2 * c);
    PoseBuilder b;
    b.p.offset = {0, 0.38f * h, 0};
    b.arms({-12, 0, 152 + 10 * wave}, {-12, 0, 0});
    b.legs({-20 * h, 0, 8 + 6 * h}, {12 + 40 * h, 0, 0});
    b[Spine] = {-8, 0, 0};
    b[Neck] = {-18, 0, 0};
    return b.p;
}

PoseAngles dance(const PoseInput& in) {
    const float c = in.cycles + in.phase;
    const float a = kTau * c;
    PoseBuilder b;
    b.p = stand();
    switch (in.dance) {
        case DanceStyle::Disco: {
            // Clips the sine at 0.6 either way, so the arm rests at each end and sweeps quickly
            // between them, pointing up twice a cycle.
            const float k = smooth(-0.6f, 0.6f, std::sin(2 * a));
            const float side = 2 * k - 1;
            b.arm(true, Vec3(-20, 0, 50) + (Vec3(-160, 0, 36) - Vec3(-20, 0, 50)) * k, {-5, 0, 0});
            b.arm(false, {12, 0, 42}, {-105, 0, 0});
            b[Body] = {0, 12 * side, 5 * side};
            // Cancels the body's sideways tilt, so the chest stays level over the moving hips.
            b[Spine] = {0, 0, -5 * side};
            b[Neck] = {-12 * k, 0, 0};
            b.leg(true, {-10 * k, 0, 6}, {4 + 14 * k, 0, 0});
            b.leg(false, {-10 * (1 - k), 0, 6}, {4 + 14 * (1 - k), 0, 0});
            b.p.offset = {0, -0.02f, 0};
            break;
        }
        case DanceStyle::Bounce: {
            // Runs from 0 to 1 and back four times a cycle; the hips, knees and arms all take
            // their beat from the same cosine of 4a.
            const float down = 0.5f - 0.5f * std::cos(4 * a);
            b.p.offset = {0, -0.12f * down, 0};
            b.legs({-34 * down, 0, 10}, {70 * down, 0, 0});
            b.arms({-70 + 35 * std::cos(4 * a), 0, 24}, {-100 + 20 * std::cos(4 * a), 0, 0});
            b[Spine] = {14 + 6 * down, 0, 0};
            b[Neck] = {18 * down - 6, 0, 0};
            b[Body] = {0, 10 * std::sin(a), 0};
            break;
        }
        case DanceStyle::Twist: {
            const float tw = std::sin(4 * a);
            // Twice the rate of the twist, so the hips dip at both extremes of it, left and right.
            const float bob = 0.5f - 0.5f * std::cos(8 * a);
            b[Spine] = {6, 32 * tw, 0};
            b[Body] = {0, -18 * tw, 0};
            b[Neck] = {-6, -14 * tw, 0};
            b.p.offset = {0, -0.1f - 0.02f * bob, 0};
            b.legs({-32 - 4 * bob, 0, 10}, {62 + 8 * bob, 0, 0});
            b.arms({-40, 0, 38}, {-95, 0, 0});
            break;
        }
        case DanceStyle::Cheer: {
            const float j = 0.5f - 0.5f * std::cos(2 * a);
            // Arms and legs are widest at j = 1, which falls on the top of the hop below, as both
            // repeat twice a cycle.
            b.p.offset = {0, 0.16f * std::sin(kPi * frac(2 * c)), 0};
            b.arms({0, 0, 18 + 150 * j}, {-8, 0, 0});
            b.legs({0, 0, 3 + 15 * j}, {8, 0, 0});
            b[Neck] = {-10 * j, 0, 0};
            break;
        }
        case DanceStyle::Sway:
        default: {
            const float s = std::sin(a);
            // Four beats to one side-to-side sway: the knees bend and the hips drop 0.05 whenever
            // beat reaches 0.
            const float beat = 0.5f + 0.5f * std::cos(4 * a);
            b.p.offset = {0.09f * s, -0.05f * (1 - beat), 0};
            b[Body] = {0, 0, -5 * s};
            b.legs({-14 * (1 - beat), 0, 4}, {28 * (1 - beat), 0, 0});
            b.arms({-150, 0, 10 + 22 * (0.5f + 0.5f * std::sin(4 * a))}, {-25, 0, 0});
            b[Neck] = {6 * std::sin(4 * a), 0, -5 * s};
            break;
        }
    }
    return b.p;
}

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

PoseKind poseKindForState(std::string_view name) {
    struct Entry {
        std::string_view name;
        PoseKind kind;
    };
    // Names are compared exactly, case and spelling included, so "run" would fall through to Idle.
    static constexpr Entry kStates[] = {
        {"Idle", PoseKind::Idle},
        {"Run", PoseKind::Run},
        {"Blow", PoseKind::Blow},
        {"PunchingWhileRuning", PoseKind::PunchingWhileRuning},
        {"Jump", PoseKind::Jump},
        {"Walk", PoseKind::Walk},
        {"Tumble", PoseKind::Tumble},
        {"Stretch", PoseKind::Stretch},
        {"HorizontalPunch", PoseKind::HorizontalPunch},
        {"Fun", PoseKind::Fun},
        {"Die", PoseKind::Die},
    };
    for (const Entry& e : kStates)
        if (e.name == name) return e.kind;
    // substr from 0 accepts names shorter than five characters, and an empty one too; they fail
    // the comparison and end as Idle.
    if (name.substr(0, 5) == "dance") return PoseKind::Dance;
    return PoseKind::Idle;
}

DanceStyle danceStyleForClip(std::string_view clip) {
    if (clip == "dance_a") return DanceStyle::Disco;
    if (clip == "dance_b") return DanceStyle::Bounce;
    if (clip == "dance_c") return DanceStyle::Twist;
    if (clip == "dance_d") return DanceStyle::Cheer;
    return DanceStyle::Sway;
}

void evaluatePose(const PoseInput& inRaw, PoseAngles& out) {
    PoseInput in = inRaw;
    // Very long plays lose float precision in the cycle; only its fraction matters for
    // the repeating motions, and the ones that end are held after 1.
    if (!std::isfinite(in.seconds) || in.seconds < 0) in.seconds = 0;
    if (!std::isfinite(in.cycles) || in.cycles < 0) in.cycles = 0;
    if (in.loops) in.cycles = frac(in.cycles);
    // The finite check has to come before frac, which turns an infinity into NaN.
    if (!std::isfinite(in.phase)) in.phase = 0;
    in.phase = frac(in.phase);
    // The hit recoil and the running punch are timed by seconds, which are not wrapped, so they
    // get this bound; beyond it their clock stands still.
    in.seconds = std::min(in.seconds, 1.0e4f);
    in.gloveHold = std::isfinite(in.gloveHold) ? clamp01(in.gloveHold) : 0.0f;

    switch (in.kind) {
        // The gait function takes no phase, so it is added here. The jump, tumble, sideways punch
        // and collapse ignore it and start at their beginning.
        case PoseKind::Run: out = gaitCycle(kRun, in.cycles + in.phase, in.gloveHold); break;
        case PoseKind::Walk: out = gaitCycle(kWalk, in.cycles + in.phase, in.gloveHold); break;
        case PoseKind::Blow: out = blow(in); break;
        case PoseKind::PunchingWhileRuning: out = punchWhileRunning(in); break;
        case PoseKind::Jump: out = jump(in); break;
        case PoseKind::Tumble: out = tumble(in); break;
        case PoseKind::Stretch: out = stretch(in); break;
        case PoseKind::HorizontalPunch: out = horizontalPunch(in); break;
        case PoseKind::Fun: out = fun(in); break;
        case PoseKind::Die: out = die(in); break;
        case PoseKind::Dance: out = dance(in); break;
        case PoseKind::Idle:
        default: out = idle(in); break;
    }
    // One bad joint is reset on its own, leaving the others as computed.
    for (Vec3& e : out.euler)
        if (!finite(e)) e = Vec3(0);
    if (!finite(out.offset)) out.offset = Vec3(0);
}

}  // namespace art
