#include "platform/render/WindowPresenter.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>

#include "platform/engine/Log.h"

namespace engine {

std::unique_ptr<WindowPresenter> WindowPresenter::start(SDL_Window* window, void* gameContext, std::string& error) {
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
    SDL_GLContext own = SDL_GL_CreateContext(window);
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    SDL_GL_MakeCurrent(window, static_cast<SDL_GLContext>(gameContext));
    if (!own) {
        error = SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<WindowPresenter> p(new WindowPresenter(window, own));
    // The shared image takes rows from the top: the driver must read them that way.
    if (epoxy_has_gl_extension("GL_MESA_pack_invert")) p->screen_ = ShmScreen::open(window);
    Log::info(p->screen_ ? "Frames are shown from their own thread, through shared memory"
                          : "Frames are shown from their own thread, through buffer swaps");
    p->thread_ = std::thread([raw = p.get()] { raw->run(); });
    return p;
}

WindowPresenter::~WindowPresenter() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(own_));
    for (Slot& s : slots_) {
        if (s.fence) glDeleteSync(s.fence);
        if (s.fbo) glDeleteFramebuffers(1, &s.fbo);
        if (s.texture) glDeleteTextures(1, &s.texture);
    }
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void WindowPresenter::beginFrame(int w, int h) {
    if (drawing_ < 0) drawing_ = takeSlot();
    resize(slots_[drawing_], w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, slots_[drawing_].fbo);
}

// The older picture, once the presenting thread is done with it. The display may take
// no picture for a while: an X server that is busy, or grabbed by another client (a
// window manager holds it through some of its work, such as a resize, for as long as
// it takes to be scheduled on a loaded machine). The game must not stand still with
// it: when the older picture is not free within a paced show's time, the game takes
// back the newer one the thread has not started on, so that frame is never shown and
// the next one replaces it; while the display stays stuck, it does so at once.
int WindowPresenter::takeSlot() {
    const int next = (lastHanded_ + 1) % kSlots;
    std::unique_lock<std::mutex> lock(mutex_);
    auto free = [&] { return slots_[next].state == State::Free; };
    const auto patience = stalled_ ? std::chrono::milliseconds(0)
                                   : std::chrono::milliseconds(40 + 17 * std::max(swapInterval_, 0));
    if (changed_.wait_for(lock, patience, free)) {
        stalled_ = false;
        return next;
    }
    const auto waiting = std::find(ready_.begin(), ready_.end(), lastHanded_);
    if (waiting == ready_.end()) {
        // The thread holds the newer picture, so the older one comes free soon.
        changed_.wait(lock, free);
        return next;
    }
    ready_.erase(waiting);
    Slot& back = slots_[lastHanded_];
    back.state = State::Free;
    if (!stalled_) Log::info("The display takes no pictures for now: frames go on without being shown");
    stalled_ = true;
    ++dropped_;
    lock.unlock();
    if (back.fence) glDeleteSync(back.fence);
    back.fence = nullptr;
    return lastHanded_;
}

void WindowPresenter::endFrame(int swapInterval) {
    if (drawing_ < 0) return;
    Slot& s = slots_[drawing_];
    s.fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        s.state = State::Ready;
        ready_.push_back(drawing_);
        swapInterval_ = swapInterval;
    }
    changed_.notify_all();
    lastHanded_ = drawing_;
    drawing_ = -1;
}

void WindowPresenter::resize(Slot& s, int w, int h) {
    if (s.texture && s.w == w && s.h == h && depthW_ == w && depthH_ == h) return;
    if (!s.texture) {
        glGenTextures(1, &s.texture);
        glGenFramebuffers(1, &s.fbo);
    }
    if (!depth_) glGenRenderbuffers(1, &depth_);
    if (s.w != w || s.h != h) {
        GLint previous = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
        glBindTexture(GL_TEXTURE_2D, s.texture);
        // Stored as the display stores a pixel (B, G, R, A bytes): read out as is.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
        s.w = w;
        s.h = h;
    }
    if (depthW_ != w || depthH_ != h) {
        // The other picture's frame may still be filled with the old depth buffer:
        // the driver keeps that one until it is done.
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        depthW_ = w;
        depthH_ = h;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, s.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s.texture, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    // A picture shown before the game has drawn into it is black, not leftovers.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void WindowPresenter::show(GLuint readFbo, const Slot& s, int& interval, int wanted) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo);
    int stride = 0;
    std::uint8_t* pixels = screen_ ? screen_->image(s.w, s.h, stride) : nullptr;
    if (pixels) {
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glPixelStorei(GL_PACK_ROW_LENGTH, stride / 4);
        glPixelStorei(GL_PACK_INVERT_MESA, GL_TRUE);
        glReadPixels(0, 0, s.w, s.h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
        release();
        screen_->show();
        return;
    }
    if (wanted != interval) {
        interval = wanted;
        if (SDL_GL_SetSwapInterval(interval) != 0 && interval > 1) SDL_GL_SetSwapInterval(1);
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, s.w, s.h, 0, 0, s.w, s.h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // The swap waits until the copy is done: the picture is free after it.
    SDL_GL_SwapWindow(window_);
    release();
}

void WindowPresenter::release() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        slots_[showing_].state = State::Free;
        shown_.fetch_add(1, std::memory_order_relaxed);
    }
    changed_.notify_all();
}

void WindowPresenter::run() {
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(own_));
    std::array<GLuint, kSlots> readFbo{};
    std::array<GLuint, kSlots> attached{};
    glGenFramebuffers(kSlots, readFbo.data());
    int interval = -100;
    while (true) {
        Slot s;
        int wanted = 0;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [&] { return stop_ || !ready_.empty(); });
            if (ready_.empty()) break;
            showing_ = ready_.front();
            ready_.pop_front();
            s = slots_[showing_];
            slots_[showing_].fence = nullptr;
            wanted = swapInterval_;
        }
        if (s.fence) {
            // Bounded, so a lost context or a stuck driver cannot hang the window.
            glClientWaitSync(s.fence, GL_SYNC_FLUSH_COMMANDS_BIT, 2'000'000'000);
            glDeleteSync(s.fence);
        }
        const auto i = static_cast<std::size_t>(showing_);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo[i]);
        if (attached[i] != s.texture) {
            glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s.texture, 0);
            attached[i] = s.texture;
        }
        show(readFbo[i], s, interval, wanted);
    }
    glDeleteFramebuffers(kSlots, readFbo.data());
    screen_.reset();
    SDL_GL_MakeCurrent(window_, nullptr);
    // SDL keeps the current context of each thread in storage of its own, freed by
    // itself only for the threads it started.
    SDL_TLSCleanup();
}

}  // namespace engine
