/*
 * Places icons and labels side by side around the centre, sizing each label by an estimate of its
 * text's width. layOut() measures all pieces, picks one shrink factor and then positions them,
 * keeping the texts it measured. lateUpdate() compares those with the present texts and calls
 * layOut() again on the first difference.
 */
#include "scene/ButtonRow.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/ui/ScreenText.h"
#include "platform/ui/UIRect.h"

namespace {

// Advances of the bold face per unit of font size (the font size is the line: ascent
// plus descent), rounded up. The outline the labels draw round their glyphs is added
// on each side.
float advance(char c) {
    if (c >= '0' && c <= '9') return 0.60f;
    if (c == ',' || c == '.') return 0.34f;
    if (c == ' ') return 0.30f;
    if (c == 'x') return 0.57f;
    if (c == 'M' || c == 'W' || c == 'O' || c == 'Q') return 0.76f;
    return 0.66f;
}
constexpr float kOutline = 0.09f;  // the labels' outline width, per unit of font size

}  // namespace

// For "x3" at size 50: 0.18 for the outlines, 0.57 and 0.60 make 1.35, so 67.5.
float ButtonRow::textWidth(const std::string& text, float fontSize) {
    if (text.empty()) return 0;
    float em = 2 * kOutline;
    for (char c : text) em += advance(c);
    return em * fontSize;
}

void ButtonRow::layOut() {
    laidOutTexts_.clear();
    std::vector<float> widths;
    float total = 0;
    int shown = 0;
    for (const Piece& p : pieces) {
        float w = p.size.x;
        std::string text;
        if (p.fontSize > 0 && p.object)
            if (const auto* label = p.object->getComponent<engine::ScreenText>()) {
                text = label->text;
                w = textWidth(text, p.fontSize);
            }
        // Icons store an empty text too, so indices match those of pieces.
        laidOutTexts_.push_back(text);
        widths.push_back(w);
        total += w;
        shown += w > 0;
    }
    // Pieces without width get no gap: widths 100, 0 and 100 with gap 16 total 216.
    total += gap * static_cast<float>(std::max(shown - 1, 0));
    // With room 500, a total of 625 gives 0.8; a total of 1250 would give 0.4 and is held at 0.5,
    // so that row exceeds the room.
    shrink_ = total > room && total > 0 ? std::max(room / total, smallest) : 1.0f;

    float x = -total * shrink_ * 0.5f;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const Piece& p = pieces[i];
        const float w = widths[i] * shrink_;
        if (!p.object) continue;
        engine::GameObject& o = *p.object;
        o.setLocalPosition({x + w * 0.5f, y, o.localPosition().z});
        if (auto* rect = o.getComponent<engine::UIRect>()) rect->size = {w, p.size.y * shrink_};
        if (p.fontSize > 0)
            if (auto* label = o.getComponent<engine::ScreenText>()) {
                label->fontSize = p.fontSize * shrink_;
                label->outlineWidth = label->fontSize * kOutline;
            }
        if (w > 0) x += w + gap * shrink_;
    }
}

void ButtonRow::lateUpdate() {
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const Piece& p = pieces[i];
        if (p.fontSize <= 0 || !p.object) continue;
        const auto* label = p.object->getComponent<engine::ScreenText>();
        if (label && (i >= laidOutTexts_.size() || label->text != laidOutTexts_[i])) {
            layOut();
            return;
        }
    }
}
