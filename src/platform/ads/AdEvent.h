#pragma once
// An event of an ad object, as an ad network raises it: handlers are added on any
// thread and run on whichever thread raises the event, in the order they were added.
// clear() waits for a raise in progress on another thread, so once it returns no
// handler of this event runs any more.
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

template <class... Args>
class AdEvent {
public:
    using Handler = std::function<void(Args...)>;

    void subscribe(Handler handler) {
        std::function<void()> observer;
        {
            std::lock_guard lock(mutex_);
            handlers_.push_back(std::move(handler));
            observer = observer_;
        }
        if (observer) observer();
    }
    AdEvent& operator+=(Handler handler) {
        subscribe(std::move(handler));
        return *this;
    }

    // Runs the handlers on the calling thread. A handler may subscribe to this event or
    // clear it; handlers added during the raise wait for the next one.
    void raise(Args... args) const {
        std::lock_guard lock(mutex_);
        const std::size_t n = handlers_.size();
        for (std::size_t i = 0; i < n && i < handlers_.size(); ++i) handlers_[i](args...);
    }

    void clear() {
        std::lock_guard lock(mutex_);
        handlers_.clear();
    }
    std::size_t handlerCount() const {
        std::lock_guard lock(mutex_);
        return handlers_.size();
    }

    // For the network that owns the event: called after every subscription (a test
    // network records the order in which a game subscribes).
    void setSubscribeObserver(std::function<void()> observer) {
        std::lock_guard lock(mutex_);
        observer_ = std::move(observer);
    }

private:
    mutable std::recursive_mutex mutex_;
    std::vector<Handler> handlers_;
    std::function<void()> observer_;
};

}  // namespace engine
