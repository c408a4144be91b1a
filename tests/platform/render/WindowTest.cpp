// The window: pointer events in drawable pixels from the bottom-left, quitting, frame
// pacing from the display settings, and a window too small to draw into.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <thread>

#include "support/RenderFixture.h"
#include "platform/device/Display.h"
#include "platform/engine/Input.h"
#include "platform/engine/Scene.h"
#include "platform/render/FrameBuilder.h"  // with Window.h: one ScreenRect between them
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"

using namespace engine;
using rendertest::Gpu;

namespace {

// The tests share one window from the render fixture, so its state carries over from one to the
// next.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Gpu::get().window) GTEST_SKIP() << "no window available";
        window = Gpu::get().window.get();
        // Events left in SDL's queue by earlier tests go into a throwaway Input, or they would be
        // counted among this test's own.
        Input drain;
        window->pollEvents(drain);
    }
    void TearDown() override {
        // Some tests create further windows, which take over the current context. The shared one
        // is put back for whatever runs next; window is null if SetUp skipped.
        if (window) window->makeCurrent();
    }
    // Takes a copy because SDL wants a pointer it may write to. SDL copies the event into its
    // queue, so the caller can reuse its own at once.
    static void push(SDL_Event e) { SDL_PushEvent(&e); }
    Window* window = nullptr;
};

TEST_F(WindowTest, MouseAndFirstTouchReachInputFromTheBottomLeft) {
    const int w = window->drawableWidth(), h = window->drawableHeight();
    ASSERT_GT(w, 1);
    Input input;
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 10;
    e.button.y = 20;
    push(e);
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 30;
    e.motion.y = 40;
    push(e);
    // pollEvents gathers what SDL has queued and beginFrame makes it this frame's input, so both
    // calls are needed, in this order, before the checks.
    window->pollEvents(input);
    input.beginFrame();
    EXPECT_TRUE(input.getMouseButtonDown(0));
    ASSERT_EQ(input.frameEvents().size(), 2u);
    // SDL reports the mouse in window units, 540 x 960 here, from the top left. They are scaled to
    // drawable pixels and y is turned over: with a drawable of the same size, y 20 becomes 940.
    EXPECT_NEAR(input.frameEvents()[0].position.x, 10.0f * w / 540, 0.5f);
    EXPECT_NEAR(input.frameEvents()[0].position.y, h - 20.0f * h / 960, 0.5f);
    EXPECT_NEAR(input.mousePosition().y, h - 40.0f * h / 960, 0.5f);
    EXPECT_EQ(input.screenWidth(), w);
    EXPECT_EQ(input.screenHeight(), h);

    // A touch while the mouse is held is not a second pointer.
    SDL_Event f{};
    f.type = SDL_FINGERDOWN;
    f.tfinger.fingerId = 7;
    f.tfinger.x = 0.5f;
    f.tfinger.y = 0.5f;
    push(f);
    // SDL_Event is a union, so clearing it removes what the motion event left in the bytes that
    // the button event shares.
    e = {};
    e.type = SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 30;
    e.button.y = 40;
    push(e);
    window->pollEvents(input);
    input.beginFrame();
    // Just the release of the mouse arrives; the finger that came down meanwhile has left no
    // event.
    ASSERT_EQ(input.frameEvents().size(), 1u);
    EXPECT_TRUE(input.getMouseButtonUp(0));

    // The first touch drives the pointer; a second finger does not.
    f.tfinger.fingerId = 1;
    f.tfinger.x = 0.25f;
    f.tfinger.y = 0.75f;
    push(f);
    f.tfinger.fingerId = 2;
    push(f);
    f.type = SDL_FINGERUP;
    f.tfinger.fingerId = 2;
    push(f);
    window->pollEvents(input);
    input.beginFrame();
    ASSERT_EQ(input.frameEvents().size(), 1u);
    EXPECT_NEAR(input.mousePosition().x, 0.25f * w, 0.5f);
    // Touch positions run from 0 to 1 from the top left, so y 0.75 is a quarter of the height from
    // the bottom.
    EXPECT_NEAR(input.mousePosition().y, 0.25f * h, 0.5f);
    // Lifting the second finger must not release the pointer that the first one holds.
    EXPECT_TRUE(input.getMouseButton(0));
    f.tfinger.fingerId = 1;
    push(f);
    window->pollEvents(input);
    input.beginFrame();
    EXPECT_TRUE(input.getMouseButtonUp(0));
}

TEST_F(WindowTest, QuitEventRequestsQuit) {
    ASSERT_FALSE(window->quitRequested());
    Input input;
    SDL_Event e{};
    e.type = SDL_QUIT;
    push(e);
    // The request travels through the event queue, so polling is what must set the window's quit
    // flag.
    window->pollEvents(input);
    EXPECT_TRUE(window->quitRequested());
}

TEST_F(WindowTest, SwapIntervalFollowsTheDisplaySettings) {
    // The display settings are static and not tied to this window. present() is what applies them,
    // so the interval is checked after it.
    Display::setVSyncCount(0);
    Display::setTargetFrameRate(-1);
    window->present();
    EXPECT_EQ(window->appliedSwapInterval(), 0);
    window->present();
    EXPECT_GE(window->frameSeconds(), 0.0f);
    Display::setVSyncCount(1);
    window->present();
    EXPECT_EQ(window->appliedSwapInterval(), 1);
    // Put back so that later tests are not slowed to the display's refresh rate.
    Display::setVSyncCount(0);
}

TEST_F(WindowTest, EveryPresentedFrameReachesTheScreen) {
    Display::setVSyncCount(0);
    Display::setTargetFrameRate(-1);
    ASSERT_TRUE(window->canDraw());
    Scene scene;
    // The counter belongs to the shared window and includes earlier tests, so the checks look at
    // the increase.
    const std::uint64_t before = window->framesShown();
    for (int i = 0; i < 6; ++i) {
        scene.frame(1.0f / 60);
        Gpu::get().renderer->render(scene, window->drawableWidth(), window->drawableHeight());
        window->present();
    }
    if (window->presentsOnItsOwnThread()) {
        // present() hands the frame over and returns once the older picture has been
        // shown: at most the last frame is still on its way.
        EXPECT_GE(window->framesShown(), before + 5);
    } else {
        EXPECT_EQ(window->framesShown(), before + 6);
    }
    // Neither way of presenting may count a frame twice, so six presents add at most six.
    EXPECT_LE(window->framesShown(), before + 6);
}

// Minimised or hidden, the window is out of sight: waitInBackground sleeps in the event
// queue until it is back (or the player quits), and the time away is no frame's time.
TEST_F(WindowTest, OutOfSightItWaitsUntilShownAndTheTimeAwayIsNoFramesTime) {
    Display::setVSyncCount(0);
    Display::setTargetFrameRate(-1);
    // A window of its own, so that the minimise and quit events do not change the state of the
    // shared one.
    auto shown = Window::create({});
    ASSERT_TRUE(shown);
    // Creating the window made its context current, which is how SDL's id for it is found. The
    // made-up events need that id to reach this window.
    const Uint32 id = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    auto send = [id](Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        e.window.windowID = id;
        SDL_PushEvent(&e);
    };
    Input input;
    shown->pollEvents(input);
    ASSERT_FALSE(shown->inBackground());
    EXPECT_FALSE(shown->waitInBackground(input));  // in sight: no wait
    // Presenting once marks the start of the interval that the next present() measures.
    shown->present();

    struct Case {
        const char* what;
        Uint8 away, back;
    };
    for (const Case& c : {Case{"minimised and restored", SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED},
                          Case{"hidden and shown", SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN}}) {
        send(c.away);
        shown->pollEvents(input);
        EXPECT_TRUE(shown->inBackground()) << c.what;
        // The main thread is about to block in waitInBackground, so the event that ends the wait
        // has to come from another thread. SDL allows pushing events from there.
        std::thread later([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            send(c.back);
        });
        EXPECT_TRUE(shown->waitInBackground(input)) << c.what;
        later.join();
        EXPECT_FALSE(shown->inBackground()) << c.what;
        EXPECT_FALSE(shown->quitRequested()) << c.what;
        shown->present();
        // The window was away for about 0.3 s, so a frame time below 0.2 shows that the wait was
        // left out.
        EXPECT_LT(shown->frameSeconds(), 0.2f) << c.what;
    }

    // Quitting ends the wait too.
    send(SDL_WINDOWEVENT_MINIMIZED);
    shown->pollEvents(input);
    std::thread later([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        SDL_Event e{};
        e.type = SDL_QUIT;
        SDL_PushEvent(&e);
    });
    // No restoring event is sent this time; the quit alone has to wake the wait.
    EXPECT_TRUE(shown->waitInBackground(input));
    later.join();
    EXPECT_TRUE(shown->quitRequested());
}

TEST_F(WindowTest, ATinyWindowKeepsRunningWithoutDrawing) {
    WindowOptions o;
    o.width = 1;
    o.height = 1;
    o.hidden = true;
    auto tiny = Window::create(o);
    ASSERT_TRUE(tiny);
    EXPECT_FALSE(tiny->canDraw());
    Scene scene;
    Input& input = scene.input();
    for (int i = 0; i < 3; ++i) {
        tiny->pollEvents(input);
        scene.frame(1.0f / 60);
        if (tiny->canDraw()) Gpu::get().renderer->render(scene, tiny->drawableWidth(), tiny->drawableHeight());
        // Called without asking canDraw(), because the renderer itself must also put up with a
        // target this small.
        Gpu::get().renderer->render(scene, tiny->drawableWidth(), tiny->drawableHeight());
        tiny->present();
    }
    EXPECT_FALSE(tiny->quitRequested());
    tiny->setSize(0, 0);  // clamped to 1 x 1
    EXPECT_FALSE(tiny->canDraw());
}

}  // namespace
