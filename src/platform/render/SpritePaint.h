#pragma once
// A small toolkit for painting sprites in code: distance functions of shapes (negative
// inside, in shape units: [-1, 1] across the picture, y up) and a canvas that paints
// them anti-aliased, one over the other, into a kSpriteCell square picture.
//
//   engine::SpriteCanvas c;
//   c.paint([](engine::Vec2 p) { return engine::sdf::circle(p, {0, 0}, 0.9f); }, {1, 0.8f, 0.2f, 1});
//   art.layers.push_back(c.layer(false));
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/render/SpriteArt.h"

namespace engine {

namespace sdf {

inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kPixel = 2.0f / kSpriteCell;  // one pixel in shape units ([-1, 1] across)

inline float circle(Vec2 p, Vec2 c, float r) { return glm::length(p - c) - r; }
inline float roundRect(Vec2 p, Vec2 c, Vec2 half, float r) {
    Vec2 q = glm::abs(p - c) - half + Vec2(r);
    return glm::length(glm::max(q, Vec2(0))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}
inline float capsule(Vec2 p, Vec2 a, Vec2 b, float r) {
    Vec2 pa = p - a, ba = b - a;
    float h = std::clamp(glm::dot(pa, ba) / std::max(glm::dot(ba, ba), 1e-9f), 0.0f, 1.0f);
    return glm::length(pa - ba * h) - r;
}
inline float triangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    Vec2 e0 = b - a, e1 = c - b, e2 = a - c;
    Vec2 v0 = p - a, v1 = p - b, v2 = p - c;
    auto seg = [](Vec2 v, Vec2 e) { return v - e * std::clamp(glm::dot(v, e) / glm::dot(e, e), 0.0f, 1.0f); };
    Vec2 pq0 = seg(v0, e0), pq1 = seg(v1, e1), pq2 = seg(v2, e2);
    float s = (e0.x * e2.y - e0.y * e2.x) > 0 ? 1.0f : -1.0f;
    Vec2 d = glm::min(glm::min(Vec2(glm::dot(pq0, pq0), s * (v0.x * e0.y - v0.y * e0.x)),
                               Vec2(glm::dot(pq1, pq1), s * (v1.x * e1.y - v1.y * e1.x))),
                      Vec2(glm::dot(pq2, pq2), s * (v2.x * e2.y - v2.y * e2.x)));
    return -std::sqrt(d.x) * (d.y > 0 ? 1.0f : -1.0f);
}
// Distance to a star polygon of `points` tips (the first straight up), by its nearest
// edge (exact enough for drawing). Its corners are worked out once, as it is made: a
// picture asks for the distance at every one of its pixels.
class Star {
public:
    Star(float outer, float inner, int points) {
        const int n = std::clamp(points, 1, kMostPoints) * 2;
        for (int i = 0; i <= n; ++i) {
            const float a = kPi / 2 + 2 * kPi * i / n;
            const float r = i % 2 == 0 ? outer : inner;
            corners_[count_++] = Vec2(r * std::cos(a), r * std::sin(a));
        }
    }
    float operator()(Vec2 p) const {
        float best = 1e9f;
        bool inside = false;
        for (int i = 0; i + 1 < count_; ++i) {
            const Vec2 v0 = corners_[i], v1 = corners_[i + 1];
            Vec2 e = v1 - v0, w = p - v0;
            Vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
            best = std::min(best, glm::dot(b, b));
            bool c1 = p.y >= v0.y, c2 = p.y < v1.y, c3 = e.x * w.y > e.y * w.x;
            if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) inside = !inside;
        }
        return inside ? -std::sqrt(best) : std::sqrt(best);
    }

private:
    static constexpr int kMostPoints = 32;
    std::array<Vec2, kMostPoints * 2 + 1> corners_{};
    int count_ = 0;
};

}  // namespace sdf

// A picture being painted: straight-alpha colours, rows from the top.
struct SpriteCanvas {
    std::vector<Vec4> px = std::vector<Vec4>(kSpriteCell * kSpriteCell, Vec4(0));

    // Paints a shape given by its distance function. For exact distances (a change of
    // at most one unit per unit moved) whole 4 x 4 blocks far from the edge are settled
    // from their centre alone.
    template <class Shape, class Colour>
    void paint(Shape&& shape, Colour&& colour, bool exact = true) {
        constexpr int kBlock = 4;
        const float reach = (kBlock * 0.7072f + 0.5f) * sdf::kPixel;
        for (int by = 0; by < kSpriteCell; by += kBlock)
            for (int bx = 0; bx < kSpriteCell; bx += kBlock) {
                int full = 0;  // 0: per pixel, 1: all inside
                if (exact) {
                    Vec2 c((bx + kBlock * 0.5f) * sdf::kPixel - 1.0f, 1.0f - (by + kBlock * 0.5f) * sdf::kPixel);
                    float d = shape(c);
                    if (d > reach) continue;
                    if (d < -reach) full = 1;
                }
                for (int y = by; y < std::min(by + kBlock, kSpriteCell); ++y)
                    for (int x = bx; x < std::min(bx + kBlock, kSpriteCell); ++x) {
                        Vec2 p((x + 0.5f) * sdf::kPixel - 1.0f, 1.0f - (y + 0.5f) * sdf::kPixel);
                        float cover = full ? 1.0f : std::clamp(0.5f - shape(p) / sdf::kPixel, 0.0f, 1.0f);
                        if (cover <= 0) continue;
                        Vec4 col = colour(p);
                        float a = col.a * cover;
                        Vec4& dst = px[y * kSpriteCell + x];
                        float outA = a + dst.a * (1 - a);
                        if (outA <= 0) continue;
                        Vec3 rgb = (Vec3(col) * a + Vec3(dst) * dst.a * (1 - a)) / outA;
                        dst = Vec4(rgb, outA);
                    }
            }
    }
    template <class Shape>
    void paint(Shape&& shape, Vec4 colour, bool exact = true) {
        paint(std::forward<Shape>(shape), [colour](Vec2) { return colour; }, exact);
    }
    SpriteLayerArt layer(bool tinted) const {
        SpriteLayerArt out;
        out.tinted = tinted;
        out.rgba.resize(px.size() * 4);
        for (std::size_t i = 0; i < px.size(); ++i)
            for (int k = 0; k < 4; ++k)
                out.rgba[i * 4 + k] = static_cast<std::uint8_t>(std::clamp(px[i][k], 0.0f, 1.0f) * 255.0f + 0.5f);
        return out;
    }
};

}  // namespace engine
