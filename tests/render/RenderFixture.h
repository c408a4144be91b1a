#pragma once
// One hidden window and renderer shared by the drawing tests (a GL context is slow to
// make on the software rasterizer), and pixel helpers for tolerant region checks.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/engine/Scene.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"

namespace rendertest {

struct Gpu {
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::Renderer> renderer;
    static Gpu& get();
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

Picture render(engine::Scene& scene, int width, int height);

}  // namespace rendertest
