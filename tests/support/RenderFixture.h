#pragma once
// One hidden window and a renderer of each path shared by the drawing tests (a GL
// context is slow to make on the software rasterizer), and pixel helpers for tolerant
// region checks. Every picture render() takes is drawn both ways, and the two must
// agree (PictureMatch.h).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/engine/Scene.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"

namespace rendertest {

struct Gpu {
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::Renderer> placed, instanced;
    engine::Renderer* renderer = nullptr;  // the path under test (placed unless use() says)
    static Gpu& get();
    void use(engine::RenderPath path) { renderer = path == engine::RenderPath::Instanced ? instanced.get() : placed.get(); }
    engine::Renderer* other() const { return renderer == placed.get() ? instanced.get() : placed.get(); }
};

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;  // rows from the top
    engine::Vec3 at(int x, int y) const;
    // Mean colour of a rectangle given in fractions of the picture (0,0 = top-left).
    engine::Vec3 mean(float x0, float y0, float x1, float y1) const;
    // Pixels of the rectangle that differ from colour by more than tolerance.
    int countDifferent(float x0, float y0, float x1, float y1, engine::Vec3 colour, float tolerance) const;
};

// The scene through the path under test; the other path's picture of it is checked
// against it (a failure of the test where they part).
Picture render(engine::Scene& scene, int width, int height);

}  // namespace rendertest
