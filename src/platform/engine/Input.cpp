/*
 * Reduces the queued pointer events to the state game code polls for one frame. A press and
 * release in the same frame set both edge flags, yet leave the pointer not held.
 */
#include "platform/engine/Input.h"

namespace engine {

void Input::beginFrame() {
    gameDown_ = gameUp_ = false;
    frameEvents_.swap(queued_);
    queued_.clear();
    for (const Event& e : frameEvents_) {
        position_ = e.position;
        switch (e.kind) {
            case EventKind::Press:
                // A second press without a release is no new press.
                if (!held_) {
                    // Fixed at press time, so lifting the block midway does not reveal it.
                    hiddenPress_ = blocked_;
                    gameDown_ = !hiddenPress_;
                }
                held_ = true;
                break;
            case EventKind::Move: break;
            case EventKind::Release:
                if (held_ && !hiddenPress_) gameUp_ = true;
                held_ = false;
                hiddenPress_ = false;
                break;
        }
    }
}

}  // namespace engine
