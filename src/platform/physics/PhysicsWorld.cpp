#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace engine {

namespace {

// At most this many fixed steps run in one frame; older time is dropped.
constexpr int kMaxStepsPerFrame = 64;
// At most this many poses are tested along one sweep.
constexpr int kMaxSweepSamples = 256;

bool finite3(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool sameShape(const WorldShape& a, const WorldShape& b) {
    if (a.kind != b.kind) return false;
    if (a.kind == WorldShape::Kind::Sphere)
        return a.sphere.center == b.sphere.center && a.sphere.radius == b.sphere.radius;
    return a.box.center == b.box.center && a.box.rotation == b.box.rotation && a.box.halfSize == b.box.halfSize;
}

Bounds merge(const Bounds& a, const Bounds& b) { return {glm::min(a.min, b.min), glm::max(a.max, b.max)}; }

// How far a point of the shape may have moved between two poses beyond the motion of
// its centre: turning and growing.
float turning(const WorldShape& from, const WorldShape& to) {
    if (to.kind == WorldShape::Kind::Box && from.kind == to.kind) {
        const float c = std::min(1.0f, std::fabs(glm::dot(from.box.rotation, to.box.rotation)));
        const float angle = 2.0f * std::acos(c);
        return angle * to.boundingRadius() + glm::length(to.box.halfSize - from.box.halfSize);
    }
    return std::fabs(to.boundingRadius() - from.boundingRadius());
}

// Pairs are kept with their two colliders in address order.
PhysicsWorld::Pair makePair(const Collider* a, const Collider* b) {
    return std::less<const Collider*>()(a, b) ? PhysicsWorld::Pair{a, b} : PhysicsWorld::Pair{b, a};
}

bool pairLess(const PhysicsWorld::Pair& x, const PhysicsWorld::Pair& y) {
    std::less<const Collider*> lt;
    return lt(x.a, y.a) || (x.a == y.a && lt(x.b, y.b));
}

// Something on the way out: the collider or its object (or a parent) is being destroyed.
// Nothing is while the scene has no destruction pending, which is most frames.
bool goingAway(const Collider& c, const Scene& scene) {
    if (!scene.destructionPending()) return false;
    if (c.pendingDestroy()) return true;
    for (const GameObject* o = &c.gameObject(); o; o = o->parent())
        if (o->pendingDestroy()) return true;
    return false;
}

}  // namespace

struct PhysicsWorld::ColliderEntry {
    Ref<Collider> ref;
    const Collider* raw = nullptr;
    WorldShape prev;
    WorldShape cur;
    bool prevTrigger = false;
    bool fresh = true;  // no previous pose yet
    bool arrived = false;  // new (or jumped) since the last detection: test against all
    // Worked out at each detection.
    bool live = false;
    bool moved = false;
    Bounds swept;
    Bounds curBounds;
    // The bounds of prev, while prev is the pose of the last detection (a collider that
    // stays put keeps its bounds from frame to frame).
    Bounds prevBounds;
    bool prevBoundsKnown = false;
    // Read from the collider once a detection, for the pair tests.
    bool trigger = false;
    const GameObject* object = nullptr;
};

PhysicsWorld::PhysicsWorld(Scene& scene) : scene_(&scene) {}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::setFixedStep(float seconds) {
    if (!(seconds > 0) || !std::isfinite(seconds)) {
        Log::warning("PhysicsWorld: fixed step must be a positive number of seconds; keeping " +
                     std::to_string(fixedStep_));
        return;
    }
    fixedStep_ = seconds;
}

std::size_t PhysicsWorld::colliderCount() const { return colliders_.size(); }
std::size_t PhysicsWorld::bodyCount() const { return bodies_.size(); }

// --- registration ----------------------------------------------------------------

void PhysicsWorld::add(Collider& collider) {
    if (collider.inWorld_) return;
    collider.inWorld_ = true;
    ColliderEntry e;
    e.ref = Ref<Collider>(collider);
    e.raw = &collider;
    colliders_.push_back(std::move(e));
}

void PhysicsWorld::remove(Collider& collider) {
    if (!collider.inWorld_) return;
    collider.inWorld_ = false;
    const Collider* raw = &collider;
    std::erase_if(colliders_, [raw](const ColliderEntry& e) { return e.raw == raw; });
    std::erase_if(contacts_, [raw](const Pair& p) { return p.a == raw || p.b == raw; });
}

void PhysicsWorld::add(Rigidbody& body) {
    for (auto& b : bodies_)
        if (b.get() == &body) return;
    bodies_.push_back(Ref<Rigidbody>(body));
}

void PhysicsWorld::remove(Rigidbody& body) {
    std::erase_if(bodies_, [&body](const Ref<Rigidbody>& b) { return b.get() == &body || !b; });
}

// --- queries -----------------------------------------------------------------------

bool PhysicsWorld::overlapping(const Collider& a, const Collider& b) {
    return overlaps(a.worldShape(), b.worldShape());
}

bool PhysicsWorld::inContact(const Collider& a, const Collider& b) const {
    return std::binary_search(contacts_.begin(), contacts_.end(), makePair(&a, &b), pairLess);
}

// --- the step ------------------------------------------------------------------------

void PhysicsWorld::takeStartPoses() {
    // New colliders and jumps start from where they are now, before the bodies move:
    // where they were before (at their creation, before the jump) is no motion.
    for (ColliderEntry& e : colliders_) {
        Collider* c = e.ref.get();
        if (!c || (!e.fresh && !c->resetSweep_)) continue;
        if (goingAway(*c, *scene_) || !c->isActiveAndEnabled()) continue;
        const WorldShape now = c->worldShape();
        if (!now.finite()) continue;
        e.prev = now;
        e.prevBoundsKnown = false;
        e.fresh = false;
        e.arrived = true;
        c->resetSweep_ = false;
    }
}

void PhysicsWorld::step(float deltaTime) {
    takeStartPoses();
    if (deltaTime > 0 && std::isfinite(deltaTime)) accumulator_ += deltaTime;
    int steps = static_cast<int>(std::floor((accumulator_ + 1e-6f) / fixedStep_));
    if (steps > 0) {
        accumulator_ = std::max(0.0f, accumulator_ - static_cast<float>(steps) * fixedStep_);
        if (steps > kMaxStepsPerFrame) steps = kMaxStepsPerFrame;
        for (int i = 0; i < steps; ++i) integrate(fixedStep_);
    }
    detectTriggers();
}

void PhysicsWorld::integrate(float step) {
    std::erase_if(bodies_, [](const Ref<Rigidbody>& b) { return !b; });
    for (auto& ref : bodies_) {
        Rigidbody& b = *ref;
        if (b.pendingDestroy() || !b.isActiveAndEnabled()) continue;
        const Vec3 force = b.pendingForce_, impulse = b.pendingImpulse_;
        const Vec3 accel = b.pendingAcceleration_, change = b.pendingVelocityChange_;
        b.pendingForce_ = b.pendingImpulse_ = b.pendingAcceleration_ = b.pendingVelocityChange_ = Vec3(0);
        if (b.isKinematic) continue;

        float mass = b.mass;
        if (!(mass > 0) || !std::isfinite(mass)) {
            if (!b.warned_)
                Log::warning("Rigidbody on '" + b.gameObject().name + "': mass must be a positive number; using 1");
            b.warned_ = true;
            mass = 1;
        }
        Vec3 v = b.velocity + force / mass * step + impulse / mass + accel * step + change;
        if (b.useGravity) v += gravity * step;
        const float drag = std::isfinite(b.drag) && b.drag > 0 ? b.drag : 0.0f;
        v *= 1.0f / (1.0f + drag * step);
        if (!finite3(v)) {
            if (!b.warned_)
                Log::warning("Rigidbody on '" + b.gameObject().name + "': velocity is not a finite number; stopped");
            b.warned_ = true;
            v = Vec3(0);
        }
        b.velocity = v;
        if (v != Vec3(0)) {
            GameObject& o = b.gameObject();
            o.setPosition(o.position() + v * step);
        }
    }
}

// Trigger detection in stages: the colliders' poses and swept bounds now, the contacts
// that cannot have changed, the pair tests of everything that moved (with a sweep for
// the first contact along the frame's motion), the contacts and poses kept for the
// next frame, and the entries delivered in the order of contact.
void PhysicsWorld::detectTriggers() {
    updatePoses();
    keepUnchangedContacts();
    testMovedPairs();
    keepContactsAndPoses();
    deliverEntries();
}

// Poses now; colliders gone without a goodbye (scene teardown) leave quietly.
void PhysicsWorld::updatePoses() {
    std::erase_if(colliders_, [](const ColliderEntry& e) { return !e.ref; });
    for (ColliderEntry& e : colliders_) {
        Collider& c = *e.ref;
        e.live = !goingAway(c, *scene_) && c.isActiveAndEnabled();
        if (!e.live) {
            e.fresh = true;
            continue;
        }
        e.cur = c.worldShape();
        e.trigger = c.isTrigger;
        e.object = &c.gameObject();
        if (!e.cur.finite()) {
            e.live = false;
            e.fresh = true;
            continue;
        }
        if (e.fresh || c.resetSweep_) {
            e.prev = e.cur;
            e.prevBoundsKnown = false;
            e.fresh = false;
            e.arrived = true;
            c.resetSweep_ = false;
        }
        const bool changed = !sameShape(e.prev, e.cur);
        e.moved = e.arrived || changed || e.prevTrigger != c.isTrigger;
        e.curBounds = !changed && e.prevBoundsKnown ? e.prevBounds : e.cur.bounds();
        e.swept = e.curBounds;
        if (changed) {
            e.swept = merge(e.swept, e.prevBoundsKnown ? e.prevBounds : e.prev.bounds());
            if (turning(e.prev, e.cur) > 0) {
                // Turning: every point in between stays within the larger bounding
                // sphere around the moving centre.
                const Vec3 r(std::max(e.prev.boundingRadius(), e.cur.boundingRadius()));
                e.swept = merge(e.swept, Bounds{e.prev.center() - r, e.prev.center() + r});
                e.swept = merge(e.swept, Bounds{e.cur.center() - r, e.cur.center() + r});
            }
        }
    }
}

// Pairs of which neither side changed keep their state; every pair with a changed side
// is tested again by testMovedPairs.
void PhysicsWorld::keepUnchangedContacts() {
    std::vector<const Collider*>& changed = changed_;
    changed.clear();
    for (const ColliderEntry& e : colliders_)
        if (!e.live || e.moved) changed.push_back(e.raw);
    std::sort(changed.begin(), changed.end(), std::less<const Collider*>());
    auto isChanged = [&](const Collider* c) {
        return std::binary_search(changed.begin(), changed.end(), c, std::less<const Collider*>());
    };
    nextContacts_.clear();
    for (const Pair& p : contacts_)
        if (!isChanged(p.a) && !isChanged(p.b)) nextContacts_.push_back(p);
}

// Every pair with a moved side and a trigger among them whose swept bounds meet: its
// overlap now goes into the next contacts, and a pair not in contact before that meets
// along the frame's motion is an entry.
void PhysicsWorld::testMovedPairs() {
    entries_.clear();
    const std::size_t n = colliders_.size();
    for (std::size_t i = 0; i < n; ++i) {
        const ColliderEntry& ea = colliders_[i];
        if (!ea.live || !ea.moved) continue;
        for (std::size_t j = 0; j < n; ++j) {
            if (j == i) continue;
            const ColliderEntry& eb = colliders_[j];
            if (!eb.live || (eb.moved && j < i)) continue;  // a pair of moved ones is tested once
            if (!ea.trigger && !eb.trigger) continue;
            if (ea.object == eb.object) continue;
            if (!overlaps(ea.swept, eb.swept)) continue;

            const bool nowOverlapping = overlaps(ea.cur, eb.cur);
            const Pair key = makePair(ea.raw, eb.raw);
            const bool known = std::binary_search(contacts_.begin(), contacts_.end(), key, pairLess);
            if (nowOverlapping) nextContacts_.push_back(key);
            if (known) continue;
            const float when = firstContact(ea, eb, nowOverlapping);
            if (when >= 0) entries_.push_back({ea.ref, eb.ref, when, entries_.size()});
            // Passed right through within the frame: the two count as touching until a
            // detection finds them apart, so that a long frame does not see the same
            // pass twice (a punched enemy thrown back through the runner that passed it).
            if (when >= 0 && !nowOverlapping) nextContacts_.push_back(key);
        }
    }
}

// The fraction of the frame's motion at which two shapes first touch, or -1 when they do
// not: both swept from their previous to their current pose in steps shorter than the
// two shapes' combined thinnest thickness.
float PhysicsWorld::firstContact(const ColliderEntry& ea, const ColliderEntry& eb, bool nowOverlapping) {
    const Vec3 shift = (ea.cur.center() - ea.prev.center()) - (eb.cur.center() - eb.prev.center());
    const float motion = glm::length(shift) + turning(ea.prev, ea.cur) + turning(eb.prev, eb.cur);
    const float thick = std::max(ea.cur.thickness() + eb.cur.thickness(), 1e-4f);
    float samples = std::ceil(std::max(0.0f, motion) / (0.5f * thick));
    if (!(samples >= 1)) samples = 1;
    const int count = samples > kMaxSweepSamples ? kMaxSweepSamples : static_cast<int>(samples);
    for (int k = 1; k < count; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(count);
        if (overlaps(WorldShape::lerp(ea.prev, ea.cur, t), WorldShape::lerp(eb.prev, eb.cur, t))) return t;
    }
    return nowOverlapping ? 1.0f : -1.0f;
}

// The overlaps found become the known contacts, and the poses now the previous ones.
void PhysicsWorld::keepContactsAndPoses() {
    std::sort(nextContacts_.begin(), nextContacts_.end(), pairLess);
    nextContacts_.erase(std::unique(nextContacts_.begin(), nextContacts_.end()), nextContacts_.end());
    contacts_.swap(nextContacts_);
    for (ColliderEntry& e : colliders_) {
        if (!e.live) continue;
        e.arrived = false;
        e.prev = e.cur;
        e.prevBounds = e.curBounds;
        e.prevBoundsKnown = true;
        e.prevTrigger = e.ref->isTrigger;
    }
}

// Delivered after detection, in the order of contact: handlers may move, enable,
// disable or destroy freely, and an entry whose side has gone by then is dropped.
void PhysicsWorld::deliverEntries() {
    std::sort(entries_.begin(), entries_.end(), [](const Entry& x, const Entry& y) {
        return x.when < y.when || (x.when == y.when && x.order < y.order);
    });
    std::vector<Entry> pending;
    pending.swap(entries_);
    auto present = [this](const Collider* c) {
        return c && c->inWorld_ && !goingAway(*c, *scene_) && c->isActiveAndEnabled();
    };
    for (const Entry& en : pending) {
        Collider* a = en.a.get();
        Collider* b = en.b.get();
        if (!present(a) || !present(b)) continue;
        scene_->dispatchTriggerEnter(a->gameObject(), *b);
        a = en.a.get();
        b = en.b.get();
        if (!present(a) || !present(b)) continue;
        scene_->dispatchTriggerEnter(b->gameObject(), *a);
    }
    pending.clear();
    entries_.swap(pending);  // keeps the storage for the next frame
}

}  // namespace engine
