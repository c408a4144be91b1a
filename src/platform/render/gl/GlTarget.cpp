/*
 * Drawing goes into a multisampled framebuffer, and reading first blits its colour into a
 * single-sampled one, because glReadPixels cannot read multisampled storage. ensure has to succeed
 * before bind or readBack, and readBack expects the same w and h. Both ensure, when it builds, and
 * readBack change the framebuffer binding, so bind comes again before the next draw.
 */
#include "platform/render/gl/GlTarget.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/engine/Log.h"

namespace engine::gl {

bool OffscreenTarget::ensure(int w, int h) {
    if (fbo_ && w_ == w && h_ == h) return true;
    destroy();
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // A driver that offers only 2 samples gets 2; asking for more than its maximum is a GL error.
    GLsizei samples = std::min<GLint>(4, maxSamples);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glGenRenderbuffers(1, &color_);
    glBindRenderbuffer(GL_RENDERBUFFER, color_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glGenFramebuffers(1, &resolveFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
    glGenRenderbuffers(1, &resolveColor_);
    glBindRenderbuffer(GL_RENDERBUFFER, resolveColor_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColor_);
    ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    w_ = w;
    h_ = h;
    if (!ok) {
        // The zeroed size makes the next ensure miss its early return and try again; fbo_ stays
        // set, so destroy still frees the half-made objects.
        w_ = h_ = 0;
        Log::error("Cannot make an offscreen picture of " + std::to_string(w) + " x " + std::to_string(h));
    }
    return ok;
}

void OffscreenTarget::readBack(int w, int h, std::vector<unsigned char>& rgba) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
    // Resolving samples needs source and destination rectangles of the same size, so no scaling
    // can happen here.
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo_);
    rgba.resize(static_cast<std::size_t>(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GL reads from the bottom row up; pictures go from the top.
    const std::size_t row = static_cast<std::size_t>(w) * 4;
    std::vector<unsigned char> swap(row);
    // With h = 5, rows 0 and 4 then 1 and 3 change places, and the middle row stays.
    for (int y = 0; y < h / 2; ++y) {
        unsigned char* a = rgba.data() + y * row;
        unsigned char* b = rgba.data() + (h - 1 - y) * row;
        std::memcpy(swap.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, swap.data(), row);
    }
    // Blending can leave alpha below 255 in the target, which would make the saved picture
    // see-through.
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
}

void OffscreenTarget::destroy() {
    // fbo_ is generated first, so zero means there is nothing to free, and a second call does
    // nothing.
    if (!fbo_) return;
    glDeleteFramebuffers(1, &fbo_);
    glDeleteFramebuffers(1, &resolveFbo_);
    GLuint rbs[] = {color_, depth_, resolveColor_};
    glDeleteRenderbuffers(3, rbs);
    fbo_ = resolveFbo_ = color_ = depth_ = resolveColor_ = 0;
    w_ = h_ = 0;
}

}  // namespace engine::gl
