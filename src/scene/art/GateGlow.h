#pragma once
// The soft halo around a gate panel. The game colours a panel by giving its surface the
// blue or the red material after the gate has rolled its operation, so the halo cannot
// be coloured when it is built: it follows the surface's material instead, taking its
// colour (fainter) whenever the surface's material changes.
#include "platform/engine/Component.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"

namespace art {

class GateGlow : public engine::Behaviour<GateGlow> {
public:
    engine::Ref<engine::MeshRenderer> surface;  // the panel the halo follows
    float alpha = 0.28f;                        // opacity of the halo
    float glow = 0.6f;                          // its own light, times the surface colour

    // Takes the surface's current colour now (lateUpdate does this after a change).
    void refresh();

protected:
    void awake() override;
    void lateUpdate() override;

private:
    engine::MaterialPtr halo_;      // this halo's own material
    engine::Vec4 seenColor_{-1};  // the surface colour last copied
};

}  // namespace art
