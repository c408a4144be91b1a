#pragma once
// Staged routines: C++20 coroutines run by the frame loop.
//
//   engine::Routine Foo::Blink() {
//       light->setActive(false);
//       co_await engine::WaitForSeconds(0.5f);   // scaled game seconds
//       light->setActive(true);
//       co_await op;                             // until an AsyncOperation is done
//   }
//   startRoutine(Blink());
//
// A wait resumes on the first frame whose game time has reached the end of the wait,
// and never on the frame that started it, so even 0.01 s lasts at least one frame.
//
// A member routine of a component (or of any scene object) is tied to that object as
// well as to the component that started it: it ends when either goes, so its body
// never runs on a destroyed `this`, whoever started it.
#include <coroutine>
#include <exception>
#include <memory>
#include <type_traits>

#include "platform/engine/Object.h"

namespace engine {

// An operation that completes later (store requests, loads). Routines can await it.
class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    bool isDone() const { return done_; }
    void complete() { done_ = true; }

private:
    bool done_ = false;
};

class Routine {
public:
    struct promise_type {
        double wakeAt = 0;       // game time at which a timed wait ends
        long long waitFrame = -1;  // frame on which the current wait began
        std::shared_ptr<AsyncOperation> waitingOn;
        std::exception_ptr error;
        // Life of the object whose member routine this is (empty for a free routine).
        std::shared_ptr<Life> self;

        promise_type() = default;
        // Receives the routine's parameters; a member routine's first one is its object.
        // (The test goes through the address: GCC 12 hands a member routine's object
        // over with a type that the type traits do not see through.)
        template <class First, class... Rest>
        explicit promise_type(First&& first, Rest&&...) {
            const auto* address = std::addressof(first);
            if constexpr (std::is_convertible_v<decltype(address), const Object*>)
                self = static_cast<const Object*>(address)->life();
        }

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            handle_ = o.handle_;
            o.handle_ = {};
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    bool valid() const { return static_cast<bool>(handle_); }
    Handle release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

private:
    void reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

namespace detail {
double routineClock();
long long routineFrame();
}  // namespace detail

// co_await WaitForSeconds(s): wait s scaled game seconds (negative counts as 0).
struct WaitForSeconds {
    float seconds;
    explicit WaitForSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        auto& p = h.promise();
        p.wakeAt = detail::routineClock() + (seconds > 0 ? seconds : 0.0f);
        p.waitFrame = detail::routineFrame();
        p.waitingOn.reset();
    }
    void await_resume() const noexcept {}
};

// co_await an AsyncOperation: resume on the first frame after it completed.
struct WaitForOperation {
    std::shared_ptr<AsyncOperation> op;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        auto& p = h.promise();
        p.wakeAt = 0;
        p.waitFrame = detail::routineFrame();
        p.waitingOn = op;
    }
    void await_resume() const noexcept {}
};

template <class Op>
    requires std::is_base_of_v<AsyncOperation, Op>
WaitForOperation operator co_await(const std::shared_ptr<Op>& op) {
    return WaitForOperation{op};
}

}  // namespace engine
