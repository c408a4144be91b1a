// The physics world of a busy track: 100 static trigger volumes (gate panels and
// enemy volumes), a few colliders moved by hand each frame (the runner, its punch, two
// swinging bars) and 20 falling rigid bodies with colliders. Measures one physics step
// as the frame runs it (fixed sub-steps, then trigger detection), at a phone's frame
// time and at the longest frame the scene allows. Also counts heap allocations.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "CountingAllocator.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace {
using namespace engine;

// Counts what it hears, so that entries go through the whole delivery.
struct Counter : Behaviour<Counter> {
    long long entries = 0;
    void onTriggerEnter(Collider&) override { ++entries; }
};

struct Track {
    Scene scene{11};
    PhysicsWorld& world = scene.system<PhysicsWorld>();
    std::vector<GameObject*> movers;
    std::vector<Rigidbody*> bodies;
    float clock = 0;

    Track() {
        Log::setStderr(false);
        // 100 static volumes along 200 units of track: thin gate panels and enemy boxes.
        for (int i = 0; i < 100; ++i) {
            auto& o = scene.createObject("volume");
            o.addComponent<Counter>();
            auto& box = o.addComponent<BoxCollider>();
            box.isTrigger = true;
            if (i % 2 == 0) {
                o.setPosition({(i % 4) ? 1.5f : -1.5f, 1, 2.0f * i});
                box.size = {2.5f, 2, 0.1f};
            } else {
                o.setPosition({0, 0.5f, 2.0f * i});
                o.setEulerAngles({0, 30.0f * i, 0});
                box.size = {1, 1, 1};
            }
        }
        // The runner (a trigger volume), its punch, two swinging bars.
        for (int i = 0; i < 4; ++i) {
            auto& o = scene.createObject("mover");
            o.addComponent<Counter>();
            if (i < 2) {
                auto& s = o.addComponent<SphereCollider>();
                s.radius = 0.5f;
                s.isTrigger = i == 0;
            } else {
                o.addComponent<BoxCollider>().size = {0.2f, 0.2f, 4};
            }
            movers.push_back(&o);
        }
        // 20 bodies knocked away and falling through the volumes.
        for (int i = 0; i < 20; ++i) {
            auto& o = scene.createObject("enemy");
            o.addComponent<SphereCollider>().radius = 0.4f;
            o.addComponent<Counter>();
            auto& b = o.addComponent<Rigidbody>();
            b.mass = 10;
            b.drag = 0.5f;
            bodies.push_back(&b);
            relaunch(b, i);
        }
        for (int i = 0; i < 10; ++i) step(1.0f / 60);
    }

    void relaunch(Rigidbody& b, int i) {
        b.gameObject().setPosition({float(i % 5) - 2.0f, 1, 10.0f * i});
        b.gameObject().getComponent<Collider>()->resetSweep();
        b.velocity = {0, 0, 0};
        b.addForce({2500, 6750, -15000});
    }

    // What the rest of the frame would do, then the physics step.
    void step(float dt) {
        clock += dt;
        const float z = std::fmod(clock * 10.0f, 200.0f);
        movers[0]->setPosition({0, 1, z});
        movers[1]->setPosition({0, 1.2f, z + 0.8f});
        for (int i = 2; i < 4; ++i) {
            movers[i]->setPosition({0, 1, 40.0f * i});
            movers[i]->setEulerAngles({0, clock * 180.0f * i, 0});
        }
        for (std::size_t i = 0; i < bodies.size(); ++i)
            if (bodies[i]->gameObject().position().y < -20) relaunch(*bodies[i], int(i));
        world.step(dt);
    }
};

void runSteps(benchmark::State& state, float dt) {
    Track t;
    long long allocs = 0, steps = 0;
    for (auto _ : state) {
        const long long before = g_allocations.load();
        t.step(dt);
        allocs += g_allocations.load() - before;
        ++steps;
    }
    state.counters["colliders"] = double(t.world.colliderCount());
    state.counters["bodies"] = double(t.world.bodyCount());
    state.counters["allocs/step"] = double(allocs) / double(steps ? steps : 1);
}

}  // namespace

// A 60 fps frame: zero or one fixed step, then detection.
static void BM_PhysicsStep60fps(benchmark::State& state) { runSteps(state, 1.0f / 60); }
BENCHMARK(BM_PhysicsStep60fps)->Unit(benchmark::kMicrosecond);

// A 140 fps frame, the game's target rate.
static void BM_PhysicsStep140fps(benchmark::State& state) { runSteps(state, 1.0f / 140); }
BENCHMARK(BM_PhysicsStep140fps)->Unit(benchmark::kMicrosecond);

// The longest frame: 16 fixed steps and long sweeps.
static void BM_PhysicsStepLongFrame(benchmark::State& state) { runSteps(state, 1.0f / 3); }
BENCHMARK(BM_PhysicsStepLongFrame)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
