#include "platform/engine/Input.h"

namespace engine {

void Input::beginFrame() {
    down_ = up_ = false;
    frameEvents_.swap(queued_);
    queued_.clear();
    for (const Event& e : frameEvents_) {
        position_ = e.position;
        switch (e.kind) {
            case EventKind::Press:
                if (!held_) down_ = true;
                held_ = true;
                break;
            case EventKind::Move: break;
            case EventKind::Release:
                if (held_) up_ = true;
                held_ = false;
                break;
        }
    }
}

}  // namespace engine
