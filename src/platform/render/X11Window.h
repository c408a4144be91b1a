#pragma once
// What the X server itself says about a window, where SDL passes on only what it asked
// for: the size the window really has (a window manager may refuse a change, and without
// one nothing acts on a full-screen request), and whether a window manager runs at all.
// Elsewhere than on X11 (or built without the X libraries) there is nothing to tell.
#include <optional>

struct SDL_Window;

namespace engine::x11 {

struct Size {
    int width = 0, height = 0;
};

// The window's size on the X server now; empty when it is no X11 window.
std::optional<Size> windowSize(SDL_Window* window);
// A window manager runs on the window's screen (it announces itself on the root
// window); false for no X11 window.
bool windowManagerRuns(SDL_Window* window);
// Asks the X server to show the window and goes on without waiting for it to be shown
// (with a window manager that takes a round trip through the manager); false for no
// X11 window.
bool mapWithoutWaiting(SDL_Window* window);

}  // namespace engine::x11
