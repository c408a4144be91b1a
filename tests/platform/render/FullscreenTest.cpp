// Full screen on an X server of the test's own, with no window manager and with one that
// refuses every change of size: after each change (F11 on, F11 off, a resize) the drawable
// size, which the layout follows, is the size the window really has, and F11 turns full
// screen on and off again.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "platform/engine/Input.h"
#include "platform/render/Window.h"
#include "support/XServer.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define GP_LEAK_CHECKS 1
#endif

#ifdef GP_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

constexpr int kScreenW = 1366, kScreenH = 768;

// A window manager that maps windows and refuses everything else: no change of size
// or place, no full screen.
class RefusingManager {
public:
    bool start(const std::string& display) {
        d_ = XOpenDisplay(display.c_str());
        if (!d_) return false;
        const ::Window root = DefaultRootWindow(d_);
        const ::Window own = XCreateSimpleWindow(d_, root, 0, 0, 1, 1, 0, 0, 0);
        const Atom check = XInternAtom(d_, "_NET_SUPPORTING_WM_CHECK", False);
        XChangeProperty(d_, root, check, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&own), 1);
        XChangeProperty(d_, own, check, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&own), 1);
        const Atom supported = XInternAtom(d_, "_NET_SUPPORTED", False);
        Atom states[] = {XInternAtom(d_, "_NET_WM_STATE", False), XInternAtom(d_, "_NET_WM_STATE_FULLSCREEN", False)};
        XChangeProperty(d_, root, supported, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(states), 2);
        XSelectInput(d_, root, SubstructureRedirectMask | SubstructureNotifyMask);
        XSync(d_, False);
        thread_ = std::thread([this] { run(); });
        return true;
    }
    ~RefusingManager() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (d_) XCloseDisplay(d_);
    }

private:
    void run() {
        while (!stop_) {
            while (XPending(d_)) {
                XEvent e;
                XNextEvent(d_, &e);
                if (e.type == MapRequest) {
                    XMapWindow(d_, e.xmaprequest.window);
                } else if (e.type == ConfigureRequest) {
                    // Refused, as ICCCM has it: the client hears where it stays.
                    XWindowAttributes a;
                    if (!XGetWindowAttributes(d_, e.xconfigurerequest.window, &a)) continue;
                    XEvent notify{};
                    notify.xconfigure.type = ConfigureNotify;
                    notify.xconfigure.event = notify.xconfigure.window = e.xconfigurerequest.window;
                    notify.xconfigure.x = a.x;
                    notify.xconfigure.y = a.y;
                    notify.xconfigure.width = a.width;
                    notify.xconfigure.height = a.height;
                    XSendEvent(d_, e.xconfigurerequest.window, False, StructureNotifyMask, &notify);
                }
            }
            XFlush(d_);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    Display* d_ = nullptr;
    std::thread thread_;
    std::atomic<bool> stop_{false};
};

class FullscreenTest : public ::testing::Test {
protected:
    void SetUp() override {
#ifdef GP_LEAK_CHECKS
        // SDL's X11 driver keeps a D-Bus connection (for input methods) and a little of
        // its own past SDL_Quit: the libraries' memory, not the window's.
        __lsan_disable();
#endif
        if (!testsupport::XServer::installed()) GTEST_SKIP() << "no X server to start (Xvfb)";
        if (const std::string why = server.start(); !why.empty()) GTEST_SKIP() << why;
        setenv("DISPLAY", server.display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        own = XOpenDisplay(server.display().c_str());
        ASSERT_TRUE(own);
    }
    void TearDown() override {
        window.reset();
        SDL_Quit();  // the X11 video driver's own connections (its D-Bus one) go with it
        if (own) XCloseDisplay(own);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
#ifdef GP_LEAK_CHECKS
        __lsan_enable();
#endif
    }
    void open() {
        engine::WindowOptions options;
        options.width = 432;
        options.height = 768;
        std::string error;
        window = engine::Window::create(options, &error);
        ASSERT_TRUE(window) << error;
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(SDL_GL_GetCurrentWindow(), &info));
        handle = info.info.x11.window;
        settle();
    }
    // A few frames' worth of events and presents, as the game loop runs them.
    void settle() {
        for (int i = 0; i < 30; ++i) {
            window->pollEvents(input);
            window->present();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    void pressF11() {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_F11;
        SDL_PushEvent(&e);
        settle();
    }
    // The window's size as the X server has it.
    std::pair<int, int> real() {
        XWindowAttributes a;
        if (!XGetWindowAttributes(own, handle, &a)) return {0, 0};
        return {a.width, a.height};
    }
    void expectLayoutOnTheRealSize(const char* when) {
        const auto [w, h] = real();
        EXPECT_EQ(window->drawableWidth(), w) << when;
        EXPECT_EQ(window->drawableHeight(), h) << when;
        EXPECT_EQ(input.screenWidth(), w) << when << ": the layout follows it";
        EXPECT_EQ(input.screenHeight(), h) << when;
    }

    testsupport::XServer server{std::to_string(kScreenW) + "x" + std::to_string(kScreenH) + "x24"};
    Display* own = nullptr;
    std::unique_ptr<engine::Window> window;
    ::Window handle = 0;
    engine::Input input;
};

}  // namespace

TEST_F(FullscreenTest, WithoutAWindowManagerTheWindowCoversTheDisplayAndComesBack) {
    open();
    EXPECT_EQ(real(), std::make_pair(432, 768));
    expectLayoutOnTheRealSize("at the start");

    pressF11();
    EXPECT_TRUE(window->fullscreen());
    EXPECT_EQ(real(), std::make_pair(kScreenW, kScreenH));
    expectLayoutOnTheRealSize("full screen");

    pressF11();
    EXPECT_FALSE(window->fullscreen());
    EXPECT_EQ(real(), std::make_pair(432, 768));
    expectLayoutOnTheRealSize("back");

    window->setSize(600, 800);
    settle();
    EXPECT_EQ(real(), std::make_pair(600, 800));
    expectLayoutOnTheRealSize("resized");
}

TEST_F(FullscreenTest, AWindowManagerThatRefusesKeepsTheLayoutOnTheRealSize) {
    RefusingManager manager;
    ASSERT_TRUE(manager.start(server.display()));
    open();
    const auto start = real();
    EXPECT_EQ(start, std::make_pair(432, 768));
    expectLayoutOnTheRealSize("at the start");

    pressF11();
    EXPECT_TRUE(window->fullscreen()) << "asked for";
    EXPECT_EQ(real(), start) << "and refused";
    expectLayoutOnTheRealSize("full screen refused");

    pressF11();
    EXPECT_FALSE(window->fullscreen());
    expectLayoutOnTheRealSize("back");

    window->setSize(600, 800);
    settle();
    EXPECT_EQ(real(), start);
    expectLayoutOnTheRealSize("resize refused");
}

#else

TEST(FullscreenTest, NeedsTheXLibraries) { GTEST_SKIP() << "built without the X libraries"; }

#endif
