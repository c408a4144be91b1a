#include "platform/device/web/WebVibrator.h"

#include <emscripten/emscripten.h>

namespace engine {

void WebVibrator::vibrate(int milliseconds) {
    if (milliseconds <= 0) return;
    // Before the player's first touch or key the browser refuses the call and logs it
    // as an error: the page stays quiet until then.
    // clang-format off
    EM_ASM({
        if (typeof navigator !== 'undefined' && typeof navigator.vibrate === 'function' &&
            !(navigator.userActivation && !navigator.userActivation.hasBeenActive)) {
            try { navigator.vibrate($0); } catch (e) {}
        }
    }, milliseconds);
    // clang-format on
}

}  // namespace engine
