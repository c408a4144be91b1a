#pragma once
// Shows the frames of a software-rasterized window from a thread of its own.
//
// Mesa's software rasterizer fills a frame's pixels on its worker threads after the
// frame's commands are in, and a buffer swap waits for all of them and then for the
// display's copy: drawn straight into the window, the game's thread would sit idle
// through the pixel work and the copy every frame, and the workers through the game's
// next frame. So the game draws each frame into a picture of its own (two, used in
// turn, with one depth buffer), and this thread, with a second GL context sharing
// those pictures, waits for a finished one and shows it while the game already makes
// the next frame. On a local X server it reads the picture straight into an image the
// server shares (ShmScreen: one copy each side, no round trip); elsewhere it copies
// the picture into the window and swaps. The game drops no frame while the display
// keeps up: it waits for the older picture to be read before it draws into it again.
// It never waits long: a display that takes no picture for a while (a busy or grabbed
// X server) costs the frames it could not show, not a frozen game.
#include <epoxy/gl.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/render/ShmScreen.h"

struct SDL_Window;

namespace engine {

class WindowPresenter {
public:
    // Starts the presenting thread for window, whose game context (an SDL_GLContext)
    // is current; null (and the reason in error) when no second context can be made.
    // The game context is current again on return.
    static std::unique_ptr<WindowPresenter> start(SDL_Window* window, void* gameContext, std::string& error);
    ~WindowPresenter();
    WindowPresenter(const WindowPresenter&) = delete;
    WindowPresenter& operator=(const WindowPresenter&) = delete;

    // Binds a free picture of w x h as the framebuffer the game draws into next
    // (waits for the presenting thread to be done with it).
    void beginFrame(int w, int h);
    // Hands the picture drawn since beginFrame to the presenting thread.
    void endFrame(int swapInterval);

    std::uint64_t shown() const { return shown_.load(std::memory_order_relaxed); }
    // Frames drawn but never shown because the display took no pictures for a while
    // (game's thread only).
    std::uint64_t dropped() const { return dropped_; }

private:
    static constexpr int kSlots = 2;
    enum class State { Free, Ready };
    struct Slot {
        GLuint texture = 0, fbo = 0;
        int w = 0, h = 0;
        GLsync fence = nullptr;  // set when handed over, deleted by the presenting thread
        State state = State::Free;
    };

    WindowPresenter(SDL_Window* window, void* own) : window_(window), own_(own) {}

    int takeSlot();
    void resize(Slot& s, int w, int h);
    // Shows picture i (its drawing is complete): read into the shared image, or
    // copied into the window and swapped. Returns once the picture may be drawn again.
    void show(GLuint readFbo, const Slot& s, int& interval, int wanted);
    void release();
    void run();

    SDL_Window* window_;
    void* own_;                          // the presenting thread's SDL_GLContext
    std::unique_ptr<ShmScreen> screen_;  // the presenting thread's once it runs
    std::array<Slot, kSlots> slots_{};
    GLuint depth_ = 0;
    int depthW_ = 0, depthH_ = 0;
    int drawing_ = -1;     // the picture the game draws into (game's thread only)
    int lastHanded_ = -1;  // game's thread only
    bool stalled_ = false;     // the display took no picture in time (game's thread only)
    std::uint64_t dropped_ = 0;  // game's thread only
    int showing_ = -1;     // presenting thread only
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<int> ready_;  // handed over, oldest first
    bool stop_ = false;
    int swapInterval_ = 0;
    std::atomic<std::uint64_t> shown_{0};
    std::thread thread_;
};

}  // namespace engine
