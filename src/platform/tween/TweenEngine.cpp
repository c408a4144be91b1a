/*
 * Runs the tweens of one scene. A tween lives in a slot of a chunked pool, and order_ lists the
 * slots in creation order. step() passes each live tween from an earlier frame to advance(), which
 * counts down the delay, captures the start value, applies the eased value and then runs the
 * callbacks. Ending a tween only marks its slot; recycle() empties and frees marked slots after
 * the stepping loop, so callbacks may create and cancel tweens freely. Handles reach a slot
 * through lookup(), which checks both the engine and the slot's generation.
 */
#include "platform/tween/TweenEngine.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// A microsecond of slack, so that summed frame times land on their totals.
constexpr float kTimeSlack = 1e-6f;

// Generations are unique across every engine of the process, so a handle can never
// name a tween of a later engine that happens to sit at the same address.
std::uint32_t g_generation = 0;
std::uint32_t nextGeneration() {
    // Skips 0 when the counter wraps, because 0 is the generation of a default-made handle.
    if (++g_generation == 0) g_generation = 1;
    return g_generation;
}

// Engines alive now; a handle checks its engine here before touching it.
std::vector<const TweenEngine*>& liveEngines() {
    static std::vector<const TweenEngine*> engines;
    return engines;
}
// Compares addresses only and never dereferences e, which may point to an engine already
// destroyed.
bool isLive(const TweenEngine* e) {
    const auto& v = liveEngines();
    return e && std::find(v.begin(), v.end(), e) != v.end();
}

// Negative and NaN times count as 0.
float seconds0(float s) { return s > 0.0f ? s : 0.0f; }

Vec3 lerp3(const Vec3& a, const Vec3& b, float t) {
    return {std::lerp(a.x, b.x, t), std::lerp(a.y, b.y, t), std::lerp(a.z, b.z, t)};
}

// Clears the flag in its destructor, so it is also reset when an exception leaves the stepping
// loop.
struct SteppingFlag {
    bool& flag;
    explicit SteppingFlag(bool& f) : flag(f) { flag = true; }
    ~SteppingFlag() { flag = false; }
};
}  // namespace

TweenEngine::TweenEngine(Scene& scene) : scene_(&scene) { liveEngines().push_back(this); }

TweenEngine::~TweenEngine() { std::erase(liveEngines(), this); }

// --- making tweens ---------------------------------------------------------------

TweenHandle TweenEngine::create(Kind kind, GameObject& target, float seconds) {
    std::uint32_t index;
    // Freed slots are used before new ones. An index is either in order_ or in free_, never in
    // both: it leaves order_ only in recycle().
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        if (used_ == capacity()) {
            chunks_.push_back(std::make_unique<Slot[]>(kChunk));
            // Room for every slot, so that stepping and recycling never grow these.
            free_.reserve(capacity());
            order_.reserve(capacity());
        }
        index = used_++;
    }
    Slot& s = slot(index);
    // Wipes what the slot's last tween left, such as its delay, ease and ping-pong setting. The
    // new generation then makes old handles to this slot fail in find().
    s = Slot{};
    s.generation = nextGeneration();
    s.live = true;
    s.kind = kind;
    s.target = Ref<GameObject>(target);
    s.duration = seconds0(seconds);
    // step() skips the tween while the frame count is still this one, which gives the caller time
    // to chain setDelay(), setEase() and the rest before the first step.
    s.createdFrame = scene_->time().frameCount;
    order_.push_back(index);
    ++live_;
    return TweenHandle(this, index, s.generation);
}

TweenHandle TweenEngine::moveLocal(GameObject& obj, const Vec3& to, float seconds, std::uint8_t axes) {
    TweenHandle h = create(Kind::MoveLocal, obj, seconds);
    Slot& s = slot(h.index_);
    s.to = to;
    s.axes = axes & kAxisAll;
    return h;
}

TweenHandle TweenEngine::move(GameObject& obj, const Vec3& to, float seconds, std::uint8_t axes) {
    TweenHandle h = create(Kind::Move, obj, seconds);
    Slot& s = slot(h.index_);
    s.to = to;
    s.axes = axes & kAxisAll;
    return h;
}

TweenHandle TweenEngine::rotateLocal(GameObject& obj, const Vec3& eulerTo, float seconds) {
    TweenHandle h = create(Kind::RotateLocal, obj, seconds);
    slot(h.index_).toRotation = quatFromEuler(eulerTo);
    return h;
}

TweenHandle TweenEngine::rotateAround(GameObject& obj, const Vec3& localAxis, float degrees, float seconds) {
    TweenHandle h = create(Kind::RotateAround, obj, seconds);
    Slot& s = slot(h.index_);
    s.axis = localAxis;  // angleAxis normalises it; a zero axis turns nothing
    s.degrees = degrees;
    return h;
}

TweenHandle TweenEngine::scale(GameObject& obj, const Vec3& to, float seconds) {
    TweenHandle h = create(Kind::Scale, obj, seconds);
    slot(h.index_).to = to;
    return h;
}

TweenHandle TweenEngine::value(GameObject& owner, float from, float to, float seconds,
                               std::function<void(float)> onUpdate) {
    TweenHandle h = create(Kind::Value, owner, seconds);
    Slot& s = slot(h.index_);
    s.from.x = from;
    s.to.x = to;
    s.set = std::move(onUpdate);
    return h;
}

TweenHandle TweenEngine::property(GameObject& owner, std::function<float()> get, std::function<void(float)> set,
                                  float to, float seconds) {
    TweenHandle h = create(Kind::Property, owner, seconds);
    Slot& s = slot(h.index_);
    s.to.x = to;
    s.get = std::move(get);
    s.set = std::move(set);
    return h;
}

// --- queries and cancelling --------------------------------------------------------

TweenEngine::Slot* TweenEngine::find(std::uint32_t index, std::uint32_t generation) {
    // Must come before slot(), since an index from used_ upwards may have no chunk behind it.
    if (index >= used_) return nullptr;
    Slot& s = slot(index);
    return s.live && s.generation == generation ? &s : nullptr;
}

// Leaves the callbacks and the target in the slot, because one of those callbacks may be the
// caller. The slot also stays in order_ until recycle(), which is why each walk over order_ tests
// live.
void TweenEngine::end(Slot& s) {
    if (!s.live) return;
    s.live = false;
    --live_;
    ended_ = true;
}

void TweenEngine::cancel(const GameObject& obj) {
    for (std::uint32_t index : order_) {
        Slot& s = slot(index);
        if (s.live && s.target.get() == &obj) end(s);
    }
}

bool TweenEngine::isTweening(const GameObject& obj) const {
    for (std::uint32_t index : order_) {
        const Slot& s = slot(index);
        if (s.live && s.target.get() == &obj) return true;
    }
    return false;
}

int TweenEngine::runningCount() const {
    int n = 0;
    for (std::uint32_t index : order_) {
        const Slot& s = slot(index);
        // Leaves out tweens whose object is gone but which no step has ended yet.
        if (s.live && s.target) ++n;
    }
    return n;
}

// --- stepping ----------------------------------------------------------------------

void TweenEngine::step(float deltaTime) {
    const float dt = seconds0(deltaTime);
    {
        SteppingFlag flag(stepping_);
        const long long frame = scene_->time().frameCount;
        // Tweens made during this step (by callbacks) are appended and wait for the
        // next frame, as do tweens made earlier in this frame.
        const std::size_t n = order_.size();
        // Goes by index, not iterator, because a callback that makes a tween appends to order_ and
        // may move its storage.
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint32_t index = order_[i];
            const Slot& s = slot(index);
            if (s.live && s.createdFrame < frame) advance(index, dt);
        }
    }
    recycle();
}

// Runs when the delay has elapsed, not at creation, so a delayed tween starts from wherever the
// object is by then. A value tween has its start from value() already.
void TweenEngine::captureStart(Slot& s, GameObject& target) {
    switch (s.kind) {
        case Kind::MoveLocal:
            s.from = target.localPosition();
            break;
        case Kind::Move:
            s.from = target.position();
            break;
        case Kind::Scale:
            s.from = target.localScale();
            break;
        case Kind::RotateLocal:
        case Kind::RotateAround:
            s.fromRotation = target.localRotation();
            break;
        case Kind::Property:
            s.from.x = s.get ? s.get() : 0.0f;
            break;
        case Kind::Value:
            break;
    }
}

float TweenEngine::apply(Slot& s, GameObject& target, float e) {
    switch (s.kind) {
        case Kind::MoveLocal:
        case Kind::Move: {
            // Starts from the present position, so axes outside the mask keep what other tweens
            // wrote this frame. Eases that overshoot give e outside 0 to 1, and the lerp then runs
            // past the ends.
            Vec3 p = s.kind == Kind::Move ? target.position() : target.localPosition();
            for (int a = 0; a < 3; ++a)
                if (s.axes & (1u << a)) p[a] = std::lerp(s.from[a], s.to[a], e);
            if (s.kind == Kind::Move)
                target.setPosition(p);
            else
                target.setLocalPosition(p);
            return e;
        }
        case Kind::Scale:
            target.setLocalScale(lerp3(s.from, s.to, e));
            return e;
        case Kind::RotateLocal:
            // At exactly 1 the target rotation itself is written, free of slerp rounding.
            target.setLocalRotation(e == 1.0f ? s.toRotation : glm::slerp(s.fromRotation, s.toRotation, e));
            return e;
        case Kind::RotateAround:
            target.setLocalRotation(s.fromRotation * angleAxis(s.degrees * e, s.axis));
            // Multiplying on the right turns about the object's own axis. The angle is taken from
            // the start rotation each time, so errors do not add up and more than a full turn
            // works: 720 degrees at e = 0.5 is 360.
            return e;
        case Kind::Value:
        case Kind::Property: {
            const float v = std::lerp(s.from.x, s.to.x, e);
            if (s.set) s.set(v);
            return v;
        }
    }
    return e;
}

void TweenEngine::advance(std::uint32_t index, float dt) {
    // Slots never move and are recycled only after the step, so s stays valid while
    // the callbacks below make or cancel tweens; each callback is checked for after
    // the one before it, since any of them may have ended this tween.
    Slot& s = slot(index);
    GameObject* target = s.target.get();
    if (!target) {
        end(s);  // the object is gone: the tween ends without completing
        return;
    }
    if (!s.started) {
        // Counts down what is left of the delay. With a delay of 0.1 and frames of 0.06, 0.04 is
        // left after the first; the second gives -0.02, so the tween starts with 0.02 already
        // elapsed.
        s.delay -= dt;
        if (s.delay > kTimeSlack) return;
        s.started = true;
        s.elapsed = s.delay < 0 ? -s.delay : 0.0f;  // the part of this frame past the delay
        scene_->guarded("tween start", [&] { captureStart(s, *target); });
        if (!s.live) return;
    } else {
        s.elapsed += dt;
    }

    bool done = false;
    float t;
    if (s.pingPong) {
        // Without a duration there is no cycle to divide by, so the tween holds the target value
        // until it is cancelled.
        if (s.duration <= 0) {
            t = 1.0f;
        } else {
            const float cycle = 2.0f * s.duration;
            // Folding keeps elapsed small however long the tween runs. With a duration of 0.5, an
            // elapsed 1.3 becomes 0.3 and t is 0.6 on the way out; at 0.8 the phase is 1.6 and t
            // is 0.4 on the way back.
            if (s.elapsed >= cycle) s.elapsed = std::fmod(s.elapsed, cycle);
            const float phase = s.elapsed / s.duration;
            t = phase <= 1.0f ? phase : 2.0f - phase;
        }
    } else if (s.elapsed + kTimeSlack >= s.duration) {
        // Exactly 1, so the last step writes the end value however far the frame overshot. Punch
        // eases to 0 here and so leaves the start value.
        t = 1.0f;
        done = true;
    } else {
        t = s.elapsed / s.duration;
    }

    const float eased = evaluateEase(s.ease, t);
    float reported = eased;
    scene_->guarded("tween", [&] { reported = apply(s, *target, eased); });
    if (!s.live) return;

    if (s.onUpdate) {
        // Held aside while it runs, so that it may replace itself through its handle.
        std::function<void(float)> fn = std::move(s.onUpdate);
        s.onUpdate = nullptr;
        // setOnUpdate() raises the version. If it changed during the call, the callback was
        // replaced or cleared, and putting the old one back would undo that.
        const std::uint32_t version = s.updateVersion;
        scene_->guarded("tween update", [&] { fn(reported); });
        if (s.updateVersion == version) s.onUpdate = std::move(fn);
        if (!s.live) return;
    }

    if (!done) return;
    // Ended before the completion runs, so inside it the handle reports not running and a new
    // tween on the same object is not mistaken for this one.
    end(s);
    std::function<void()> fn = std::move(s.onComplete);
    s.onComplete = nullptr;
    if (fn) scene_->guarded("tween completion", [&] { fn(); });
}

void TweenEngine::recycle() {
    if (!ended_) return;
    ended_ = false;
    for (std::uint32_t index : order_) {
        Slot& s = slot(index);
        if (s.live) continue;
        // Dropping the callbacks here releases whatever they captured; otherwise that would live
        // on until the slot is used again.
        s.target = nullptr;
        s.get = nullptr;
        s.set = nullptr;
        s.onComplete = nullptr;
        s.onUpdate = nullptr;
        free_.push_back(index);
    }
    // Keeps the remaining tweens in creation order, which decides whose write to a shared property
    // comes last.
    std::erase_if(order_, [this](std::uint32_t index) { return !slot(index).live; });
}

// --- handles -----------------------------------------------------------------------

TweenEngine::Slot* TweenEngine::lookup(const TweenHandle& h) {
    // The engine must be checked first, as find() reads its slots. A default-made handle has a
    // null engine and ends here as well.
    return isLive(h.engine_) ? h.engine_->find(h.index_, h.generation_) : nullptr;
}

TweenHandle& TweenHandle::setDelay(float seconds) {
    // The delay field holds the time still to wait, so setting it again before the start begins
    // the wait anew. After the start it would have no effect and is left alone.
    if (auto* s = TweenEngine::lookup(*this); s && !s->started) s->delay = seconds0(seconds);
    return *this;
}

TweenHandle& TweenHandle::setEase(Ease ease) {
    if (auto* s = TweenEngine::lookup(*this)) s->ease = ease;
    return *this;
}

TweenHandle& TweenHandle::setPingPong() {
    if (auto* s = TweenEngine::lookup(*this)) s->pingPong = true;
    return *this;
}

TweenHandle& TweenHandle::setOnComplete(std::function<void()> fn) {
    if (auto* s = TweenEngine::lookup(*this)) s->onComplete = std::move(fn);
    return *this;
}

TweenHandle& TweenHandle::setOnUpdate(std::function<void(float)> fn) {
    if (auto* s = TweenEngine::lookup(*this)) {
        s->onUpdate = std::move(fn);
        ++s->updateVersion;
    }
    return *this;
}

bool TweenHandle::isRunning() const {
    const auto* s = TweenEngine::lookup(*this);
    return s && s->target;
}

void TweenHandle::cancel() {
    // Neither this nor the engine's cancel() runs the completion; the object keeps the last value
    // written.
    if (auto* s = TweenEngine::lookup(*this)) engine_->end(*s);
}

}  // namespace engine
