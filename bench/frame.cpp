// One engine frame of a busy scene: 2,000 objects, 200 running tweens, 100 trigger
// volumes crossed by a moving body, 20 waiting routines, and scenery the way the game
// builds it: chains of parts 12 levels deep (a figure's limbs), every part carrying a
// component, most of them plain data, the bottom of every second chain posed each
// frame. Also counts heap allocations of a steady-state frame (target: none from
// tweens and routines).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "CountingAllocator.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/tween/Tween.h"

namespace {
using namespace engine;

struct Waiter : Behaviour<Waiter> {
    Routine waitForever() {
        for (;;) co_await WaitForSeconds(1000.0f);
    }
};

struct Mover : Behaviour<Mover> {
    void update() override {
        Vec3 p = gameObject().position();
        p.z += 10.0f * Time::deltaTime();
        if (p.z > 200) p.z = 0;
        gameObject().setPosition(p);
    }
};

// Plain data on a part (what meshes and materials are to the frame).
struct Part : Behaviour<Part> {
    float value = 0;
};

// Poses its part every frame, after the updates, like the figures' animators do.
struct Poser : Behaviour<Poser> {
    float phase = 0;
    void lateUpdate() override {
        phase += Time::deltaTime();
        gameObject().setLocalEulerAngles({0, 0, 20.0f * std::sin(phase * 6.0f)});
        (void)gameObject().rotation();
    }
};

struct BusyScene {
    Scene scene{7};
    BusyScene() {
        Log::setStderr(false);
        scene.declareTags({"obstacle", "player"});
        auto& root = scene.createObject("world");
        int made = 1;
        // 100 gate panels along a track.
        for (int i = 0; i < 100; ++i, ++made) {
            auto& gate = scene.createObject("gate", &root);
            gate.setPosition({(i % 2) ? 1.5f : -1.5f, 1, 2.0f * i});
            auto& box = gate.addComponent<BoxCollider>();
            box.isTrigger = true;
            box.size = {2.5f, 2, 0.2f};
            gate.setTag("obstacle");
        }
        // A runner that crosses them.
        auto& runner = scene.createObject("runner", &root);
        runner.addComponent<SphereCollider>().radius = 0.5f;
        runner.addComponent<Mover>();
        ++made;
        // 200 tweened objects, 20 with a waiting routine, the rest plain scenery.
        for (int i = 0; i < 200; ++i, ++made) {
            auto& o = scene.createObject("prop", &root);
            o.setPosition({float(i % 10), 0, float(i)});
            Tween::moveLocalX(o, float(i % 10) + 2, 0.8f).setPingPong();
        }
        for (int i = 0; i < 20; ++i, ++made) {
            auto& o = scene.createObject("waiter", &root);
            auto& w = o.addComponent<Waiter>();
            w.startRoutine(w.waitForever());
        }
        int chains = 0;
        while (made < 2000) {
            GameObject* parent = &root;
            for (int depth = 0; depth < 12 && made < 2000; ++depth, ++made) {
                auto& part = scene.createObject("part", parent);
                part.setLocalPosition({0, depth ? 0.3f : 0.0f, depth ? 0.0f : float(made)});
                part.addComponent<Part>();
                if (depth == 11 && chains % 2 == 0) part.addComponent<Poser>();
                parent = &part;
            }
            ++chains;
        }
        for (int i = 0; i < 10; ++i) scene.frame(1.0f / 60);
    }
};
}  // namespace

static void BM_Frame(benchmark::State& state) {
    BusyScene s;
    long long allocs = 0, frames = 0;
    for (auto _ : state) {
        const long long before = g_allocations.load();
        s.scene.frame(1.0f / 60);
        allocs += g_allocations.load() - before;
        ++frames;
    }
    state.counters["objects"] = double(s.scene.objectCount());
    state.counters["tweens"] = Tween::runningCount();
    state.counters["routines"] = double(s.scene.runningRoutineCount());
    state.counters["allocs/frame"] = double(allocs) / double(frames ? frames : 1);
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);

// Tweens and routines alone: a steady-state frame must allocate nothing.
static void BM_TweensAndRoutinesOnly(benchmark::State& state) {
    Log::setStderr(false);
    Scene scene{3};
    for (int i = 0; i < 200; ++i) Tween::moveLocalX(scene.createObject("p"), 3, 0.5f).setPingPong();
    for (int i = 0; i < 20; ++i) {
        auto& w = scene.createObject("w").addComponent<Waiter>();
        w.startRoutine(w.waitForever());
    }
    for (int i = 0; i < 5; ++i) scene.frame(1.0f / 60);
    long long allocs = 0, frames = 0;
    for (auto _ : state) {
        const long long before = g_allocations.load();
        scene.frame(1.0f / 60);
        allocs += g_allocations.load() - before;
        ++frames;
    }
    state.counters["allocs/frame"] = double(allocs) / double(frames ? frames : 1);
}
BENCHMARK(BM_TweensAndRoutinesOnly)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
