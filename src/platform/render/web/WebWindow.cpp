// The window of the browser build: the page's canvas, with a WebGL2 context made by
// SDL. The canvas fills the page (its size is set by the page's style sheet); it is drawn
// at the device's pixel ratio, capped at kMaxPixelRatio, since a phone's third pixel
// across costs frames and shows little. The browser paces the frames (the animation
// frame), so present() never waits; it shows the frame when the frame's callback ends.
// Full screen is the page's own request (F11 on the page, see web/page/page.js).
#include <SDL.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/device/AppInfo.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/render/Window.h"
#include "platform/render/web/WebGlDriver.h"

namespace engine {

// The desktop's presenting thread (WindowPresenter.cpp) has no place in a page.
class WindowPresenter {};

namespace {

SDL_Window* sdl(void* w) { return static_cast<SDL_Window*>(w); }

constexpr const char* kCanvas = "#canvas";
constexpr double kMaxPixelRatio = 2.0;

// clang-format off
EM_JS(char*, gpUnmaskedRenderer, (), {
    try {
        const gl = Module.canvas && Module.canvas.getContext("webgl2");
        const info = gl && gl.getExtension("WEBGL_debug_renderer_info");
        const name = info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : "";
        return allocateUTF8(name || "");
    } catch (e) {
        return allocateUTF8("");
    }
});
EM_JS(void, gpAskParallelShaderCompile, (), {
    try {
        if (Module.ctx) Module.ctx.getExtension("KHR_parallel_shader_compile");
    } catch (e) {
    }
});
// clang-format on

}  // namespace

std::string webGlDriverName() {
    char* name = gpUnmaskedRenderer();
    std::string out = name ? name : "";
    std::free(name);
    return out;
}

Window::Window() = default;

std::unique_ptr<Window> Window::create(const WindowOptions& options, std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<Window> {
        Log::error(why);
        if (error) *error = why;
        return nullptr;
    };
    // Keys reach the game only while the canvas has the focus, so the page's own
    // controls keep theirs.
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, kCanvas);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return fail(std::string("Cannot start the video system: ") + SDL_GetError());

    std::unique_ptr<Window> w(new Window());
    const std::string title = options.title.empty() ? appInfo().name : options.title;
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // Resizable: SDL follows the canvas's size in the page. The pixel ratio is applied
    // here (refreshDrawableSize), not by SDL, so that it can be capped.
    w->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                  std::max(options.width, 1), std::max(options.height, 1),
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    if (!w->window_) {
        std::string why = std::string("Cannot open the window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return fail(why);
    }
    // The canvas takes its size before it has a context: each later change of size
    // makes the browser build the drawing buffer anew, and waits for it.
    w->refreshDrawableSize();
    w->context_ = SDL_GL_CreateContext(sdl(w->window_));
    if (!w->context_) {
        std::string why = std::string("Cannot create a WebGL2 context: ") + SDL_GetError();
        SDL_DestroyWindow(sdl(w->window_));
        w->window_ = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return fail(why);
    }
    SDL_GL_MakeCurrent(sdl(w->window_), w->context_);
    // The one extension asked for: the browser may then compile the shaders on several
    // threads of its own, and the game does not wait for them until its first frame.
    gpAskParallelShaderCompile();
    w->swapInterval_ = 1;  // the animation frame
    w->lastPresent_ = SDL_GetPerformanceCounter();
    return w;
}

Window::~Window() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(sdl(window_));
    if (window_ || context_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void Window::refreshDrawableSize() {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
    const double ratio = std::clamp(emscripten_get_device_pixel_ratio(), 1.0, kMaxPixelRatio);
    const int wantW = std::max(1, static_cast<int>(std::lround(cssW * ratio)));
    const int wantH = std::max(1, static_cast<int>(std::lround(cssH * ratio)));
    int canvasW = 0, canvasH = 0;
    emscripten_get_canvas_element_size(kCanvas, &canvasW, &canvasH);
    // Its size in the page stays the style sheet's, so that it follows the page's shape.
    if (canvasW != wantW || canvasH != wantH) emscripten_set_canvas_element_size(kCanvas, wantW, wantH);
    drawableW_ = wantW;
    drawableH_ = wantH;
    // The pointer comes in the page's units, the window's size in SDL.
    windowW_ = std::max(1, static_cast<int>(std::lround(cssW)));
    windowH_ = std::max(1, static_cast<int>(std::lround(cssH)));
}

bool Window::canDraw() const { return !minimised_ && drawableW_ >= 2 && drawableH_ >= 2; }

void Window::pollEvents(Input& input) {
    refreshDrawableSize();
    // Page units to drawable pixels, for the mouse.
    const Vec2 scale(static_cast<float>(drawableW_) / static_cast<float>(windowW_),
                     static_cast<float>(drawableH_) / static_cast<float>(windowH_));
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (pointer_.handle(e, input, scale, Vec2(drawableW_, drawableH_))) continue;
        switch (e.type) {
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_HIDDEN: minimised_ = true; break;
                    case SDL_WINDOWEVENT_SHOWN: minimised_ = false; break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        // A drag must not stay held when the page loses the pointer.
                        pointer_.cancel(input);
                        break;
                    default: break;
                }
                break;
            default: break;
        }
    }
    input.setScreenSize(std::max(drawableW_, 1), std::max(drawableH_, 1));
}

void Window::applySwapInterval(int) {}
void Window::limitFrameRate(int) {}

// The browser shows what was drawn when the animation frame's callback returns; the next
// callback comes with the display's next frame. Nothing to wait for here.
void Window::present() {
    if (canDraw()) ++swaps_;
    const std::uint64_t now = SDL_GetPerformanceCounter();
    const double seconds = static_cast<double>(now - lastPresent_) / static_cast<double>(SDL_GetPerformanceFrequency());
    busySeconds_ = static_cast<float>(seconds);
    frameSeconds_ = static_cast<float>(seconds);
    lastPresent_ = now;
}

std::uint64_t Window::framesShown() const { return swaps_; }

void Window::setFullscreen(bool on) {
    // Only a press or a key may enter full screen in a page: asked now, done with the
    // next one if this is not one.
    if (on) {
        EmscriptenFullscreenStrategy strategy{};
        strategy.scaleMode = EMSCRIPTEN_FULLSCREEN_SCALE_STRETCH;
        strategy.canvasResolutionScaleMode = EMSCRIPTEN_FULLSCREEN_CANVAS_SCALE_NONE;
        strategy.filteringMode = EMSCRIPTEN_FULLSCREEN_FILTERING_DEFAULT;
        const EMSCRIPTEN_RESULT r = emscripten_request_fullscreen_strategy(kCanvas, 1, &strategy);
        fullscreen_ = r == EMSCRIPTEN_RESULT_SUCCESS || r == EMSCRIPTEN_RESULT_DEFERRED;
    } else {
        emscripten_exit_fullscreen();
        fullscreen_ = false;
    }
}

void Window::setSize(int, int) {}
ScreenRect Window::bounds() const { return {0, 0, windowW_, windowH_}; }
void Window::setPosition(int, int) {}
void Window::show() {}
std::optional<ScreenRect> Window::usableArea() const { return std::nullopt; }
std::vector<ScreenRect> Window::usableAreas() const { return {}; }
std::optional<FrameBorders> Window::borders() const { return std::nullopt; }
void Window::setIcon(const std::vector<std::uint32_t>&, int, int) {}
void Window::makeCurrent() { SDL_GL_MakeCurrent(sdl(window_), static_cast<SDL_GLContext>(context_)); }
void Window::setTitle(const std::string& title) { emscripten_set_window_title(title.c_str()); }

}  // namespace engine
