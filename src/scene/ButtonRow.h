#pragma once
// A row of icons and labels along a button (an ad sign, "x3", a coin, an amount), laid
// out from the labels' texts: the pieces sit side by side, centred on the button, each
// label as wide as its text. When the row is wider than the room the button gives, every
// piece, icons and text alike, shrinks by the same factor (never below `smallest`), so
// that no piece ever covers another and an amount of any length fits. The row is laid
// out again whenever one of its labels' texts changes.
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace engine {
class GameObject;
}

class ButtonRow : public engine::Behaviour<ButtonRow> {
public:
    struct Piece {
        engine::Ref<engine::GameObject> object;
        engine::Vec2 size{0, 0};  // an icon's size; a label's height (its width follows its text)
        float fontSize = 0;       // a label's full font size; 0 for an icon
    };

    std::vector<Piece> pieces;
    float room = 500;     // the width the row may take, canvas units
    float gap = 16;       // between two pieces at full size
    float y = 0;          // the row's height on the button
    float smallest = 0.5f;  // the least factor the pieces shrink to

    // The factor the pieces were last drawn at (1: full size).
    float shrink() const { return shrink_; }

    // Lays the row out now.
    void layOut();

    // The width of a line of the game's bold font, per unit of font size, as wide as or
    // a little wider than the font draws it: digits, separators, "x" and capitals.
    static float textWidth(const std::string& text, float fontSize);

protected:
    void onEnable() override { layOut(); }
    void lateUpdate() override;

private:
    std::vector<std::string> laidOutTexts_;
    float shrink_ = 1;
};
