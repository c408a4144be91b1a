// The tween engine alone: 200 running tweens on 200 objects, one engine step per
// iteration. Counts heap allocations of each steady-state step (target: none) and
// fails the run if a step allocates.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenEngine.h"

namespace {
std::atomic<long long> g_allocations{0};
// Figures of the last (measured) run of each benchmark, printed after the table.
struct Figures {
    long long steps = 0, allocations = 0;
};
Figures g_step, g_frame, g_churn;
}  // namespace

// GCC 12 warns about free() on memory from this very operator new; it is a false alarm.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
    ++g_allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    ++g_allocations;
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {
using namespace engine;

constexpr float kDt = 1.0f / 60;

// 200 objects, each with one endless tween of a different kind, like a busy menu
// and track: sliding hints, pulsing buttons, spinning props, counting labels.
struct TweenScene {
    Scene scene{5};
    TweenEngine& tweens = scene.system<TweenEngine>();
    std::vector<GameObject*> objects;
    float label = 0;
    long long updates = 0;

    TweenScene() {
        Log::setStderr(false);
        auto& root = scene.createObject("root");
        for (int i = 0; i < 200; ++i) {
            auto& o = scene.createObject("prop", &root);
            o.setLocalPosition({float(i % 10), 0, float(i)});
            objects.push_back(&o);
            const float legs = 0.3f + 0.01f * float(i % 50);
            switch (i % 5) {
                case 0:
                    Tween::moveLocalX(o, float(i % 10) + 2, legs).setPingPong();
                    break;
                case 1:
                    Tween::scale(o, {1.15f, 1.15f, 1}, legs).setEase(Ease::Punch).setPingPong();
                    break;
                case 2:
                    Tween::rotateAround(o, kForward, 5, legs).setPingPong();
                    break;
                case 3:
                    Tween::move(o, {0, 3, float(i)}, legs).setEase(Ease::OutBack).setPingPong();
                    break;
                case 4:
                    Tween::value(o, 0, 100, legs, [this](float v) { label = v; })
                        .setEase(Ease::OutElastic)
                        .setPingPong()
                        .setOnUpdate([this](float) { ++updates; });
                    break;
            }
        }
        for (int i = 0; i < 10; ++i) scene.frame(kDt);  // past the first steps
    }
};
}  // namespace

static void BM_TweenStep200(benchmark::State& state) {
    TweenScene s;
    long long allocs = 0, steps = 0;
    for (auto _ : state) {
        const long long before = g_allocations.load(std::memory_order_relaxed);
        s.tweens.step(kDt);
        allocs += g_allocations.load(std::memory_order_relaxed) - before;
        ++steps;
    }
    benchmark::DoNotOptimize(s.label);
    benchmark::DoNotOptimize(s.updates);
    const double perStep = double(allocs) / double(steps ? steps : 1);
    state.counters["tweens"] = s.tweens.runningCount();
    state.counters["allocs/step"] = perStep;
    g_step = {steps, allocs};
    if (allocs != 0) state.SkipWithError("a steady-state tween step allocated");
}
BENCHMARK(BM_TweenStep200)->Unit(benchmark::kMicrosecond);

// Whole frames of the same scene (the engine's frame loop around the tween step).
static void BM_TweenFrame200(benchmark::State& state) {
    TweenScene s;
    long long allocs = 0, frames = 0;
    for (auto _ : state) {
        const long long before = g_allocations.load(std::memory_order_relaxed);
        s.scene.frame(kDt);
        allocs += g_allocations.load(std::memory_order_relaxed) - before;
        ++frames;
    }
    state.counters["allocs/frame"] = double(allocs) / double(frames ? frames : 1);
    g_frame = {frames, allocs};
    if (allocs != 0) state.SkipWithError("a steady-state frame allocated");
}
BENCHMARK(BM_TweenFrame200)->Unit(benchmark::kMicrosecond);

// Churn: every frame 20 short tweens end and 20 new ones take their slots. Once the
// pool has grown, making a tween with a small callback allocates nothing either.
static void BM_TweenChurn(benchmark::State& state) {
    TweenScene s;
    int completed = 0;
    auto spawn = [&] {
        for (int i = 0; i < 20; ++i)
            Tween::moveLocalY(*s.objects[i], 1, kDt).setOnComplete([&completed] { ++completed; });
    };
    for (int i = 0; i < 5; ++i) {
        spawn();
        s.scene.frame(kDt);
    }
    long long allocs = 0, frames = 0;
    for (auto _ : state) {
        const long long before = g_allocations.load(std::memory_order_relaxed);
        spawn();
        s.scene.frame(kDt);
        allocs += g_allocations.load(std::memory_order_relaxed) - before;
        ++frames;
    }
    state.counters["allocs/frame"] = double(allocs) / double(frames ? frames : 1);
    state.counters["pool"] = double(s.tweens.capacity());
    g_churn = {frames, allocs};
    benchmark::DoNotOptimize(completed);
}
BENCHMARK(BM_TweenChurn)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("200 running tweens: %lld steps measured, %lld heap allocations\n", g_step.steps, g_step.allocations);
    std::printf("200 running tweens, whole frames: %lld frames, %lld heap allocations\n", g_frame.steps,
                g_frame.allocations);
    std::printf("20 tweens made and ended per frame: %lld frames, %lld heap allocations\n", g_churn.steps,
                g_churn.allocations);
    return g_step.allocations == 0 && g_frame.allocations == 0 ? 0 : 1;
}
