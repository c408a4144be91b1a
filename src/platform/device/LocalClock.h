#pragma once
// The device's local clock (wall time), replaceable: headless runs make it follow game
// time so that a run repeats, and tests set it by hand.
#include <chrono>
#include <functional>

namespace engine {

class LocalClock {
public:
    using TimePoint = std::chrono::system_clock::time_point;
    static TimePoint now();
    // nullptr goes back to the system clock.
    static void set(std::function<TimePoint()> source);
};

}  // namespace engine
