#pragma once
// The scene: owns every object, runs the frame, and holds the scene-wide services
// (time, random numbers, pointer input, hand-over queue, tag list, systems).
//
// One frame, in this order:
//   hand-over queue → pointer input → input systems (interface clicks) →
//   start steps due → update steps → staged routines due → tweens, animators,
//   physics and trigger entries (systems) → late update steps → late systems →
//   destruction of what was destroyed this frame.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/FrameQueue.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Random.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Time.h"

namespace engine {

class Collider;

// A per-scene service stepped once a frame in phase order. Created on first use
// through Scene::system<S>(); S needs a constructor taking Scene&.
class SceneSystem {
public:
    virtual ~SceneSystem() = default;
    virtual int phase() const = 0;
    virtual void step(float deltaTime) = 0;
};

// Phases of the systems; lower runs first.
namespace Phase {
inline constexpr int Input = 0;        // before the update steps
inline constexpr int Tweens = 100;     // after the staged routines
inline constexpr int Animation = 200;
inline constexpr int Physics = 300;
inline constexpr int Late = 500;       // after the late update steps
}  // namespace Phase

class Scene {
public:
    explicit Scene(std::uint64_t seed = 1);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The scene game code runs in (the most recently created live scene).
    static Scene& current();
    static bool hasCurrent();

    // --- objects -----------------------------------------------------------------
    GameObject& createObject(const std::string& name, GameObject* parent = nullptr);
    // A template lives outside the playing world; nothing on it runs until cloned.
    GameObject& createTemplate(const std::string& name);
    // Deep copy of an object (components and children) under a parent. The clone
    // keeps the original's local pose relative to the new parent. Handles inside the
    // copied hierarchy that point into it are redirected to the clone's objects.
    GameObject& instantiate(const GameObject& original, GameObject* parent = nullptr);
    // Removed at the end of the frame; safe to call twice or on a destroyed object.
    void destroy(GameObject& object);
    void destroy(Component& component);
    // Something was destroyed and is not gone yet: while this is false no object or
    // component of the scene reads pendingDestroy().
    bool destructionPending() const { return !destroyQueue_.empty(); }
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
    std::size_t objectCount() const;

    // --- tags --------------------------------------------------------------------
    void declareTags(std::initializer_list<std::string> tags);
    void declareTag(const std::string& tag);
    bool isTagDeclared(const std::string& tag) const;

    // First live, active component of type T (for the manager registration only).
    template <class T>
    T* findFirst() const {
        for (Component* c : live_)
            if (c && !c->pendingDestroy() && c->gameObject().activeInHierarchy())
                if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }

    // --- the frame ------------------------------------------------------------------
    // Runs one whole frame that lasted realSeconds (clamped, then scaled).
    void frame(float realSeconds);
    TimeState& time() { return time_; }
    const TimeState& time() const { return time_; }
    RandomSource& random() { return *random_; }
    void setRandom(std::unique_ptr<RandomSource> source) { random_ = std::move(source); }
    void reseed(std::uint64_t seed) { random_ = std::make_unique<SeededRandom>(seed); }
    Input& input() { return input_; }
    FrameQueue& frameQueue() { return frameQueue_; }

    template <class S>
    S& system() {
        auto it = systems_.find(std::type_index(typeid(S)));
        if (it != systems_.end()) return static_cast<S&>(*it->second);
        auto owned = std::make_unique<S>(*this);
        S& ref = *owned;
        addSystem(std::type_index(typeid(S)), std::move(owned));
        return ref;
    }
    template <class S>
    S* findSystem() const {
        auto it = systems_.find(std::type_index(typeid(S)));
        return it == systems_.end() ? nullptr : static_cast<S*>(it->second.get());
    }

    // --- for the engine's own systems ---------------------------------------------
    // Calls onTriggerEnter(other) on every active, enabled component of target.
    void dispatchTriggerEnter(GameObject& target, Collider& other);
    void startRoutine(Component& owner, Routine routine);
    // Ends the routines owner started (and, with alsoMemberRoutines, its own member
    // routines that others started).
    void stopRoutines(const Component& owner);
    void stopRoutines(const Component& owner, bool alsoMemberRoutines);
    std::size_t runningRoutineCount() const;
    // Runs fn and logs (instead of propagating) anything it throws.
    template <class Fn>
    void guarded(const char* what, Fn&& fn);

private:
    friend class GameObject;
    friend class Component;
    struct RoutineEntry {
        Routine::Handle handle;
        std::shared_ptr<Life> owner;  // the component that started it
        Life* self = nullptr;         // the object it is a member routine of (kept by the promise)
        bool cancelled = false;
    };

    void addSystem(std::type_index type, std::unique_ptr<SceneSystem> system);
    void runSystems(int fromPhase, int toPhase, float dt);
    void awakeComponent(Component& c);
    void enableComponent(Component& c);
    void disableComponent(Component& c);
    void activateTree(GameObject& root);
    void deactivateTree(GameObject& root);
    void runStarts();
    void runUpdates(bool late);
    void compactLists();
    void runRoutines();
    void resumeRoutine(std::size_t index);
    void destroyRoutine(RoutineEntry& e);
    void processDestroyed();
    void destroyNow(GameObject& object);
    void forgetComponent(Component& c);
    GameObject& cloneTree(const GameObject& source, GameObject* parent);

    std::vector<std::unique_ptr<GameObject>> roots_;
    std::unique_ptr<GameObject> templates_;
    // Every awoken component in order of registration, and those of them that may have
    // an update or late update step (same order). Slots of forgotten components read
    // nullptr until the end of the frame.
    std::vector<Component*> live_;
    std::vector<Component*> updates_;
    std::vector<Component*> lateUpdates_;
    std::vector<std::shared_ptr<Life>> pendingStart_;
    std::vector<std::shared_ptr<Life>> destroyQueue_;
    std::vector<RoutineEntry> routines_;
    std::vector<Routine::Handle> resumeStack_;
    std::unordered_set<std::string> tags_;
    std::unordered_map<std::type_index, std::unique_ptr<SceneSystem>> systems_;
    std::vector<SceneSystem*> orderedSystems_;
    TimeState time_;
    std::unique_ptr<RandomSource> random_;
    Input input_;
    FrameQueue frameQueue_;
    bool compactLists_ = false;
    // Objects freed by this frame's destruction; past kTrimAfterObjects the freed memory
    // goes back to the system.
    std::size_t destroyedObjects_ = 0;
    static constexpr std::size_t kTrimAfterObjects = 1000;
};

void logGuardFailure(const char* what, const char* message);

template <class Fn>
void Scene::guarded(const char* what, Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        logGuardFailure(what, e.what());
    } catch (...) {
        logGuardFailure(what, "unknown error");
    }
}

}  // namespace engine
