#pragma once
// A window's pictures put on a local X server through shared memory (MIT-SHM): two
// images the server reads straight from our memory, used in turn, so that showing a
// frame is one copy of its pixels by the server and no round trip: the caller writes
// the next image while the server still copies the last one, and waits only when it
// comes back to an image the server has not finished with.
//
// Works on its own connection to the display (the game's SDL connection stays the
// game thread's), from one thread. Only for a local display whose visual stores a
// pixel as 4 bytes B, G, R, X; open() says no otherwise.
#include <cstdint>
#include <memory>

struct SDL_Window;

namespace engine {

class ShmScreen {
public:
    // Null when the window is not on a local X server with MIT-SHM and a 32-bit
    // B, G, R, X visual.
    static std::unique_ptr<ShmScreen> open(SDL_Window* window);
    ~ShmScreen();
    ShmScreen(const ShmScreen&) = delete;
    ShmScreen& operator=(const ShmScreen&) = delete;

    // The next image to fill, w x h pixels, rows from the top, `stride` bytes apart;
    // waits until the server is done with it. Null when no image of that size can be
    // made (the caller then shows its frames another way).
    std::uint8_t* image(int w, int h, int& stride);
    // Puts the image last returned by image() into the window's bottom-left w x h.
    void show();

private:
    struct Impl;
    explicit ShmScreen(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
