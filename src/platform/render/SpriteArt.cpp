/*
 * Draws sprites by name, from painters the game registered or from the interface's built-in
 * shapes. drawSpriteArt() asks the painter table first, so a game can replace a built-in look by
 * registering its name. The table is shared between threads and is touched only under
 * gPaintersMutex, while the drawing itself runs outside the lock.
 */
#include "platform/render/SpriteArt.h"

#include <map>
#include <mutex>

#include "platform/render/SpritePaint.h"

namespace engine {

namespace {

using namespace sdf;

const Vec4 kWhite{1, 1, 1, 1};

// The interface's own shapes, there in every game.
SpriteArt builtIn(const std::string& name) {
    SpriteArt art;
    art.known = true;
    SpriteCanvas c;
    if (name == "round") {
        c.paint([](Vec2 p) { return circle(p, {0, 0}, 0.98f); }, kWhite);
        art.layers.push_back(c.layer(true));
    } else if (name == "glow") {
        c.paint([](Vec2 p) { return circle(p, {0, 0}, 1.0f); }, [](Vec2 p) {
            float t = std::clamp(1.0f - glm::length(p), 0.0f, 1.0f);
            // A smoothstep times t, which falls off faster than a plain one: 1 in the centre, 0.25
            // at half the radius, 0 at the rim.
            return Vec4(1, 1, 1, t * t * (3 - 2 * t) * t);
        });
        art.layers.push_back(c.layer(true));
    } else if (name == "panel") {
        c.paint([](Vec2 p) { return roundRect(p, {0, 0}, {0.99f, 0.99f}, 0.62f); }, [](Vec2 p) {
            float v = 0.94f + 0.06f * std::clamp(p.y * 0.5f + 0.5f, 0.0f, 1.0f);
            return Vec4(v, v, v, 1);
        });
        art.layers.push_back(c.layer(true));
        // Uses the same 0.62 as the corner radius above, at half a cell per canvas unit, plus a
        // margin of 4; change both together, or the slices cut into the rounded corners.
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
    } else if (name == "arrow") {
        auto arrow = [](Vec2 p) {
            float shaft = roundRect(p, {-0.34f, 0}, {0.52f, 0.17f}, 0.08f);
            // Subtracting 0.05 grows the triangle by that much and rounds its corners; the min()
            // below joins it with the shaft.
            float head = triangle(p, {0.02f, 0.60f}, {0.02f, -0.60f}, {0.86f, 0.0f}) - 0.05f;
            return std::min(shaft, head);
        };
        c.paint(arrow, kWhite);
        art.layers.push_back(c.layer(true));
    } else if (name == "~particle") {
        c.paint([](Vec2 p) { return circle(p, {0, 0}, 1.0f); }, [](Vec2 p) {
            float a = std::clamp(1.0f - glm::dot(p, p), 0.0f, 1.0f);
            // Fuller than the glow: at half the radius alpha is 0.75 squared, about 0.56.
            return Vec4(1, 1, 1, a * a);
        });
        art.layers.push_back(c.layer(true));
    } else {
        art.known = false;
    }
    return art;
}

// Must list the same names as builtIn(), since drawSpriteArt() does not get there for a name
// missing here. "~particle" is left out, so isKnownSprite() answers false for it.
bool isBuiltIn(const std::string& name) {
    return name == "round" || name == "glow" || name == "panel" || name == "button" || name == "arrow";
}

// Painters registered by the game; read by the renderer's worker thread too.
std::mutex gPaintersMutex;
std::map<std::string, SpritePainter, std::less<>>& painters() {
    static std::map<std::string, SpritePainter, std::less<>> table;
    return table;
}

}  // namespace

void registerSprite(const std::string& name, SpritePainter painter) {
    // This also keeps a game from replacing "~particle".
    if (name.empty() || name[0] == '~') return;  // names of the renderer's own
    std::lock_guard lock(gPaintersMutex);
    if (painter) painters()[name] = std::move(painter);
    else painters().erase(name);
}

bool isKnownSprite(const std::string& name) {
    if (isBuiltIn(name)) return true;
    std::lock_guard lock(gPaintersMutex);
    return painters().count(name) > 0;
}

SpriteArt drawSpriteArt(const std::string& name) {
    SpritePainter painter;
    {
        // Copies the painter so that it runs without the lock: a painter may then call
        // registerSprite() or isKnownSprite() without a deadlock, and slow drawing holds up no
        // other thread.
        std::lock_guard lock(gPaintersMutex);
        if (auto it = painters().find(name); it != painters().end()) painter = it->second;
    }
    if (painter) {
        SpriteArt art = painter();
        // A painter that returns no layers counts as unknown, whatever it set itself.
        art.known = !art.layers.empty();
        return art;
    }
    if (isBuiltIn(name) || name == "~particle") return builtIn(name);
    return {};
}

}  // namespace engine
