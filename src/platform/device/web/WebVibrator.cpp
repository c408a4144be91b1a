#include "platform/device/web/WebVibrator.h"

#include <emscripten/emscripten.h>

namespace engine {

void WebVibrator::vibrate(int milliseconds) {
    if (milliseconds <= 0) return;
    // clang-format off
    EM_ASM({
        if (typeof navigator !== 'undefined' && typeof navigator.vibrate === 'function') {
            try { navigator.vibrate($0); } catch (e) {}
        }
    }, milliseconds);
    // clang-format on
}

}  // namespace engine
