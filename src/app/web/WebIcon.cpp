// Paints the game's icon for the page's manifest, at build time (run by node):
//   node glasspunch-icon.js OUT.png SIZE [OUT.png SIZE ...]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/device/Png.h"
#include "scene/art/Icon.h"

// Returns 2 for bad arguments and 1 when a picture cannot be written; pictures finished before
// that stay.
int main(int argc, char** argv) {
    // The program's name plus whole pairs makes an odd count: one picture gives 3.
    if (argc < 3 || argc % 2 == 0) {
        std::fprintf(stderr, "usage: glasspunch-icon OUT.png SIZE [OUT.png SIZE ...]\n");
        return 2;
    }
    for (int i = 1; i + 1 < argc; i += 2) {
        // Text that is no number becomes 0, which the range check refuses.
        const int size = std::atoi(argv[i + 1]);
        if (size < 16 || size > 1024) {
            std::fprintf(stderr, "glasspunch-icon: size %s is not from 16 to 1024\n", argv[i + 1]);
            return 2;
        }
        const std::vector<std::uint32_t> argb = art::makeWindowIcon(size);
        std::vector<std::uint8_t> rgba;
        rgba.reserve(argb.size() * 4);
        // PNG bytes go red, green, blue, alpha: 0xFF102030 becomes 10 20 30 FF.
        for (std::uint32_t p : argb)
            rgba.insert(rgba.end(), {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                                     static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 24)});
        if (!engine::writePng(argv[i], size, size, rgba)) return 1;
    }
    return 0;
}
