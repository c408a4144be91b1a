#pragma once
// Frame-time figures of a run (--stats): how long each frame took to make, and at exit
// one line with the count, the median, the 95th and 99th percentile and the share of
// frames slower than the 140 frames per second the game aims at.
#include <cstddef>
#include <string>
#include <vector>

namespace glasspunch {

class FrameStats {
public:
    static constexpr double kTargetSeconds = 1.0 / 140.0;

    void add(double seconds) { samples_.push_back(seconds); }
    std::size_t count() const { return samples_.size(); }
    // The q-quantile (0..1) by the nearest rank; 0 when there are no frames.
    double percentile(double q) const;
    // Fraction of the frames that took longer than kTargetSeconds.
    double shareOverTarget() const;
    // "N frames; frame time median A ms, 95th B ms, 99th C ms; D % over 1/140 s".
    std::string summary() const;

private:
    std::vector<double> samples_;
};

}  // namespace glasspunch
