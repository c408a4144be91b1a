#include "platform/render/SpriteArt.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/engine/Math.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kPixel = 2.0f / kSpriteCell;  // one pixel in shape units ([-1, 1] across)

// --- distance functions (negative inside) --------------------------------------------
float circle(Vec2 p, Vec2 c, float r) { return glm::length(p - c) - r; }
float roundRect(Vec2 p, Vec2 c, Vec2 half, float r) {
    Vec2 q = glm::abs(p - c) - half + Vec2(r);
    return glm::length(glm::max(q, Vec2(0))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}
float capsule(Vec2 p, Vec2 a, Vec2 b, float r) {
    Vec2 pa = p - a, ba = b - a;
    float h = std::clamp(glm::dot(pa, ba) / std::max(glm::dot(ba, ba), 1e-9f), 0.0f, 1.0f);
    return glm::length(pa - ba * h) - r;
}
float triangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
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
float star(Vec2 p, float outer, float inner, int points) {
    // Distance to a star polygon, by its nearest edge (exact enough for drawing).
    float best = 1e9f;
    bool inside = false;
    int n = points * 2;
    for (int i = 0; i < n; ++i) {
        float a0 = kPi / 2 + 2 * kPi * i / n, a1 = kPi / 2 + 2 * kPi * (i + 1) / n;
        float r0 = i % 2 == 0 ? outer : inner, r1 = i % 2 == 0 ? inner : outer;
        Vec2 v0(r0 * std::cos(a0), r0 * std::sin(a0)), v1(r1 * std::cos(a1), r1 * std::sin(a1));
        Vec2 e = v1 - v0, w = p - v0;
        Vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
        best = std::min(best, glm::dot(b, b));
        bool c1 = p.y >= v0.y, c2 = p.y < v1.y, c3 = e.x * w.y > e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) inside = !inside;
    }
    return inside ? -std::sqrt(best) : std::sqrt(best);
}

// --- painting ---------------------------------------------------------------------------
struct Canvas {
    std::vector<Vec4> px = std::vector<Vec4>(kSpriteCell * kSpriteCell, Vec4(0));

    // Paints a shape given by its distance function. For exact distances (a change of
    // at most one unit per unit moved) whole 4 x 4 blocks far from the edge are settled
    // from their centre alone.
    template <class Shape, class Colour>
    void paint(Shape&& sdf, Colour&& colour, bool exact = true) {
        constexpr int kBlock = 4;
        const float reach = (kBlock * 0.7072f + 0.5f) * kPixel;
        for (int by = 0; by < kSpriteCell; by += kBlock)
            for (int bx = 0; bx < kSpriteCell; bx += kBlock) {
                int full = 0;  // 0: per pixel, 1: all inside
                if (exact) {
                    Vec2 c((bx + kBlock * 0.5f) * kPixel - 1.0f, 1.0f - (by + kBlock * 0.5f) * kPixel);
                    float d = sdf(c);
                    if (d > reach) continue;
                    if (d < -reach) full = 1;
                }
                for (int y = by; y < std::min(by + kBlock, kSpriteCell); ++y)
                    for (int x = bx; x < std::min(bx + kBlock, kSpriteCell); ++x) {
                        Vec2 p((x + 0.5f) * kPixel - 1.0f, 1.0f - (y + 0.5f) * kPixel);
                        float cover = full ? 1.0f : std::clamp(0.5f - sdf(p) / kPixel, 0.0f, 1.0f);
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
    void paint(Shape&& sdf, Vec4 colour, bool exact = true) {
        paint(std::forward<Shape>(sdf), [colour](Vec2) { return colour; }, exact);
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

const Vec4 kInk{0.13f, 0.14f, 0.22f, 1.0f};
const Vec4 kWhite{1, 1, 1, 1};

float handShape(Vec2 p) {
    float palm = roundRect(p, {0.06f, -0.36f}, {0.34f, 0.30f}, 0.16f);
    float index = capsule(p, {-0.14f, -0.15f}, {-0.14f, 0.72f}, 0.13f);
    float f1 = capsule(p, {0.06f, -0.06f}, {0.10f, 0.06f}, 0.11f);
    float f2 = capsule(p, {0.24f, -0.10f}, {0.27f, 0.00f}, 0.10f);
    float f3 = capsule(p, {0.38f, -0.18f}, {0.40f, -0.08f}, 0.09f);
    float thumb = capsule(p, {-0.20f, -0.42f}, {-0.46f, -0.14f}, 0.11f);
    return std::min({palm, index, f1, f2, f3, thumb});
}

void drawHand(Canvas& c, bool ripple) {
    if (ripple) {
        Vec2 tip{-0.14f, 0.72f};
        c.paint([&](Vec2 p) { return std::abs(circle(p, tip, 0.24f)) - 0.035f; }, Vec4(1, 1, 1, 0.85f));
        c.paint([&](Vec2 p) { return std::abs(circle(p, tip, 0.38f)) - 0.025f; }, Vec4(1, 1, 1, 0.45f));
    }
    // Cuff, outline, then the glove with a soft shade toward its lower right.
    c.paint([](Vec2 p) { return roundRect(p, {0.06f, -0.80f}, {0.30f, 0.14f}, 0.06f) - 0.05f; }, kInk);
    c.paint([](Vec2 p) { return roundRect(p, {0.06f, -0.80f}, {0.30f, 0.14f}, 0.06f); },
            Vec4(0.30f, 0.62f, 1.0f, 1));
    c.paint([](Vec2 p) { return handShape(p) - 0.055f; }, kInk);
    c.paint([](Vec2 p) { return handShape(p); }, [](Vec2 p) {
        float s = std::clamp(0.5f + 0.35f * (p.y - p.x), 0.0f, 1.0f);
        return Vec4(glm::mix(Vec3(0.86f, 0.88f, 0.94f), Vec3(1.0f), s), 1.0f);
    });
}

SpriteArt makeArt(const std::string& name) {
    SpriteArt art;
    art.known = true;
    Canvas c;
    if (name == "round") {
        c.paint([](Vec2 p) { return circle(p, {0, 0}, 0.98f); }, kWhite);
        art.layers.push_back(c.layer(true));
    } else if (name == "glow") {
        c.paint([](Vec2 p) { return circle(p, {0, 0}, 1.0f); }, [](Vec2 p) {
            float t = std::clamp(1.0f - glm::length(p), 0.0f, 1.0f);
            return Vec4(1, 1, 1, t * t * (3 - 2 * t) * t);
        });
        art.layers.push_back(c.layer(true));
    } else if (name == "panel") {
        c.paint([](Vec2 p) { return roundRect(p, {0, 0}, {0.99f, 0.99f}, 0.62f); }, [](Vec2 p) {
            float v = 0.94f + 0.06f * std::clamp(p.y * 0.5f + 0.5f, 0.0f, 1.0f);
            return Vec4(v, v, v, 1);
        });
        art.layers.push_back(c.layer(true));
        art.sliceBorder = 0.62f * kSpriteCell / 2 + 4;
        art.sliceCorner = 44;
    } else if (name == "button") {
        // A candy button: a darker lip under a body that is lighter toward its top.
        c.paint([](Vec2 p) { return roundRect(p, {0, 0}, {0.99f, 0.99f}, 0.6f); }, Vec4(0.62f, 0.62f, 0.64f, 1));
        c.paint([](Vec2 p) { return roundRect(p, {0, 0.12f}, {0.99f, 0.87f}, 0.56f); }, [](Vec2 p) {
            float t = std::clamp((p.y + 0.75f) / 1.7f, 0.0f, 1.0f);
            float v = 0.84f + 0.16f * t;
            return Vec4(v, v, v, 1);
        });
        c.paint([](Vec2 p) { return roundRect(p, {0, 0.66f}, {0.80f, 0.20f}, 0.18f); }, Vec4(1, 1, 1, 0.45f));
        art.layers.push_back(c.layer(true));
        art.sliceBorder = 0.6f * kSpriteCell / 2 + 4;
        art.sliceCorner = 40;
    } else if (name == "coin") {
        c.paint([](Vec2 p) { return circle(p, {0, 0}, 0.97f); }, Vec4(0.62f, 0.38f, 0.04f, 1));
        c.paint([](Vec2 p) { return circle(p, {0, 0.02f}, 0.90f); }, Vec4(0.93f, 0.62f, 0.10f, 1));
        c.paint([](Vec2 p) { return circle(p, {0, 0.06f}, 0.80f); }, [](Vec2 p) {
            float t = std::clamp(0.5f + 0.5f * p.y, 0.0f, 1.0f);
            return Vec4(glm::mix(Vec3(1.0f, 0.70f, 0.12f), Vec3(1.0f, 0.86f, 0.30f), t), 1);
        });
        c.paint([](Vec2 p) { return std::abs(circle(p, {0, 0.06f}, 0.64f)) - 0.035f; }, Vec4(0.90f, 0.58f, 0.08f, 1));
        c.paint([](Vec2 p) { return star(p - Vec2(0, 0.05f), 0.42f, 0.19f, 5); }, Vec4(0.88f, 0.55f, 0.06f, 1));
        c.paint([](Vec2 p) { return star(p - Vec2(0, 0.08f), 0.40f, 0.18f, 5); }, Vec4(1.0f, 0.93f, 0.55f, 1));
        c.paint([](Vec2 p) { return std::max(circle(p, {0, 0.06f}, 0.74f), -circle(p, {0.12f, -0.06f}, 0.74f)); },
                Vec4(1, 1, 1, 0.40f));
        art.layers.push_back(c.layer(false));
    } else if (name == "ad") {
        c.paint([](Vec2 p) { return roundRect(p, {0, 0}, {0.95f, 0.74f}, 0.30f); }, [](Vec2 p) {
            float v = 0.88f + 0.12f * std::clamp(p.y * 0.7f + 0.5f, 0.0f, 1.0f);
            return Vec4(v, v, v, 1);
        });
        art.layers.push_back(c.layer(true));
        Canvas sign;
        Vec2 a{-0.24f, 0.40f}, b{-0.24f, -0.40f}, t{0.44f, 0.0f};
        sign.paint([&](Vec2 p) { return triangle(p - Vec2(0.02f, -0.04f), a, b, t) - 0.06f; }, Vec4(0, 0, 0, 0.28f));
        sign.paint([&](Vec2 p) { return triangle(p, a, b, t) - 0.05f; }, kWhite);
        art.layers.push_back(sign.layer(false));
    } else if (name == "hand") {
        drawHand(c, false);
        art.layers.push_back(c.layer(false));
    } else if (name == "finger") {
        drawHand(c, true);
        art.layers.push_back(c.layer(false));
    } else if (name == "clock") {
        Vec2 o{0, -0.08f};
        c.paint([](Vec2 p) { return roundRect(p, {0, 0.86f}, {0.16f, 0.10f}, 0.05f); }, kInk);
        c.paint([](Vec2 p) { return capsule(p, {0.52f, 0.62f}, {0.62f, 0.72f}, 0.08f); }, kInk);
        c.paint([&](Vec2 p) { return circle(p, o, 0.86f); }, kInk);
        c.paint([&](Vec2 p) { return circle(p, o, 0.72f); }, [](Vec2 p) {
            float v = 0.90f + 0.10f * std::clamp(p.y + 0.5f, 0.0f, 1.0f);
            return Vec4(v, v, v, 1);
        });
        for (int i = 0; i < 12; ++i) {
            float ang = 2 * kPi * i / 12;
            Vec2 d(std::sin(ang), std::cos(ang));
            float len = i % 3 == 0 ? 0.14f : 0.08f;
            c.paint([&](Vec2 p) { return capsule(p, o + d * 0.60f, o + d * (0.60f - len), 0.03f); }, kInk);
        }
        c.paint([&](Vec2 p) { return capsule(p, o, o + Vec2(0, 0.48f), 0.055f); }, kInk);
        c.paint([&](Vec2 p) { return capsule(p, o, o + Vec2(0.34f, -0.20f), 0.05f); }, Vec4(0.95f, 0.28f, 0.30f, 1));
        c.paint([&](Vec2 p) { return circle(p, o, 0.09f); }, kInk);
        art.layers.push_back(c.layer(false));
    } else if (name == "gear") {
        auto gear = [](Vec2 p) {
            float r = glm::length(p);
            float a = std::atan2(p.y, p.x);
            float tooth = std::cos(a * 8.0f);
            float outer = 0.68f + 0.24f * std::clamp(tooth * 2.2f + 0.3f, 0.0f, 1.0f);
            float body = (r - outer) * 0.75f;
            return std::max(body, -(r - 0.28f));
        };
        c.paint(gear, kWhite, false);  // the teeth make the distance inexact
        art.layers.push_back(c.layer(true));
    } else if (name == "arrow") {
        auto arrow = [](Vec2 p) {
            float shaft = roundRect(p, {-0.34f, 0}, {0.52f, 0.17f}, 0.08f);
            float head = triangle(p, {0.02f, 0.60f}, {0.02f, -0.60f}, {0.86f, 0.0f}) - 0.05f;
            return std::min(shaft, head);
        };
        c.paint(arrow, kWhite);
        art.layers.push_back(c.layer(true));
    } else if (name == "~particle") {
        c.paint([](Vec2 p) { return circle(p, {0, 0}, 1.0f); }, [](Vec2 p) {
            float a = std::clamp(1.0f - glm::dot(p, p), 0.0f, 1.0f);
            return Vec4(1, 1, 1, a * a);
        });
        art.layers.push_back(c.layer(true));
    } else {
        art.known = false;
    }
    return art;
}

}  // namespace

bool isKnownSprite(const std::string& name) {
    static const char* names[] = {"coin",  "ad",   "hand",  "finger", "clock", "gear",
                                  "glow",  "panel", "button", "round", "arrow"};
    return std::any_of(std::begin(names), std::end(names), [&](const char* n) { return name == n; });
}

SpriteArt drawSpriteArt(const std::string& name) {
    if (!isKnownSprite(name) && name != "~particle") return {};
    return makeArt(name);
}

}  // namespace engine
