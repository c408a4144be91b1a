#include "platform/render/X11Window.h"
#include "platform/render/Window.h"

#include <SDL.h>
#include <dlfcn.h>
#include <epoxy/gl.h>
#include <link.h>

#include <time.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/device/AppInfo.h"
#include "platform/device/Display.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/render/SoftwareRaster.h"
#include "platform/render/WindowPresenter.h"

namespace engine {

namespace {

SDL_Window* sdl(void* w) { return static_cast<SDL_Window*>(w); }

bool offscreenDriver() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "offscreen") == 0;
}

// The current context rasterizes on the processor (SoftwareRaster.h).
bool softwareContext() {
    return software::isSoftwareRenderer(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
}

void setContextAttributes(int samples) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
}

// Keeps the loaded GL driver in memory until the process ends. Mesa's EGL and DRI
// drivers make some data once per process; unloading them when the video system shuts
// down leaves that data unreachable, which leak checkers then report on every run.
void keepDriverLoaded() {
    static bool done = false;
    if (done) return;
    done = true;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            const char* name = info->dlpi_name;
            if (name && (std::strstr(name, "_dri.so") || std::strstr(name, "libEGL_mesa") ||
                         std::strstr(name, "libGLX_mesa")))
                dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

}  // namespace

Window::Window() = default;

std::unique_ptr<Window> Window::create(const WindowOptions& options, std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<Window> {
        Log::error(why);
        if (error) *error = why;
        return nullptr;
    };
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return fail(std::string("Cannot start the video system: ") + SDL_GetError());

    std::unique_ptr<Window> w(new Window());
    const std::string title = options.title.empty() ? appInfo().name : options.title;
    int width = std::clamp(options.width, 1, 16384), height = std::clamp(options.height, 1, 16384);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;

    // Smooth edges on real graphics hardware; the software rasterizer goes without (four
    // samples a pixel would quadruple its pixel work and the copy at each present). The
    // offscreen driver always rasterizes in software; on a display, the context tells:
    // the plain window is made first, as the software rasterizer takes long to make a
    // multisampled one, and on hardware it is made again with four samples.
    const int x = options.placed ? options.x : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    const int y = options.placed ? options.y : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    auto drop = [&] {
        if (w->context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(w->context_));
        if (w->window_) SDL_DestroyWindow(sdl(w->window_));
        w->context_ = nullptr;
        w->window_ = nullptr;
    };
    bool noContext = false;  // the window opened, its context did not
    auto make = [&](int samples) {
        setContextAttributes(samples);
        w->window_ = SDL_CreateWindow(title.c_str(), x, y, width, height, flags);
        if (w->window_) w->context_ = SDL_GL_CreateContext(sdl(w->window_));
        noContext = w->window_ && !w->context_;
        if (!w->context_) drop();
        return w->context_ != nullptr;
    };
    if (make(0) && !offscreenDriver() && !softwareContext()) {
        drop();
        if (!make(4)) make(0);
    }
    if (!w->context_) {
        std::string why = std::string(noContext ? "Cannot create an OpenGL 3.3 context: " : "Cannot open the window: ") +
                          SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return fail(why);
    }
    SDL_GL_MakeCurrent(sdl(w->window_), w->context_);
    keepDriverLoaded();
    w->fullscreen_ = options.fullscreen;
    if (!offscreenDriver() && softwareContext()) {
        std::string why;
        w->presenter_ = WindowPresenter::start(sdl(w->window_), w->context_, why);
        if (!w->presenter_) Log::warning("Frames are shown from the game's thread: " + why);
    }
    // Without a window manager nothing acts on the full-screen request: the window
    // covers its display itself.
    if (options.fullscreen && !x11::windowManagerRuns(sdl(w->window_)) && x11::windowSize(sdl(w->window_))) {
        SDL_SetWindowFullscreen(sdl(w->window_), 0);
        w->fullscreen_ = false;
        w->setFullscreen(true);
    }
    w->refreshDrawableSize();
    w->applySwapInterval(Display::vSyncCount());
    w->lastPresent_ = SDL_GetPerformanceCounter();
    return w;
}

Window::~Window() {
    presenter_.reset();
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(sdl(window_));
    if (window_ || context_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void Window::refreshDrawableSize() {
    SDL_GL_GetDrawableSize(sdl(window_), &drawableW_, &drawableH_);
    SDL_GetWindowSize(sdl(window_), &windowW_, &windowH_);
    // SDL reports the size it asked for; on X the server tells the size the window got
    // (a window manager may refuse a change, or there may be none to make it).
    if (const auto real = x11::windowSize(sdl(window_))) {
        windowW_ = drawableW_ = real->width;
        windowH_ = drawableH_ = real->height;
    }
    if (drawableW_ <= 0 || drawableH_ <= 0) {
        // Some drivers report nothing for a hidden window; fall back on its size.
        drawableW_ = std::max(windowW_, 0);
        drawableH_ = std::max(windowH_, 0);
    }
    Uint32 flags = SDL_GetWindowFlags(sdl(window_));
    minimised_ = (flags & SDL_WINDOW_MINIMIZED) != 0;
    hidden_ = (flags & SDL_WINDOW_HIDDEN) != 0;
    if (presenter_ && canDraw()) presenter_->beginFrame(drawableW_, drawableH_);
}

bool Window::canDraw() const { return !minimised_ && drawableW_ >= 2 && drawableH_ >= 2; }

void Window::pollEvents(Input& input) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // Window units to drawable pixels, for the mouse (a size change among the events
        // changes them).
        const Vec2 scale(windowW_ > 0 ? static_cast<float>(drawableW_) / windowW_ : 1.0f,
                         windowH_ > 0 ? static_cast<float>(drawableH_) / windowH_ : 1.0f);
        const bool mouseHeld = pointer_.mouseHeld();
        if (pointer_.handle(e, input, scale, Vec2(drawableW_, drawableH_))) {
            // Held, the mouse stays the game's outside the window too.
            if (pointer_.mouseHeld() != mouseHeld) SDL_CaptureMouse(pointer_.mouseHeld() ? SDL_TRUE : SDL_FALSE);
            continue;
        }
        switch (e.type) {
            case SDL_QUIT:
                quit_ = true;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.windowID != SDL_GetWindowID(sdl(window_))) break;
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_CLOSE: quit_ = true; break;
                    case SDL_WINDOWEVENT_MINIMIZED: minimised_ = true; break;
                    case SDL_WINDOWEVENT_HIDDEN: hidden_ = true; break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                    case SDL_WINDOWEVENT_SHOWN:
                        minimised_ = false;
                        if (e.window.event == SDL_WINDOWEVENT_SHOWN) hidden_ = false;
                        refreshDrawableSize();
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_RESIZED: refreshDrawableSize(); break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        // A drag must not stay held when the window loses the pointer.
                        if (pointer_.cancel(input)) SDL_CaptureMouse(SDL_FALSE);
                        break;
                    default: break;
                }
                break;
            case SDL_KEYDOWN:
                if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) toggleFullscreen();
                break;
            default: break;
        }
    }
    // For a while after a change of size the window manager may still be answering it:
    // the size is checked at every frame until then, so that the layout follows it.
    if (sizeWatch_ > 0) {
        --sizeWatch_;
        const auto real = x11::windowSize(sdl(window_));
        if (real && (real->width != drawableW_ || real->height != drawableH_)) refreshDrawableSize();
    }
    input.setScreenSize(std::max(drawableW_, 1), std::max(drawableH_, 1));
}

bool Window::waitInBackground(Input& input) {
    if (!inBackground() || quit_) return false;
    Log::info("The window is out of sight: the game is paused");
    while (inBackground() && !quit_) {
        // Sleeps in the event queue (the display connection's socket) until an event.
        SDL_WaitEventTimeout(nullptr, 1000);
        pollEvents(input);
    }
    // The frame after starts the frame rhythm again and measures from now.
    lastPresent_ = SDL_GetPerformanceCounter();
    rhythmFps_ = 0;
    Log::info("The window is back: the game goes on");
    return true;
}

void Window::applySwapInterval(int count) {
    count = std::clamp(count, 0, 4);
    if (count == swapInterval_) return;
    // With a presenting thread, that thread's context swaps and takes the interval.
    if (!presenter_ && SDL_GL_SetSwapInterval(count) != 0 && count > 1) SDL_GL_SetSwapInterval(1);
    swapInterval_ = count;
}

// Sleeps until the next frame is due, on a rhythm of whole frames counted from the
// rhythm's start (so a target of 140 is 140 frames in every second, not a period
// rounded to a tick and added up). A frame that ends late is not waited for; one more
// than a whole frame late starts the rhythm again from now rather than rushing frames
// to catch up. The wait is a sleep to an absolute time: no spinning.
void Window::limitFrameRate(int targetFps) {
    using namespace std::chrono;
    const auto now = steady_clock::now();
    if (targetFps <= 0) {
        rhythmFps_ = 0;
        return;
    }
    targetFps = std::min(targetFps, 10000);
    auto due = [&](std::int64_t frame) {
        return rhythmStart_ + nanoseconds(frame * 1'000'000'000LL / targetFps);
    };
    if (rhythmFps_ != targetFps || now > due(rhythmFrame_ + 2)) {
        rhythmFps_ = targetFps;
        rhythmStart_ = now;
        rhythmFrame_ = 0;
        return;
    }
    ++rhythmFrame_;
    const auto wakeAt = due(rhythmFrame_);
    if (wakeAt <= now) return;
    const auto ns = duration_cast<nanoseconds>(wakeAt.time_since_epoch()).count();
    timespec at{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
}

void Window::present() {
    DisplaySettings pacing = Display::settings();
    applySwapInterval(pacing.vSyncCount);
    if (canDraw() && presenter_) {
        presenter_->endFrame(swapInterval_);
        // The older picture, once shown, is the one the next frame draws into.
        presenter_->beginFrame(drawableW_, drawableH_);
    } else if (canDraw()) {
        SDL_GL_SwapWindow(sdl(window_));
        ++swaps_;
    } else {
        // Minimised or tiny: keep the game running without spinning the processor.
        SDL_Delay(10);
    }
    busySeconds_ = static_cast<float>(static_cast<double>(SDL_GetPerformanceCounter() - lastPresent_) /
                                      SDL_GetPerformanceFrequency());
    if (pacing.vSyncCount == 0) limitFrameRate(pacing.targetFrameRate);
    else rhythmFps_ = 0;
    std::uint64_t now = SDL_GetPerformanceCounter();
    frameSeconds_ = static_cast<float>(static_cast<double>(now - lastPresent_) / SDL_GetPerformanceFrequency());
    lastPresent_ = now;
}

std::uint64_t Window::framesShown() const { return presenter_ ? presenter_->shown() : swaps_; }

void Window::setFullscreen(bool on) {
    SDL_Window* window = sdl(window_);
    if (coversByHand_ || (!x11::windowManagerRuns(window) && x11::windowSize(window))) {
        // An X server without a window manager: nothing would act on the request, so the
        // window covers its display itself, and goes back to where it was.
        if (on && !coversByHand_) {
            windowedBounds_ = bounds();
            SDL_Rect display{0, 0, 0, 0};
            if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window), 0), &display) == 0 && display.w > 0 &&
                display.h > 0) {
                SDL_SetWindowPosition(window, display.x, display.y);
                SDL_SetWindowSize(window, display.w, display.h);
                coversByHand_ = true;
            }
        } else if (!on && coversByHand_) {
            SDL_SetWindowSize(window, windowedBounds_.width, windowedBounds_.height);
            SDL_SetWindowPosition(window, windowedBounds_.x, windowedBounds_.y);
            coversByHand_ = false;
        }
        fullscreen_ = coversByHand_;
    } else if (SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) {
        fullscreen_ = on;
    } else {
        Log::warning(std::string("Cannot switch fullscreen: ") + SDL_GetError());
    }
    sizeWatch_ = kSizeWatchFrames;
    refreshDrawableSize();
}

void Window::setSize(int width, int height) {
    SDL_SetWindowSize(sdl(window_), std::clamp(width, 1, 16384), std::clamp(height, 1, 16384));
    sizeWatch_ = kSizeWatchFrames;
    refreshDrawableSize();
}

ScreenRect Window::bounds() const {
    ScreenRect r;
    SDL_GetWindowPosition(sdl(window_), &r.x, &r.y);
    SDL_GetWindowSize(sdl(window_), &r.width, &r.height);
    return r;
}

void Window::setPosition(int x, int y) { SDL_SetWindowPosition(sdl(window_), x, y); }

void Window::show() {
    SDL_ShowWindow(sdl(window_));
    refreshDrawableSize();
}

void Window::startShowing() {
    if (SDL_GetWindowFlags(sdl(window_)) & SDL_WINDOW_HIDDEN) x11::mapWithoutWaiting(sdl(window_));
}

std::optional<ScreenRect> Window::usableArea() const {
    const int display = SDL_GetWindowDisplayIndex(sdl(window_));
    SDL_Rect r;
    if (display < 0 || SDL_GetDisplayUsableBounds(display, &r) != 0 || r.w <= 0 || r.h <= 0) return std::nullopt;
    return ScreenRect{r.x, r.y, r.w, r.h};
}

std::vector<ScreenRect> Window::usableAreas() const {
    std::vector<ScreenRect> out;
    for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
        SDL_Rect r;
        if (SDL_GetDisplayUsableBounds(i, &r) == 0 && r.w > 0 && r.h > 0) out.push_back({r.x, r.y, r.w, r.h});
    }
    return out;
}

std::optional<FrameBorders> Window::borders() const {
    FrameBorders b;
    if (SDL_GetWindowBordersSize(sdl(window_), &b.top, &b.left, &b.bottom, &b.right) != 0) return std::nullopt;
    return b;
}

void Window::setIcon(const std::vector<std::uint32_t>& pixels, int width, int height) {
    if (width <= 0 || height <= 0 || pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return;
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(pixels.data()), width, height, 32,
                                                           width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!icon) {
        Log::warning(std::string("Cannot make the window icon: ") + SDL_GetError());
        return;
    }
    SDL_SetWindowIcon(sdl(window_), icon);
    SDL_FreeSurface(icon);
}

void Window::makeCurrent() { SDL_GL_MakeCurrent(sdl(window_), static_cast<SDL_GLContext>(context_)); }

void Window::setTitle(const std::string& title) { SDL_SetWindowTitle(sdl(window_), title.c_str()); }

}  // namespace engine
