/*
 * Shows frames through two shared-memory XImages on a private X connection. open() checks the
 * display and visual and tries out a tiny pair of images; after that the caller repeats image(),
 * fill, show(). show() marks the current image as held by the server and switches to the other
 * one, and image() blocks until the completion event for its image has been read. A new size
 * rebuilds both images. Without GP_HAVE_XSHM, open() returns null.
 */
#include "platform/render/ShmScreen.h"

#include <SDL.h>
#include <SDL_syswm.h>

#ifdef GP_HAVE_XSHM
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#endif

#include <array>
#include <cstring>
#include <string>

namespace engine {

#ifdef GP_HAVE_XSHM

namespace {

// Set while a segment is attached: the server refuses shared memory it cannot reach
// with an error that Xlib's own handler would end the process on.
bool attachFailed = false;
// Returning instead of exiting lets makeImages() report the refusal as an ordinary false.
int noteAttachError(Display*, XErrorEvent*) {
    attachFailed = true;
    return 0;
}

}  // namespace

struct ShmScreen::Impl {
    struct Image {
        XImage* image = nullptr;
        XShmSegmentInfo segment{};
        bool attached = false;
        bool withServer = false;  // put, completion not seen yet
    };

    Display* display = nullptr;
    ::Window window = 0;
    Visual* visual = nullptr;
    int depth = 0;
    GC gc = nullptr;
    int completionEvent = 0;
    std::array<Image, 2> images{};
    int current = 0;
    int w = 0, h = 0;

    // The images and the GC belong to the connection, so it is closed last.
    ~Impl() {
        freeImages();
        if (gc) XFreeGC(display, gc);
        if (display) XCloseDisplay(display);
    }

    // Reads events until the server says it is done with image i.
    void waitFor(Image& img) {
        // Completions arrive for either image, so each one is matched by segment and clears the
        // flag of its owner. Skipping the other image's event would lose it, and a later wait for
        // that image would never end. Events of other types are thrown away.
        while (img.withServer) {
            XEvent e;
            XNextEvent(display, &e);
            if (e.type != completionEvent) continue;
            const auto& done = reinterpret_cast<const XShmCompletionEvent&>(e);
            for (Image& other : images)
                if (other.image && done.shmseg == other.segment.shmseg) other.withServer = false;
        }
    }

    void freeImages() {
        for (Image& img : images) {
            // The server may still be reading the pixels, so the segment must not be let go before
            // its completion has come in.
            waitFor(img);
            if (img.attached) XShmDetach(display, &img.segment);
            if (img.image) XDestroyImage(img.image);  // the XImage only; its data is the segment
            if (img.segment.shmaddr) shmdt(img.segment.shmaddr);
            img = {};
        }
        if (display) XSync(display, False);
        w = h = 0;
    }

    bool makeImages(int width, int height) {
        freeImages();
        for (Image& img : images) {
            img.image = XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &img.segment,
                                        static_cast<unsigned>(width), static_cast<unsigned>(height));
            // A depth of 24 does not promise 4 bytes a pixel, so the storage size is checked as
            // well. A false from here on leaves half-made images behind; image() or the destructor
            // frees them.
            if (!img.image || img.image->bits_per_pixel != 32) return false;
            const std::size_t bytes = static_cast<std::size_t>(img.image->bytes_per_line) * static_cast<std::size_t>(height);
            img.segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
            if (img.segment.shmid < 0) return false;
            void* at = shmat(img.segment.shmid, nullptr, 0);
            if (at == reinterpret_cast<void*>(-1)) {
                shmctl(img.segment.shmid, IPC_RMID, nullptr);
                return false;
            }
            img.segment.shmaddr = img.image->data = static_cast<char*>(at);
            img.segment.readOnly = False;
            // Flushes out errors of earlier requests first, so that they reach the usual handler
            // and are not taken for a failed attach.
            XSync(display, False);
            attachFailed = false;
            auto previous = XSetErrorHandler(noteAttachError);
            const bool sent = XShmAttach(display, &img.segment);
            // X errors arrive late: only after this round trip is attachFailed final, and only
            // then may the old handler come back.
            XSync(display, False);
            XSetErrorHandler(previous);
            // Marked for removal now: it goes when both sides have let go, even if we crash.
            shmctl(img.segment.shmid, IPC_RMID, nullptr);
            // Tested after the removal mark, so a segment the server refused does not outlive the
            // process either.
            if (!sent || attachFailed) return false;
            img.attached = true;
        }
        w = width;
        h = height;
        return true;
    }
};

std::unique_ptr<ShmScreen> ShmScreen::open(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL reads this version to know the layout of the struct, so it has to be filled in before
    // the call.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    const char* name = XDisplayString(info.info.x11.display);
    // Shared memory only reaches a server on this machine: ":N" or "unix:N".
    if (!name || !(name[0] == ':' || std::strncmp(name, "unix:", 5) == 0)) return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->display = XOpenDisplay(name);
    if (!impl->display || !XShmQueryExtension(impl->display)) return nullptr;
    impl->window = info.info.x11.window;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(impl->display, impl->window, &attributes) || !attributes.visual) return nullptr;
    const Visual* v = attributes.visual;
    // These masks with the low byte first put B, G, R, X in memory: pure red, 0xff0000, is stored
    // as 00 00 ff 00.
    if (v->red_mask != 0xff0000 || v->green_mask != 0xff00 || v->blue_mask != 0xff ||
        ImageByteOrder(impl->display) != LSBFirst || (attributes.depth != 24 && attributes.depth != 32))
        return nullptr;
    impl->visual = attributes.visual;
    impl->depth = attributes.depth;
    impl->gc = XCreateGC(impl->display, impl->window, 0, nullptr);
    impl->completionEvent = XShmGetEventBase(impl->display) + ShmCompletion;
    // Runs the whole attach once, so a server that refuses shared memory is found out here and not
    // at the first frame.
    if (!impl->makeImages(2, 2)) return nullptr;
    return std::unique_ptr<ShmScreen>(new ShmScreen(std::move(impl)));
}

std::uint8_t* ShmScreen::image(int w, int h, int& stride) {
    Impl& m = *impl_;
    // makeImages() sets w and h only on success, so after a failure the next call with a real size
    // tries again.
    if ((w != m.w || h != m.h) && !m.makeImages(w, h)) {
        m.freeImages();
        return nullptr;
    }
    Impl::Image& img = m.images[static_cast<std::size_t>(m.current)];
    m.waitFor(img);
    stride = img.image->bytes_per_line;
    return reinterpret_cast<std::uint8_t*>(img.image->data);
}

void ShmScreen::show() {
    Impl& m = *impl_;
    Impl::Image& img = m.images[static_cast<std::size_t>(m.current)];
    if (!img.image) return;
    XShmPutImage(m.display, m.window, m.gc, img.image, 0, 0, 0, 0, static_cast<unsigned>(m.w),
                 static_cast<unsigned>(m.h), True);
    // Sends the request now; otherwise it could sit in Xlib's buffer until a later call.
    XFlush(m.display);
    img.withServer = true;
    m.current = 1 - m.current;
}

#else

struct ShmScreen::Impl {};
std::unique_ptr<ShmScreen> ShmScreen::open(SDL_Window*) { return nullptr; }
std::uint8_t* ShmScreen::image(int, int, int&) { return nullptr; }
void ShmScreen::show() {}

#endif

ShmScreen::ShmScreen(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
ShmScreen::~ShmScreen() = default;

}  // namespace engine
