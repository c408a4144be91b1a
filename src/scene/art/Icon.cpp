#include "scene/art/Icon.h"

#include <algorithm>
#include <cmath>

namespace art {

namespace {

struct Rgba {
    float r, g, b, a;
};

// Paints c over d with coverage k (0..1).
void over(Rgba& d, const Rgba& c, float k) {
    const float a = std::clamp(c.a * k, 0.0f, 1.0f);
    const float out = a + d.a * (1 - a);
    if (out <= 0) return;
    d.r = (c.r * a + d.r * d.a * (1 - a)) / out;
    d.g = (c.g * a + d.g * d.a * (1 - a)) / out;
    d.b = (c.b * a + d.b * d.a * (1 - a)) / out;
    d.a = out;
}

// Coverage of a shape from its signed distance in pixels (negative inside).
float cover(float distance) { return std::clamp(0.5f - distance, 0.0f, 1.0f); }

float roundedBox(float x, float y, float halfW, float halfH, float radius) {
    const float qx = std::fabs(x) - halfW + radius, qy = std::fabs(y) - halfH + radius;
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
}

float segment(float x, float y, float ax, float ay, float bx, float by) {
    const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    const float t = std::clamp((px * dx + py * dy) / std::max(dx * dx + dy * dy, 1e-6f), 0.0f, 1.0f);
    return std::hypot(px - dx * t, py - dy * t);
}

std::uint32_t pack(const Rgba& c) {
    auto byte = [](float v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return byte(c.a) << 24 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

}  // namespace

std::vector<std::uint32_t> makeWindowIcon(int size) {
    size = std::clamp(size, 8, 1024);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    const float s = static_cast<float>(size);
    const float u = s / 64.0f;  // drawn on a 64-unit grid
    for (int row = 0; row < size; ++row)
        for (int col = 0; col < size; ++col) {
            // Centre of the pixel in grid units, origin at the middle, y down.
            const float x = (static_cast<float>(col) + 0.5f) / u - 32, y = (static_cast<float>(row) + 0.5f) / u - 32;
            Rgba c{0, 0, 0, 0};
            // The tile: sky blue at the top to violet at the bottom.
            const float t = (y + 32) / 64;
            over(c, {0.35f + 0.13f * t, 0.78f - 0.42f * t, 1.0f - 0.02f * t, 1}, cover(roundedBox(x, y, 31, 31, 12) * u));
            // The pane of glass, tilted, with its bright rim.
            const float ca = std::cos(0.2f), sa = std::sin(0.2f);
            const float gx = ca * (x - 4) + sa * (y + 2), gy = -sa * (x - 4) + ca * (y + 2);
            const float pane = roundedBox(gx, gy, 19, 21, 3);
            over(c, {0.75f, 0.95f, 1.0f, 0.55f}, cover(pane * u));
            over(c, {1, 1, 1, 0.9f}, cover((std::fabs(pane) - 1.2f) * u));
            // Its cracks, spreading from where the fist lands.
            const float cracks[][4] = {{-6, 6, 12, -14}, {-6, 6, 16, 10}, {-6, 6, 2, 22}, {-6, 6, -18, -12}, {4, -4, 14, -2}};
            for (const auto& k : cracks) over(c, {1, 1, 1, 0.95f}, cover((segment(x, y, k[0], k[1], k[2], k[3]) - 0.7f) * u));
            // The fist, seen from the front: four fingers curled over a thumb, outlined in ink.
            const float fx = x + 9, fy = y - 8;
            const float fist = roundedBox(fx, fy, 14, 11, 6);
            over(c, {0.10f, 0.12f, 0.30f, 1}, cover((fist - 1.8f) * u));
            over(c, {1.0f, 0.60f - 0.10f * (fy + 11) / 22, 0.18f, 1}, cover(fist * u));
            for (int i = 1; i < 4; ++i) {
                const float kx = -14.0f + 7.0f * static_cast<float>(i);
                over(c, {0.62f, 0.26f, 0.06f, 0.95f}, cover((segment(fx, fy, kx, -11, kx, 1.5f) - 0.9f) * u));
            }
            const float thumb = roundedBox(fx - 1, fy + 5.5f, 9.5f, 3.0f, 3.0f);
            over(c, {0.62f, 0.26f, 0.06f, 0.95f}, cover((thumb - 0.9f) * u));
            over(c, {1.0f, 0.66f, 0.26f, 1}, cover((thumb + 0.9f) * u));
            pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(size) + static_cast<std::size_t>(col)] = pack(c);
        }
    return pixels;
}

}  // namespace art
