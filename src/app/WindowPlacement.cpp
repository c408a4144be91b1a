/*
 * Works out the rectangle of the window's inside from display areas and frame borders, and keeps
 * it as a small JSON object. Positions are those of the inside, so a frame's left and top are
 * added to an area's corner and both borders come off its size. Loading checks only that the
 * numbers are plausible; whether the place still lies on a display is for keptWindowPlace to
 * decide.
 */
#include "app/WindowPlacement.h"

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "platform/device/FileSystem.h"
#include "platform/device/PersistentData.h"

namespace glasspunch {

namespace {
constexpr int kSmallest = 120;  // a window is never opened smaller than this (each side)
constexpr std::size_t kMostSettingsBytes = 1 << 20;
}

WindowPlace firstWindowPlace(const engine::ScreenRect& area, const engine::FrameBorders& frame) {
    // The floor keeps both sizes positive when the area is smaller than the frame.
    const int roomW = std::max(area.width - frame.left - frame.right, kSmallest);
    const int roomH = std::max(area.height - frame.top - frame.bottom, kSmallest);
    int height = roomH;
    // Height leads: a room of 1918 x 1007 gives 566 x 1007.
    int width = height * 9 / 16;
    // In a narrow room width leads instead: 500 x 1007 gives 500 x 888.
    if (width > roomW) {
        width = roomW;
        height = width * 16 / 9;
    }
    WindowPlace p;
    p.width = width;
    p.height = height;
    p.x = area.x + frame.left + (roomW - width) / 2;
    p.y = area.y + frame.top + (roomH - height) / 2;
    return p;
}

std::optional<WindowPlace> keptWindowPlace(const WindowPlace& saved, const std::vector<engine::ScreenRect>& areas,
                                           const engine::FrameBorders& frame) {
    if (saved.width < 1 || saved.height < 1) return std::nullopt;
    for (const engine::ScreenRect& a : areas) {
        // The title bar must be reachable: its top inside the area, and a good part of
        // its width over it.
        const int titleTop = saved.y - frame.top;
        // Negative when the two lie apart sideways, which the test below also rejects.
        const int overlap = std::min(saved.x + saved.width, a.x + a.width) - std::max(saved.x, a.x);
        if (titleTop < a.y || titleTop >= a.y + a.height || overlap < std::min(100, saved.width)) continue;
        WindowPlace p = saved;
        // std::clamp needs its upper bound no lower than its lower one, hence the inner max.
        p.width = std::clamp(p.width, kSmallest, std::max(a.width - frame.left - frame.right, kSmallest));
        p.height = std::clamp(p.height, kSmallest, std::max(a.height - frame.top - frame.bottom, kSmallest));
        // Pull it back up if its bottom edge would leave the area.
        const int overflow = p.y + p.height + frame.bottom - (a.y + a.height);
        // The max puts the title bar before the bottom edge: a window too tall for both keeps its
        // top inside.
        if (overflow > 0) p.y = std::max(a.y + frame.top, p.y - overflow);
        return p;
    }
    return std::nullopt;
}

std::string windowSettingsFile() { return engine::persistentDataPath() + "/window.json"; }

std::optional<WindowPlace> loadWindowPlace(const std::string& file) {
    if (!engine::fileExists(file)) return std::nullopt;  // a first launch
    // A few dozen bytes when sound: anything over the bound is damage, read no further.
    bool tooLarge = false;
    std::string error;
    const auto bytes = engine::readFile(file, kMostSettingsBytes, &tooLarge, &error);
    if (!bytes) return std::nullopt;
    // With exceptions off, malformed text gives a discarded value, which is no object and so fails
    // the next check.
    const nlohmann::json j = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
    if (!j.is_object()) return std::nullopt;
    WindowPlace p;
    for (auto [key, field] : {std::pair{"x", &p.x}, {"y", &p.y}, {"width", &p.width}, {"height", &p.height}}) {
        const auto it = j.find(key);
        if (it == j.end() || !it->is_number_integer()) return std::nullopt;
        const auto v = it->get<std::int64_t>();
        // The bound makes the cast to int lossless and keeps the sums in keptWindowPlace far from
        // overflow.
        if (v < -100000 || v > 100000) return std::nullopt;
        *field = static_cast<int>(v);
    }
    if (p.width < 1 || p.height < 1) return std::nullopt;
    return p;
}

bool saveWindowPlace(const std::string& file, const WindowPlace& place) {
    const nlohmann::json j = {{"x", place.x}, {"y", place.y}, {"width", place.width}, {"height", place.height}};
    const std::string text = j.dump() + "\n";
    return engine::writeFileAtomically(
        file, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace glasspunch
