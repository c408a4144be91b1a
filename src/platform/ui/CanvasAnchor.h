#pragma once
// Holds widgets to an edge or a corner of the visible canvas. The canvas keeps the whole
// 1080 x 1920 reference area in view and shows more of itself on the longer side of a
// window of another shape (a taller window shows more above and below, a wider one
// more to the sides). An anchor object sits at anchor x (visible half width - 540),
// anchor y (visible half height - 960): (-1, 1) follows the top-left corner, (0, -1) the
// bottom edge, (0, 0) stays at the centre. Its children keep their reference positions
// relative to it, so a widget placed (or slid out of view) beyond a reference edge stays
// as far beyond the window's edge. With fill, the anchor's rectangle covers the whole
// visible canvas (a full-screen tap area, a dimming backdrop). The interface system
// places the anchors at the start of every frame.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {

class CanvasAnchor : public Behaviour<CanvasAnchor> {
public:
    CanvasAnchor() = default;
    explicit CanvasAnchor(Vec2 anchor, bool fill = false) : anchor(anchor), fill(fill) {}

    Vec2 anchor{0, 0};  // -1..1 per axis: which edge it follows
    bool fill = false;  // its UIRect (added when missing) spans the visible canvas

    // Places the anchor for a visible canvas of this half size (canvas units).
    void place(Vec2 visibleHalf);

protected:
    void awake() override;
    void onDestroy() override;
};

}  // namespace engine
