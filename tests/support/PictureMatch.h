#pragma once
// How close two pictures of the same frame are, drawn the placed way and the instanced
// way: the two paths work out the same colours in a different order of float operations
// (and the instanced one stores the instance colours as half floats), so a channel may
// be a step or two off here and there, and a pixel on an edge may go either way.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace picturematch {

// The tolerance: no channel off by more than kSteps steps in all but kShare of the pixels.
inline constexpr int kSteps = 2;
inline constexpr double kShare = 0.001;

struct Difference {
    long long pixels = 0;
    long long offByMore = 0;  // pixels with a channel off by more than kSteps
    int worst = 0;            // the largest difference of a channel
    bool sameSize = true;
    bool within() const { return sameSize && pixels > 0 && offByMore <= static_cast<long long>(kShare * pixels); }
    std::string describe() const {
        std::ostringstream s;
        if (!sameSize) return "the sizes differ";
        s << offByMore << " of " << pixels << " pixels off by more than " << kSteps << " steps (at most "
          << static_cast<long long>(kShare * pixels) << " allowed), the worst channel " << worst << " steps off";
        return s.str();
    }
};

// Pixels of `channels` bytes each (the first three compared), rows alike.
inline Difference compare(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, int channels = 4) {
    Difference d;
    if (a.size() != b.size() || a.empty()) {
        d.sameSize = false;
        return d;
    }
    d.pixels = static_cast<long long>(a.size()) / channels;
    for (std::size_t i = 0; i + channels <= a.size(); i += static_cast<std::size_t>(channels)) {
        int off = 0;
        for (int c = 0; c < 3; ++c) off = std::max(off, std::abs(int(a[i + c]) - int(b[i + c])));
        d.worst = std::max(d.worst, off);
        if (off > kSteps) ++d.offByMore;
    }
    return d;
}

}  // namespace picturematch
