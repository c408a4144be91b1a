/*
 * Turns the state of an Animator into joint rotations once per frame, after the ordinary updates.
 * Each pose run reads the state, asks evaluatePose for target angles, blends from the last shown
 * pose and writes only what changed to the joints. A change of state freezes the shown pose as the
 * start of the new blend, so a blend that is interrupted goes on from where the figure is. Without
 * a usable controller the figure idles on the scene's clock.
 */
#include "scene/art/FigureAnimator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/engine/Scene.h"

namespace art {

using engine::Quat;
using engine::Vec3;

namespace {

// Compares bytes, not values: a 0 against a -0 counts as different, which costs one extra write,
// while an unchanged NaN counts as the same.
template <class T>
bool sameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

bool finite(const Quat& q) { return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z); }

// Kinds of pose during which the shadow's ground follows the figure's own height. In the others,
// such as a jump or a blow, the ground keeps its last height.
bool grounded(PoseKind k) {
    switch (k) {
        case PoseKind::Idle:
        case PoseKind::Run:
        case PoseKind::Walk:
        case PoseKind::PunchingWhileRuning:
        case PoseKind::Dance:
        case PoseKind::Fun: return true;
        default: return false;
    }
}

}  // namespace

void FigureAnimator::start() {
    // Written as a negation so that a NaN phase is replaced as well as a negative one; a phase set
    // to 0 or more is kept.
    if (!(phase >= 0)) {
        // A steady pick from where the figure stands, so a row of enemies is not in step.
        const Vec3 p = gameObject().position();
        const float h = std::sin(p.x * 12.9898f + p.y * 78.233f + p.z * 37.719f) * 43758.5453f;
        phase = std::isfinite(h) ? h - std::floor(h) : 0.0f;
    }
    pose(0);
}

void FigureAnimator::lateUpdate() { pose(scene().time().deltaTime); }

// Searches from this object upwards and remembers the find, so the walk is repeated only while
// there is none or after the remembered one is gone.
engine::Animator* FigureAnimator::resolveAnimator() {
    if (engine::Animator* a = animator.get()) return a;
    for (engine::GameObject* o = &gameObject(); o; o = o->parent())
        if (auto* a = o->getComponent<engine::Animator>()) {
            animator = engine::Ref<engine::Animator>(a);
            return a;
        }
    return nullptr;
}

void FigureAnimator::snapshot() {
    from_ = shown_;
    fromOffset_ = shownOffset_;
    blendTime_ = 0;
}

void FigureAnimator::pose(float dt) {
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    engine::Animator* a = resolveAnimator();

    PoseInput in;
    in.guard = guard;
    in.phase = phase >= 0 ? phase : 0.0f;
    if (a && a->controller()) {
        const bool sameAnimator = seenAnimator_.get() == a;
        // The name alone could not tell a state entered again, such as the enemy's repeated Blow,
        // so the change count is compared.
        if (!seenAny_ || !sameAnimator || seenChange_ != a->stateChangeCount()) {
            kind_ = poseKindForState(a->currentStateName());
            if (seenAny_ && hasShown_) snapshot();
            seenAnimator_ = engine::Ref<engine::Animator>(a);
            seenChange_ = a->stateChangeCount();
            seenAny_ = true;
        }
        in.seconds = a->stateTime();
        in.cycles = a->normalizedTime();
        const engine::AnimationClip* clip = a->currentClip();
        in.loops = clip ? clip->loop : true;
        // The dance comes from the clip, which an override set may swap without a change
        // of state.
        dance_ = kind_ == PoseKind::Dance && clip ? danceStyleForClip(clip->name) : DanceStyle::Sway;
    } else {
        if (seenAny_ && kind_ != PoseKind::Idle && hasShown_) snapshot();
        seenAny_ = false;
        kind_ = PoseKind::Idle;
        dance_ = DanceStyle::Sway;
        // The remainder is taken before the cast to float, so a long session does not cost the
        // idle motion its precision.
        in.seconds = static_cast<float>(std::fmod(scene().time().time, 1000.0));
        in.cycles = in.seconds / 2.4f;
    }
    in.kind = kind_;
    in.dance = dance_;

    // A big glove is carried up in front; the hold follows the glove's size smoothly.
    float holdTarget = 0;
    if (engine::GameObject* g = glove.get()) {
        const float s = g->localScale().x;
        // The hold starts at a glove scale of 1.3 and is full from 3.0; a scale of 2 gives 0.7 /
        // 1.7 = 0.41.
        holdTarget = std::isfinite(s) ? std::clamp((s - 1.3f) / 1.7f, 0.0f, 1.0f) : 0.0f;
    }
    // At 60 frames a second this closes a tenth of the gap per frame; the cap at 1 keeps a long
    // frame from overshooting.
    hold_ += (holdTarget - hold_) * std::min(1.0f, dt * 6.0f);
    if (!hasShown_) hold_ = holdTarget;
    in.gloveHold = hold_;

    evaluatePose(in, target_);

    const float blend = blendSeconds > 1e-4f && std::isfinite(blendSeconds) ? blendSeconds : 1e-4f;
    blendTime_ = std::min(blendTime_ + dt, 1.0e9f);
    float w = hasShown_ ? std::clamp(blendTime_ / blend, 0.0f, 1.0f) : 1.0f;
    // Eases the blend in and out: a quarter of the way gives 0.16, half gives 0.5. The first pose
    // of all has nothing to blend from and shows in full.
    w = w * w * (3 - 2 * w);
    const bool full = !(w < 1.0f);
    for (int j = 0; j < kJointCount; ++j) {
        // A joint whose angles held still (about half of them in a frame) keeps its
        // rotation: the same angles give the same quaternion.
        if (full && shownFull_[j] && sameBits(shownEuler_[j], target_.euler[j])) continue;
        Quat q = engine::quatFromEuler(target_.euler[j]);
        if (!full) q = glm::slerp(from_[j], q, w);
        shown_[j] = finite(q) ? glm::normalize(q) : Quat(1, 0, 0, 0);
        shownEuler_[j] = target_.euler[j];
        // A joint still blending is marked as not full, so the first full frame computes it again
        // even if its target angles held still.
        shownFull_[j] = full;
        unwritten_[j] = true;
    }
    shownOffset_ = full ? target_.offset : fromOffset_ + (target_.offset - fromOffset_) * w;
    hasShown_ = true;

    const float s = std::isfinite(size) ? size : 1.0f;
    for (int j = 0; j < kJointCount; ++j)
        if (engine::GameObject* o = joints[j].get()) {
            // Writing the rotation the joint holds already would change nothing but mark
            // the figure's parts for a new world pose.
            if (!unwritten_[j] && sameBits(o->localRotation(), written_[j])) continue;
            o->setLocalRotation(shown_[j]);
            // Read back from the object, so a joint that something else has turned since differs
            // from this copy and is written again.
            written_[j] = o->localRotation();
            unwritten_[j] = false;
        }
    if (engine::GameObject* body = joints[Body].get()) {
        const Vec3 p = bodyRest + shownOffset_ * s;
        if (!sameBits(body->localPosition(), p)) body->setLocalPosition(p);
    }

    if (shadowFollowsFeet && grounded(kind_))
        if (engine::ShadowCaster* sc = shadow.get()) {
            const float y = gameObject().position().y;
            if (std::isfinite(y)) sc->groundHeight = y;
        }
}

}  // namespace art
