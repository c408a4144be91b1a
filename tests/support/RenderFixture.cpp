/*
 * Creates the shared window and renderers on first use, draws a scene with both render paths and
 * fails the test where they disagree, and reads colours back out of the resulting pixels.
 */
#include "RenderFixture.h"

#include <cmath>

#include "support/PictureMatch.h"

namespace rendertest {

Gpu& Gpu::get() {
    static Gpu gpu = [] {
        Gpu g;
        engine::WindowOptions o;
        o.hidden = true;
        g.window = engine::Window::create(o);
        // Without a window both renderers and the raw pointer stay null, so callers must check
        // before they draw.
        if (g.window) {
            engine::RendererOptions placed, instanced;
            placed.path = engine::RenderPath::Placed;
            instanced.path = engine::RenderPath::Instanced;
            g.placed = engine::Renderer::create(placed);
            g.instanced = engine::Renderer::create(instanced);
            // The raw pointer survives the return of g, as moving a unique_ptr leaves its object
            // where it is.
            g.renderer = g.placed.get();
        }
        return g;
    }();
    return gpu;
}

engine::Vec3 Picture::at(int x, int y) const {
    // Four bytes per pixel: at width 100, pixel (3, 2) starts at byte 812. The coordinates are not
    // range-checked.
    const unsigned char* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
}

engine::Vec3 Picture::mean(float x0, float y0, float x1, float y1) const {
    engine::Vec3 sum(0);
    int n = 0;
    for (int y = static_cast<int>(y0 * height); y < static_cast<int>(y1 * height); ++y)
        for (int x = static_cast<int>(x0 * width); x < static_cast<int>(x1 * width); ++x) {
            sum += at(x, y);
            ++n;
        }
    // End edges are exclusive, and an empty rectangle gives black.
    return n ? sum / static_cast<float>(n) : sum;
}

int Picture::countDifferent(float x0, float y0, float x1, float y1, engine::Vec3 colour, float tolerance) const {
    int n = 0;
    for (int y = static_cast<int>(y0 * height); y < static_cast<int>(y1 * height); ++y)
        for (int x = static_cast<int>(x0 * width); x < static_cast<int>(x1 * width); ++x) {
            engine::Vec3 d = glm::abs(at(x, y) - colour);
            // The worst channel decides; a difference equal to the tolerance still passes.
            if (std::max({d.x, d.y, d.z}) > tolerance) ++n;
        }
    return n;
}

Picture render(engine::Scene& scene, int width, int height) {
    Picture p;
    p.width = width;
    p.height = height;
    Gpu& gpu = Gpu::get();
    gpu.renderer->renderToPixels(scene, width, height, p.rgba);
    if (engine::Renderer* other = gpu.other()) {
        std::vector<unsigned char> theirs;
        other->renderToPixels(scene, width, height, theirs);
        const picturematch::Difference d = picturematch::compare(p.rgba, theirs);
        EXPECT_TRUE(d.within()) << "the placed and the instanced picture part: " << d.describe();
    }
    return p;
}

}  // namespace rendertest
