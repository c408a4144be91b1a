/*
 * Turns a fixed colour table into gradient sky materials, one new material per row and in table
 * order, so moving a row changes the index its sky has in the returned vector.
 */
#include "scene/art/Skies.h"

#include "scene/art/Look.h"

namespace art {

std::vector<engine::SkyMaterialPtr> makeSkies() {
    struct Sky {
        const char* name;
        std::uint32_t top, horizon, bottom;
        float softness;
    };
    static constexpr Sky kSkies[] = {
        {"DayBlue", 0x3d8bff, 0xbfe6ff, 0xfff1e0, 0.40f},
        {"CandyPink", 0xff6fae, 0xffd3e6, 0xfff4f0, 0.45f},
        {"Sunset", 0x6a4cff, 0xff9a6b, 0xffd6a0, 0.35f},
        {"Mint", 0x19c2b0, 0xc6fff0, 0xf4fff9, 0.45f},
        {"LavenderDusk", 0x7b5cff, 0xe2c9ff, 0xffe6f5, 0.40f},
        {"GoldenMorning", 0xffa934, 0xffe9a8, 0xfff8e6, 0.40f},
        {"DeepOcean", 0x1350c8, 0x6fd6ff, 0xd6f7ff, 0.35f},
        {"PeachFizz", 0xff7a59, 0xffd0b5, 0xfff0e8, 0.45f},
    };
    std::vector<engine::SkyMaterialPtr> out;
    for (const Sky& s : kSkies) {
        auto sky = engine::SkyMaterial::make(s.name, rgb(s.top), rgb(s.horizon), rgb(s.bottom));
        // The softness is not an argument of make, so it is set before the material is handed out.
        sky->horizonSoftness = s.softness;
        out.push_back(sky);
    }
    return out;
}

}  // namespace art
