#pragma once
// The offscreen render target of screenshots and read-backs: a multisampled colour and
// depth buffer, resolved into a plain one for reading.
#include <epoxy/gl.h>

#include <vector>

namespace engine::gl {

class OffscreenTarget {
public:
    // Makes (or remakes) the buffers for w x h; false and one log line when the
    // driver cannot.
    bool ensure(int w, int h);
    // Binds the multisampled buffers for drawing.
    void bind() const { glBindFramebuffer(GL_FRAMEBUFFER, fbo_); }
    // Resolves what was drawn and reads it: rgba rows from the top, alpha opaque.
    void readBack(int w, int h, std::vector<unsigned char>& rgba);
    void destroy();

private:
    GLuint fbo_ = 0, color_ = 0, depth_ = 0, resolveFbo_ = 0, resolveColor_ = 0;
    int w_ = 0, h_ = 0;
};

}  // namespace engine::gl
