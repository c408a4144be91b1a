/*
 * Plays the states of a controller, keeping the current state, the time in it and one value per
 * controller parameter. The game sets parameters; the system's step then calls update on each
 * active animator, which moves time on and takes at most one transition. The current clip supplies
 * the length that turns state time into normalized time. Enabling and disabling register an
 * animator with the scene's AnimatorSystem or take it out. A change of controller must go through
 * rebind, since the values and the state are indices into it.
 */
#include "platform/animation/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace engine {

namespace {
const std::string kNoName;

const char* kindName(ParameterKind k) { return k == ParameterKind::Bool ? "bool" : "trigger"; }
}  // namespace

const std::string& Animator::ownerName() const { return gameObject().name; }

// --- controller ---------------------------------------------------------------------

void Animator::setController(std::shared_ptr<const AnimatorController> controller) {
    // The overrides go with the old controller. rebind runs even if the same controller is passed,
    // which restarts it.
    controller_ = std::move(controller);
    overrides_.reset();
    rebind();
}

void Animator::setOverrides(std::shared_ptr<AnimatorOverrideController> overrides) {
    if (!overrides) {
        overrides_.reset();
        return;
    }
    // Overrides with the same base change only which clips are found, so the state, its time and
    // the parameters carry on. Another base makes the old indices meaningless and needs a rebind.
    const bool sameBase = overrides->baseController() == controller_;
    overrides_ = std::move(overrides);
    if (!sameBase) {
        controller_ = overrides_->baseController();
        rebind();
    }
}

// --- parameters -----------------------------------------------------------------------

int Animator::parameterFor(const std::string& name, ParameterKind kind, const char* action) const {
    const std::string& owner = ownerName();
    if (!controller_) {
        Log::warning("Animator on '" + owner + "': cannot " + action + " '" + name + "', no controller");
        return -1;
    }
    const int i = controller_->parameterIndex(name);
    if (i < 0) {
        Log::warning("Animator on '" + owner + "': parameter '" + name + "' does not exist");
        return -1;
    }
    if (controller_->parameters()[i].kind != kind) {
        Log::warning("Animator on '" + owner + "': parameter '" + name + "' is a " +
                     kindName(controller_->parameters()[i].kind) + ", not a " + kindName(kind));
        return -1;
    }
    return i;
}

bool Animator::hasParameter(const std::string& name) const {
    return controller_ && controller_->parameterIndex(name) >= 0;
}

void Animator::setBool(const std::string& name, bool value) {
    const int i = parameterFor(name, ParameterKind::Bool, "set");
    if (i >= 0) values_[i] = value;
}

bool Animator::getBool(const std::string& name) const {
    // A trigger can be read here as well: it is true while set and not yet used by a transition.
    if (controller_) {
        const int i = controller_->parameterIndex(name);
        if (i >= 0) return values_[i] != 0;
    }
    parameterFor(name, ParameterKind::Bool, "read");  // logs why
    return false;
}

void Animator::setTrigger(const std::string& name) {
    const int i = parameterFor(name, ParameterKind::Trigger, "set");
    if (i >= 0) values_[i] = 1;
}

void Animator::resetTrigger(const std::string& name) {
    const int i = parameterFor(name, ParameterKind::Trigger, "reset");
    if (i >= 0) values_[i] = 0;
}

// --- playback -------------------------------------------------------------------------

void Animator::rebind() {
    values_.clear();
    previous_ = -1;
    stateTime_ = 0;
    ++changes_;
    if (!controller_) {
        state_ = -1;
        return;
    }
    // Kept in the order of the controller's parameters, so one index serves both. Triggers start
    // unset whatever their default.
    for (auto& p : controller_->parameters()) values_.push_back(p.kind == ParameterKind::Bool && p.defaultValue);
    state_ = controller_->entryState();
}

void Animator::enter(int state) {
    // A state entered from itself also counts as a change, so previous_ may equal state_.
    previous_ = state_;
    state_ = state;
    stateTime_ = 0;
    ++changes_;
}

void Animator::play(const std::string& stateName) {
    const int s = controller_ ? controller_->stateIndex(stateName) : -1;
    if (s < 0) {
        Log::warning("Animator on '" + ownerName() + "': no state named '" + stateName + "'");
        return;
    }
    enter(s);
}

bool Animator::conditionsHold(const AnimatorTransition& t) const {
    for (auto& c : t.conditions) {
        const bool v = values_[c.parameter] != 0;
        // A trigger only has to be set and its c.value is ignored; a bool must equal c.value.
        if (controller_->parameters()[c.parameter].kind == ParameterKind::Trigger ? !v : v != c.value) return false;
    }
    // Normalized time is not wrapped for loops, so an exit time of 2.5 means two and a half
    // passes. The small margin lets 0.9999995 pass for 1.
    return !t.exitTime || normalizedTime() + 1e-6f >= *t.exitTime;
}

void Animator::update(float dt) {
    if (!controller_ || state_ < 0) return;
    // A bad or negative dt counts as 0, so state time cannot run backwards; transitions are still
    // checked.
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    const float rate = std::max(0.0f, std::isfinite(speed) ? speed : 0.0f) *
                       std::max(0.0f, controller_->states()[state_].speed);
    stateTime_ += dt * rate;

    auto tryGroup = [&](bool anyState) {
        for (auto& t : controller_->transitions()) {
            if ((t.from == AnimatorTransition::kAnyState) != anyState) continue;
            if (!anyState && t.from != state_) continue;
            if (anyState && t.to == state_ && !t.toSelf) continue;
            if (!conditionsHold(t)) continue;
            // Only the taken transition uses up its triggers; a trigger that no transition takes
            // stays set for later updates.
            for (auto& c : t.conditions)
                if (controller_->parameters()[c.parameter].kind == ParameterKind::Trigger) values_[c.parameter] = 0;
            enter(t.to);
            return true;
        }
        return false;
    };
    // Any-state transitions go first, and within a group the controller's order decides. The new
    // state starts at 0, with no time carried over.
    if (!tryGroup(true)) tryGroup(false);
}

const std::string& Animator::currentStateName() const {
    return controller_ && state_ >= 0 ? controller_->states()[state_].name : kNoName;
}

const std::string& Animator::previousStateName() const {
    return controller_ && previous_ >= 0 ? controller_->states()[previous_].name : kNoName;
}

const AnimationClip* Animator::currentClip() const {
    if (!controller_ || state_ < 0) return nullptr;
    const std::string& clip = controller_->states()[state_].clipName;
    if (clip.empty()) return nullptr;
    if (overrides_) return overrides_->resolve(clip);
    const ClipPtr* base = controller_->findClip(clip);
    return base ? base->get() : nullptr;
}

float Animator::normalizedTime() const {
    const AnimationClip* clip = currentClip();
    const float length = clip && clip->length > 0 && std::isfinite(clip->length) ? clip->length : 1.0f;
    return stateTime_ / length;
}

// --- registration ---------------------------------------------------------------------

void Animator::onEnable() { scene().system<AnimatorSystem>().add(*this); }

void Animator::onDisable() {
    if (auto* s = scene().findSystem<AnimatorSystem>()) s->remove(*this);
}

void AnimatorSystem::add(Animator& animator) {
    for (auto& r : animators_)
        if (r.get() == &animator) return;
    animators_.emplace_back(animator);
}

void AnimatorSystem::remove(Animator& animator) {
    // Also drops references whose animator is gone.
    std::erase_if(animators_, [&](const Ref<Animator>& r) { return r.get() == &animator || !r; });
}

std::size_t AnimatorSystem::count() const {
    return std::count_if(animators_.begin(), animators_.end(), [](const Ref<Animator>& r) { return bool(r); });
}

void AnimatorSystem::step(float deltaTime) {
    // An index loop over a snapshot size: animators added meanwhile start next frame.
    const std::size_t n = animators_.size();
    // The list can shrink while an update runs, so its size is checked again on each pass.
    for (std::size_t i = 0; i < n && i < animators_.size(); ++i) {
        Animator* a = animators_[i].get();
        if (a && !a->pendingDestroy() && a->isActiveAndEnabled()) a->update(deltaTime);
    }
}

}  // namespace engine
