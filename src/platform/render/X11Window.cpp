#include "platform/render/X11Window.h"

#include <SDL.h>
#include <SDL_syswm.h>

#ifdef GP_HAVE_XSHM
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace engine::x11 {

#ifdef GP_HAVE_XSHM

namespace {

bool handles(SDL_Window* window, ::Display*& display, ::Window& handle) {
    if (!window) return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    display = info.info.x11.display;
    handle = info.info.x11.window;
    return display && handle;
}

// A window named by a property may be gone: its error must not reach Xlib's own handler,
// which ends the process.
bool askFailed = false;
int noteError(::Display*, XErrorEvent*) {
    askFailed = true;
    return 0;
}

// The window a property names (one 32-bit window id), or 0.
::Window windowProperty(::Display* display, ::Window of, Atom property) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    ::Window named = 0;
    if (XGetWindowProperty(display, of, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
            Success &&
        data && type == XA_WINDOW && format == 32 && count == 1)
        named = static_cast<::Window>(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return named;
}

}  // namespace

std::optional<Size> windowSize(SDL_Window* window) {
    ::Display* display = nullptr;
    ::Window handle = 0;
    if (!handles(window, display, handle)) return std::nullopt;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, handle, &attributes)) return std::nullopt;
    return Size{attributes.width, attributes.height};
}

bool windowManagerRuns(SDL_Window* window) {
    ::Display* display = nullptr;
    ::Window handle = 0;
    if (!handles(window, display, handle)) return false;
    // A running manager names a window of its own on the root window, and that window
    // names itself again (a manager that died leaves the first behind, not the second).
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, handle, &attributes)) return false;
    XSync(display, False);
    askFailed = false;
    auto* previous = XSetErrorHandler(noteError);
    const ::Window own = windowProperty(display, attributes.root, check);
    const bool runs = own != 0 && windowProperty(display, own, check) == own;
    XSync(display, False);
    XSetErrorHandler(previous);
    return runs && !askFailed;
}

bool mapWithoutWaiting(SDL_Window* window) {
    ::Display* display = nullptr;
    ::Window handle = 0;
    if (!handles(window, display, handle)) return false;
    XMapRaised(display, handle);
    XFlush(display);
    return true;
}

#else

std::optional<Size> windowSize(SDL_Window*) { return std::nullopt; }
bool windowManagerRuns(SDL_Window*) { return false; }
bool mapWithoutWaiting(SDL_Window*) { return false; }

#endif

}  // namespace engine::x11
