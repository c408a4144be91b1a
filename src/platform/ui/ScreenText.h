#pragma once
// A text label of the interface, drawn in the widget's rectangle.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {

enum class TextAlign { Left, Center, Right };

class ScreenText : public Behaviour<ScreenText> {
public:
    ScreenText() = default;
    explicit ScreenText(std::string text, float fontSize = 64, Vec4 color = Vec4(1))
        : text(std::move(text)), fontSize(fontSize), color(color) {}

    std::string text;
    float fontSize = 64;  // canvas units (cap height plus descender, roughly the line)
    Vec4 color{1, 1, 1, 1};
    TextAlign align = TextAlign::Center;
    bool bold = false;
    Vec4 outlineColor{0, 0, 0, 0};  // alpha 0: no outline
    float outlineWidth = 0;         // canvas units
};

}  // namespace engine
