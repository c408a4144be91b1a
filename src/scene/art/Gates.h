#pragma once
// The arithmetic gates: translucent blue or red panels with a white frame, a soft halo
// and a big label, and the posts and beam that hold a gate over the road.
//
// A panel is built on the panel's own object (the object that carries the trigger
// volume tagged "obstacle"): its FIRST child is the label, which the game writes and
// reads, and its surface is the mesh renderer the game gives the blue or the red
// material. The panel is centred on the object's origin, its face toward -z (toward
// the runner coming along +z), the label readable from behind the runner.
#include "platform/engine/GameObject.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TextLabel.h"

namespace art {

inline constexpr float kGatePanelWidth = 3.0f;
inline constexpr float kGatePanelHeight = 2.6f;

struct GateMaterials {
    engine::MaterialPtr blue;  // "+" and "X"
    engine::MaterialPtr red;   // "-" and "÷"
};
GateMaterials makeGateMaterials();

struct GatePanel {
    engine::Ref<engine::GameObject> label;      // first child of the panel object
    engine::Ref<engine::TextLabel> text;
    engine::Ref<engine::MeshRenderer> surface;  // takes blueM / redM
    engine::Ref<engine::GameObject> halo;
};

// Builds a panel on `panel`. Without children yet, it makes the label its first child;
// with children, the first child is taken to be the scene's label and is left as it is
// (its TextLabel is returned when it has one). The surface starts with the blue or the
// red material of `materials`.
GatePanel makeGatePanel(engine::GameObject& panel, bool blue, const GateMaterials& materials,
                        float width = kGatePanelWidth, float height = kGatePanelHeight);
// The same with fresh gate materials.
GatePanel makeGatePanel(engine::GameObject& panel, bool blue);

// The frame of a gate: two posts at x = -halfWidth and +halfWidth and a beam across at
// `height`, standing on the parent's origin (the road). Returns the frame's group.
engine::GameObject& makeGateFrame(engine::GameObject& parent, float halfWidth, float height = kGatePanelHeight + 0.6f);

}  // namespace art
