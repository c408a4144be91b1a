#pragma once
// Geometry of the interface canvas: a 1080 x 1920 reference canvas with its origin at
// the centre and y up. It fits the screen keeping its aspect and centred, so that the
// whole reference area is in view; a screen of another shape shows more of the canvas
// on its longer side, where CanvasAnchor holds the widgets to the screen's edges.
// Screen pixels count from the bottom-left corner as pointer input reports them.
#include <glm/mat3x3.hpp>

#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"

namespace engine {

class Canvas;

inline constexpr float kCanvasWidth = 1080.0f;
inline constexpr float kCanvasHeight = 1920.0f;

// How the canvas sits on a screen: canvas point c is at pixel  offset + c * scale,
// where offset is the screen centre. A screen of 0 or negative size counts as the
// reference size.
struct CanvasFit {
    float scale = 1;   // pixels per canvas unit
    Vec2 centre{540, 960};  // pixel position of the canvas origin
    Vec2 screenToCanvas(Vec2 pixel) const { return (pixel - centre) / scale; }
    Vec2 canvasToScreen(Vec2 canvasPoint) const { return centre + canvasPoint * scale; }
};
CanvasFit canvasFit(int screenWidth, int screenHeight);
Vec2 screenToCanvas(Vec2 pixel, int screenWidth, int screenHeight);
Vec2 canvasToScreen(Vec2 canvasPoint, int screenWidth, int screenHeight);
// Inside the reference canvas.
bool insideCanvas(Vec2 canvasPoint);
// Half the size of the canvas a screen shows: the reference canvas and, on the
// screen's longer side, what lies beyond it (see CanvasAnchor).
Vec2 visibleCanvasHalf(int screenWidth, int screenHeight);
// Inside the part of the canvas that a screen of this size shows.
bool insideVisibleCanvas(Vec2 canvasPoint, int screenWidth, int screenHeight);

struct CanvasRect {
    Vec2 min{0, 0};
    Vec2 max{0, 0};
    Vec2 centre() const { return (min + max) * 0.5f; }
    Vec2 size() const { return max - min; }
    bool contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

// The screen layer a widget belongs to: the outermost Canvas at or above it; nullptr
// when it is on none.
Canvas* canvasOf(const GameObject& widget);
// The layer is drawn: the canvas object is active and every Canvas component at or
// above the widget is enabled.
bool isOnShownCanvas(const GameObject& widget);
// Product of the alphas of the enabled canvas groups at and above the object.
float effectiveAlpha(const GameObject& widget);
// Every enabled canvas group at and above the object is interactable with alpha > 0.
bool groupsAllowInteraction(const GameObject& widget);

// 2D affine map (column vectors, homogeneous) from the widget's own units to canvas
// units, composed from the local position, z rotation and scale of the widget and
// each parent up to (not including) its canvas object.
glm::mat3 canvasTransform(const GameObject& widget);
// One step of canvasTransform: the object's own local position, z rotation (the
// projection of its rotation on the canvas plane) and x/y scale. A renderer walking
// down a layer multiplies these parent first.
glm::mat3 localCanvasAffine(const GameObject& object);
// Whether canvas point p falls on the rectangle lo..hi of a widget whose units map to
// the canvas by m; false when m collapses the rectangle.
bool affineRectContains(const glm::mat3& m, Vec2 lo, Vec2 hi, Vec2 p);
// Bounding box of the widget's rectangle in canvas units.
CanvasRect canvasRect(const GameObject& widget);
// Whether a canvas point falls on the widget's rectangle (exact under rotation).
bool containsCanvasPoint(const GameObject& widget, Vec2 canvasPoint);

}  // namespace engine
