/*
 * Maps between screen pixels and canvas units, and answers where a widget lies, whether it shows
 * and whether it can be pressed. The widget queries walk from the object up through its parents,
 * reading Canvas, CanvasGroup and UIRect components on the way. Hit tests and bounds share one
 * path: canvasTransform composes the local maps, then the rectangle from rectOf is tested or
 * transformed. Nothing is cached, so results follow the current hierarchy.
 */
#include "platform/ui/UILayout.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UIRect.h"

namespace engine {

CanvasFit canvasFit(int screenWidth, int screenHeight) {
    if (screenWidth <= 0 || screenHeight <= 0) {
        screenWidth = static_cast<int>(kCanvasWidth);
        screenHeight = static_cast<int>(kCanvasHeight);
    }
    CanvasFit fit;
    // The smaller ratio keeps the whole reference area in view: a 540 x 1200 screen gives min(0.5,
    // 0.625) = 0.5.
    fit.scale = std::min(screenWidth / kCanvasWidth, screenHeight / kCanvasHeight);
    fit.centre = {screenWidth * 0.5f, screenHeight * 0.5f};
    return fit;
}

Vec2 screenToCanvas(Vec2 pixel, int screenWidth, int screenHeight) {
    return canvasFit(screenWidth, screenHeight).screenToCanvas(pixel);
}

Vec2 canvasToScreen(Vec2 canvasPoint, int screenWidth, int screenHeight) {
    return canvasFit(screenWidth, screenHeight).canvasToScreen(canvasPoint);
}

bool insideCanvas(Vec2 p) {
    // The small slack accepts points on the edge that rounding pushed just outside.
    return std::abs(p.x) <= kCanvasWidth * 0.5f + 1e-3f && std::abs(p.y) <= kCanvasHeight * 0.5f + 1e-3f;
}

Vec2 visibleCanvasHalf(int screenWidth, int screenHeight) {
    if (screenWidth <= 0 || screenHeight <= 0) return {kCanvasWidth * 0.5f, kCanvasHeight * 0.5f};
    const CanvasFit fit = canvasFit(screenWidth, screenHeight);
    // On 540 x 1200 the scale is 0.5, giving a half size of 540 x 1200 canvas units. The max stops
    // rounding from taking the fitted side below the reference half.
    return {std::max(screenWidth * 0.5f / fit.scale, kCanvasWidth * 0.5f),
            std::max(screenHeight * 0.5f / fit.scale, kCanvasHeight * 0.5f)};
}

bool insideVisibleCanvas(Vec2 p, int screenWidth, int screenHeight) {
    const Vec2 half = visibleCanvasHalf(screenWidth, screenHeight);
    return std::abs(p.x) <= half.x + 1e-3f && std::abs(p.y) <= half.y + 1e-3f;
}

namespace {
// Calls fn on every live component of type T on the object, without allocating.
template <class T, class Fn>
bool eachComponent(const GameObject& o, Fn&& fn) {
    // Stops and returns false as soon as fn returns false; callers use that both to end early and
    // to report a failed check.
    for (int i = 0; i < o.componentCount(); ++i)
        if (T* t = dynamic_cast<T*>(&o.componentAt(i)); t && !t->pendingDestroy())
            if (!fn(*t)) return false;
    return true;
}
}  // namespace

Canvas* canvasOf(const GameObject& widget) {
    Canvas* outer = nullptr;
    for (const GameObject* o = &widget; o; o = o->parent())
        eachComponent<Canvas>(*o, [&](Canvas& c) {
            // Overwritten on the way up, so the outermost canvas remains; returning false only
            // ends the search on this object.
            outer = &c;
            return false;
        });
    return outer;
}

bool isOnShownCanvas(const GameObject& widget) {
    if (!widget.activeInHierarchy() || widget.isTemplate()) return false;
    bool any = false;
    for (const GameObject* o = &widget; o; o = o->parent()) {
        const bool ok = eachComponent<Canvas>(*o, [&](Canvas& c) {
            // Tracks whether a canvas was met at all, since a widget on none must not count as
            // shown.
            any = true;
            return c.enabled();
        });
        if (!ok) return false;
    }
    return any;
}

namespace {
// The finite check comes first because clamp would pass NaN through; infinity also becomes 0, not
// 1.
float clampedAlpha(float a) { return std::isfinite(a) ? std::clamp(a, 0.0f, 1.0f) : 0.0f; }

// The 2D part of an object's local transform: the projection of its rotation on the
// canvas plane, its x/y scale and its x/y position.
}  // namespace

glm::mat3 localCanvasAffine(const GameObject& o) {
    const glm::mat3 r = glm::mat3_cast(o.localRotation());
    const Vec3& s = o.localScale();
    const Vec3& p = o.localPosition();
    glm::mat3 m(1.0f);
    // Matrix indices are column first: each column is where a local axis lands, scaled. A quarter
    // turn about z with x scale 2 gives (0, 2). A tilt out of the plane shortens the column.
    m[0] = {r[0][0] * s.x, r[0][1] * s.x, 0};
    m[1] = {r[1][0] * s.y, r[1][1] * s.y, 0};
    m[2] = {p.x, p.y, 1};
    return m;
}

namespace {

// The widget's rectangle in its own units (a plain pair: copying the component
// would make a new scene object identity).
struct LocalBounds {
    Vec2 lo, hi;
};
LocalBounds rectOf(const GameObject& widget) {
    if (const UIRect* r = widget.getComponent<UIRect>()) return {r->localMin(), r->localMax()};
    // A widget without a UIRect counts as a 100 x 100 square around its origin.
    return {{-50, -50}, {50, 50}};
}
}  // namespace

float effectiveAlpha(const GameObject& widget) {
    float a = 1;
    for (const GameObject* o = &widget; o; o = o->parent())
        eachComponent<CanvasGroup>(*o, [&](CanvasGroup& g) {
            // Nested groups multiply: 0.5 inside 0.5 gives 0.25. Clamping each factor keeps a
            // group from brightening what another has faded.
            if (g.enabled()) a *= clampedAlpha(g.alpha);
            return true;
        });
    return a;
}

bool groupsAllowInteraction(const GameObject& widget) {
    for (const GameObject* o = &widget; o; o = o->parent()) {
        const bool ok = eachComponent<CanvasGroup>(
            *o, [](CanvasGroup& g) { return !g.enabled() || (g.interactable && g.alpha > 0); });
        if (!ok) return false;
    }
    return true;
}

glm::mat3 canvasTransform(const GameObject& widget) {
    const Canvas* canvas = canvasOf(widget);
    const GameObject* stop = canvas ? &canvas->gameObject() : nullptr;
    glm::mat3 m(1.0f);
    // Each parent goes on the left, so the widget's own map applies first. With no canvas the walk
    // continues to the root.
    for (const GameObject* o = &widget; o && o != stop; o = o->parent()) m = localCanvasAffine(*o) * m;
    return m;
}

CanvasRect canvasRect(const GameObject& widget) {
    const auto [lo, hi] = rectOf(widget);
    const glm::mat3 m = canvasTransform(widget);
    const Vec2 corners[4] = {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
    CanvasRect out;
    for (int i = 0; i < 4; ++i) {
        const glm::vec3 p = m * glm::vec3(corners[i], 1);
        const Vec2 q{p.x, p.y};
        // The first corner seeds the box; starting from the default zeros would always pull the
        // canvas origin into it.
        out.min = i == 0 ? q : glm::min(out.min, q);
        out.max = i == 0 ? q : glm::max(out.max, q);
    }
    return out;
}

bool affineRectContains(const glm::mat3& m, Vec2 lo, Vec2 hi, Vec2 p) {
    const float a = m[0][0], b = m[1][0], c = m[0][1], d = m[1][1];
    const float det = a * d - b * c;
    // Written as a negated comparison so that a NaN determinant is rejected too, before the
    // division below.
    if (!(std::abs(det) > 1e-12f) || !std::isfinite(det)) return false;  // collapsed to a line or a point
    const Vec2 q = p - Vec2(m[2][0], m[2][1]);
    // Applies the inverse map to the point instead of transforming the rectangle, which stays
    // exact under rotation. With scale 2 and offset (100, 0), point (150, 0) gives q = (50, 0),
    // det = 4 and local x = 2 * 50 / 4 = 25.
    const Vec2 local{(d * q.x - b * q.y) / det, (-c * q.x + a * q.y) / det};
    // Ordering the bounds here lets a rectangle with swapped corners still be hit; edges count as
    // inside.
    return local.x >= std::min(lo.x, hi.x) && local.x <= std::max(lo.x, hi.x) && local.y >= std::min(lo.y, hi.y) &&
           local.y <= std::max(lo.y, hi.y);
}

bool containsCanvasPoint(const GameObject& widget, Vec2 canvasPoint) {
    const auto [lo, hi] = rectOf(widget);
    return affineRectContains(canvasTransform(widget), lo, hi, canvasPoint);
}

}  // namespace engine
