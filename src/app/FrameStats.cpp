/*
 * Turns the collected frame times into figures on demand; nothing is cached, so summary() sorts a
 * fresh copy for each of its three percentiles.
 */
#include "app/FrameStats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace glasspunch {

double FrameStats::percentile(double q) const {
    if (samples_.empty()) return 0;
    std::vector<double> sorted = samples_;
    std::sort(sorted.begin(), sorted.end());
    const double rank = std::ceil(std::clamp(q, 0.0, 1.0) * static_cast<double>(sorted.size()));
    // Ten samples at q 0.95 give rank 10, index 9; q 0 gives rank 0, where the unsigned
    // subtraction would wrap.
    const std::size_t index = rank < 1 ? 0 : static_cast<std::size_t>(rank) - 1;
    return sorted[std::min(index, sorted.size() - 1)];
}

double FrameStats::shareOverTarget() const {
    // Without frames the division below would be 0/0, a NaN.
    if (samples_.empty()) return 0;
    const auto over = std::count_if(samples_.begin(), samples_.end(), [](double s) { return s > kTargetSeconds; });
    return static_cast<double>(over) / static_cast<double>(samples_.size());
}

std::string FrameStats::summary() const {
    char line[200];
    // Samples are in seconds, hence the factor 1000.
    std::snprintf(line, sizeof line, "%zu frames; frame time median %.2f ms, 95th %.2f ms, 99th %.2f ms; %.1f %% over 1/140 s",
                  samples_.size(), percentile(0.5) * 1000, percentile(0.95) * 1000, percentile(0.99) * 1000,
                  shareOverTarget() * 100);
    return line;
}

}  // namespace glasspunch
