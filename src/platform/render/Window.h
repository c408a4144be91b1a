#pragma once
// The game's window: SDL2 with an OpenGL 3.3 core context (through EGL on Mesa's
// software rasterizer when SDL_VIDEODRIVER=offscreen). It feeds the primary pointer
// (left mouse button or the first touch) to engine::Input in drawable pixels from the
// bottom-left corner, toggles fullscreen on F11, and paces the frames after
// engine::Display (vertical sync count, target frame rate).
//
//   auto window = engine::Window::create();
//   auto renderer = engine::Renderer::create();
//   while (!window->quitRequested()) {
//       window->pollEvents(scene.input());
//       scene.frame(window->frameSeconds());
//       if (window->canDraw()) renderer->render(scene, window->drawableWidth(), window->drawableHeight());
//       window->present();
//   }
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/render/PointerTracker.h"

namespace engine {

class Input;
class WindowPresenter;

// A rectangle of the desktop in screen units.
struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;
};
// The frame the window manager draws round a window, in screen units.
struct FrameBorders {
    int top = 0, left = 0, bottom = 0, right = 0;
};

struct WindowOptions {
    int width = 540;   // window size in screen units (portrait)
    int height = 960;
    std::string title;  // empty: the app's name (AppInfo.h)
    bool resizable = true;
    bool fullscreen = false;
    bool hidden = false;
    bool placed = false;  // open at (x, y) (the inside's top-left corner); else centred
    int x = 0, y = 0;
};

class Window {
public:
    // Initialises SDL video and opens the window with its GL context. Fails (nullptr,
    // one error line in the log, and the line in *error) when no window or context can
    // be made.
    static std::unique_ptr<Window> create(const WindowOptions& options = {}, std::string* error = nullptr);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Handles the window's events: close, resize, minimise, F11, pointer (queued on
    // input), and sets input's screen size to the drawable size.
    void pollEvents(Input& input);
    bool quitRequested() const { return quit_; }
    void requestQuit() { quit_ = true; }

    int drawableWidth() const { return drawableW_; }
    int drawableHeight() const { return drawableH_; }
    // Not minimised and the drawable is at least 2 x 2 pixels.
    bool canDraw() const;
    bool minimised() const { return minimised_; }
    // Minimised or hidden: out of the player's sight. The game then pauses as a phone
    // app in the background does (see waitInBackground).
    bool inBackground() const { return minimised_ || hidden_; }
    // While the window is in the background: draws nothing and waits for the window's
    // events (no frame, no spinning) until it is shown again or quit is asked for. The
    // wait counts in no frame: the next frameSeconds() is a frame's time as before it.
    // True when it waited.
    bool waitInBackground(Input& input);

    // Shows the frame (when it can draw) and waits for the frame rate: vertical sync
    // count and target frame rate come from engine::Display each frame. The wait is a
    // sleep, on a rhythm that does not drift from the target. On the software
    // rasterizer with a display the frame is handed to the window's presenting thread
    // instead (shown once its pixels are done, while the next frame is made), and
    // present() waits only for the older of the two pictures to be free again.
    void present();
    // Frames that have reached the screen so far (buffer swaps, or pictures put on the
    // display by the presenting thread).
    std::uint64_t framesShown() const;
    // Real seconds between the last two presents (1/60 before the second one).
    float frameSeconds() const { return frameSeconds_; }
    // Real seconds the last frame took to make, from the end of the previous present's
    // wait to the end of this one's buffer swap: the frame time without the wait for
    // the target frame rate.
    float busySeconds() const { return busySeconds_; }

    // Full screen on or off. The drawable size (and with it the layout) follows the size
    // the window really gets: a window manager may refuse, and where none runs on X the
    // window covers its display itself.
    void setFullscreen(bool on);
    bool fullscreen() const { return fullscreen_; }
    void toggleFullscreen() { setFullscreen(!fullscreen_); }
    void setSize(int width, int height);
    void setTitle(const std::string& title);
    // Where the window is: its inside's top-left corner and size, in screen units.
    ScreenRect bounds() const;
    void setPosition(int x, int y);
    // Shows a window that was opened hidden.
    void show();
    // Asks for a hidden window to be shown and goes on at once: the window manager puts
    // it up while the game gets its first frame ready, and show() then finds it shown
    // (or waits only for what is left). Does nothing where the display cannot be asked so.
    void startShowing();
    // The desktop area of the display the window is on, less task bars and docks; empty
    // when the video driver cannot tell.
    std::optional<ScreenRect> usableArea() const;
    // The usable areas of every display.
    std::vector<ScreenRect> usableAreas() const;
    // The window manager's frame round the window; empty while it is not known (before
    // the window is shown, or without a window manager).
    std::optional<FrameBorders> borders() const;
    // The window's icon: width x height pixels, each 0xAARRGGBB, rows from the top.
    void setIcon(const std::vector<std::uint32_t>& pixels, int width, int height);

    // Makes this window's GL context the current one (after another window took it).
    void makeCurrent();

    // The swap interval the window last applied (0 = off).
    int appliedSwapInterval() const { return swapInterval_; }
    // True when the frames are shown by the window's own presenting thread (the
    // software rasterizer on a display, see present()).
    bool presentsOnItsOwnThread() const { return presenter_ != nullptr; }

private:
    Window();
    void refreshDrawableSize();
    void applySwapInterval(int count);
    void limitFrameRate(int targetFps);

    void* window_ = nullptr;   // SDL_Window*
    void* context_ = nullptr;  // SDL_GLContext
    std::unique_ptr<WindowPresenter> presenter_;
    bool quit_ = false;
    bool minimised_ = false;
    bool hidden_ = false;
    bool fullscreen_ = false;
    // Full screen made by the window itself (no window manager), and where it was before.
    bool coversByHand_ = false;
    ScreenRect windowedBounds_;
    // Frames left to check the window's real size after a change of size was asked for.
    static constexpr int kSizeWatchFrames = 120;
    int sizeWatch_ = 0;
    int drawableW_ = 0, drawableH_ = 0;
    int windowW_ = 0, windowH_ = 0;
    int swapInterval_ = -100;
    PointerTracker pointer_;
    std::uint64_t lastPresent_ = 0;
    std::uint64_t swaps_ = 0;
    // The frame-rate rhythm: its start, frames since, and the rate it keeps (0: none).
    std::chrono::steady_clock::time_point rhythmStart_{};
    std::int64_t rhythmFrame_ = 0;
    int rhythmFps_ = 0;
    float frameSeconds_ = 1.0f / 60.0f;
    float busySeconds_ = 0.0f;
};

}  // namespace engine
