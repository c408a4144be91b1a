/*
 * Runs a tree of game objects frame by frame: it creates, clones, activates and destroys them, and
 * calls their components, staged routines and systems in a fixed order. Components enter slot
 * lists when they awake, are queued for start when enabled, and are updated from those lists.
 * Removal is delayed throughout: destroy requests queue life tokens, and list slots are nulled
 * first and compacted later, so callbacks can change the scene while a list is being walked. The
 * newest scene registers itself as the current one, which the Time functions and routine waits
 * read.
 */
#include "platform/engine/Scene.h"

#include <algorithm>
#include <functional>
#include <typeinfo>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/engine/CloneContext.h"
#include "platform/engine/Log.h"

namespace engine {

namespace {
Scene* g_current = nullptr;

const char* typeName(const Component& c) { return typeid(c).name(); }

// Components are collected as well as objects, because handles can point to either.
void collectSources(const GameObject& o, std::unordered_set<const Object*>& out) {
    out.insert(&o);
    for (int i = 0; i < o.componentCount(); ++i) out.insert(&o.componentAt(i));
    for (int i = 0; i < o.childCount(); ++i) collectSources(o.child(i), out);
}

template <class Fn>
void forEachObject(GameObject& o, Fn&& fn) {
    fn(o);
    for (int i = 0; i < o.childCount(); ++i) forEachObject(o.child(i), fn);
}
}  // namespace

void logGuardFailure(const char* what, const char* message) {
    Log::error(std::string(what) + " failed: " + message);
}

namespace detail {
// Without a scene the routine clock reads 0, whereas the Time functions throw NullReference
// through Scene::current().
double routineClock() { return g_current ? g_current->time().time : 0.0; }
long long routineFrame() { return g_current ? g_current->time().frameCount : 0; }
}  // namespace detail

namespace Time {
float deltaTime() { return Scene::current().time().deltaTime; }
float unscaledDeltaTime() { return Scene::current().time().unscaledDeltaTime; }
double time() { return Scene::current().time().time; }
float timeScale() { return Scene::current().time().timeScale; }
// A negative scale becomes 0, which pauses scaled time, so game time cannot run backwards through
// this setter.
void setTimeScale(float scale) { Scene::current().time().timeScale = scale < 0 ? 0 : scale; }
long long frameCount() { return Scene::current().time().frameCount; }
}  // namespace Time

Scene::Scene(std::uint64_t seed) : random_(std::make_unique<SeededRandom>(seed)) {
    // The template root is kept outside roots_ and inactive, so templates are left out of
    // objectCount.
    templates_.reset(new GameObject(*this));
    templates_->name = "templates";
    templates_->activeSelf_ = false;
    templates_->refreshHierarchyFlags(true);
    tags_.insert("Untagged");
    g_current = this;
}

Scene::~Scene() {
    // Coroutine frames go first, while the objects their locals may refer to still exist.
    for (auto& e : routines_)
        if (e.handle) e.handle.destroy();
    routines_.clear();
    // These lists hold plain pointers into the object tree, so they are emptied before the tree is
    // freed.
    live_.clear();
    updates_.clear();
    lateUpdates_.clear();
    roots_.clear();
    templates_.reset();
    systems_.clear();
    // A scene created later may have taken over as current; then its registration is left alone.
    if (g_current == this) g_current = nullptr;
}

Scene& Scene::current() {
    if (!g_current) throw NullReference("no scene is running");
    return *g_current;
}

bool Scene::hasCurrent() { return g_current != nullptr; }

// --- objects ---------------------------------------------------------------------

GameObject& Scene::createObject(const std::string& name, GameObject* parent) {
    std::unique_ptr<GameObject> o(new GameObject(*this));
    o->name = name;
    o->parent_ = parent;
    o->refreshHierarchyFlags(true);
    // Taken before the move below empties the unique_ptr; the object itself stays at the same
    // address.
    GameObject& ref = *o;
    (parent ? parent->children_ : roots_).push_back(std::move(o));
    return ref;
}

GameObject& Scene::createTemplate(const std::string& name) { return createObject(name, templates_.get()); }

// Copies an object, its components and then its children, without calling any lifecycle method. It
// must run inside a CloneContext holding the whole source tree, otherwise handles between the
// copied parts would still point at the originals.
GameObject& Scene::cloneTree(const GameObject& source, GameObject* parent) {
    std::unique_ptr<GameObject> o(new GameObject(source, *this));
    o->parent_ = parent;
    o->refreshHierarchyFlags(true);
    GameObject& ref = *o;
    (parent ? parent->children_ : roots_).push_back(std::move(o));
    for (const auto& c : source.components_) {
        std::unique_ptr<Component> copy = c->clone();
        copy->gameObject_ = &ref;
        ref.components_.push_back(std::move(copy));
    }
    for (const auto& ch : source.children_) cloneTree(*ch, &ref);
    return ref;
}

GameObject& Scene::instantiate(const GameObject& original, GameObject* parent) {
    std::unordered_set<const Object*> sources;
    collectSources(original, sources);
    GameObject* clone;
    {
        // The context ends with this block, before activateTree. If it were still active, a handle
        // to the original made in an awake method would be redirected to the clone.
        CloneContext ctx(std::move(sources));
        clone = &cloneTree(original, parent);
    }
    // A clone placed under an inactive parent or among the templates is not awakened here.
    if (!clone->isTemplate() && clone->activeInHierarchy()) activateTree(*clone);
    return *clone;
}

void Scene::destroy(GameObject& object) {
    if (object.pendingDestroy_) return;
    object.pendingDestroy_ = true;
    // The token is queued rather than a pointer, because the object may be freed along with its
    // parent before its turn comes. The flag above keeps a repeated request from queuing it twice.
    destroyQueue_.push_back(object.life());
}

void Scene::destroy(Component& component) {
    if (component.pendingDestroy_) return;
    component.pendingDestroy_ = true;
    destroyQueue_.push_back(component.life());
}

std::size_t Scene::objectCount() const {
    std::size_t n = 0;
    // Inactive objects and those waiting to be destroyed are counted too.
    std::function<void(const GameObject&)> count = [&](const GameObject& o) {
        ++n;
        for (int i = 0; i < o.childCount(); ++i) count(o.child(i));
    };
    for (auto& r : roots_) count(*r);
    return n;
}

// --- tags ------------------------------------------------------------------------

void Scene::declareTags(std::initializer_list<std::string> tags) {
    for (auto& t : tags) tags_.insert(t);
}
void Scene::declareTag(const std::string& tag) { tags_.insert(tag); }
bool Scene::isTagDeclared(const std::string& tag) const { return tags_.count(tag) > 0; }

// --- lifecycle -------------------------------------------------------------------

void Scene::awakeComponent(Component& c) {
    if (c.awoken_) return;
    // Set before awake() runs, so an activation triggered from inside awake() does not call it
    // again.
    c.awoken_ = true;
    if (!c.registered_) {
        c.registered_ = true;
        // The component remembers its index in each list, so forgetComponent can clear its entries
        // without searching.
        c.liveSlot_ = static_cast<int>(live_.size());
        live_.push_back(&c);
        if (c.hasUpdate_) {
            c.updateSlot_ = static_cast<int>(updates_.size());
            updates_.push_back(&c);
        }
        if (c.hasLateUpdate_) {
            c.lateUpdateSlot_ = static_cast<int>(lateUpdates_.size());
            lateUpdates_.push_back(&c);
        }
    }
    guarded(typeName(c), [&] { c.awake(); });
    // Checked after awake(), which may itself have disabled the component, deactivated its object
    // or asked for its destruction.
    if (c.enabled_ && c.gameObject().activeInHierarchy() && !c.pendingDestroy()) enableComponent(c);
}

void Scene::enableComponent(Component& c) {
    if (c.enabledCalled_) return;
    // This flag pairs the calls: onEnable and onDisable alternate, however often activation is
    // repeated.
    c.enabledCalled_ = true;
    guarded(typeName(c), [&] { c.onEnable(); });
    // Disabling and enabling again before the first start queues the component twice; runStarts
    // skips the second entry through started_.
    if (!c.started_) pendingStart_.push_back(c.life());
}

void Scene::disableComponent(Component& c) {
    if (!c.enabledCalled_) return;
    c.enabledCalled_ = false;
    guarded(typeName(c), [&] { c.onDisable(); });
}

void Scene::activateTree(GameObject& root) {
    // Every object below root whose own flags now make it active.
    std::function<void(GameObject&)> visit = [&](GameObject& o) {
        // An object switched off by its own flag hides its whole subtree, so the walk stops there.
        if (!o.activeSelf_) return;
        // Walked by index because the callbacks may add components or children, which can
        // reallocate these vectors. A disabled component still gets its awake() here, but no
        // onEnable().
        for (std::size_t i = 0; i < o.components_.size(); ++i) {
            Component& c = *o.components_[i];
            if (!c.awoken_)
                awakeComponent(c);
            else if (c.enabled_ && o.activeInHierarchy())
                enableComponent(c);
        }
        for (std::size_t i = 0; i < o.children_.size(); ++i) visit(*o.children_[i]);
    };
    visit(root);
}

void Scene::deactivateTree(GameObject& root) {
    std::function<void(GameObject&)> visit = [&](GameObject& o) {
        for (std::size_t i = 0; i < o.components_.size(); ++i) {
            Component& c = *o.components_[i];
            disableComponent(c);
            // Routines are destroyed, not paused, so activating the object again does not bring
            // them back.
            stopRoutines(c);
        }
        for (std::size_t i = 0; i < o.children_.size(); ++i) visit(*o.children_[i]);
    };
    visit(root);
}

void Scene::runStarts() {
    // Components enabled during a start step start in the same pass.
    for (std::size_t i = 0; i < pendingStart_.size(); ++i) {
        // Read by index, since start() can enable more components and grow the queue. A destroyed
        // component leaves a null target.
        Object* target = pendingStart_[i]->target;
        auto* c = static_cast<Component*>(target);
        // A component that is inactive now loses its entry but not its start: enableComponent
        // queues it again the next time it is enabled.
        if (!c || c->started_ || c->pendingDestroy() || !c->isActiveAndEnabled()) continue;
        c->started_ = true;
        guarded(typeName(*c), [&] { c->start(); });
    }
    pendingStart_.clear();
}

// --- staged routines -------------------------------------------------------------

void Scene::startRoutine(Component& owner, Routine routine) {
    // On this return the Routine parameter still owns the coroutine, and its destructor frees the
    // frame.
    if (!routine.valid() || owner.pendingDestroy() || owner.gameObject().isTemplate() ||
        !owner.gameObject().activeInHierarchy())
        return;  // dropped, as engines do for inactive objects
    // From here on the scene owns the frame, so each path must either destroy the handle or store
    // it in routines_.
    Routine::Handle h = routine.release();
    const std::shared_ptr<Life>& self = h.promise().self;
    // The object whose member routine this is has already gone, so the body must not run even
    // once.
    if (self && !self->target) {
        h.destroy();
        return;
    }
    // The plain pointer to the self token stays valid as long as the handle, because the promise
    // inside the frame holds a shared reference to it.
    routines_.push_back({h, owner.life(), self.get(), false});
    // The body runs at once, up to its first wait, before startRoutine returns.
    resumeRoutine(routines_.size() - 1);
}

void Scene::resumeRoutine(std::size_t index) {
    // The handle is copied out because the routine may start others, and the growing vector would
    // invalidate a reference to its entry.
    Routine::Handle h = routines_[index].handle;
    // Routines can start one another, so several may be running at once; stopRoutines looks here
    // for frames it must not destroy yet.
    resumeStack_.push_back(h);
    h.resume();
    resumeStack_.pop_back();
    RoutineEntry& e = routines_[index];  // the vector may have grown meanwhile
    if (h.done()) {
        // The promise stored whatever escaped the body. It is rethrown only to read its message,
        // so a failing routine ends with a log line and the frame goes on.
        if (auto err = h.promise().error) {
            try {
                std::rethrow_exception(err);
            } catch (const std::exception& ex) {
                logGuardFailure("staged routine", ex.what());
            } catch (...) {
                logGuardFailure("staged routine", "unknown error");
            }
        }
        destroyRoutine(e);
    } else if (e.cancelled) {
        destroyRoutine(e);
    }
}

void Scene::destroyRoutine(RoutineEntry& e) {
    if (e.handle) e.handle.destroy();
    // An empty handle marks the entry as finished. It keeps its place until runRoutines erases it,
    // so indices held by running routines stay valid.
    e.handle = {};
}

void Scene::stopRoutines(const Component& owner) { stopRoutines(owner, false); }

void Scene::stopRoutines(const Component& owner, bool alsoMemberRoutines) {
    for (auto& e : routines_) {
        if (!e.handle) continue;
        const bool owned = e.owner->target == &owner;
        // A member routine belongs to its object even if another component started it; this
        // matters when the object itself is being destroyed.
        const bool member = alsoMemberRoutines && e.self && e.self->target == &owner;
        if (!owned && !member) continue;
        // Destroying a coroutine that is not suspended is undefined behaviour, so a running one is
        // only marked.
        if (std::find(resumeStack_.begin(), resumeStack_.end(), e.handle) != resumeStack_.end())
            e.cancelled = true;  // it is running now; it goes when it next waits
        else
            destroyRoutine(e);
    }
}

std::size_t Scene::runningRoutineCount() const {
    std::size_t n = 0;
    for (auto& e : routines_)
        if (e.handle && !e.cancelled) ++n;
    return n;
}

void Scene::runRoutines() {
    const double now = time_.time;
    const long long frame = time_.frameCount;
    // Routines started during this pass have already run to their first wait, so they are left for
    // the next frame.
    const std::size_t n = routines_.size();
    for (std::size_t i = 0; i < n; ++i) {
        RoutineEntry& e = routines_[i];
        if (!e.handle) continue;
        if (!e.owner->target || (e.self && !e.self->target)) {
            destroyRoutine(e);
            continue;
        }
        auto& p = e.handle.promise();
        // The wait began on this frame, so it cannot end on it, however short it is.
        if (p.waitFrame >= frame) continue;
        // The slack absorbs float rounding: 0.01f is slightly below 0.01, so 50 such frames add up
        // to about 0.49999999 and would miss a 0.5 s wait by one frame.
        const bool due = p.waitingOn ? p.waitingOn->isDone() : now + 1e-6 >= p.wakeAt;
        if (due) resumeRoutine(i);
    }
    std::erase_if(routines_, [](const RoutineEntry& e) { return !e.handle; });
}

// --- systems ---------------------------------------------------------------------

void Scene::addSystem(std::type_index type, std::unique_ptr<SceneSystem> system) {
    SceneSystem* raw = system.get();
    systems_.emplace(type, std::move(system));
    orderedSystems_.push_back(raw);
    // A stable sort keeps systems of the same phase in the order they were added.
    std::stable_sort(orderedSystems_.begin(), orderedSystems_.end(),
                     [](SceneSystem* a, SceneSystem* b) { return a->phase() < b->phase(); });
}

void Scene::runSystems(int fromPhase, int toPhase, float dt) {
    // Index loop: a system may create another one while stepping.
    for (std::size_t i = 0; i < orderedSystems_.size(); ++i) {
        SceneSystem* s = orderedSystems_[i];
        // The phase range is half-open: fromPhase is included and toPhase is not.
        if (s->phase() >= fromPhase && s->phase() < toPhase) guarded(typeid(*s).name(), [&] { s->step(dt); });
    }
}

void Scene::dispatchTriggerEnter(GameObject& target, Collider& other) {
    for (std::size_t i = 0; i < target.components_.size(); ++i) {
        Component& c = *target.components_[i];
        // Tested just before each call, because an earlier handler may have disabled or destroyed
        // a later component.
        if (c.pendingDestroy() || !c.isActiveAndEnabled()) continue;
        guarded(typeName(c), [&] { c.onTriggerEnter(other); });
    }
}

// --- the frame -------------------------------------------------------------------

void Scene::frame(float realSeconds) {
    if (!(realSeconds >= 0)) realSeconds = 0;  // also catches NaN
    time_.unscaledDeltaTime = realSeconds;
    // Only scaled time is clamped. With a maximum of 0.1 and a scale of 0.5, a 2 s stall advances
    // time by 0.05 and unscaledTime by 2.
    const float clamped = std::min(realSeconds, time_.maximumDeltaTime);
    time_.deltaTime = clamped * time_.timeScale;
    time_.time += time_.deltaTime;
    time_.unscaledTime += realSeconds;
    // Counted before any game code runs, so waits begun during this frame record its number and
    // runRoutines can tell them apart.
    ++time_.frameCount;

    frameQueue_.drain();
    input_.beginFrame();
    runSystems(Phase::Input, Phase::Input + 1, time_.deltaTime);
    // Starts come before updates, so a component enabled earlier gets start() before its first
    // update().
    runStarts();

    runUpdates(false);
    runRoutines();
    // Phases between Input and Late step after updates and routines, so they see this frame's
    // changes, and late updates see their results.
    runSystems(Phase::Input + 1, Phase::Late, time_.deltaTime);
    runUpdates(true);
    runSystems(Phase::Late, 1 << 30, time_.deltaTime);
    // Destruction comes last, so an object destroyed during the frame can still be reached until
    // all steps are over.
    processDestroyed();
}

void Scene::runUpdates(bool late) {
    std::vector<Component*>& list = late ? lateUpdates_ : updates_;
    // Components registered during the step wait for the next frame (they have not
    // started yet anyway); the list may grow meanwhile, so it is read by index.
    const std::size_t n = list.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (!c || !c->started_ || c->pendingDestroy_ || !c->enabled_ || !c->gameObject_->activeInHierarchy_ ||
            c->gameObject_->template_)
            continue;
        if (late) {
            guarded(typeName(*c), [&] { c->lateUpdate(); });
            // The flag can turn false during the call, and the component then gives up its slot.
            // The slot is nulled, not erased, because this loop and the stored slot numbers depend
            // on positions.
            if (!c->hasLateUpdate_ && c->lateUpdateSlot_ >= 0) {
                lateUpdates_[static_cast<std::size_t>(c->lateUpdateSlot_)] = nullptr;
                c->lateUpdateSlot_ = -1;
                compactLists_ = true;
            }
        } else {
            guarded(typeName(*c), [&] { c->update(); });
            if (!c->hasUpdate_ && c->updateSlot_ >= 0) {
                updates_[static_cast<std::size_t>(c->updateSlot_)] = nullptr;
                c->updateSlot_ = -1;
                compactLists_ = true;
            }
        }
    }
}

// --- destruction -----------------------------------------------------------------

void Scene::forgetComponent(Component& c) {
    // The order is onDisable, then the end of its routines, then onDestroy, all while the
    // component still exists.
    disableComponent(c);
    stopRoutines(c, true);
    // A component that never awoke gets no onDestroy.
    if (c.awoken_) guarded(typeName(c), [&] { c.onDestroy(); });
    if (c.registered_) {
        if (c.liveSlot_ >= 0) live_[static_cast<std::size_t>(c.liveSlot_)] = nullptr;
        if (c.updateSlot_ >= 0) updates_[static_cast<std::size_t>(c.updateSlot_)] = nullptr;
        if (c.lateUpdateSlot_ >= 0) lateUpdates_[static_cast<std::size_t>(c.lateUpdateSlot_)] = nullptr;
        c.liveSlot_ = c.updateSlot_ = c.lateUpdateSlot_ = -1;
        c.registered_ = false;
        compactLists_ = true;
    }
}

void Scene::compactLists() {
    // Drops the empty slots, keeping the order, and renumbers the slots that remain.
    auto compact = [](std::vector<Component*>& list, int Component::*slot) {
        std::erase(list, nullptr);
        // Without the renumbering, a later forgetComponent would clear another component's entry.
        for (std::size_t i = 0; i < list.size(); ++i) list[i]->*slot = static_cast<int>(i);
    };
    compact(live_, &Component::liveSlot_);
    compact(updates_, &Component::updateSlot_);
    compact(lateUpdates_, &Component::lateUpdateSlot_);
    compactLists_ = false;
}

void Scene::destroyNow(GameObject& object) {
    // The callbacks run for the whole subtree before anything is freed, so an onDestroy can still
    // reach its parent and children.
    forEachObject(object, [&](GameObject& o) {
        ++destroyedObjects_;
        for (auto& c : o.components_) forgetComponent(*c);
    });
    auto& list = object.parent_ ? object.parent_->children_ : roots_;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &object; });
    if (it != list.end()) list.erase(it);  // frees the object and everything below it
}

void Scene::processDestroyed() {
    // Destroy steps may destroy more; keep going until nothing is left.
    while (!destroyQueue_.empty()) {
        std::vector<std::shared_ptr<Life>> batch;
        // Swapped out because onDestroy may queue more objects, which would grow the vector being
        // walked; they form the next batch.
        batch.swap(destroyQueue_);
        for (auto& life : batch) {
            Object* target = life->target;
            if (!target) continue;  // already gone with its parent
            if (auto* go = dynamic_cast<GameObject*>(target)) {
                destroyNow(*go);
            } else if (auto* c = dynamic_cast<Component*>(target)) {
                // Must come before the erase below, which frees the component that the lists still
                // point to.
                forgetComponent(*c);
                auto& comps = c->gameObject_->components_;
                auto it = std::find_if(comps.begin(), comps.end(), [&](auto& p) { return p.get() == c; });
                if (it != comps.end()) comps.erase(it);
            }
        }
    }
    // Done once after all batches, so removing many components costs one pass over the lists.
    if (compactLists_) compactLists();
#if defined(__GLIBC__)
    // A whole track went (a level replaced, a template dropped): the allocator keeps
    // the pages it freed inside its heap, so they are handed back to the system here,
    // once, instead of staying resident until the heap's top happens to shrink.
    if (destroyedObjects_ >= kTrimAfterObjects) malloc_trim(0);  // well under 2 ms, once a level
#endif
    // Reset on each pass, so small removals spread over many frames do not add up to a trim.
    destroyedObjects_ = 0;
}

}  // namespace engine
