/*
 * Turns an authored description of a state machine into an immutable controller that refers to
 * states and parameters by index. The builder calls append to plain lists and check what they can
 * judge on the spot, such as duplicates and non-finite numbers. Names that point elsewhere stay
 * strings until build(), so a transition may name a state that is added later. build() fills the
 * name-to-index maps first, then resolves the entry state and the transitions through them. A
 * failed check throws, so no half-built controller is returned.
 */
#include "platform/animation/AnimatorController.h"

#include <cmath>

namespace engine {

int AnimatorController::parameterIndex(const std::string& name) const {
    auto it = parameterIndex_.find(name);
    return it == parameterIndex_.end() ? -1 : it->second;
}

int AnimatorController::stateIndex(const std::string& name) const {
    auto it = stateIndex_.find(name);
    return it == stateIndex_.end() ? -1 : it->second;
}

// Returns the address of the map's own entry, so the result must not outlive the controller.
const ClipPtr* AnimatorController::findClip(const std::string& name) const {
    auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : &it->second;
}

// --- builder -----------------------------------------------------------------------

namespace {
// Never returns, so the code after a check can rely on the check having passed.
[[noreturn]] void fail(const std::string& controller, const std::string& what) {
    throw std::invalid_argument("animator controller '" + controller + "': " + what);
}
}  // namespace

AnimatorControllerBuilder::AnimatorControllerBuilder(std::string name) : name_(std::move(name)) {}

AnimatorControllerBuilder& AnimatorControllerBuilder::boolParameter(const std::string& name, bool defaultValue) {
    // Bools and triggers share one list, so a trigger with the name of an existing bool is refused
    // too.
    for (auto& p : parameters_)
        if (p.name == name) fail(name_, "parameter '" + name + "' declared twice");
    if (name.empty()) fail(name_, "a parameter needs a name");
    parameters_.push_back({name, ParameterKind::Bool, defaultValue});
    return *this;
}

AnimatorControllerBuilder& AnimatorControllerBuilder::trigger(const std::string& name) {
    for (auto& p : parameters_)
        if (p.name == name) fail(name_, "parameter '" + name + "' declared twice");
    if (name.empty()) fail(name_, "a parameter needs a name");
    parameters_.push_back({name, ParameterKind::Trigger, false});
    return *this;
}

AnimatorControllerBuilder& AnimatorControllerBuilder::clip(ClipPtr clip) {
    if (!clip) fail(name_, "null clip");
    for (auto& c : clips_) {
        if (c->name != clip->name) continue;
        // Compares pointers, not contents: two separately made clips with the same name are
        // refused, since states find their clip by name alone.
        if (c == clip) return *this;  // the same asset again
        fail(name_, "two different clips named '" + clip->name + "'");
    }
    clips_.push_back(std::move(clip));
    return *this;
}

AnimatorControllerBuilder& AnimatorControllerBuilder::state(const std::string& name, const std::string& clipName,
                                                            float speed) {
    if (name.empty()) fail(name_, "a state needs a name");
    for (auto& s : states_)
        if (s.name == name) fail(name_, "state '" + name + "' declared twice");
    // Zero and negative speeds pass; only NaN and infinities are refused.
    if (!std::isfinite(speed)) fail(name_, "state '" + name + "' has a non-finite speed");
    states_.push_back({name, clipName, speed});
    return *this;
}

AnimatorControllerBuilder& AnimatorControllerBuilder::state(const std::string& name, ClipPtr clipAsset, float speed) {
    if (!clipAsset) fail(name_, "state '" + name + "' has a null clip");
    // Copied before the move below, which leaves clipAsset null.
    const std::string clipName = clipAsset->name;
    clip(std::move(clipAsset));
    return state(name, clipName, speed);
}

AnimatorControllerBuilder& AnimatorControllerBuilder::entry(const std::string& stateName) {
    entry_ = stateName;
    return *this;
}

AnimatorControllerBuilder& AnimatorControllerBuilder::transition(const std::string& from, const std::string& to) {
    // build() reads an empty source as "any state", so letting one through would silently widen
    // the transition.
    if (from.empty()) fail(name_, "a transition needs a source state");
    transitions_.push_back({from, to, {}, {}, std::nullopt, false});
    return *this;
}

AnimatorControllerBuilder& AnimatorControllerBuilder::anyState(const std::string& to, bool toSelf) {
    transitions_.push_back({"", to, {}, {}, std::nullopt, toSelf});
    return *this;
}

// The reference points into the vector and is void once another transition is added, so callers
// use it at once.
AnimatorControllerBuilder::PendingTransition& AnimatorControllerBuilder::last(const char* what) {
    if (transitions_.empty()) fail(name_, std::string(what) + " before any transition");
    return transitions_.back();
}

AnimatorControllerBuilder& AnimatorControllerBuilder::whenBool(const std::string& parameter, bool value) {
    last("whenBool").bools.emplace_back(parameter, value);
    return *this;
}

AnimatorControllerBuilder& AnimatorControllerBuilder::whenTrigger(const std::string& parameter) {
    last("whenTrigger").triggers.push_back(parameter);
    return *this;
}

AnimatorControllerBuilder& AnimatorControllerBuilder::exitTime(float normalizedTime) {
    // NaN < 0 is false, so the range test alone would let NaN through.
    if (!std::isfinite(normalizedTime) || normalizedTime < 0) fail(name_, "exit time must be a number of at least 0");
    // A second call replaces the exit time, whereas bool and trigger conditions add up.
    last("exitTime").exitTime = normalizedTime;
    return *this;
}

// Works on copies, so the builder can go on being used and later calls on it do not reach
// controllers already built; the clips themselves are shared.
std::shared_ptr<const AnimatorController> AnimatorControllerBuilder::build() const {
    if (states_.empty()) fail(name_, "no states");
    // The constructor is private and open to this builder as a friend, which std::make_shared
    // could not use.
    std::shared_ptr<AnimatorController> c(new AnimatorController());
    c->name_ = name_;
    c->parameters_ = parameters_;
    c->states_ = states_;
    // An index is the position in the list, so the order must stay as authored for the stored
    // conditions to keep their meaning.
    for (std::size_t i = 0; i < parameters_.size(); ++i) c->parameterIndex_[parameters_[i].name] = static_cast<int>(i);
    for (std::size_t i = 0; i < states_.size(); ++i) c->stateIndex_[states_[i].name] = static_cast<int>(i);
    for (auto& clip : clips_) c->clips_[clip->name] = clip;
    for (auto& s : states_)
        if (!s.clipName.empty() && !c->clips_.count(s.clipName))
            fail(name_, "state '" + s.name + "' plays unknown clip '" + s.clipName + "'");

    // State 0 exists here, because an empty state list was refused above.
    if (entry_.empty()) {
        c->entry_ = 0;
    } else {
        c->entry_ = c->stateIndex(entry_);
        if (c->entry_ < 0) fail(name_, "unknown entry state '" + entry_ + "'");
    }

    for (auto& p : transitions_) {
        AnimatorTransition t;
        const std::string label = (p.from.empty() ? std::string("any state") : "'" + p.from + "'") + " -> '" + p.to + "'";
        if (!p.from.empty()) {
            t.from = c->stateIndex(p.from);
            // A failed lookup gives -1, the same value as kAnyState; without this throw a misspelt
            // source would become a transition from any state.
            if (t.from < 0) fail(name_, "transition " + label + ": unknown state '" + p.from + "'");
        }
        t.to = c->stateIndex(p.to);
        if (t.to < 0) fail(name_, "transition " + label + ": unknown state '" + p.to + "'");
        for (auto& [name, value] : p.bools) {
            const int i = c->parameterIndex(name);
            if (i < 0) fail(name_, "transition " + label + ": unknown parameter '" + name + "'");
            // The index came from the controller's map but also fits the builder's own list, as
            // both hold the same parameters in the same order.
            if (parameters_[i].kind != ParameterKind::Bool)
                fail(name_, "transition " + label + ": parameter '" + name + "' is not a bool");
            t.conditions.push_back({i, value});
        }
        for (auto& name : p.triggers) {
            const int i = c->parameterIndex(name);
            if (i < 0) fail(name_, "transition " + label + ": unknown parameter '" + name + "'");
            if (parameters_[i].kind != ParameterKind::Trigger)
                fail(name_, "transition " + label + ": parameter '" + name + "' is not a trigger");
            t.conditions.push_back({i, true});
        }
        t.exitTime = p.exitTime;
        t.toSelf = p.toSelf;
        // Tests whether an exit time was given, not its value: exitTime(0) with no conditions
        // passes, while a bare transition("Idle", "Run") throws.
        if (t.conditions.empty() && !t.exitTime) fail(name_, "transition " + label + " has neither conditions nor exit time");
        c->transitions_.push_back(std::move(t));
    }
    return c;
}

}  // namespace engine
