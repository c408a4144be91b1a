/*
 * Gives a halo its own unlit transparent material and recolours it from the panel's surface,
 * checking every frame but writing only when the surface colour differs from the last one copied.
 */
#include "scene/art/GateGlow.h"

#include <algorithm>

#include "platform/engine/GameObject.h"

namespace art {

void GateGlow::awake() {
    // A copied halo (a cloned gate) gets a material of its own.
    halo_ = engine::Material::makeTransparent(engine::Vec4(1, 1, 1, alpha), "GateGlow");
    halo_->unlit = true;
    if (auto* mr = gameObject().getComponent<engine::MeshRenderer>()) mr->material = halo_;
    seenColor_ = engine::Vec4(-1);
    refresh();
}

void GateGlow::lateUpdate() { refresh(); }

void GateGlow::refresh() {
    engine::MeshRenderer* s = surface.get();
    if (!s || !s->material || !halo_) return;
    const engine::Material& m = *s->material;
    // alpha and glow are read past this point, so changing them shows at the next colour change.
    if (seenColor_ == m.color) return;
    seenColor_ = m.color;
    const engine::Vec3 c = glm::clamp(engine::Vec3(m.color), engine::Vec3(0), engine::Vec3(1));
    halo_->color = engine::Vec4(glm::mix(c, engine::Vec3(1), 0.25f), std::clamp(alpha, 0.0f, 1.0f));
    halo_->emission = c * std::clamp(glow, 0.0f, 2.0f);
}

}  // namespace art
