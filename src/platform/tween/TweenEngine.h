#pragma once
// The scene system that runs every tween of a scene (phase Tweens, after the staged
// routines). Game code usually goes through the engine::Tween functions, which use
// the running scene's engine; tests and tools may hold the engine directly.
//
// Tweens live in a pool of fixed chunks (a slot never moves, so a callback can make
// or cancel tweens while it runs) and are stepped in the order they were created.
// A slot that ends is recycled after the step, never during it. Once the pool has
// grown, a frame of running tweens allocates nothing.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/Scene.h"
#include "platform/tween/Tween.h"

namespace engine {

class TweenEngine : public SceneSystem {
public:
    explicit TweenEngine(Scene& scene);
    ~TweenEngine() override;
    TweenEngine(const TweenEngine&) = delete;
    TweenEngine& operator=(const TweenEngine&) = delete;

    int phase() const override { return Phase::Tweens; }
    void step(float deltaTime) override;

    // Axis masks for the position tweens.
    static constexpr std::uint8_t kAxisX = 1, kAxisY = 2, kAxisZ = 4, kAxisAll = 7;

    TweenHandle moveLocal(GameObject& obj, const Vec3& to, float seconds, std::uint8_t axes = kAxisAll);
    TweenHandle move(GameObject& obj, const Vec3& to, float seconds, std::uint8_t axes = kAxisAll);
    TweenHandle rotateLocal(GameObject& obj, const Vec3& eulerTo, float seconds);
    TweenHandle rotateAround(GameObject& obj, const Vec3& localAxis, float degrees, float seconds);
    TweenHandle scale(GameObject& obj, const Vec3& to, float seconds);
    TweenHandle value(GameObject& owner, float from, float to, float seconds, std::function<void(float)> onUpdate);
    TweenHandle property(GameObject& owner, std::function<float()> get, std::function<void(float)> set, float to,
                         float seconds);

    void cancel(const GameObject& obj);
    bool isTweening(const GameObject& obj) const;
    // Tweens not yet ended (waiting out a delay included) whose object still exists.
    int runningCount() const;
    // Slots the pool holds, in use or free (for the benchmarks).
    std::size_t capacity() const { return chunks_.size() * kChunk; }

private:
    friend class TweenHandle;
    enum class Kind : std::uint8_t { MoveLocal, Move, RotateLocal, RotateAround, Scale, Value, Property };

    struct Slot {
        std::uint32_t generation = 0;
        bool live = false;
        bool started = false;  // delay elapsed, start value taken
        bool pingPong = false;
        Kind kind = Kind::Value;
        Ease ease = Ease::Linear;
        std::uint8_t axes = kAxisAll;
        long long createdFrame = 0;
        float delay = 0;
        float duration = 0;
        float elapsed = 0;
        Ref<GameObject> target;
        Vec3 from{0}, to{0};
        Quat fromRotation{1, 0, 0, 0}, toRotation{1, 0, 0, 0};
        Vec3 axis{0, 0, 1};
        float degrees = 0;
        std::uint32_t updateVersion = 0;  // bumped when the handle replaces onUpdate
        std::function<float()> get;
        std::function<void(float)> set;
        std::function<void()> onComplete;
        std::function<void(float)> onUpdate;
    };
    static constexpr std::size_t kChunk = 64;

    Slot& slot(std::uint32_t index) { return chunks_[index / kChunk][index % kChunk]; }
    const Slot& slot(std::uint32_t index) const { return chunks_[index / kChunk][index % kChunk]; }
    // The live slot a handle names, or nullptr.
    Slot* find(std::uint32_t index, std::uint32_t generation);
    static Slot* lookup(const TweenHandle& handle);
    TweenHandle create(Kind kind, GameObject& target, float seconds);
    void advance(std::uint32_t index, float dt);
    void captureStart(Slot& s, GameObject& target);
    float apply(Slot& s, GameObject& target, float eased);
    void end(Slot& s);
    void recycle();

    Scene* scene_;
    std::vector<std::unique_ptr<Slot[]>> chunks_;
    std::vector<std::uint32_t> free_;
    std::vector<std::uint32_t> order_;  // live (and just ended) slots, oldest first
    std::uint32_t used_ = 0;            // slots handed out at least once
    int live_ = 0;
    bool ended_ = false;     // some slot in order_ has ended since the last recycle
    bool stepping_ = false;
};

}  // namespace engine
