#pragma once
// Plays an animator controller on a scene object: holds the parameter values, the
// current state and its time. The AnimatorSystem advances every active, enabled
// animator by the frame's scaled time; update(dt) can also be called directly.
//
// Setting or reading a parameter the controller does not declare (or of the other
// kind, or with no controller) logs one warning naming it and does nothing.
#include <memory>
#include <string>
#include <vector>

#include "platform/animation/AnimationClip.h"
#include "platform/animation/AnimatorController.h"
#include "platform/animation/AnimatorOverrideController.h"
#include "platform/engine/Component.h"
#include "platform/engine/Scene.h"

namespace engine {

class Animator : public Behaviour<Animator> {
public:
    float speed = 1.0f;  // playback speed; negative counts as 0

    // Installs a controller and rebinds (parameters to defaults, entry state, time 0).
    // Clears any override set.
    void setController(std::shared_ptr<const AnimatorController> controller);
    // Installs an override set. Over the controller already playing, the state and the
    // parameters are kept and only the clips change; over another controller it
    // rebinds like setController. A null set removes the overrides.
    void setOverrides(std::shared_ptr<AnimatorOverrideController> overrides);
    const std::shared_ptr<const AnimatorController>& controller() const { return controller_; }
    const std::shared_ptr<AnimatorOverrideController>& overrides() const { return overrides_; }

    // --- parameters ---------------------------------------------------------------
    bool hasParameter(const std::string& name) const;
    void setBool(const std::string& name, bool value);
    // Bools: the value. Triggers: whether it is set (no warning). Unknown: false.
    bool getBool(const std::string& name) const;
    void setTrigger(const std::string& name);
    void resetTrigger(const std::string& name);

    // --- playback -----------------------------------------------------------------
    // Parameters back to their defaults, state back to the entry state, time 0.
    void rebind();
    // Advances the state time by dt * speed * state speed, then tries the transitions
    // once. Negative or non-finite dt counts as 0.
    void update(float dt);
    // Jumps to a state at time 0 (unknown names log a warning and do nothing).
    void play(const std::string& stateName);

    // Empty when there is no controller.
    const std::string& currentStateName() const;
    // The state that played before the last change (empty until a change), and the
    // time spent in the current state; a renderer can blend poses with these.
    const std::string& previousStateName() const;
    float stateTime() const { return stateTime_; }
    // State time over the clip length (grows past 1 as a looping clip repeats).
    float normalizedTime() const;
    // The clip the current state plays, after the overrides; nullptr when none.
    const AnimationClip* currentClip() const;
    // Counts state changes (transitions, play, rebind); lets a viewer notice a change.
    unsigned stateChangeCount() const { return changes_; }

protected:
    using Behaviour<Animator>::update;
    void onEnable() override;
    void onDisable() override;

private:
    const std::string& ownerName() const;
    // Index of a parameter of that kind, or -1 after logging why not.
    int parameterFor(const std::string& name, ParameterKind kind, const char* action) const;
    bool conditionsHold(const AnimatorTransition& t) const;
    void enter(int state);

    std::shared_ptr<const AnimatorController> controller_;
    std::shared_ptr<AnimatorOverrideController> overrides_;
    std::vector<char> values_;  // one per parameter (bool value / trigger set)
    int state_ = -1;
    int previous_ = -1;
    float stateTime_ = 0;
    unsigned changes_ = 0;
};

// Steps every active, enabled animator of the scene once a frame.
class AnimatorSystem : public SceneSystem {
public:
    explicit AnimatorSystem(Scene& scene) : scene_(scene) {}
    int phase() const override { return Phase::Animation; }
    void step(float deltaTime) override;

    void add(Animator& animator);
    void remove(Animator& animator);
    std::size_t count() const;

private:
    Scene& scene_;
    std::vector<Ref<Animator>> animators_;
};

}  // namespace engine
