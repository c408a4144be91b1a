#pragma once
// The state machine an animator runs: declared parameters, states playing clips,
// an entry state and transitions guarded by parameter conditions and exit times.
// A controller is an immutable, shared asset; author it with AnimatorControllerBuilder:
//
//   auto runner = engine::AnimatorControllerBuilder("Runner")
//       .boolParameter("Run").trigger("Blow")
//       .state("Idle", engine::AnimationClip::make("idle", 2.0f))
//       .state("Run", engine::AnimationClip::make("run", 0.6f), 1.2f)
//       .state("Fall", engine::AnimationClip::make("fall", 1.0f, false))
//       .entry("Idle")
//       .transition("Idle", "Run").whenBool("Run", true)
//       .transition("Run", "Idle").whenBool("Run", false)
//       .anyState("Fall").whenTrigger("Blow")
//       .transition("Fall", "Idle").exitTime(1.0f)
//       .build();
//
// Rules:
// - A transition fires when every condition holds and, if it has an exit time, the
//   state's normalized time has reached it. Transitions from any state are tried
//   first, then those of the current state, each in authored order; at most one
//   transition fires per animator update. The triggers of a firing transition are
//   consumed (reset); triggers that no transition used stay set.
// - A transition from any state does not fire into the state that is already
//   playing unless it allows it (toSelf).
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/animation/AnimationClip.h"

namespace engine {

enum class ParameterKind { Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    ParameterKind kind = ParameterKind::Bool;
    bool defaultValue = false;  // triggers always start unset
};

struct AnimatorState {
    std::string name;
    std::string clipName;  // may be empty: a state without motion
    float speed = 1.0f;    // multiplies the animator's speed in this state
};

struct TransitionCondition {
    int parameter = -1;  // index into the controller's parameters
    bool value = true;   // bools: the value to equal; triggers: ignored (must be set)
};

struct AnimatorTransition {
    static constexpr int kAnyState = -1;
    int from = kAnyState;  // state index, or kAnyState
    int to = 0;
    std::vector<TransitionCondition> conditions;
    std::optional<float> exitTime;  // normalized time of the source state
    bool toSelf = false;            // any-state only: may re-enter the playing state
};

class AnimatorController {
public:
    const std::string& name() const { return name_; }
    const std::vector<AnimatorParameter>& parameters() const { return parameters_; }
    const std::vector<AnimatorState>& states() const { return states_; }
    const std::vector<AnimatorTransition>& transitions() const { return transitions_; }
    int entryState() const { return entry_; }

    // -1 when there is no such parameter / state.
    int parameterIndex(const std::string& name) const;
    int stateIndex(const std::string& name) const;
    // The base clip of that name, or nullptr.
    const ClipPtr* findClip(const std::string& name) const;
    const std::unordered_map<std::string, ClipPtr>& clips() const { return clips_; }

private:
    friend class AnimatorControllerBuilder;
    AnimatorController() = default;
    std::string name_;
    std::vector<AnimatorParameter> parameters_;
    std::vector<AnimatorState> states_;
    std::vector<AnimatorTransition> transitions_;
    std::unordered_map<std::string, ClipPtr> clips_;
    std::unordered_map<std::string, int> parameterIndex_;
    std::unordered_map<std::string, int> stateIndex_;
    int entry_ = 0;
};

// Authoring errors (unknown names, duplicates, a condition on the wrong kind of
// parameter, a transition that could never stop firing) throw std::invalid_argument
// from the call that makes them or from build(), naming the culprit.
class AnimatorControllerBuilder {
public:
    explicit AnimatorControllerBuilder(std::string name = "Controller");

    AnimatorControllerBuilder& boolParameter(const std::string& name, bool defaultValue = false);
    AnimatorControllerBuilder& trigger(const std::string& name);
    // Registers a clip that states refer to by name.
    AnimatorControllerBuilder& clip(ClipPtr clip);
    AnimatorControllerBuilder& state(const std::string& name, const std::string& clipName, float speed = 1.0f);
    // Registers the clip and adds a state playing it.
    AnimatorControllerBuilder& state(const std::string& name, ClipPtr clip, float speed = 1.0f);
    // The first state added is the entry state unless this names another one.
    AnimatorControllerBuilder& entry(const std::string& stateName);

    // Starts a transition; the calls below refine the most recent transition.
    AnimatorControllerBuilder& transition(const std::string& from, const std::string& to);
    AnimatorControllerBuilder& anyState(const std::string& to, bool toSelf = false);
    AnimatorControllerBuilder& whenBool(const std::string& parameter, bool value);
    AnimatorControllerBuilder& whenTrigger(const std::string& parameter);
    AnimatorControllerBuilder& exitTime(float normalizedTime);

    std::shared_ptr<const AnimatorController> build() const;

private:
    struct PendingTransition {
        std::string from;  // empty = any state
        std::string to;
        std::vector<std::pair<std::string, bool>> bools;
        std::vector<std::string> triggers;
        std::optional<float> exitTime;
        bool toSelf = false;
    };
    PendingTransition& last(const char* what);

    std::string name_;
    std::vector<AnimatorParameter> parameters_;
    std::vector<AnimatorState> states_;
    std::vector<ClipPtr> clips_;
    std::vector<PendingTransition> transitions_;
    std::string entry_;
};

}  // namespace engine
