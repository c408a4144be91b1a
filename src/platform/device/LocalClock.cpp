/*
 * Answers time queries through a replaceable function kept in a function-local static, using the
 * system clock while that function is empty.
 */
#include "platform/device/LocalClock.h"

namespace engine {

namespace {
std::function<LocalClock::TimePoint()>& source() {
    static std::function<LocalClock::TimePoint()> s;
    return s;
}
}  // namespace

LocalClock::TimePoint LocalClock::now() {
    const auto& s = source();
    return s ? s() : std::chrono::system_clock::now();
}

void LocalClock::set(std::function<TimePoint()> s) { source() = std::move(s); }

}  // namespace engine
