#pragma once
// Where the game's window opens: at its first launch the largest 9:16 portrait window
// that fits the display's usable area with its frame, centred; afterwards where the
// player left it (window.json in the data folder, next to the progress file), as long
// as that place is still on a display.
#include <optional>
#include <string>
#include <vector>

#include "platform/render/Window.h"

namespace glasspunch {

// The window's inside: its top-left corner and its size, in screen units.
struct WindowPlace {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const WindowPlace&) const = default;
};

// A frame to count on while the window manager has not told the real one: a title bar.
inline constexpr engine::FrameBorders kLikelyFrame{32, 1, 1, 1};

// The largest 9:16 portrait inside that fits the area with the frame round it (never
// taller than the area), centred in it.
WindowPlace firstWindowPlace(const engine::ScreenRect& area, const engine::FrameBorders& frame);
// A remembered place if its title bar lies on one of the areas, its size cut to fit
// that area with the frame; empty otherwise.
std::optional<WindowPlace> keptWindowPlace(const WindowPlace& saved, const std::vector<engine::ScreenRect>& areas,
                                           const engine::FrameBorders& frame);

// The settings file of the window: the data folder followed by "/window.json".
std::string windowSettingsFile();
// Empty when the file is missing or does not hold a place (a file over 1 MB holds none and
// is read no further).
std::optional<WindowPlace> loadWindowPlace(const std::string& file);
bool saveWindowPlace(const std::string& file, const WindowPlace& place);

}  // namespace glasspunch
