// libFuzzer target: the progress file reader. Any bytes must read without a crash, a hang
// or undefined behaviour, and whatever reads back must hold the game's own ranges once
// brought back into them and must write and read again to the same record.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "core/PlayerData.h"
#include "core/SaveSystem.h"
#include "platform/serialize/Nrbf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    SaveSystem::Salvage read = SaveSystem::salvage(bytes);
    if (!read.missing.empty() && read.damage.empty()) std::abort();  // a lost member is always reported
    if (!std::isfinite(read.record.punchValuePref)) std::abort();

    SaveSystem::Limits limits;
    limits.skies = 6;
    limits.prices = {100, 150, 250, 400, 600, 850, 1150, 1500, 2000, 2600};
    SaveSystem::clampToRange(read.record, limits);
    if (!SaveSystem::clampToRange(read.record, limits).empty()) std::abort();  // in range now

    PlayerData again;
    std::string error;
    if (!SaveSystem::decode(SaveSystem::encode(read.record), again, error) || !(again == read.record))
        std::abort();

    // The format reader on its own: an accepted stream writes and reads back the same.
    const engine::nrbf::ReadResult r = engine::nrbf::read(bytes);
    if (r.object) {
        try {
            const auto written = engine::nrbf::write(*r.object);
            const auto back = engine::nrbf::read(written);
            if (!back.object || engine::nrbf::write(*back.object) != written) std::abort();
        } catch (...) {
            std::abort();
        }
    }
    return 0;
}
