// The game's own interface pictures (coin, ad, pointing hand, clock, gear), painted in
// code and registered with the renderer by name, and the start-up art: the sprites and
// the characters of gate labels, prices and counters that nearly every frame shows.
#include "scene/art/InterfaceArt.h"

#include "platform/device/AppInfo.h"
#include "platform/render/RenderContent.h"
#include "platform/render/SpriteArt.h"
#include "platform/render/SpritePaint.h"

namespace {

using namespace engine;
using namespace engine::sdf;

// Dark ink shared by the hand's outlines and by the clock's rim, ticks and long hand, so the
// pictures match.
const Vec4 kInk{0.13f, 0.14f, 0.22f, 1.0f};
const Vec4 kWhite{1, 1, 1, 1};

// Signed distance to a hand pointing up, negative inside. Taking the smallest of the six distances
// joins the shapes into one silhouette, so the caller can grow it evenly for an outline without
// seams between fingers and palm. The fingers and thumb start inside the palm or at its edge;
// moving a start point outward would open a gap.
float handShape(Vec2 p) {
    float palm = roundRect(p, {0.06f, -0.36f}, {0.34f, 0.30f}, 0.16f);
    float index = capsule(p, {-0.14f, -0.15f}, {-0.14f, 0.72f}, 0.13f);
    float f1 = capsule(p, {0.06f, -0.06f}, {0.10f, 0.06f}, 0.11f);
    float f2 = capsule(p, {0.24f, -0.10f}, {0.27f, 0.00f}, 0.10f);
    float f3 = capsule(p, {0.38f, -0.18f}, {0.40f, -0.08f}, 0.09f);
    float thumb = capsule(p, {-0.20f, -0.42f}, {-0.46f, -0.14f}, 0.11f);
    return std::min({palm, index, f1, f2, f3, thumb});
}

// Paints from back to front: rings, cuff, outline, glove. The order matters, since each step
// covers part of the one before.
void drawHand(engine::SpriteCanvas& c, bool ripple) {
    if (ripple) {
        // Must stay equal to the upper end of the index capsule in handShape, or the rings drift
        // off the fingertip.
        Vec2 tip{-0.14f, 0.72f};
        // The absolute value turns a disc into a ring: radius 0.24 with half width 0.035 covers
        // 0.205 to 0.275. The outlined fingertip reaches 0.13 + 0.055 = 0.185, so a thin gap stays
        // between them.
        c.paint([&](Vec2 p) { return std::abs(circle(p, tip, 0.24f)) - 0.035f; }, Vec4(1, 1, 1, 0.85f));
        c.paint([&](Vec2 p) { return std::abs(circle(p, tip, 0.38f)) - 0.025f; }, Vec4(1, 1, 1, 0.45f));
    }
    // Cuff, outline, then the glove with a soft shade toward its lower right.
    c.paint([](Vec2 p) { return roundRect(p, {0.06f, -0.80f}, {0.30f, 0.14f}, 0.06f) - 0.05f; }, kInk);
    c.paint([](Vec2 p) { return roundRect(p, {0.06f, -0.80f}, {0.30f, 0.14f}, 0.06f); },
            Vec4(0.30f, 0.62f, 1.0f, 1));
    // The palm ends at y = -0.66, just where the cuff begins, so this outline reaches 0.055 down
    // over the cuff and draws the seam between them. That is why the cuff is painted first.
    c.paint([](Vec2 p) { return handShape(p) - 0.055f; }, kInk);
    c.paint([](Vec2 p) { return handShape(p); }, [](Vec2 p) {
        float s = std::clamp(0.5f + 0.35f * (p.y - p.x), 0.0f, 1.0f);
        return Vec4(glm::mix(Vec3(0.86f, 0.88f, 0.94f), Vec3(1.0f), s), 1.0f);
    });
}

// One painter per picture; each starts from a fresh canvas.
SpriteArt paintCoin() {
    // The discs shrink and also move up, which leaves a thicker edge below than above: the face
    // ends 0.23 short of the rim at the bottom but only 0.11 at the top. This gives the flat coin
    // its depth.
    SpriteArt art;
    SpriteCanvas c;
    c.paint([](Vec2 p) { return circle(p, {0, 0}, 0.97f); }, Vec4(0.62f, 0.38f, 0.04f, 1));
    c.paint([](Vec2 p) { return circle(p, {0, 0.02f}, 0.90f); }, Vec4(0.93f, 0.62f, 0.10f, 1));
    c.paint([](Vec2 p) { return circle(p, {0, 0.06f}, 0.80f); }, [](Vec2 p) {
        float t = std::clamp(0.5f + 0.5f * p.y, 0.0f, 1.0f);
        return Vec4(glm::mix(Vec3(1.0f, 0.70f, 0.12f), Vec3(1.0f, 0.86f, 0.30f), t), 1);
    });
    c.paint([](Vec2 p) { return std::abs(circle(p, {0, 0.06f}, 0.64f)) - 0.035f; }, Vec4(0.90f, 0.58f, 0.08f, 1));
    // The darker star is slightly larger and sits 0.03 lower, so it shows as a shadow edge under
    // the bright one.
    const Star shade(0.42f, 0.19f, 5), face(0.40f, 0.18f, 5);
    c.paint([&](Vec2 p) { return shade(p - Vec2(0, 0.05f)); }, Vec4(0.88f, 0.55f, 0.06f, 1));
    c.paint([&](Vec2 p) { return face(p - Vec2(0, 0.08f)); }, Vec4(1.0f, 0.93f, 0.55f, 1));
    // The maximum with a negated distance cuts the second disc out of the first. Both have radius
    // 0.74 and the cutter is moved right and down, so a thin crescent of shine remains at the
    // upper left.
    c.paint([](Vec2 p) { return std::max(circle(p, {0, 0.06f}, 0.74f), -circle(p, {0.12f, -0.06f}, 0.74f)); },
            Vec4(1, 1, 1, 0.40f));
    art.layers.push_back(c.layer(false));
    return art;
}

SpriteArt paintAd() {
    SpriteArt art;
    SpriteCanvas c;
    c.paint([](Vec2 p) { return roundRect(p, {0, 0}, {0.95f, 0.74f}, 0.30f); }, [](Vec2 p) {
        // Grey runs from 0.88 at the lower edge to full white at the upper one, the clamp being
        // reached almost exactly at y = -0.74 and +0.74.
        float v = 0.88f + 0.12f * std::clamp(p.y * 0.7f + 0.5f, 0.0f, 1.0f);
        return Vec4(v, v, v, 1);
    });
    art.layers.push_back(c.layer(true));
    // The play sign needs its own canvas because its layer takes a different flag from the
    // plate's. It is added second, after the plate it lies on.
    SpriteCanvas sign;
    Vec2 a{-0.24f, 0.40f}, b{-0.24f, -0.40f}, t{0.44f, 0.0f};
    sign.paint([&](Vec2 p) { return triangle(p - Vec2(0.02f, -0.04f), a, b, t) - 0.06f; }, Vec4(0, 0, 0, 0.28f));
    // Subtracting 0.05 grows the triangle and rounds its corners.
    sign.paint([&](Vec2 p) { return triangle(p, a, b, t) - 0.05f; }, kWhite);
    art.layers.push_back(sign.layer(false));
    return art;
}

SpriteArt paintHand(bool ripple) {
    SpriteArt art;
    SpriteCanvas c;
    drawHand(c, ripple);
    art.layers.push_back(c.layer(false));
    return art;
}

SpriteArt paintClock() {
    SpriteArt art;
    SpriteCanvas c;
    Vec2 o{0, -0.08f};
    c.paint([](Vec2 p) { return roundRect(p, {0, 0.86f}, {0.16f, 0.10f}, 0.05f); }, kInk);
    c.paint([](Vec2 p) { return capsule(p, {0.52f, 0.62f}, {0.62f, 0.72f}, 0.08f); }, kInk);
    c.paint([&](Vec2 p) { return circle(p, o, 0.86f); }, kInk);
    c.paint([&](Vec2 p) { return circle(p, o, 0.72f); }, [](Vec2 p) {
        float v = 0.90f + 0.10f * std::clamp(p.y + 0.5f, 0.0f, 1.0f);
        return Vec4(v, v, v, 1);
    });
    // Sine before cosine starts at the top and goes clockwise, so i = 3 points right. Ticks run
    // inward from 0.60, and each third one is longer to mark the quarters.
    for (int i = 0; i < 12; ++i) {
        float ang = 2 * kPi * i / 12;
        Vec2 d(std::sin(ang), std::cos(ang));
        float len = i % 3 == 0 ? 0.14f : 0.08f;
        c.paint([&](Vec2 p) { return capsule(p, o + d * 0.60f, o + d * (0.60f - len), 0.03f); }, kInk);
    }
    c.paint([&](Vec2 p) { return capsule(p, o, o + Vec2(0, 0.48f), 0.055f); }, kInk);
    // Points to four o'clock, in line with the tick for i = 4.
    c.paint([&](Vec2 p) { return capsule(p, o, o + Vec2(0.34f, -0.20f), 0.05f); }, Vec4(0.95f, 0.28f, 0.30f, 1));
    c.paint([&](Vec2 p) { return circle(p, o, 0.09f); }, kInk);
    art.layers.push_back(c.layer(false));
    return art;
}

SpriteArt paintGear() {
    SpriteArt art;
    SpriteCanvas c;
    // The cosine makes eight teeth; being a whole number, eight also closes the outline where
    // atan2 jumps from pi to -pi. Clamping flattens the wave into tips at 0.92 and valleys at
    // 0.68, and the last maximum cuts the hole of radius 0.28.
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
    return art;
}

}  // namespace

void registerGameArt() {
    setAppInfo({"Glasspunch", "Glasspunch"});
    registerSprite("coin", paintCoin);
    registerSprite("ad", paintAd);
    // "hand" and "finger" are the same drawing, without and with the tap rings.
    registerSprite("hand", [] { return paintHand(false); });
    registerSprite("finger", [] { return paintHand(true); });
    registerSprite("clock", paintClock);
    registerSprite("gear", paintGear);
    // The U prefix keeps the division sign a single character; times is written with the plain
    // letter X.
    registerStartArt({{"panel", "button", "round", "coin", "ad", "glow", "gear", "hand", "finger", "clock", "arrow",
                       "~particle"},
                      U" 0123456789+-X\u00F7,.:%/!?ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"});
}
