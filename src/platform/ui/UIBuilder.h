#pragma once
// One-call builders for interface code: a widget, an image on it, a text widget, a layer
// and a holder on a window edge. Positions and sizes are in canvas units; a widget's
// position places its pivot relative to its parent widget (see UIRect).
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScreenText.h"

namespace engine::ui {

// A child of parent with a rect of that size and pivot.
GameObject& widget(Scene& scene, const std::string& name, GameObject& parent, Vec2 position, Vec2 size,
                   Vec2 pivot = {0.5f, 0.5f});

// An image on the widget: the named sprite (an empty name: a plain quad) in that colour.
Image& image(GameObject& widget, const std::string& sprite, Vec4 color = Vec4(1));

// The outline of a text: its colour and its width as a share of the font size.
struct TextOutline {
    Vec4 color{0, 0, 0, 0};
    float share = 0;
};

// A widget showing a text.
ScreenText& text(Scene& scene, const std::string& name, GameObject& parent, Vec2 position, Vec2 size,
                 const std::string& value, float fontSize, Vec4 color = Vec4(1), bool bold = true,
                 TextOutline outline = {});

// A root object with a canvas of that sorting order, shown or not; with a canvas group
// at groupAlpha when that is 0 or more.
Canvas& layer(Scene& scene, const std::string& name, int order, bool shown = true, float groupAlpha = -1);

// A holder under a layer's root that follows an edge or a corner of the window (see
// CanvasAnchor); the widgets under it keep their reference positions relative to it.
GameObject& edge(Scene& scene, const std::string& name, GameObject& layerRoot, Vec2 anchor, bool fill = false);

}  // namespace engine::ui
