/*
 * Registers the anchor with the scene's UISystem; place() turns the visible half size into a local
 * position and, with fill, a centred rectangle.
 */
#include "platform/ui/CanvasAnchor.h"

#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/ui/UILayout.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UISystem.h"

namespace engine {

void CanvasAnchor::awake() { scene().system<UISystem>().addAnchor(*this); }

void CanvasAnchor::onDestroy() {
    if (auto* s = scene().findSystem<UISystem>()) s->removeAnchor(*this);
}

void CanvasAnchor::place(Vec2 visibleHalf) {
    GameObject& o = gameObject();
    // View beyond the reference area: half size 540 x 1200 gives extra (0, 240), so anchor (0, -1)
    // sits at y = -240.
    const Vec2 extra{visibleHalf.x - kCanvasWidth * 0.5f, visibleHalf.y - kCanvasHeight * 0.5f};
    const Vec3 at{anchor.x * extra.x, anchor.y * extra.y, o.localPosition().z};
    if (o.localPosition() != at) o.setLocalPosition(at);
    if (fill) {
        UIRect* rect = o.getComponent<UIRect>();
        if (!rect) rect = &o.addComponent<UIRect>();
        rect->size = visibleHalf * 2.0f;
        rect->pivot = {0.5f, 0.5f};
    }
}

}  // namespace engine
