#pragma once
// Hands an ad event over to the frame thread: the returned handler, raised on any
// thread, copies the event's arguments and posts the work to the frame queue, which
// runs it at the start of the next frame. Nothing but the posting happens on the
// raising thread.
//
//   rewarded->onAdClosed += handOver<>(scene.frameQueue(), [life] { ... });
#include <functional>
#include <tuple>
#include <type_traits>

#include "platform/engine/FrameQueue.h"

namespace engine {

template <class... Args>
std::function<void(Args...)> handOver(FrameQueue& queue, std::function<void(std::decay_t<Args>...)> work) {
    return [&queue, work = std::move(work)](Args... args) {
        queue.post([work, copied = std::make_tuple(std::decay_t<Args>(args)...)] { std::apply(work, copied); });
    };
}

}  // namespace engine
