#pragma once
// Text in the 3D world (gate numbers, pane labels, the punch power). UTF-8; the glyphs
// of DejaVu Sans, ÷ included. The text lies in the object's xy plane, centred on the
// object, readable from a camera looking along the object's forward (+z); with
// faceCamera it turns to face the main camera instead.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/ui/ScreenText.h"

namespace engine {

class TextLabel : public Behaviour<TextLabel> {
public:
    TextLabel() = default;
    explicit TextLabel(std::string text, float fontSize = 1.0f, Vec4 color = Vec4(1))
        : text(std::move(text)), fontSize(fontSize), color(color) {}

    std::string text;
    float fontSize = 1.0f;  // world units per line (at object scale 1)
    Vec4 color{1, 1, 1, 1};
    TextAlign alignment = TextAlign::Center;
    bool bold = true;
    Vec4 outlineColor{0, 0, 0, 0};  // alpha 0: no outline
    float outlineWidth = 0.08f;     // fraction of fontSize (at most about 0.15)
    bool faceCamera = false;
    // Drawn with the transparent objects: lower sortingOrder first, then back to front.
    int sortingOrder = 0;
    // Hidden behind nearer geometry (off: drawn over everything in front of it).
    bool depthTest = true;

protected:
    void awake() override;
};

}  // namespace engine
