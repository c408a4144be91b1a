#pragma once
// Hand-over to the frame thread: any thread posts work; the frame loop runs it at the
// start of the next frame, in posting order. Also the re-entrant lock of managers.
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class FrameQueue {
public:
    void post(std::function<void()> work) {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(work));
    }
    // Runs everything posted so far (work posted while draining waits for the next frame).
    void drain() {
        {
            std::lock_guard lock(mutex_);
            running_.swap(pending_);
        }
        for (auto& w : running_) w();
        running_.clear();
    }
    bool empty() const {
        std::lock_guard lock(mutex_);
        return pending_.empty();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> pending_;
    std::vector<std::function<void()>> running_;
};

// A lock the holding thread may take again (nested manager steps).
using ReentrantLock = std::recursive_mutex;
using ReentrantGuard = std::lock_guard<std::recursive_mutex>;

}  // namespace engine
