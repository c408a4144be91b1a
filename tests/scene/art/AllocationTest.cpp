// Posing a figure is done for every figure every frame: it must not allocate.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorOverrideController.h"
#include "platform/engine/Scene.h"
#include "scene/art/AnimatorControllers.h"
#include "scene/art/Figure.h"

namespace {
std::atomic<long> gAllocations{0};
}  // namespace

// Replacing the global operators affects the whole test program, so allocations made inside the
// engine and the standard library are counted too. They get memory from malloc, so the matching
// deletes below must release it with free.
void* operator new(std::size_t n) {
    ++gAllocations;
    // malloc(0) may return null, which would look like a failed allocation; asking for one byte
    // keeps a zero-size new valid.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    ++gAllocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    ++gAllocations;
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    ++gAllocations;
    return std::malloc(n ? n : 1);
}
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

TEST(FigureAnimatorCost, PosingAllocatesNothing) {
    engine::Scene scene;
    // The controller is set before the figure is built on the same object.
    auto make = [&](std::shared_ptr<const engine::AnimatorController> c, auto build) {
        engine::GameObject& o = scene.createObject("Actor");
        auto& a = o.addComponent<engine::Animator>();
        a.setController(std::move(c));
        return std::make_pair(&a, build(o));
    };
    auto [runnerAnimator, runner] = make(art::makeAnimatorControllerRunner(), art::makeRunnerFigure);
    auto [giantAnimator, giant] = make(art::makeAnimatorControllerDancingGiant(), art::makeDancingGiantFigure);
    auto overrides = std::make_shared<engine::AnimatorOverrideController>(giantAnimator->controller());
    // The giant is posed with an override in place, so that path is measured as well.
    overrides->overrideClip("dance1", art::makeDanceClips()[1]);
    giantAnimator->setOverrides(overrides);
    runner.glove->setLocalScale(engine::Vec3(4));
    // One full frame runs before counting begins, so work done once on the first frame is not
    // charged to pose().
    scene.frame(1.0f / 60);

    const char* states[] = {"Run", "PunchingWhileRuning", "Jump", "Walk", "Tumble", "Stretch", "HorizontalPunch",
                            "Fun", "Blow"};
    long worst = 0;
    for (const char* s : states) {
        runnerAnimator->play(s);
        for (int i = 0; i < 30; ++i) {
            runnerAnimator->update(1.0f / 60);
            giantAnimator->update(1.0f / 60);
            // The count is read after the two updates, so only the pose() calls are measured;
            // play() and update() may allocate.
            const long before = gAllocations.load();
            runner.animator->pose(1.0f / 60);
            giant.animator->pose(1.0f / 60);
            // Keeping the largest difference means a single allocation in one of the 9 × 30 frames
            // is enough to fail.
            worst = std::max(worst, gAllocations.load() - before);
        }
    }
    EXPECT_EQ(worst, 0);
}
