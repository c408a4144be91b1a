#pragma once
// The bot and the input script point at pixels of a 1080 x 1920 reference screen (from
// its bottom-left corner), the size of a headless run's screen. On a screen of another
// size (a window's drawable) a reference pixel lands where the interface canvas puts that
// point: the reference screen fitted in, keeping its shape, centred. So a tap on a
// button's reference place hits that button in a window of any size, and on a 9:16 or
// taller screen a drag steers the runner as far as on the reference screen.
#include "platform/engine/Input.h"
#include "platform/engine/Math.h"
#include "platform/ui/UILayout.h"

namespace glasspunch {

inline engine::Vec2 referenceToScreen(engine::Vec2 reference, int screenWidth, int screenHeight) {
    if (screenWidth == static_cast<int>(engine::kCanvasWidth) && screenHeight == static_cast<int>(engine::kCanvasHeight))
        return reference;  // the reference screen itself, to the last bit
    const engine::Vec2 referenceCentre{engine::kCanvasWidth * 0.5f, engine::kCanvasHeight * 0.5f};
    return engine::canvasFit(screenWidth, screenHeight).canvasToScreen(reference - referenceCentre);
}

inline engine::Vec2 referenceToScreen(engine::Vec2 reference, const engine::Input& input) {
    return referenceToScreen(reference, input.screenWidth(), input.screenHeight());
}

}  // namespace glasspunch
