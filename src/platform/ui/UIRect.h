#pragma once
// Size and pivot of a widget in canvas units. The widget's object localPosition (x, y)
// places the pivot relative to the parent widget, localScale scales it and a rotation
// about z turns it. A widget without a UIRect counts as the default 100 x 100 centred.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {

class UIRect : public Behaviour<UIRect> {
public:
    UIRect() = default;
    explicit UIRect(Vec2 size, Vec2 pivot = {0.5f, 0.5f}) : size(size), pivot(pivot) {}

    Vec2 size{100, 100};
    Vec2 pivot{0.5f, 0.5f};  // (0,0) bottom-left, (1,1) top-right

    // The rectangle in the widget's own units (before its transform).
    Vec2 localMin() const { return {-pivot.x * size.x, -pivot.y * size.y}; }
    Vec2 localMax() const { return {(1 - pivot.x) * size.x, (1 - pivot.y) * size.y}; }
};

}  // namespace engine
