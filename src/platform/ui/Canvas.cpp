/*
 * Enters the layer in the scene's UISystem on awake and removes it on destruction.
 */
#include "platform/ui/Canvas.h"

#include "platform/engine/Scene.h"
#include "platform/ui/UISystem.h"

namespace engine {

void Canvas::awake() { scene().system<UISystem>().addCanvas(*this); }

void Canvas::onDestroy() {
    if (auto* s = scene().findSystem<UISystem>()) s->removeCanvas(*this);
}

}  // namespace engine
